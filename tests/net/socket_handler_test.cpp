/*
 * Drives SocketHandler through a scripted world, from fetching the encrypted configuration to
 * connecting, beating, exchanging messages and reconnecting. A test queues web answers, moves time
 * with advance(), then compares what the sockets, screens and logs recorded. Answers have to be
 * queued before the advance() that reaches their request. The fixture's screen callbacks also set
 * the player's UI state, which decides whether a reconnection logs in again. Most timing checks
 * sit a little past or short of a whole second, so a changed delay in the handler shows up here.
 */
#include "net/socket_handler.h"

#include <gtest/gtest.h>

#include "net/log_redaction.h"
#include "tests/net/net_world.h"

namespace {

using nettest::NetWorld;
using nlohmann::json;

// Serves both as entry 0 of chooseServer and as the key into answers, and configRequests()
// compares against it exactly, so these uses have to stay the same string.
const char* kConfigUrl = "http://config.test/config";

class SocketHandlerTest : public ::testing::Test, public NetWorld {
protected:
    // build() comes first because the lines after it write through handler and gs. The addresses
    // set here then replace whatever the handler holds before time starts to move.
    void SetUp() override {
        build();
        handler->chooseServer = {kConfigUrl, "http://dev.test/config", "http://live.test/config"};
        handler->serverURL = {"ws://direct.test:1/socket.io/?EIO=4&transport=websocket", "", ""};
        // Stands in for the real screens: opening one is recorded and moves currentState.
        // DropOnTheLoginScreenClearsTheFlagsWithoutALogin relies on this to be in the Login state
        // with no further setup.
        GS::OnOpenUI.add(this, [this](const std::string& s) {
            opened.push_back(s);
            if (s == "LoginUI") gs->player.currentState = UIState::Login;
            if (s == "Dashboard") gs->player.currentState = UIState::Dashboard;
        });
        gs->screens.updateRequired = [this](const std::string& link) { updateLinks.push_back(link); };
        gs->screens.serverUnreachable = [this](const std::string& m) { unreachable.push_back(m); };
        gs->deployment.androidAppLink = "https://store.test/app";
    }
    // OnOpenUI is reached through the class, not through this test's gs, and the callback captures
    // this. Removing it under the same key keeps a later test from calling into a destroyed
    // fixture.
    void TearDown() override { GS::OnOpenUI.remove(this); }

    // The argument is merged over the defaults, replacing equal keys and adding new ones: {"AV":
    // "2.0"} replaces 0.1 and leaves IV and STT, while {"RST": 8} becomes a fourth key.
    json document(json config = json::object()) const {
        json c{{"AV", "0.1"}, {"IV", "0.1"}, {"STT", 12}};
        c.update(config);
        return {{"host", "127.0.0.1"}, {"port", "47600"}, {"proto", "http"}, {"config", c}};
    }
    // Encrypts with the client's own gs, so the handler can decrypt the body with the settings it
    // already has. Assigning the list replaces answers queued earlier for this address.
    void serveConfig(const json& doc) { answers[kConfigUrl] = {ok(gs->AESEncrypt(doc.dump()).value())}; }
    // Adds 1 for each exact match, so requests to other addresses, such as the reachability probe,
    // do not count.
    int configRequests() const {
        int n = 0;
        for (const auto& r : requests) n += r == kConfigUrl;
        return n;
    }
    // Start-up through the configuration, then logged in on the dashboard.
    void startLoggedIn() {
        // 2.5 s covers the fetch, the second before Init and the second before Connect. The
        // dashboard state is set by hand, so no "GL" request goes out and sentCodes() still holds
        // just what the test itself causes. A failed ASSERT leaves this helper but not the calling
        // test.
        serveConfig(document());
        advance(2.5);
        ASSERT_TRUE(sock.connected);
        gs->player.currentState = UIState::Dashboard;
    }
    // Hands the reply straight to the dispatcher, bypassing the fake socket, so neither the
    // connection nor isEncrypt affects it.
    void loginReply() {
        dispatcher->SocketHandler_OnSocketResponse({{"en", "GL"}, {"status", "success"}, {"data", {{"_id", "u1"}}}});
    }

