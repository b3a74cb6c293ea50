// The whole client, as tonk-client assembles it, started headless with the shipped settings:
// configuration fetched and decrypted, socket address, login screen, connection, heartbeat, and
// for a returning player the login, a lost connection, the re-login and the rejoin.
#include <gtest/gtest.h>

#include "engine/preferences.h"
#include "net/socket_handler.h"
#include "protocol/cipher.h"
#include "state/gs.h"
#include "tests/support/headless_app.h"

namespace {

using nlohmann::json;

class WholeStartTest : public ::testing::Test {
protected:
    WholeStartTest() {
        const json s = support::HeadlessApp::defaultSettings();
        configUrl = s["chooseServer"][0].get<std::string>();
        const json doc{{"host", "127.0.0.1"},
                       {"port", 47600},
                       {"proto", "http"},
                       {"config", {{"AV", "0"}, {"IV", "0"}, {"STT", 14}}}};
        app.web().serve(
            configUrl, 200,
            transport::aesEncrypt(doc.dump(), s["EncKeyString"].get<std::string>(), s["EncIvString"].get<std::string>())
                .value());
    }
    size_t heartbeats() {
        size_t n = 0;
        for (const auto& e : app.server().emitted()) n += e.event == "hb";
        return n;
    }

    support::HeadlessApp app;
    std::string configUrl;
};

TEST_F(WholeStartTest, FetchesConnectsAndBeats) {
    app.advance(0.2);
    EXPECT_EQ(app.web().requestCount(configUrl), 1);
    EXPECT_EQ(GS::Inst->connection._config.STT, 14);
    EXPECT_EQ(GS::Inst->player.currentState, UIState::Login);  // the login screen opened
    EXPECT_FALSE(app.server().clientConnected());
    app.advance(2.0);
    ASSERT_TRUE(app.server().clientConnected());
    EXPECT_EQ(app.server().lastAddress(), "ws://127.0.0.1:47600/socket.io/?EIO=4&transport=websocket");

    // "hb" {} every 3 s, first one 3 s after the handlers were registered.
    std::vector<size_t> counts;
    for (int i = 0; i < 3; ++i) {
        app.advance(3.0);
        counts.push_back(heartbeats());
    }
    EXPECT_EQ(counts[1], counts[0] + 1);
    EXPECT_EQ(counts[2], counts[1] + 1);
    for (const auto& e : app.server().emitted()) {
        if (e.event == "hb") {
            EXPECT_EQ(e.payload, json::object());
        }
    }
}

TEST_F(WholeStartTest, ReturningPlayerSurvivesADrop) {
    auto& prefs = engine::Preferences::instance();
    prefs.setString("_un", "Ann");
    prefs.setString("_email", "ann@example.com");
    prefs.setString("_fid", "f77");
    GS::Inst->player.session = GameSession::FB;
    app.advance(4.5);  // connected at about 2 s; the splash notices and logs in by itself
    ASSERT_EQ(app.server().requestCodes(), std::vector<std::string>{"GL"});
    app.server().respond("GL", {{"_id", "u1"}, {"un", "Ann"}, {"Chips", 900}});
    app.advance(0.5);
    EXPECT_EQ(GS::Inst->player.currentState, UIState::Dashboard);

    app.server().drop();
    app.advance(0.1);
    EXPECT_TRUE(SocketHandler::Inst->reconnection.linkLost());
    const int connects = app.server().connectCount();
    app.advance(1.0);  // the reconnection routine connects after 1 s ...
    EXPECT_EQ(app.server().connectCount(), connects + 1);
    app.advance(3.1);  // ... and logs in again once it sees the connection
    const auto logins = app.server().requests("GL");
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1], logins[0]);  // the same stored identity
    EXPECT_EQ(logins[1]["fid"], "f77");

    app.server().respond("GL", {{"_id", "u1"}, {"tbid", "t9"}});
    app.advance(0.2);
    const auto rejoin = app.server().requests("RJT");
    ASSERT_EQ(rejoin.size(), 1u);
    EXPECT_EQ(rejoin[0], (json{{"_id", "u1"}, {"tbid", "t9"}}));
    EXPECT_FALSE(SocketHandler::Inst->reconnection.linkLost());
    EXPECT_FALSE(SocketHandler::Inst->reconnection.reconnectionStarted());
    EXPECT_FALSE(SocketHandler::Inst->reconnection.reloginPending());
}

// The connection drops before the splash has seen it: the reconnection routine connects again,
// and the splash then sends the stored login on the new connection. That login is the
// reconnection's re-login; a second one would have the seated player rejoin twice.
TEST_F(WholeStartTest, TheSplashLoginDuringAReconnectionIsTheOnlyLogin) {
    auto& prefs = engine::Preferences::instance();
    prefs.setString("_un", "Ann");
    prefs.setString("_fid", "f77");
    GS::Inst->player.session = GameSession::FB;
    app.advance(2.05);  // connected at about 2 s, before the splash's next look
    ASSERT_TRUE(app.server().clientConnected());
    ASSERT_TRUE(app.server().requests("GL").empty());
    app.server().drop();
    app.advance(0.1);
    ASSERT_TRUE(SocketHandler::Inst->reconnection.linkLost());
    // Connected again after 1 s; the splash sends the stored login at its next looks.
    for (int i = 0; i < 40 && app.server().requests("GL").empty(); ++i) app.advance(0.1);
    ASSERT_EQ(app.server().requests("GL").size(), 1u);
    EXPECT_TRUE(SocketHandler::Inst->reconnection.reloginPending());
    app.server().respond("GL", {{"_id", "u1"}, {"un", "Ann"}, {"tbid", "t9"}});
    app.advance(0.2);
    EXPECT_FALSE(SocketHandler::Inst->reconnection.linkLost());
    app.advance(6.0);  // past the routine's next look at the connection
    EXPECT_EQ(app.server().requests("GL").size(), 1u);
    EXPECT_EQ(app.server().requests("RJT").size(), 1u);
    EXPECT_FALSE(SocketHandler::Inst->reconnection.inProgress());
}

}  // namespace
