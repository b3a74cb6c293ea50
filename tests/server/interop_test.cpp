// tonk-server against the reference socket.io client (npm socket.io-client 4.8.1), loopback only.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "protocol/cipher.h"
#include "server/server_app.h"
#include "tests/server/node_scene.h"
#include "tests/server/server_process.h"
#include "tests/server/temp_dir.h"
#include "tests/support/test_cert.h"

namespace server {
namespace {

using nlohmann::json;
using test::runNodeScene;

// Port 0 lets the system choose a free port, which start() then returns. The short bot wait keeps
// scenes that need bots quick; tests that count human tables raise it.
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
    // Keeps the settings the server runs with, so tests can compare replies against them. Each
    // start opens the same players.db, which is how players outlive a restart. Call stopServer()
    // first when restarting: the assignment builds the new ServerApp before it destroys the old
    // one, so otherwise two would exist at once on one database.
    void startServer(ServerSettings s = interopSettings()) {
        settings = s;
        app = std::make_unique<ServerApp>(settings, dir.file("players.db"));
        port = app->start();
    }
    void stopServer() { app.reset(); }

    // Runs one named client scene against the current port and returns its output. Without a "fid"
    // in the options the scene's name supplies one, so "login" becomes "fb-login" and a second
    // call logs in under the same id. Failures are only EXPECTed, because a function that returns
    // a value cannot use ASSERT; callers still check the fields they depend on.
    json scene(const std::string& name, json options = json::object()) {
        options["port"] = port;
        if (!options.contains("fid")) options["fid"] = "fb-" + name;
        test::SceneResult r = runNodeScene(name, options);
        EXPECT_EQ(r.exitCode, 0) << r.raw;
        EXPECT_FALSE(r.output.is_null()) << r.raw;
        return r.output;
    }