    std::vector<std::string> opened, updateLinks, unreachable;
};

TEST_F(SocketHandlerTest, ConfigurationFetchedDecryptedAndConnected) {
    serveConfig(document({{"RST", 8}}));
    advance(0.1);
    EXPECT_EQ(configRequests(), 1);
    EXPECT_EQ(gs->connection._config.STT, 12);
    // The stored RST is one less than the served value, 8 becoming 7, while STT is kept as served.
    EXPECT_EQ(gs->connection._config.RST, 7);
    // The address is put together from host and port, with proto "http" turning into the ws
    // scheme.
    EXPECT_EQ(sock.address, "ws://127.0.0.1:47600/socket.io/?EIO=4&transport=websocket");
    EXPECT_EQ(opened, std::vector<std::string>{"LoginUI"});
    EXPECT_EQ(sock.connectCalls, 0);
    // The clock reads about 1.15 s after this step and 2.2 s after the next, so the checks fall
    // between Init and Connect and then just after Connect.
    advance(1.05);  // Init one second after the address is known
    EXPECT_EQ(sock.connectCalls, 0);
    advance(1.05);  // Connect one second after Init
    EXPECT_EQ(sock.connectCalls, 1);
    EXPECT_TRUE(handler->isSocketConnected());
}

TEST_F(SocketHandlerTest, DirectAddressSkipsTheConfiguration) {
    handler->isDirect = true;
    advance(0.05);
    EXPECT_EQ(configRequests(), 0);
    EXPECT_EQ(opened, std::vector<std::string>{"LoginUI"});
    // Entry 0 of serverURL is used word for word, with nothing added to it.
    EXPECT_EQ(sock.address, handler->serverURL[0]);
    // No document comes, so the timers are those of a document without them: a turn still lasts.
    EXPECT_EQ(gs->connection._config.STT, 10);
    EXPECT_EQ(gs->connection._config.RST, 4);
    EXPECT_EQ(gs->connection._config.NRT, 5);
    advance(2.1);
    EXPECT_EQ(sock.connectCalls, 1);
}

TEST_F(SocketHandlerTest, WaitsForTheNetworkFirst) {
    services.reachability->online = false;
    answers.erase("http://probe.test/");  // the probe fails too
    serveConfig(document());
    advance(3);
    EXPECT_EQ(configRequests(), 0);
    // Start-up has been held back rather than abandoned: once the network returns, the fetch
    // follows within 0.6 s without a restart.
    services.reachability->online = true;
    advance(0.6);
    EXPECT_EQ(configRequests(), 1);
}

TEST_F(SocketHandlerTest, SecondAttemptAfterAFailedFirst) {
    // Answers are used up in order, so the first request gets the 503 and the second the good
    // document. The first check at 0.5 s lies inside the 1 s pause, the second at 1.1 s just after
    // it.
    answers[kConfigUrl] = {status(503), ok(gs->AESEncrypt(document().dump()).value())};
    advance(0.5);
    EXPECT_EQ(configRequests(), 1);
    EXPECT_TRUE(logged("######### HTTP status 503"));
    advance(0.6);
    EXPECT_EQ(configRequests(), 2);
    EXPECT_EQ(opened, std::vector<std::string>{"LoginUI"});
}

// Attempts fall at about 0, 1, 3 and 7 s. The checks at 0.2, 1.2, 3.2, 6.9 and 7.3 s bracket them,
// the 6.9 s one proving that the third pause is not shorter than expected.
TEST_F(SocketHandlerTest, NoConfigurationMeansRetriesWithGrowingPauseAndANotice) {
    answers[kConfigUrl] = {status(500)};
    advance(0.2);  // first attempt
    advance(1.0);  // second, 1 s later
    EXPECT_EQ(configRequests(), 2);
    advance(2.0);  // then 2 s
    EXPECT_EQ(configRequests(), 3);
    advance(3.7);  // then 4 s: not yet
    EXPECT_EQ(configRequests(), 3);
    advance(0.4);
    EXPECT_EQ(configRequests(), 4);
    ASSERT_GE(unreachable.size(), 2u);
    EXPECT_EQ(unreachable.back(), "Cannot reach the game server. Retrying...");
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(sock.connectCalls, 0);

    serveConfig(document());
    // The next pause is 8 s, so the fifth attempt comes at about 15 s, and 7.3 + 8.1 = 15.4 s is
    // just past it.
    advance(8.1);
    EXPECT_EQ(unreachable.back(), "");  // the notice is withdrawn
    EXPECT_EQ(opened, std::vector<std::string>{"LoginUI"});
    advance(2.1);
    EXPECT_EQ(sock.connectCalls, 1);
}

TEST(RetryPause, Grows) {
    // The pause doubles from 1 s and is capped at 30: index 4 gives 16, and index 5 would give 32
    // but yields 30.
    const float expected[] = {1, 2, 4, 8, 16, 30, 30, 30};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(SocketHandler::retryPause(i), expected[i]) << i;
}

// Each unusable document stops the start-up: no login screen, no connection, a notice.
class UnusableDocumentTest : public SocketHandlerTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Kinds that return early produce the raw body themselves. The others spoil one field and fall
    // through to the encryption at the end, so a misspelt kind would yield a perfectly good
    // document and fail the test.
    std::string body(const std::string& kind) {
        json doc = document();
        if (kind == "not base64") return "not base64!";
        if (kind == "wrong key") return "AAAAAAAAAAAAAAAAAAAAAA==";
        if (kind == "plain json") return doc.dump();
        if (kind == "not json") return gs->AESEncrypt("not json").value();
        // The brackets are balanced, so the text is well-formed JSON whose depth alone could
        // exhaust the stack of a recursive parser or destructor.
        if (kind == "nested too deep")
            return gs->AESEncrypt(R"({"config":)" + std::string(100000, '[') + std::string(100000, ']') + "}").value();
        if (kind == "no AV") doc["config"].erase("AV");
        if (kind == "no IV") doc["config"].erase("IV");
        if (kind == "AV text") doc["config"]["AV"] = "new";
        if (kind == "no host") doc.erase("host");
        // The port is text in the good document as well, so what gets refused here is its content
        // and not its type.
        if (kind == "bad port") doc["port"] = "80/evil";
        return gs->AESEncrypt(doc.dump()).value();
    }
};

