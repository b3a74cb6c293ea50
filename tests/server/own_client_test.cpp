// tonk-server against our own socket.io client and HTTP GET (net/), the ones the game
// uses: the same events as the reference-client tests.
#include <gtest/gtest.h>

#include <thread>

#include "engine/main_queue.h"
#include "net/http_get.h"
#include "protocol/cipher.h"
#include "server/server_app.h"
#include "server/social/maintenance_store.h"
#include "server/store/player_store.h"
#include "tests/server/socket_player.h"
#include "tests/server/temp_dir.h"

namespace server {
namespace {

using nlohmann::json;

const json kJoin = {{"bv", 10}, {"ms", 4}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"}, {"isdrink", 0}};

// Each test calls startServer itself, so it can change settings first. Members are destroyed in
// reverse order: the server goes before the folder that holds its database. Players are locals of
// the test body and so are gone before the queue they were given.
class OwnClientTest : public testing::Test {
protected:
    // Port 0 lets the system pick a free port, and start returns the one in use. A second call
    // after app.reset() opens the same database file. Values set here override what a test set
    // before, while others, such as the ping times, are kept.
    void startServer() {
        settings.port = 0;
        settings.EncKeyString = "qQELgB2LnBUZ5acWJ3NU4VJXGM8tZaNP";
        settings.EncIvString = "NAMiiwF9wqgQsSH0";
        // A short wait keeps the test that needs a bot quick.
        settings.botWaitSeconds = 1;
        settings.config = {{"AV", "0"}, {"IV", "0"}, {"NRT", 5}};
        app = std::make_unique<ServerApp>(settings, dir.file("players.db"));
        port = app->start();
    }
    std::unique_ptr<test::SocketPlayer> player() {
        auto p = std::make_unique<test::SocketPlayer>(queue, port);
        EXPECT_TRUE(p->opened);
        return p;
    }

    test::TempDir dir;
    ServerSettings settings;
    std::unique_ptr<ServerApp> app;
    uint16_t port = 0;
    engine::MainQueue queue;
};

TEST_F(OwnClientTest, ConfigurationDocumentRoundTrip) {
    startServer();
    transport::HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/config";
    transport::HttpResponse response = transport::httpGet(request);
    ASSERT_TRUE(response.ok()) << response.status << " " << response.error;
    auto plain = transport::aesDecrypt(response.body, settings.EncKeyString, settings.EncIvString);
    ASSERT_TRUE(plain) << plain.error();
    json doc = json::parse(plain.value());
    EXPECT_EQ(doc["port"], std::to_string(port));
    json config = settings.config;  // and the spacing between video rewards the economy enforces
    config["videoRewardSpacingSeconds"] = settings.economy.videoRewardSpacingSeconds;
    EXPECT_EQ(doc["config"], config);
}

TEST_F(OwnClientTest, AWindowSetFromAnotherProcessReachesTheDocumentAndThePlayersOnline) {
    startServer();
    // Mia is online before the window is announced, so the event has to reach a connection that is
    // already open.
    auto a = player();
    a->login("fb-mm", "Mia");
    {
        // What `tonk-server --maintenance` does: the same database, opened on its own.
        store::PlayerStore operatorSide(dir.file("players.db"));
        social::MaintenanceStore(operatorSide.database())
            .announce("2030-01-02T03:04:05Z", "2030-01-02T05:00:00Z", "New tables");
    }
    const json mmof = a->waitFor([](const json& m) { return m["en"] == "MMOF"; });
    // The event carries the second time given to announce; the first one is checked below as MMSD
    // in the document.
    ASSERT_EQ(mmof["data"]["MMED"], "2030-01-02T05:00:00Z") << mmof.dump();
    transport::HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/config";
    auto plain = transport::aesDecrypt(transport::httpGet(request).body, settings.EncKeyString, settings.EncIvString);
    ASSERT_TRUE(plain) << plain.error();
    const json config = json::parse(plain.value())["config"];
    EXPECT_EQ(config["MMSFLAG"], true);
    EXPECT_EQ(config["MMSD"], "2030-01-02T03:04:05Z");
    EXPECT_EQ(config["MMMSG"], "New tables");
    EXPECT_TRUE(a->client().isConnected()) << "the server stays up";
}

TEST_F(OwnClientTest, LoginFindsTheSamePlayerAfterARestart) {
    startServer();
    // The temporary player lives until the end of this statement, so its connection is gone before
    // the server is destroyed.
    std::string id = player()->login("fb-own", "Own");
    ASSERT_FALSE(id.empty());
    // The old server is destroyed before the new one opens the same file. The id can then only
    // come from the database, not from memory.
    app.reset();
    startServer();
    EXPECT_EQ(player()->login("fb-own", "Own"), id);
}

TEST_F(OwnClientTest, PrivateTableByCodeAndLeavingSeenByEveryone) {
    startServer();
    auto a = player();
    auto b = player();
    a->login("fb-a", "Ann");
    const std::string bob = b->login("fb-b", "Bob");
    json made = a->ask("MPR", kJoin, "GT");
    ASSERT_EQ(made["en"], "GT");
    const std::string code = made["data"]["joinCode"];
    // A wrong code is refused without spoiling the connection: the same player joins with the
    // right one next.
    EXPECT_EQ(b->ask("JPR", {{"joinCode", "WRONG1"}}, "GT")["status"], "error");
    json joined = b->ask("JPR", {{"joinCode", code}}, "GT");
    EXPECT_EQ(joined["data"]["_id"], made["data"]["_id"]);
    // The player already seated hears of the newcomer by id.
    EXPECT_EQ(a->waitFor([](const json& m) { return m["en"] == "JT"; })["data"]["_id"], bob);

    // Bob gets the leave event as his own answer, and Ann must receive it too, naming the same
    // player.
    EXPECT_EQ(b->ask("LT", json::object())["data"]["uid"], bob);
    json atA = a->waitFor([](const json& m) { return m["en"] == "LT"; });
    EXPECT_EQ(atA["data"]["uid"], bob);
    EXPECT_EQ(atA["data"]["ap"], 1);
}

TEST_F(OwnClientTest, ABotTakesAnEmptyPublicSeat) {
    startServer();
    auto a = player();
    a->login("fb-solo", "Solo");
    EXPECT_EQ(a->ask("STAJ", kJoin, "GT")["en"], "GT");
    // Nobody else connects in this test, so whoever joins must come from the server itself.
    json jt = a->waitFor([](const json& m) { return m["en"] == "JT"; });
    EXPECT_EQ(jt["data"]["isBot"], 1);
}

// The order matters: the first two requests are sent before any login succeeds, the later ones
// after it, and the connection must survive every refusal.
TEST_F(OwnClientTest, BadRequestsGetErrorsAndHeartbeatsAnswers) {
    startServer();
    auto a = player();
    EXPECT_EQ(a->ask("LB", {{"type", "global"}})["status"], "error");  // not logged in
    EXPECT_EQ(a->ask("GL", {{"un", "no id"}})["status"], "error");
    a->login("fb-x", "X");
    // A string stands where kJoin has a number; the answer must be an error.
    EXPECT_EQ(a->ask("STAJ", {{"bv", "many"}}, "GT")["status"], "error");
    EXPECT_EQ(a->ask("SOMETHING", json::object())["status"], "error");
    ASSERT_TRUE(a->client().emit("hb", json::object()));
    EXPECT_TRUE(test::pumpUntil(queue, [&] { return a->heartbeats == 1; }));
    // The inner login runs first, as it supplies the argument, so this also logs the same player
    // in twice on one connection.
    EXPECT_EQ(a->ask("MP", {{"uid", a->login("fb-x", "X")}})["status"], "success");
    EXPECT_TRUE(a->client().isConnected());
}

TEST_F(OwnClientTest, StaysConnectedThroughManyServerPings) {
    // The ping times must be set before startServer, which builds the server from these settings.
    settings.pingIntervalMs = 100;
    settings.pingTimeoutMs = 300;
    startServer();
    auto a = player();
    // Twenty round trips span several 100 ms heartbeats; a client that failed to answer them
    // would be dropped after the 0.3 s timeout.
    for (int i = 0; i < 20; ++i) {
        // This player never logged in, so an error is the expected answer; what counts is that one
        // comes back each time. The pauses alone add up to 20 x 30 = 600 ms.
        EXPECT_EQ(a->ask("LB", {{"type", "global"}})["status"], "error");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_TRUE(a->client().isConnected());
    EXPECT_FALSE(a->closed);
}

// A client that hears nothing for pingInterval + pingTimeout takes the server for gone. The server
// must therefore ping every pingInterval (counted from the answer to its last ping), well inside
// that window, or an idle connection (waiting at a table, say) is dropped as soon as one ping
// comes a little late.
TEST_F(OwnClientTest, AnIdleConnectionOutlivesManyHeartbeatWindows) {
    settings.pingIntervalMs = 100;
    settings.pingTimeoutMs = 400;
    startServer();
    auto a = player();
    test::pumpUntil(
        queue, [&] { return a->closed; }, std::chrono::seconds(3));  // six windows, no traffic
    EXPECT_FALSE(a->closed) << a->error;
    EXPECT_TRUE(a->client().isConnected());
}

}  // namespace
}  // namespace server
