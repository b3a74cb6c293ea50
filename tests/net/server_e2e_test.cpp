// The client's connection against tonk-server, run in process on a loopback port: configuration
// document, login with the stored identity, joining a table, losing the connection, reconnecting
// on the client's schedule, logging in again and rejoining the held seat with "RJT"; the same
// over https:// and wss:// with a certificate made for the run, trusted through "caFile" alone;
// and a stranger's frame built to crash the server, which ends only the stranger's connection.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/preferences.h"
#include "lobby/login_ui.h"
#include "net/client_link.h"
#include "net/dispatcher.h"
#include "net/socket_handler.h"
#include "protocol/cipher.h"
#include "server/server_app.h"
#include "tests/server/raw_web_socket.h"
#include "tests/server/temp_dir.h"
#include "tests/state/gs_world.h"
#include "tests/support/test_cert.h"

namespace {

using nlohmann::json;

const char* kKey = "qQELgB2LnBUZ5acWJ3NU4VJXGM8tZaNP";
const char* kIv = "NAMiiwF9wqgQsSH0";

class ServerE2eTest : public ::testing::Test, public statetest::GsWorld {
protected:
    ~ServerE2eTest() override {
        scene.reset();
        if (app) app->stop();
    }

    // With `trusted`, the server speaks TLS with the "good" certificate and the client's settings
    // name that authority file ("" for none).
    void start(bool encrypt, std::optional<std::string> trusted = std::nullopt) {
        server::ServerSettings s;
        s.port = 0;
        s.isEncrypt = encrypt;
        s.EncKeyString = kKey;
        s.EncIvString = kIv;
        s.config = {{"AV", "0"}, {"IV", "0"}, {"STT", 11}};
        if (trusted) {
            ASSERT_TRUE(certs.made());
            s.tlsCert = certs.pem("good");
            s.tlsKey = certs.key("good");
        }
        app = std::make_unique<server::ServerApp>(s, dir.file("players.db"));
        port = app->start();
        const std::string base = (trusted ? "https" : "http") + std::string("://127.0.0.1:") + std::to_string(port);

        auto& prefs = engine::Preferences::instance();
        prefs.setInt("session", 2);
        prefs.setString("_un", "Ann");
        prefs.setString("_email", "ann@example.com");
        prefs.setString("_fid", "e2e-ann");

        json settings = {{"isEncrypt", encrypt},
                         {"chooseServer", {base + "/config", "", ""}},
                         {"EncKeyString", kKey},
                         {"EncIvString", kIv},
                         {"_internetCheckUrl", base + "/"},
                         {"androidAppLink", "https://store.test/app"}};
        if (trusted && !trusted->empty()) settings["caFile"] = certs.pem(*trusted);
        auto link = net::buildClientLink(
            *scene->root(), settings,
            transport::makeSocketClient(engine::MainQueue::instance().poster(), net::socketOptions(settings)));
        ASSERT_TRUE(link.socketHandler) << link.error;
        gsNode = link.gs;
        gs = gsNode.get();
        handler = link.socketHandler.get();
        scene->root()->addChild<LoginUI>("LoginUI");
        handler->loginUser = [] { LoginUI::Inst->LoginUser(); };
        // The dashboard of the lobby is not needed here; this stands in for its screen switch.
        GS::OnOpenUI.add(this, [this](const std::string& s) {
            if (s == "Dashboard") gs->player.currentState = UIState::Dashboard;
        });
        link.dispatcher->subscribe(
            "GT", *gs, [this](const Reply& r) { tables.push_back(STRING_ParseAndGetValue(r.data, "_id", "")); });
    }
    void TearDown() override { GS::OnOpenUI.remove(this); }

