// tonk-server against the reference socket.io client (npm socket.io-client 4.8.1), loopback only.
#include <gtest/gtest.h>

#include <set>

#include "net/transport/cipher.h"
#include "server/server_app.h"
#include "tests/server/node_scene.h"
#include "tests/server/temp_dir.h"

namespace server {
namespace {

using nlohmann::json;
using test::runNodeScene;

ServerSettings interopSettings() {
    ServerSettings s;
    s.port = 0;
    s.EncKeyString = "qQELgB2LnBUZ5acWJ3NU4VJXGM8tZaNP";
    s.EncIvString = "NAMiiwF9wqgQsSH0";
    s.botWaitSeconds = 1;
    s.config = {{"AV", "0"}, {"IV", "0"}, {"STT", 10}, {"RST", 5}, {"MMSFLAG", false}};
    return s;
}

class InteropTest : public testing::Test {
protected:
    void startServer(ServerSettings s = interopSettings()) {
        settings = s;
        app = std::make_unique<ServerApp>(settings, dir.file("players.db"));
        port = app->start();
    }
    void stopServer() { app.reset(); }

    json scene(const std::string& name, json options = json::object()) {
        options["port"] = port;
        if (!options.contains("fid")) options["fid"] = "fb-" + name;
        test::SceneResult r = runNodeScene(name, options);
        EXPECT_EQ(r.exitCode, 0) << r.raw;
        EXPECT_FALSE(r.output.is_null()) << r.raw;
        return r.output;
    }

