// The client's connection against a real socket.io 4 server (npm), on loopback: configuration
// over HTTP, connect, heartbeat, requests and replies plain and encrypted, drops, re-login and
// rejoin. The scene runs on a clock five times faster than the wall, so the waits of the
// connection routines pass quickly while the network keeps its real pace.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/preferences.h"
#include "net/client_link.h"
#include "net/connection_settings.h"
#include "net/dispatcher.h"
#include "net/http_get.h"
#include "net/socket_handler.h"
#include "tests/state/gs_world.h"
#include "tests/interop/node_peer.h"

namespace {

using nlohmann::json;
using transport::test::NodePeer;

const char* kKey = "qQELgB2LnBUZ5acWJ3NU4VJXGM8tZaNP";
const char* kIv = "NAMiiwF9wqgQsSH0";

class InteropTest : public ::testing::Test, public statetest::GsWorld {
protected:
    // The scene belongs to the base class and would otherwise be destroyed after the members
    // below. Its components hold callbacks that capture `this` and write to `opened`, `tables` and
    // `echoes`, so it has to go while those still exist.
    ~InteropTest() override { scene.reset(); }

    // Starts the peer and a client whose settings point at it.
    void start(json peerOptions, bool encrypt) {
        // The options may arrive as null, as with start({}, false); the first assignment by key
        // turns null into an object.
        peerOptions["key"] = kKey;
        peerOptions["iv"] = kIv;
        peerOptions["encrypt"] = encrypt;
        peer = std::make_unique<NodePeer>("tests/net/game_peer.js", peerOptions.dump());
        ASSERT_TRUE(peer->running()) << peer->failure();
        base = "http://127.0.0.1:" + std::to_string(peer->port());

        std::string error;
        // serverURL stays empty and only the /config address is given, so the game server's port
        // has to come from the fetched configuration. The first test compares that port with the
        // peer's.
        auto settings = ConnectionSettings::fromJson({{"isEncrypt", encrypt},
                                                      {"isDirect", false},
                                                      {"_serverType", "Local"},
                                                      {"chooseServer", {base + "/config", "", ""}},
                                                      {"serverURL", {"", "", ""}},
                                                      {"EncKeyString", kKey},
                                                      {"EncIvString", kIv},
                                                      {"_internetCheckUrl", base + "/"},
                                                      {"androidAppLink", "https://store.test/app"}},
                                                     error);
        ASSERT_TRUE(settings) << error;

        gsNode = scene->root()->addChild<GS>("GS");
        gs = gsNode.get();
        settings->applyTo(gs->deployment);
        net::giveHttpGet(*gs);
        gs->wiring.cacheFolder = prefsDir / "cache";
        // Plays the part of the screens: opening one moves currentState as the real screen would.
        // The event is static and outlives the fixture, hence the removal in TearDown().
        GS::OnOpenUI.add(this, [this](const std::string& s) {
            opened.push_back(s);
            if (s == "LoginUI") gs->player.currentState = UIState::Login;
            if (s == "Dashboard") gs->player.currentState = UIState::Dashboard;
        });
        auto dispatcher = net::addDispatcher(*gs);
        // Each "GT" reply adds one table id, so the size of `tables` tells how many joins the
        // server has confirmed.
        dispatcher->subscribe(
            "GT", *gs, [this](const Reply& r) { tables.push_back(STRING_ParseAndGetValue(r.data, "tbid", "")); });
        dispatcher->subscribe("MP", *gs, [this](const Reply& r) { echoes.push_back(r.data); });

        handler = scene->root()
                      ->addChild<SocketHandler>("SocketHandler",
                                                transport::makeSocketClient(engine::MainQueue::instance().poster()))
                      .get();
        settings->applyTo(*handler);
        // The reconnection logs in again through this callback. Tests that call sendStoredLogin()
        // once and then find two "GL" requests got the second one from here.
        handler->loginUser = [this] { sendStoredLogin(); };
    }
    void TearDown() override { GS::OnOpenUI.remove(this); }