// An answer that arrives but cannot be used is final, unlike a failed fetch. A retry would come
// after 1 s, so one request and one notice after 3 s show that there was none.
TEST_P(UnusableDocumentTest, StopsTheStart) {
    answers[kConfigUrl] = {ok(body(GetParam()))};
    advance(3);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(sock.connectCalls, 0);
    ASSERT_EQ(unreachable.size(), 1u);
    EXPECT_EQ(unreachable[0], "The game server's configuration could not be read.");
    EXPECT_EQ(configRequests(), 1);
}

INSTANTIATE_TEST_SUITE_P(Documents, UnusableDocumentTest,
                         ::testing::Values("not base64", "wrong key", "plain json", "not json", "nested too deep",
                                           "no AV", "no IV", "AV text", "no host", "bad port"));

// AV is text here so that a case can also carry quotes inside the value.
struct VersionCase {
    const char* app;
    const char* AV;
    bool proceeds;
};

TEST_F(SocketHandlerTest, VersionGate) {
    // An older app is stopped and an equal version passes. The last case has a three-part version,
    // which is not a plain decimal number, against an AV wrapped in its own quotes.
    const VersionCase cases[] = {{"1.9", "2.0", false}, {"2.0", "2.0", true}, {"2.0.3", "\"1.5\"", true}};
    for (const auto& c : cases) {
        services.device->version = c.app;
        opened.clear();
        updateLinks.clear();
        // DataSplit takes the already decrypted document, so the cases need no fetch and no
        // passing time. They share one handler, which is why the recorders are cleared on each
        // round.
        handler->DataSplit(document({{"AV", c.AV}}));
        EXPECT_EQ(opened.size(), c.proceeds ? 1u : 0u) << c.app;
        EXPECT_EQ(updateLinks.size(), c.proceeds ? 0u : 1u) << c.app;
        if (!c.proceeds) {
            EXPECT_EQ(updateLinks[0], "https://store.test/app");
            EXPECT_FLOAT_EQ(gs->connection._config.AV, 2.0f);  // the configuration is stored all the same
        }
    }
}

TEST_F(SocketHandlerTest, MaintenanceAnnouncedStartsTheCountdown) {
    std::vector<std::string> labels;
    gs->screens.dashboardMaintenanceText = [&](const std::string& t) { labels.push_back(t); };
    // The date is far off so that the countdown has time left. The label is written during this
    // call, before time moves, and just its start is compared because the remainder depends on the
    // current time.
    handler->DataSplit(document({{"MMSFLAG", true}, {"MMSD", "2099-01-01T00:00:00Z"}}));
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].rfind("Maintenance starts in ", 0), 0u);
}