    test::TempDir dir;
    ServerSettings settings;
    std::unique_ptr<ServerApp> app;
    uint16_t port = 0;
};

TEST_F(InteropTest, ConfigurationDocumentDecryptsToTheSocketAddressAndConfig) {
    startServer();
    json out = scene("http");
    ASSERT_EQ(out["config"]["status"], 200);
    auto plain = transport::aesDecrypt(out["config"]["body"].get<std::string>(),
                                       settings.EncKeyString, settings.EncIvString);
    ASSERT_TRUE(plain) << plain.error();
    json doc = json::parse(plain.value());
    EXPECT_EQ(doc["host"], "127.0.0.1");
    EXPECT_EQ(doc["port"], std::to_string(port));
    EXPECT_EQ(doc["proto"], "http");
    EXPECT_EQ(doc["config"], settings.config);
    EXPECT_EQ(out["root"]["status"], 200);
    EXPECT_EQ(out["missing"]["status"], 404);
}

TEST_F(InteropTest, LoginFindsTheSamePlayerAfterARestart) {
    startServer();
    json first = scene("login", {{"fid", "fb-restart"}, {"un", "Rita"}});
    ASSERT_EQ(first["reply"]["status"], "success");
    const json& player = first["reply"]["data"];
    EXPECT_EQ(player["un"], "Rita");
    EXPECT_EQ(player["Chips"], settings.newPlayerChips);

    stopServer();
    startServer();
    json again = scene("login", {{"fid", "fb-restart"}, {"un", "Rita"}});
    EXPECT_EQ(again["reply"]["data"]["_id"], player["_id"]);
    EXPECT_EQ(again["reply"]["data"]["pp"], player["pp"]);
    EXPECT_EQ(again["reply"]["data"]["Chips"], player["Chips"]);
}

TEST_F(InteropTest, EncryptedEnvelopesWhenTheSettingsSaySo) {
    ServerSettings s = interopSettings();
    s.isEncrypt = true;
    startServer(s);
    json out = scene("login", {{"un", "Enc"}, {"encrypt", true}, {"key", s.EncKeyString},
                               {"iv", s.EncIvString}});
    EXPECT_EQ(out["reply"]["status"], "success");
    EXPECT_EQ(out["reply"]["data"]["un"], "Enc");
}

TEST_F(InteropTest, PrivateTableByCodeAndLeavingSeenByEveryone) {
    startServer();
    json out = scene("privateTable");
    ASSERT_TRUE(out.contains("made")) << out.dump();
    EXPECT_EQ(out["made"]["en"], "GT");
    EXPECT_EQ(out["made"]["data"]["_ip"], 1);
    EXPECT_EQ(out["wrong"]["status"], "error");
    EXPECT_EQ(out["wrong"]["en"], "JPR");
    EXPECT_EQ(out["joined"]["en"], "GT");
    EXPECT_EQ(out["joined"]["data"]["_id"], out["made"]["data"]["_id"]);
    const json bob = out["joined"]["data"]["pi"][1]["ui"];
    EXPECT_EQ(out["jt"]["data"]["_id"], bob["_id"]);
    EXPECT_EQ(out["left"]["data"]["uid"], bob["_id"]);
    EXPECT_EQ(out["ltAtA"]["data"]["uid"], bob["_id"]);
    EXPECT_EQ(out["ltAtA"]["data"]["ap"], 1);
}

TEST_F(InteropTest, BotsFillAnEmptyPublicTable) {
    startServer();
    json out = scene("bot");
    ASSERT_EQ(out["bots"].size(), 3u) << out.dump();
    std::set<int> seats;
    for (const json& jt : out["bots"]) {
        EXPECT_EQ(jt["data"]["isBot"], 1);
        seats.insert(jt["data"]["si"].get<int>());
    }
    EXPECT_EQ(seats, (std::set<int>{1, 2, 3}));
}

TEST_F(InteropTest, BadRequestsAreAnsweredAndTheConnectionStaysUp) {
    startServer();
    json out = scene("bad");
    ASSERT_TRUE(out.contains("replies")) << out.dump();
    EXPECT_EQ(out["replies"].size(), 13u);
    for (const json& reply : out["replies"]) {
        EXPECT_EQ(reply["status"], "error") << reply.dump();
        EXPECT_FALSE(reply["message"].get<std::string>().empty()) << reply.dump();
    }
    EXPECT_EQ(out["hbReply"], json::object());
    EXPECT_EQ(out["ok"]["status"], "success");
    EXPECT_EQ(out["lb"]["status"], "success");
    EXPECT_EQ(out["connected"], true);
}

TEST_F(InteropTest, SilentAndOversizedConnectionsAreClosedAndPollingIsRefused) {
    ServerSettings s = interopSettings();
    s.pingIntervalMs = 200;
    s.pingTimeoutMs = 200;
    s.maxPayload = 4096;
    startServer(s);
    json out = scene("raw", {{"maxPayload", s.maxPayload}});
    ASSERT_TRUE(out.contains("silent")) << out.dump();
    // open, namespace answer, the ping left unanswered, then the close.
    const json& frames = out["silent"]["frames"];
    ASSERT_GE(frames.size(), 3u) << out.dump();
    EXPECT_EQ(frames[0].get<std::string>()[0], '0');
    EXPECT_EQ(frames[1].get<std::string>().rfind("40{", 0), 0u);
    EXPECT_EQ(frames[2], "2");
    EXPECT_TRUE(out["silent"].contains("code")) << "the server closed the connection";
    EXPECT_TRUE(out["oversized"].contains("code") || out["oversized"].contains("error"));
    EXPECT_EQ(out["polling"], 400);
    EXPECT_EQ(out["oldRevision"], 400);
}

TEST_F(InteropTest, TwoHundredPlayersConnectLogInAndJoinAtOnce) {
    ServerSettings s = interopSettings();
    s.botWaitSeconds = 600;  // only humans, so the table count below is exact
    startServer(s);
    json out = scene("crowd", {{"count", 200}});
    EXPECT_EQ(out["ok"], 200) << out.dump();
    EXPECT_EQ(out["errors"], json::array());
    // 100 two-seat and 100 four-seat requests fill 50 + 25 tables when nobody is turned away.
    EXPECT_EQ(out["tables"], 75);
}

}  // namespace
}  // namespace server