    bool runUntil(const std::function<bool()>& done, double virtualSeconds = 30) {
        for (int frames = static_cast<int>(virtualSeconds / 0.02); frames > 0; --frames) {
            scene->tick(0.02);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return false;
    }

    transport::test::TestCerts certs;
    server::test::TempDir dir;
    std::unique_ptr<server::ServerApp> app;
    std::uint16_t port = 0;
    SocketHandler* handler = nullptr;
    std::vector<std::string> tables;
};

TEST_F(ServerE2eTest, LoginJoinDropReconnectRejoin) {
    start(false);
    ASSERT_TRUE(runUntil([&] { return handler->isSocketConnected(); }));
    EXPECT_EQ(gs->player.currentState, UIState::Login);
    EXPECT_EQ(gs->connection._config.STT, 11);
    LoginUI::Inst->LoginUser();  // what the splash does for a returning player
    ASSERT_TRUE(runUntil([&] { return !gs->player.myProfile._id.empty(); }));
    EXPECT_EQ(gs->player.myProfile.username, "Ann");
    EXPECT_EQ(gs->player.currentState, UIState::Dashboard);
    const std::string id = gs->player.myProfile._id;

    gs->SocketHandler_OnSocketEmit(
        "STAJ", {{"bv", 10}, {"ms", 4}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"}, {"isdrink", 0}});
    ASSERT_TRUE(runUntil([&] { return tables.size() == 1; }));
    ASSERT_FALSE(tables[0].empty());
    gs->player.currentState = UIState::Play;

    handler->socket->close();  // the connection is lost
    ASSERT_TRUE(runUntil([&] { return handler->reconnection.linkLost(); }));
    ASSERT_TRUE(runUntil([&] { return tables.size() == 2; }));
    EXPECT_EQ(tables[1], tables[0]);  // back at the same table
    EXPECT_EQ(gs->player.myProfile._id, id);
    EXPECT_FALSE(handler->reconnection.linkLost());
    EXPECT_FALSE(handler->reconnection.reconnectionStarted());
    EXPECT_FALSE(handler->reconnection.reloginPending());
}

TEST_F(ServerE2eTest, AFrameNestedPastTheLimitEndsOnlyItsOwnConnection) {
    start(false);
    ASSERT_TRUE(runUntil([&] { return handler->isSocketConnected(); }));
    LoginUI::Inst->LoginUser();
    ASSERT_TRUE(runUntil([&] { return !gs->player.myProfile._id.empty(); }));

    auto deep = [](std::size_t levels, const std::string& open, const std::string& inner, const std::string& close) {
        std::string frame = R"(42["req",)";
        for (std::size_t i = 0; i < levels; ++i) frame += open;
        frame += inner;
        for (std::size_t i = 0; i < levels; ++i) frame += close;
        return frame + "]";
    };
    // Each once overflowed a network thread's stack: the whole server went down before any login.
    using server::test::RawWebSocket;
    auto later = [](int seconds) { return std::chrono::steady_clock::now() + std::chrono::seconds(seconds); };
    for (const std::string& frame : {deep(131000, "[", "", "]"), deep(53000, R"({"a":)", "1", "}")}) {
        RawWebSocket stranger(port);
        ASSERT_TRUE(stranger.open());
        ASSERT_TRUE(stranger.join());
        ASSERT_TRUE(stranger.sendAll(RawWebSocket::frame(frame), later(10)));
        EXPECT_TRUE(stranger.closedByServer(std::chrono::seconds(10)));
    }

    // The player who was already there is still served.
    EXPECT_TRUE(handler->isSocketConnected());
    gs->SocketHandler_OnSocketEmit(
        "STAJ", {{"bv", 10}, {"ms", 4}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"}, {"isdrink", 0}});
    ASSERT_TRUE(runUntil([&] { return tables.size() == 1; }));
    EXPECT_FALSE(tables[0].empty());
    RawWebSocket stranger(port);
    ASSERT_TRUE(stranger.join());
    ASSERT_TRUE(stranger.sendAll(RawWebSocket::frame(R"(42["hb",{}])"), later(10)));
    EXPECT_FALSE(stranger.closedByServer(std::chrono::seconds(1)))
        << "an ordinary frame keeps a stranger's connection open";
}

// Under the cipher the frame itself is shallow: the server opens the envelope, refuses what is
// inside, tells the sender why, and then ends its connection; the player already there plays on.
TEST_F(ServerE2eTest, AnEncryptedRequestNestedPastTheLimitEndsOnlyItsOwnConnection) {
    start(true);
    ASSERT_TRUE(runUntil([&] { return handler->isSocketConnected(); }));
    const std::string deep =
        R"({"en":"GL","data":{"fid":)" + std::string(100000, '[') + std::string(100000, ']') + "}}";
    auto cipherText = transport::aesEncrypt(deep, kKey, kIv);
    ASSERT_TRUE(cipherText);
    using server::test::RawWebSocket;
    RawWebSocket stranger(port);
    ASSERT_TRUE(stranger.join());
    ASSERT_TRUE(stranger.sendAll(RawWebSocket::event("req", {{"data", cipherText.value()}}),
                                 std::chrono::steady_clock::now() + std::chrono::seconds(10)));
    const std::optional<std::string> reply = stranger.readText(std::chrono::seconds(10));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->rfind(R"(42["res",)", 0), 0u) << *reply;
    EXPECT_TRUE(stranger.closedByServer(std::chrono::seconds(10)));

    LoginUI::Inst->LoginUser();
    ASSERT_TRUE(runUntil([&] { return !gs->player.myProfile._id.empty(); }));
}

TEST_F(ServerE2eTest, EncryptedLogin) {
    start(true);
    ASSERT_TRUE(runUntil([&] { return handler->isSocketConnected(); }));
    LoginUI::Inst->LoginUser();
    ASSERT_TRUE(runUntil([&] { return !gs->player.myProfile._id.empty(); }));
    EXPECT_EQ(gs->player.myProfile.userchips, 5000);
}

TEST_F(ServerE2eTest, OverTlsTheGameConnectsAndLogsInOnlyWithItsAuthorityFile) {
    start(false, "good");
    ASSERT_TRUE(runUntil([&] { return handler->isSocketConnected(); }));
    EXPECT_EQ(gs->connection._config.STT, 11) << "the document came over https://";
    LoginUI::Inst->LoginUser();
    ASSERT_TRUE(runUntil([&] { return !gs->player.myProfile._id.empty(); }));
    EXPECT_EQ(gs->player.myProfile.username, "Ann");
}

TEST_F(ServerE2eTest, OverTlsWithoutTheAuthorityTheGameStaysOffAndSaysWhy) {
    start(false, "");
    EXPECT_FALSE(runUntil([&] { return handler->isSocketConnected(); }, 3));
    EXPECT_TRUE(logged("SSL certificate problem")) << "the configuration request names the refusal";
    EXPECT_TRUE(gs->player.myProfile._id.empty());
}

}  // namespace