TEST_F(SocketHandlerTest, HeartbeatEveryThreeSecondsAndMissCounting) {
    startLoggedIn();            // Init at ~1.1 s, connected at ~2.1 s
    handler->isEncrypt = true;  // the heartbeat is never encrypted
    // Counting from a baseline keeps beats sent during start-up out of the comparison. Beats fall
    // at about 4.1 s, 7.1 s and so on, while the checks fall at 5.5 s, 8.5 s and so on, so each 3
    // s step holds one beat.
    const size_t before = sent("hb").size();
    advance(3.0);
    const auto hb = sent("hb");
    ASSERT_EQ(hb.size(), before + 1);
    EXPECT_EQ(hb.back(), json::object());

    // No answers: three misses are counted, the fourth starts again from 0; nothing else happens.
    std::vector<int> counts;
    for (int i = 0; i < 5; ++i) {
        advance(3.0);
        counts.push_back(handler->pingMissCounter);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 0, 1}));
    EXPECT_TRUE(sock.connected);
    EXPECT_EQ(sock.closeCalls, 0);

    // The last count was 1. Without this answer the next beat would raise it to 2; with it the
    // counter is back at 0.
    fake->push("hb", json::object());  // the server answers this round
    advance(3.0);
    EXPECT_EQ(handler->pingMissCounter, 0);
}

TEST_F(SocketHandlerTest, NoHeartbeatWhileOffline) {
    startLoggedIn();
    services.reachability->online = false;
    const size_t before = sent("hb").size();
    // Nine seconds would hold three beats. The fake connection is not dropped here, so the
    // reachability flag alone silences them.
    advance(9.0);
    EXPECT_EQ(sent("hb").size(), before);
}

TEST_F(SocketHandlerTest, SendPlainAndEncrypted) {
    startLoggedIn();
    gs->SocketHandler_OnSocketEmit("MP", {{"_id", "x"}});
    // The flag takes effect per message, so both forms can travel over the same connection.
    handler->isEncrypt = true;
    gs->SocketHandler_OnSocketEmit("LB", json::object());
    const auto req = sent("req");
    ASSERT_EQ(req.size(), 2u);
    EXPECT_EQ(req[0], (json{{"en", "MP"}, {"data", {{"_id", "x"}}}}));
    ASSERT_TRUE(req[1].contains("data"));
    // An encrypted request shows nothing but "data". The request code is inside the ciphertext,
    // which decrypts to the same en/data envelope that the plain form sends openly.
    ASSERT_EQ(req[1].size(), 1u);
    auto plain = gs->AESDecrypt(req[1]["data"].get<std::string>());
    ASSERT_TRUE(plain);
    EXPECT_EQ(json::parse(plain.value()), (json{{"en", "LB"}, {"data", json::object()}}));
}

TEST_F(SocketHandlerTest, DebugLogShowsTrafficButNeverTheKey) {
    // Both flags are set before start-up so that the log lines about the configuration and the
    // address are produced and searched too.
    handler->isDebugLog = true;
    handler->isEncrypt = true;
    startLoggedIn();
    gs->SocketHandler_OnSocketEmit("MP", {{"_id", "x"}});
    const auto cipher = gs->AESEncrypt(json{{"en", "UC"}, {"status", "success"}}.dump()).value();
    fake->push("res", {{"data", cipher}});
    EXPECT_TRUE(logged("<color=blue>[SocketIO] SEND : </color>"));
    EXPECT_TRUE(logged("<color=green>Received: </color>"));
    EXPECT_TRUE(logged("chooseServer :: http://config.test/config"));
    EXPECT_TRUE(logged("connect data => "));
    for (const auto& line : logs) {
        EXPECT_EQ(line.find(nettest::kKey), std::string::npos) << line;
        EXPECT_EQ(line.find(nettest::kIv), std::string::npos) << line;
    }
}