    // Declared before app so that it is destroyed after it: the server lets go of its database
    // before the folder goes away.
    test::TempDir dir;
    ServerSettings settings;
    std::unique_ptr<ServerApp> app;
    uint16_t port = 0;
};

TEST_F(InteropTest, ConfigurationDocumentDecryptsToTheSocketAddressAndConfig) {
    startServer();
    json out = scene("http");
    ASSERT_EQ(out["config"]["status"], 200);
    auto plain =
        transport::aesDecrypt(out["config"]["body"].get<std::string>(), settings.EncKeyString, settings.EncIvString);
    ASSERT_TRUE(plain) << plain.error();
    json doc = json::parse(plain.value());
    EXPECT_EQ(doc["host"], "127.0.0.1");
    // The document carries the port as a string, so the number is converted before comparing.
    EXPECT_EQ(doc["port"], std::to_string(port));
    EXPECT_EQ(doc["proto"], "http");
    json config = settings.config;  // and the spacing between video rewards the economy enforces
    config["videoRewardSpacingSeconds"] = settings.economy.videoRewardSpacingSeconds;
    EXPECT_EQ(doc["config"], config);
    EXPECT_EQ(out["root"]["status"], 200);
    EXPECT_EQ(out["missing"]["status"], 404);
}

// The first server is destroyed before the second starts, so whatever the second login finds must
// have come from the database file. Matching "_id" shows the same record was found and not a new
// one made for the same fid.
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

// The scene is handed the same key and iv as the server. A readable name in the reply therefore
// shows that both directions were encrypted and decrypted alike by the two implementations.
TEST_F(InteropTest, EncryptedEnvelopesWhenTheSettingsSaySo) {
    ServerSettings s = interopSettings();
    s.isEncrypt = true;
    startServer(s);
    json out = scene("login", {{"un", "Enc"}, {"encrypt", true}, {"key", s.EncKeyString}, {"iv", s.EncIvString}});
    EXPECT_EQ(out["reply"]["status"], "success");
    EXPECT_EQ(out["reply"]["data"]["un"], "Enc");
}

// The "good" certificate has two parts here: the server presents it, and the client gets it as its
// only authority. The "other" certificate at the end replaces just the client's side, so the
// refusal can only come from the trust check.
TEST_F(InteropTest, OverTlsTheReferenceClientLogsInAndReadsTheDocumentWithTheAuthorityOnly) {
    transport::test::TestCerts certs;
    ASSERT_TRUE(certs.made());
    ServerSettings s = interopSettings();
    s.tlsCert = certs.pem("good");
    s.tlsKey = certs.key("good");
    startServer(s);
    json out = scene("login", {{"un", "Tls"}, {"ca", certs.pem("good")}});
    EXPECT_EQ(out["reply"]["status"], "success");
    EXPECT_EQ(out["reply"]["data"]["un"], "Tls");
    json document = scene("http", {{"ca", certs.pem("good")}});
    ASSERT_EQ(document["config"]["status"], 200) << document.dump();
    auto plain = transport::aesDecrypt(document["config"]["body"].get<std::string>(), settings.EncKeyString,
                                       settings.EncIvString);
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(json::parse(plain.value())["proto"], "https");
    // Trusting another authority, the reference client is refused as ours is.
    test::SceneResult refused = runNodeScene("login", {{"port", port}, {"fid", "fb-tls"}, {"ca", certs.pem("other")}});
    // This run calls runNodeScene directly because scene() would count the expected exit code 1 as
    // a failure.
    EXPECT_EQ(refused.exitCode, 1) << refused.raw;
    EXPECT_NE(refused.raw.find("connect_error"), std::string::npos) << refused.raw;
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
    // The second entry of the joiner's own table snapshot identifies the joiner. The join push,
    // the leave reply and the leave push seen by the first player must all name that same id.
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
    // Comparing as a set also catches a seat given twice: seats 1, 1 and 2 would collapse to {1,
    // 2} and fail, though three bots had arrived.
    EXPECT_EQ(seats, (std::set<int>{1, 2, 3}));
}

TEST_F(InteropTest, BadRequestsAreAnsweredAndTheConnectionStaysUp) {
    startServer();
    json out = scene("bad");
    ASSERT_TRUE(out.contains("replies")) << out.dump();
    // The exact count matters: a bad request that got no answer would otherwise go unnoticed,
    // since the loop below looks only at replies that arrived.
    EXPECT_EQ(out["replies"].size(), 13u);
    for (const json& reply : out["replies"]) {
        EXPECT_EQ(reply["status"], "error") << reply.dump();
        EXPECT_FALSE(reply["message"].get<std::string>().empty()) << reply.dump();
    }
    EXPECT_EQ(out["hbReply"], json::object());
    // These requests follow the bad ones, so their success shows that the connection still works
    // and was not merely left open.
    EXPECT_EQ(out["ok"]["status"], "success");
    EXPECT_EQ(out["lb"]["status"], "success");
    EXPECT_EQ(out["connected"], true);
}

TEST_F(InteropTest, SilentAndOversizedConnectionsAreClosedAndPollingIsRefused) {
    ServerSettings s = interopSettings();
    // With a ping after 200 ms and 200 ms to answer it, a silent client is dropped in well under a
    // second. The payload limit is also passed to the scene, so it knows what size to exceed.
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
    // rfind with position 0 is a "starts with" test: the frame must begin with the Socket.IO
    // connect packet, "40" followed by its JSON. The "0" before it is the Engine.IO open packet
    // and the "2" after it a ping.
    EXPECT_EQ(frames[1].get<std::string>().rfind("40{", 0), 0u);
    EXPECT_EQ(frames[2], "2");
    EXPECT_TRUE(out["silent"].contains("code")) << "the server closed the connection";
    // Depending on how the close reaches the client, it may report a close code or an error;
    // either one shows that the oversized message ended the connection.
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

// Cuts the waits between states so that whole games fit in a scene. Tests that must catch a state
// while it lasts lengthen the timers again, as the rejoin test does. turnSeconds is the one value
// that varies by test: two seconds makes idle players time out soon.
ServerSettings gameSettings(double turnSeconds = 10) {
    ServerSettings s = interopSettings();
    s.config["STT"] = turnSeconds;
    s.config["RST"] = 0;
    s.config["NRT"] = 1;  // the scenes stop 0.3 s after "WD", before a new game takes boots
    s.choiceSeconds = 1;
    s.dealCardSeconds = 0;
    s.botMoveSeconds = 0.01;
    return s;
}

// The stake of 50 is what the later pot figures rest on: two seats put in 100 a round.
json gameTerms(const std::string& mode, const std::string& gameType, int seats) {
    return {{"bv", 50}, {"ms", seats}, {"mode", mode}, {"manaa", 51}, {"gameType", gameType}, {"isdrink", 0}};
}

// Checks the end of any finished game. The ASSERT leaves only this helper, so the calling test
// goes on after it fails. Refusals that a scene provokes on purpose are reported under "refusals",
// which is why "errors" must be empty even in those games.
void expectOneWinner(const json& out) {
    ASSERT_FALSE(out["wd"].is_null()) << out.dump();
    int winners = 0;
    for (const json& e : out["wd"]["pi"]) winners += e["w"] == true ? 1 : 0;
    EXPECT_EQ(winners, 1) << out["wd"].dump();
    EXPECT_EQ(out["errors"], json::array()) << "a simple legal game draws no refusal";
}

TEST_F(InteropTest, TwoPlayersPlayWholeGamesByProtocol) {
    startServer(gameSettings());
    json express = scene("game", {{"fid", "fb-express"}, {"terms", gameTerms("express", "chipsPlay", 2)}});
    expectOneWinner(express);
    EXPECT_EQ(express["rounds"], 1);
    // Who wins depends on the cards, so the sum is checked instead of each wallet. With one boot
    // of 50 each, the loser ends 50 down and the winner 50 up, leaving the total unchanged.
    int64_t chips = 0;
    for (const auto& [seat, balance] : express["chips"].items()) chips += balance.get<int64_t>();
    EXPECT_EQ(chips, 2 * settings.newPlayerChips) << "the pot went back to a wallet";

    // A different fid gives this game its own players, apart from those whose chips the first game
    // moved.
    json normal = scene("game", {{"fid", "fb-normal"}, {"terms", gameTerms("normal", "freePlay", 2)}});
    expectOneWinner(normal);
    for (const json& e : normal["wd"]["pi"]) {
        EXPECT_EQ(e["points"].size(), normal["rounds"].get<size_t>());
        // Both directions are checked at once: everyone at 101 or more has lost, and everyone
        // below has won. With the single winner required above, exactly one player may end at 100
        // or less.
        EXPECT_EQ(e["ps"] >= 101, e["w"] == false) << e.dump();
    }
}

TEST_F(InteropTest, FourPlayersPlayANormalGameForChips) {
    startServer(gameSettings());
    json out = scene("game", {{"players", 4}, {"terms", gameTerms("normal", "chipsPlay", 4)}});
    expectOneWinner(out);
    ASSERT_EQ(out["wd"]["pi"].size(), 4u);
    for (const json& e : out["wd"]["pi"]) {
        EXPECT_EQ(e["points"].size(), out["rounds"].get<size_t>());
        EXPECT_EQ(e["ps"] >= 101, e["w"] == false) << e.dump();
    }
    int64_t chips = 0;
    for (const auto& [seat, balance] : out["chips"].items()) chips += balance.get<int64_t>();
    EXPECT_EQ(out["chips"].size(), 4u);
    // The sum holds however many rounds were played, because each boot taken from a wallet has to
    // come back through the pot.
    EXPECT_EQ(chips, 4 * settings.newPlayerChips) << "every boot went to the winner";
}

// Player 2 idles before drawing and player 3 after, so one game covers both kinds of time-out. The
// two-second turn keeps those waits short.
TEST_F(InteropTest, FourPlayersRefusalsAndTimeOutsBeforeAndAfterADraw) {
    startServer(gameSettings(2));
    json out = scene("game", {{"players", 4},
                              {"refuse", true},
                              {"idle", 2},
                              {"idleAfterDraw", 3},
                              {"terms", gameTerms("express", "freePlay", 4)}});
    expectOneWinner(out);
    ASSERT_EQ(out["refusals"].size(), 4u) << out.dump();
    for (const json& r : out["refusals"]) {
        EXPECT_EQ(r["reply"]["status"], "error") << r.dump();
        EXPECT_EQ(r["reply"]["en"], r["sent"]) << r.dump();
        EXPECT_FALSE(r["reply"]["message"].get<std::string>().empty());
    }
    std::set<int> before, after;
    // Time-outs are sorted by whether the player had drawn. Before a draw nothing is discarded and
    // the hand stays at 14; after one the extra card is given up, 15 back to 14. Either way
    // "cardsLeft" is 14.
    for (const json& t : out["tut"]) {
        const int player = t["player"];
        if (t["drawn"] == true) {
            after.insert(player);
            EXPECT_EQ(t["held"], true) << "the card given up came from the hand: " << t.dump();
        } else {
            before.insert(player);
            EXPECT_EQ(t["ctth"], "") << "nothing is discarded before a draw: " << t.dump();
        }
        EXPECT_EQ(t["cardsLeft"], 14) << t.dump();
    }
    // Membership is tested instead of equality, so a further time-out of another player does not
    // fail the test.
    EXPECT_TRUE(before.count(2)) << out["tut"].dump();
    EXPECT_TRUE(after.count(3)) << out["tut"].dump();
}

// One player among bots asks for every kind of move the server refuses; each is an error reply of
// the same code with a reason, and the table's snapshot is the same before and after.
TEST_F(InteropTest, EveryRefusalIsAnErrorWithAReasonAndChangesNothing) {
    ServerSettings s = gameSettings();
    // Bots take the empty seats almost at once but pause briefly between moves, so turns come
    // round quickly.
    s.botWaitSeconds = 0.2;
    s.botMoveSeconds = 0.05;
    startServer(s);
    json out = scene("refusals", {{"terms", gameTerms("express", "freePlay", 4)}, {"timeoutMs", 50000}});
    EXPECT_EQ(out["missing"], json::array()) << "the table never gave the chance for these";
    // Each text is a fragment searched for in the reply, since some messages also name details
    // that vary with the cards dealt, such as the card or the points.
    const std::pair<const char*, const char*> expected[] = {
        {"outOfTurn", "It is not your turn."},
        {"secondDraw", "You have already drawn this turn."},
        {"notInHand", "is not in your hand"},
        {"invalidMeld", "do not form a sequence or a trio"},
        {"wrongPoints", "points, not 999."},
        {"hitRefused", "does not fit this spread"},
        {"unknownSpread", "There is no spread number 99."},
        {"choiceClosed", "not open now"},
        {"giftClosed", "only before a game"},
    };
    for (const auto& [kind, message] : expected) {
        const json& k = out["kinds"][kind];
        if (k.is_null()) continue;  // reported as missing above
        EXPECT_EQ(k["reply"]["status"], "error") << kind << ": " << k.dump();
        EXPECT_EQ(k["reply"]["en"], k["sent"]) << kind;
        EXPECT_NE(k["reply"]["message"].get<std::string>().find(message), std::string::npos)
            << kind << ": " << k.dump();
    }
    ASSERT_FALSE(out["checks"].empty());
    // Each check is copied because "Timer" is erased from it: it runs down by itself and would
    // differ between two snapshots of an unchanged table.
    for (json check : out["checks"]) {
        check["before"].erase("Timer");
        check["after"].erase("Timer");
        EXPECT_EQ(check["before"], check["after"]) << "a refusal changed the table";
    }
}

// Player 1 drops its connection when each state begins, logs in on a new one and asks to rejoin:
// the snapshot names the state and carries what the client needs to show it.
TEST_F(InteropTest, ARejoinInEveryStateGetsThatStatesSnapshot) {
    // A state that lasts no time could not be rejoined. The round timer, the dealing and the wait
    // after the winner are therefore given some length again, and "isdrink" below is turned on so
    // that the drink selection takes place.
    ServerSettings s = gameSettings();
    s.config["RST"] = 1;
    s.config["NRT"] = 3;
    s.dealCardSeconds = 0.02;
    startServer(s);
    json t = gameTerms("express", "chipsPlay", 2);
    t["isdrink"] = 1;
    // Maps the event on which the player drops its connection to the state that the rejoin
    // snapshot must name. Adding an entry extends both the request to the scene and the number of
    // rejoins expected.
    const std::map<std::string, std::string> stateOn = {
        {"RTS", "RoundTimerStarted"}, {"selectingDrink", "selectingDrink"},
        {"SDC", "StartDealingCard"},  {"CPT", "CheckPlay"},
        {"UTS", "RoundStarted"},      {"WD", "winnerDeclare"}};
    json on = json::array();
    for (const auto& [code, tst] : stateOn) on.push_back(code);
    json out = scene("game", {{"terms", t}, {"rejoinOn", on}});
    expectOneWinner(out);
    ASSERT_EQ(out["rejoins"].size(), stateOn.size()) << out["rejoins"].dump();
    const std::string rejoiner = out["gl"][1]["_id"];
    for (const json& r : out["rejoins"]) {
        const json& gt = r["gt"];
        const std::string code = r["on"];
        EXPECT_EQ(r["tbid"], out["tableId"]) << "the login names the running table";
        EXPECT_EQ(gt["_id"], out["tableId"]);
        EXPECT_EQ(gt["tst"], stateOn.at(code)) << code;
        EXPECT_GT(gt["Timer"], 0) << code << ": the running timer's seconds";
        ASSERT_EQ(gt["pi"].size(), 2u);
        const bool dealt = code == "SDC" || code == "CPT" || code == "UTS";
        // Adds up the thc pile, the deck and, in the loop, both hands. Hidden cards still take an
        // entry each, so the other player's hand counts too. With two hands of 14, for instance,
        // the pile and deck must hold the other 78 of 106.
        size_t cards = gt["thc"].size() + gt["deckCount"].get<size_t>();
        for (const json& e : gt["pi"]) {
            cards += e["cards"].size();
            const bool mine = e["ui"]["_id"] == rejoiner;
            if (dealt) {
                EXPECT_TRUE(e.contains("si")) << code;
                EXPECT_GE(e["cards"].size(), 14u) << code;
                // An equality of two truths: the player's own hand must contain no "hidden" card,
                // and the other hand must contain at least one.
                EXPECT_EQ(e["cards"].dump().find("hidden") == std::string::npos, mine)
                    << code << ": only the own hand is named";
            } else if (code != "WD") {
                EXPECT_EQ(e["cards"], json::array()) << code << ": nothing is dealt yet";
            }
            EXPECT_EQ(e["hit"], json::array());
        }
        if (dealt) {
            EXPECT_EQ(cards, 106u) << code << ": every card is somewhere";
        }
        if (code == "selectingDrink") {
            EXPECT_FALSE(gt["giftList"].empty());
        }
        if (code == "UTS") {
            EXPECT_TRUE(gt["hitCards"].is_array());
        }
        if (code == "WD") {
            EXPECT_EQ(gt["pv"], 0) << "the pot went to the winner";
        }
    }
}

// tonk-server as its own process, killed with SIGKILL in the middle of a turn (after a draw) and
// started again on the same database and port: the players log in again and the game goes on.
TEST_F(InteropTest, KilledMidTurnTheServerComesBackWithTheSameGame) {
    // A separate process cannot be handed a ServerSettings, so the values of gameSettings() are
    // written out as a settings file. Keep STT at 10 in step with the timer checks below.
    const json doc = {{"host", "127.0.0.1"},
                      {"EncKeyString", interopSettings().EncKeyString},
                      {"EncIvString", interopSettings().EncIvString},
                      {"choiceSeconds", 1},
                      {"dealCardSeconds", 0},
                      {"botMoveSeconds", 0.01},
                      {"config", {{"AV", "0"}, {"IV", "0"}, {"STT", 10}, {"RST", 0}, {"NRT", 1}}}};
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // server starts.
    std::ofstream(dir.file("settings.json")) << doc.dump();
    const std::vector<std::string> args = {"--settings", dir.file("settings.json"), "--db", dir.file("players.db")};
    auto withPort = [&](int p) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--port", std::to_string(p)});
        return a;
    };
    const std::string log = dir.file("server.log");
    // Both scenes use this fid, so the second logs in as the same players as the first.
    const std::string fid = "fb-kill";

    auto first = std::make_unique<test::ServerProcess>(withPort(0), log);
    ASSERT_TRUE(first->started()) << first->log();
    // scene() reads this member, so setting it points the scenes at the child process; app stays
    // empty in this test.
    port = first->port();
    json before =
        scene("game", {{"fid", fid}, {"stopAfterDraw", true}, {"terms", gameTerms("express", "chipsPlay", 2)}});
    ASSERT_TRUE(before["stopped"].is_object()) << before.dump();
    // SIGKILL cannot be caught, so nothing is saved on the way out. What comes back is only what
    // had reached the database during play.
    first->kill9();

    // The turn's timer starts again when the table is restored, which is after this and before
    // each player's rejoin: a loaded machine may take a while to get the players there.
    const auto restarting = std::chrono::steady_clock::now();
    // Takes the port of the first process, not 0, so the players find the server where it was.
    test::ServerProcess second(withPort(port), log);
    ASSERT_TRUE(second.started()) << second.log();
    json after = scene("game", {{"fid", fid}, {"resume", true}});
    // Measured once the scene is over, so it is at least as long as the time the restored timer
    // had run when any snapshot was taken.
    const double sinceRestart = std::chrono::duration<double>(std::chrono::steady_clock::now() - restarting).count();
    for (const json& gl : after["gl"]) EXPECT_EQ(gl["tbid"], before["tableId"]) << "sent back to the table";
    const int drawer = before["stopped"]["si"];
    bool seen = false;
    for (const auto& [player, gt] : after["gts"].items()) {
        EXPECT_EQ(gt["tst"], "RoundStarted");
        EXPECT_EQ(gt["tos"], drawer) << "the same turn";
        EXPECT_LE(gt["Timer"], 10) << "its timer starts again";
        // The lower bound allows for that delay: 3.4 s after the restart it is ceil(6.6) = 7, so 7
        // to 10 pass.
        EXPECT_GE(gt["Timer"], std::ceil(10 - sinceRestart)) << "its timer starts again, " << sinceRestart << " s ago";
        EXPECT_EQ(gt["pv"], 100 * gt["round"].get<int>()) << "the boots are in the pot";
        for (const json& e : gt["pi"]) {
            // Each player's snapshot shows both hands, but the drawer's cards are readable only in
            // its own. The others are skipped, and "seen" makes sure that the comparison ran at
            // least once.
            if (e["si"] != drawer || e["cards"].dump().find("hidden") != std::string::npos) continue;
            seen = true;
            auto hand = e["cards"].get<std::vector<std::string>>();
            auto was = before["stopped"]["hand"].get<std::vector<std::string>>();
            // Only the cards held matter, not their order, so both hands are sorted before
            // comparing.
            std::sort(hand.begin(), hand.end());
            std::sort(was.begin(), was.end());
            EXPECT_EQ(hand, was) << "the hand, with the card drawn before the kill";
            EXPECT_EQ(e["s"], "PPC") << "the draw still counts";
        }
    }
    EXPECT_TRUE(seen) << "the drawer saw its own hand";
    // The restored table must also be playable, not just look right: the same game is carried on
    // to its winner without a refusal.
    expectOneWinner(after);
}

}  // namespace
}  // namespace server