    // What the splash and the re-login send: the identity stored in the preferences.
    void sendStoredLogin() {
        // Read anew on each call, so a re-login sends whatever identity the preferences hold at
        // that moment.
        auto& prefs = engine::Preferences::instance();
        gs->SocketHandler_OnSocketEmit("GL", {{"un", prefs.getString("_un")},
                                              {"email", prefs.getString("_email")},
                                              {"fid", prefs.getString("_fid")},
                                              {"ult", "FB"}});
    }

    // Runs the scene (0.02 s of game time per 4 ms of wall time) until `done` or the limit.
    bool runUntil(const std::function<bool()>& done, double virtualSeconds = 30) {
        // The limit is counted in frames: 30 s of game time is 30 / 0.02 = 1500 ticks, at least 6
        // s on the wall. `done` is tested after a tick, so at least one frame runs even if the
        // condition already holds.
        for (int frames = static_cast<int>(virtualSeconds / 0.02); frames > 0; --frames) {
            scene->tick(0.02);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return false;
    }

    json serverLog() {
        transport::HttpRequest r;
        r.url = base + "/ctl/log";
        auto response = transport::httpGet(r);
        // Parsing without exceptions turns an empty or broken body into a discarded value, which
        // received() recognises because it is not an object.
        return json::parse(response.body, nullptr, false);
    }
    // Commands the peer over plain HTTP, outside the socket under test, so it works whatever state
    // that connection is in.
    void control(const std::string& path) {
        transport::HttpRequest r;
        r.url = base + path;
        ASSERT_TRUE(transport::httpGet(r).ok()) << path;
    }
    // The events the server received, by name (and request code for "req").
    std::vector<json> received(const std::string& event, const std::string& en = "") {
        std::vector<json> out;
        json log = serverLog();
        // A failed fetch of the log counts as "nothing received yet", so a runUntil() condition
        // built on it simply tries again on the next frame.
        if (!log.is_object()) return out;
        for (const auto& e : log["log"])
            if (e["event"] == event && (en.empty() || e["envelope"]["en"] == en)) out.push_back(e);
        return out;
    }

    std::unique_ptr<NodePeer> peer;
    std::string base;
    SocketHandler* handler = nullptr;
    std::vector<std::string> opened, tables;
    std::vector<json> echoes;
};

TEST_F(InteropTest, WholeStartFetchesConnectsAndBeatsEveryThreeSeconds) {
    start({}, false);
    ASSERT_TRUE(runUntil([&] { return handler->isSocketConnected(); }));
    EXPECT_EQ(opened, std::vector<std::string>{"LoginUI"});
    // A single fetch is enough when the server answers at once;
    // ConfigurationRetriedUntilTheServerAnswers covers the other case.
    EXPECT_EQ(serverLog()["configRequests"], 1);
    EXPECT_EQ(gs->connection._config.STT, 12);
    EXPECT_EQ(gs->connection._config.RST, 5);
    EXPECT_EQ(gs->connection._config.port, std::to_string(peer->port()));
    EXPECT_TRUE(gs->INTERNETAvail());

    // Ten seconds of game time leave room for three beats at one every three seconds, so waiting
    // for two tolerates a late start.
    ASSERT_TRUE(runUntil([&] { return received("hb").size() >= 2; }, 10));
    for (const auto& hb : received("hb")) EXPECT_EQ(hb["raw"], json::object());
    EXPECT_TRUE(handler->isSocketConnected());
}

TEST_F(InteropTest, EncryptedLoginDropReconnectAndRejoin) {
    auto& prefs = engine::Preferences::instance();
    // The identity is stored before start() because both the login below and the later re-login
    // read it from the preferences.
    prefs.setInt("session", 2);
    prefs.setString("_un", "Ann");
    prefs.setString("_email", "ann@example.com");
    prefs.setString("_fid", "f77");
    start({{"tbid", "t7"}}, true);
    ASSERT_TRUE(runUntil([&] { return handler->isSocketConnected(); }));
    gs->player.currentState = UIState::Dashboard;
    sendStoredLogin();  // what the splash does for a returning player

    // One entry in `tables` proves the whole chain: "GL" was answered with the table id, the
    // client sent "RJT" for it, and the "GT" reply came back.
    ASSERT_TRUE(runUntil([&] { return tables.size() == 1; }));
    EXPECT_EQ(gs->player.myProfile._id, "p-f77");
    EXPECT_EQ(tables[0], "t7");
    auto rjt = received("req", "RJT");
    ASSERT_EQ(rjt.size(), 1u);
    EXPECT_EQ(rjt[0]["envelope"]["data"], (json{{"_id", "p-f77"}, {"tbid", "t7"}}));
    // `raw` is the message as it arrived and `envelope` its decoded form. The missing "en" shows
    // that the request code is hidden along with the data.
    EXPECT_TRUE(rjt[0]["raw"].contains("data"));  // travelled encrypted
    EXPECT_FALSE(rjt[0]["raw"].contains("en"));

    gs->SocketHandler_OnSocketEmit("MP", {{"_id", "p-f77"}});
    // The payload returns through the dispatcher in plain form, so this covers encryption on the
    // way out and decryption on the way in.
    ASSERT_TRUE(runUntil([&] { return echoes.size() == 1; }));
    EXPECT_EQ(echoes[0], (json{{"_id", "p-f77"}}));

    control("/ctl/drop");
    // Waits for the loss to be noticed first, so that the next wait covers the recovery and not
    // the old session.
    ASSERT_TRUE(runUntil([&] { return handler->reconnection.linkLost(); }));
    ASSERT_TRUE(runUntil([&] { return tables.size() == 2; }));
    auto logins = received("req", "GL");
    ASSERT_EQ(logins.size(), 2u);
    // The peer numbers its connections; 2 shows that the login travelled on the new one and was
    // not a repeat on the first.
    EXPECT_EQ(logins[1]["connection"], 2);
    EXPECT_EQ(logins[1]["envelope"]["data"]["fid"], "f77");
    EXPECT_EQ(logins[1]["envelope"]["data"]["email"], "ann@example.com");
    EXPECT_EQ(received("req", "RJT").size(), 2u);
    // The second "GT" comes after the second login reply, which is what clears these flags, so
    // they can be checked without another wait.
    EXPECT_FALSE(handler->reconnection.linkLost());
    EXPECT_FALSE(handler->reconnection.reconnectionStarted());
    EXPECT_FALSE(handler->reconnection.reloginPending());
}

TEST_F(InteropTest, ServerThatStopsPingingIsADrop) {
    engine::Preferences::instance().setString("_fid", "f1");
    // These are wall-clock milliseconds: 1000 + 1000 means the silence is noticed after about 2 s,
    // at most some 10 s of game time, well inside the 30 s limit of runUntil().
    start({{"pingInterval", 1000}, {"pingTimeout", 1000}}, false);
    ASSERT_TRUE(runUntil([&] { return handler->isSocketConnected(); }));
    gs->player.currentState = UIState::Dashboard;
    sendStoredLogin();
    // The peer forms the player id from the fid, "f1" giving "p-f1", so this waits until the login
    // reply has been applied.
    ASSERT_TRUE(runUntil([&] { return gs->player.myProfile._id == "p-f1"; }));

    control("/ctl/stopPing");
    ASSERT_TRUE(runUntil([&] { return handler->reconnection.linkLost(); }));
    // The silent server still accepts new sessions: the client comes back and logs in again.
    ASSERT_TRUE(runUntil([&] { return received("req", "GL").size() == 2; }));
    EXPECT_EQ(received("req", "GL")[1]["connection"], 2);
}

TEST_F(InteropTest, ConfigurationRetriedUntilTheServerAnswers) {
    start({{"configFailures", 2}}, false);
    ASSERT_TRUE(runUntil([&] { return handler->isSocketConnected(); }));
    // Two failed answers and the one that succeeded.
    EXPECT_EQ(serverLog()["configRequests"], 3);
    // The retries must not open the login screen again.
    EXPECT_EQ(opened, std::vector<std::string>{"LoginUI"});
}

}  // namespace