TEST_F(SocketHandlerTest, ReceivePlainAndEncrypted) {
    startLoggedIn();
    std::vector<json> got;
    // Replies::All is asked for and the envelope rebuilt, so that status and data can be compared
    // with msg as a whole. The callback refers to the local vector got, hence the unsubscribe
    // before the test ends.
    dispatcher->subscribe(
        "UC", *gs,
        [&](const Reply& r) {
            got.push_back({{"en", r.en}, {"status", r.status}, {"data", r.data}});
        },
        Dispatcher::Replies::All);
    const json msg{{"en", "UC"}, {"status", "success"}, {"data", {{"Chips", 5}}}};
    fake->push("res", msg);
    handler->isEncrypt = true;
    fake->push("res", {{"data", gs->AESEncrypt(msg.dump()).value()}});
    fake->push("res", {{"data", "\"" + gs->AESEncrypt(msg.dump()).value() + "\""}});  // quotes trimmed
    // Replies that cannot be read are dropped; the connection stays up.
    fake->push("res", {{"data", "garbage"}});
    // This one decrypts properly and fails at parsing. The next is balanced JSON, stopped by the
    // depth limit of 64, and the last has no "data" at all.
    fake->push("res", {{"data", gs->AESEncrypt("{broken").value()}});
    fake->push("res", {{"data", gs->AESEncrypt(std::string(100000, '[') + std::string(100000, ']')).value()}});
    fake->push("res", json::object());
    dispatcher->unsubscribe("UC", *gs);
    // Seven replies are pushed: the plain one, the encrypted one and the quoted one arrive, and
    // the four unreadable ones do not.
    ASSERT_EQ(got.size(), 3u);
    for (const auto& g : got) EXPECT_EQ(g, msg);
    EXPECT_TRUE(logged("a decrypted reply is nested deeper than 64 levels"));
    EXPECT_TRUE(sock.connected);
    EXPECT_EQ(sock.closeCalls, 0);
}

TEST_F(SocketHandlerTest, ReconnectionStateTable) {
    startLoggedIn();
    using Flags = std::tuple<bool, bool, bool>;
    EXPECT_EQ(flags(), (Flags{false, false, false}));

    // With automatic acceptance off, each attempt stays open until the test calls refuse() or
    // accept(), which lets the states in between be checked.
    sock.autoAccept = false;
    fake->drop();
    EXPECT_EQ(flags(), (Flags{true, false, false}));  // Dropped
    advance(1.0 / 60);
    EXPECT_EQ(flags(), (Flags{true, true, false}));  // Reconnecting

    const int calls = sock.connectCalls;
    advance(1.05);  // the routine waits 1 s, then connects
    EXPECT_EQ(sock.connectCalls, calls + 1);
    fake->refuse();
    EXPECT_EQ(flags(), (Flags{true, true, false}));  // one routine only
    advance(3.0);                                    // and again every 3 s
    EXPECT_EQ(sock.connectCalls, calls + 2);
    fake->refuse();
    advance(3.0);
    EXPECT_EQ(sock.connectCalls, calls + 3);
    fake->accept();
    EXPECT_TRUE(sentCodes().empty());
    // Acceptance alone sends nothing. The routine looks at the connection at its next 3 s step,
    // and that is when the login goes out.
    advance(3.05);
    EXPECT_EQ(flags(), (Flags{true, true, true}));  // Re-login sent
    EXPECT_EQ(sentCodes(), std::vector<std::string>{"GL"});
    EXPECT_EQ(sent("req")[0]["data"]["fid"], "f1");

    fake->drop();  // further drops while the re-login is pending do not set the flag again ...
    EXPECT_TRUE(handler->reconnection.linkLost());
    sock.autoAccept = true;
    // 4.2 s covers the 1 s wait, the connect and the 3 s until the routine sees the connection.
    advance(4.2);  // ... but the lost re-login is tried again on a new connection
    EXPECT_EQ(sentCodes(), (std::vector<std::string>{"GL", "GL"}));
    loginReply();
    EXPECT_EQ(flags(), (Flags{false, false, false}));  // Connected and logged in
}

// A login reply that comes while the reconnection routine waits on its new connection ends the
// reconnection, and the routine sends no second login. A drop after that still leads to a
// reconnection with its own re-login.
TEST_F(SocketHandlerTest, AnEarlyLoginReplyEndsTheRoutineAndALaterDropStillReconnects) {
    startLoggedIn();
    fake->drop();
    advance(1.1);  // the routine has connected and waits 3 s before its re-login
    ASSERT_TRUE(sock.connected);
    loginReply();
    EXPECT_EQ(flags(), (std::tuple<bool, bool, bool>{false, false, false}));
    // The re-login would have been due about 4 s after the drop. The clock is now at 4.1 s, so an
    // empty list means it was cancelled and not merely late.
    advance(3.0);
    EXPECT_TRUE(sentCodes().empty());
    EXPECT_FALSE(handler->reconnection.inProgress());

    const int calls = sock.connectCalls;
    fake->drop();
    EXPECT_TRUE(handler->reconnection.linkLost());
    advance(4.2);
    EXPECT_EQ(sock.connectCalls, calls + 1);
    EXPECT_EQ(sentCodes(), std::vector<std::string>{"GL"});
}

// Whoever sends the login on the new connection (the login screen by itself, the player), the
// routine sends none of its own; a login sent while online is no re-login.
TEST_F(SocketHandlerTest, ALoginSentOnTheNewConnectionIsTheReLogin) {
    startLoggedIn();
    gs->SocketHandler_OnSocketEmit("GL", {{"fid", "f1"}});
    EXPECT_FALSE(handler->reconnection.reloginPending());
    // Forgets the login sent while online, so that the "GL" counted below can only come from after
    // the drop.
    sock.emitted.clear();
    fake->drop();
    advance(1.1);
    ASSERT_TRUE(sock.connected);
    gs->SocketHandler_OnSocketEmit("GL", {{"fid", "splash"}});
    EXPECT_EQ(flags(), (std::tuple<bool, bool, bool>{true, true, true}));
    // Runs well past the routine's own login time. The single "GL" with fid "splash" shows that
    // the routine added none.
    advance(6.0);
    ASSERT_EQ(sentCodes(), std::vector<std::string>{"GL"});
    EXPECT_EQ(sent("req")[0]["data"]["fid"], "splash");
    loginReply();
    EXPECT_EQ(flags(), (std::tuple<bool, bool, bool>{false, false, false}));
}

TEST_F(SocketHandlerTest, DropOnTheLoginScreenClearsTheFlagsWithoutALogin) {
    serveConfig(document());
    advance(2.5);
    ASSERT_EQ(gs->player.currentState, UIState::Login);
    fake->drop();
    advance(4.2);  // 1 s, connect, 3 s, then the connection is seen
    // On the login screen there is no session to restore, so seeing the new connection is enough
    // to clear the flags, with no reply needed.
    EXPECT_EQ(flags(), (std::tuple<bool, bool, bool>{false, false, false}));
    EXPECT_TRUE(sentCodes().empty());
    EXPECT_TRUE(logged("==============>ReLogin"));
}

TEST_F(SocketHandlerTest, ReconnectionWaitsForBothReachabilityFlags) {
    startLoggedIn();
    sock.autoAccept = false;
    fake->drop();
    services.reachability->online = false;
    const int calls = sock.connectCalls;
    // The 1 s wait runs out while offline, so the attempt is held back by reachability and follows
    // within 0.6 s of its return.
    advance(5);
    EXPECT_EQ(sock.connectCalls, calls);
    services.reachability->online = true;
    advance(0.6);
    EXPECT_EQ(sock.connectCalls, calls + 1);
}

TEST_F(SocketHandlerTest, QuitClosesTheSocket) {
    startLoggedIn();
    scene->quit();
    EXPECT_FALSE(sock.connected);
    EXPECT_EQ(sock.closeCalls, 1);
}

}  // namespace

namespace {

// The purchase token also sits inside originalJson as escaped text, so hiding the "token" field
// alone would not pass. The reply repeats the receipt to cover the receiving side, and the sku has
// to stay readable.
TEST_F(SocketHandlerTest, DebugLogHidesPurchaseSecrets) {
    handler->isDebugLog = true;
    startLoggedIn();
    gs->SocketHandler_OnSocketEmit("HP", {{"Purchase",
                                           {{"sku", "pack1"},
                                            {"token", "tok-123"},
                                            {"receipt", "rcpt-456"},
                                            {"originalJson", "{\"purchaseToken\":\"tok-123\"}"},
                                            {"signature", "sig-789"}}}});
    fake->push("res", {{"en", "HP"}, {"status", "success"}, {"data", {{"receipt", "rcpt-456"}}}});
    EXPECT_TRUE(logged("pack1"));
    EXPECT_TRUE(logged("<hidden>"));
    for (const auto& line : logs) {
        for (const char* secret : {"tok-123", "rcpt-456", "sig-789"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    // What goes to the server is untouched.
    EXPECT_EQ(sent("req").back()["data"]["Purchase"]["token"], "tok-123");
}

// Redaction goes down through objects and arrays and replaces a value whatever its type, so the
// number 1 becomes text. It works on a copy: the input keeps its token.
TEST(LogRedaction, NestedObjectsAndArrays) {
    const json in{{"a", {{"token", 1}, {"list", json::array({json{{"signature", "s"}}, 5})}}}, {"keep", "x"}};
    const json out = net::redactedForLog(in);
    EXPECT_EQ(out["a"]["token"], "<hidden>");
    EXPECT_EQ(out["a"]["list"][0]["signature"], "<hidden>");
    EXPECT_EQ(out["a"]["list"][1], 5);
    EXPECT_EQ(out["keep"], "x");
    EXPECT_EQ(in["a"]["token"], 1);
}

}  // namespace
