// Faults in the middle of a game, with tonk-server and headless `tonk-client --bot` players as
// their own processes on loopback: the server killed with SIGKILL mid-turn and started again, the
// connections cut at random moments, a client killed mid-turn and started again. Two bots share a
// two-seat table.
// The counts come from the environment, so scripts/faults.sh runs the long forms:
//   TONK_FAULT_SERVER_KILLS (1), TONK_FAULT_CUTS (3), TONK_FAULT_CLIENT_KILLS (1), and
//   TONK_FAULT_MODE ("express": one round a game; "normal" plays to 101).
#include <random>

#include "tests/server/bot_table.h"
#include "tests/transport/node_peer.h"

namespace server::test {
namespace {

using FaultTest = BotTable;

std::string mode() {
    const char* v = std::getenv("TONK_FAULT_MODE");
    return v && std::string(v) == "normal" ? "normal" : "express";
}

// A pause of 1 to 5 s, so repeated faults fall on different moments of play.
void playOnAWhile() {
    static std::mt19937 random(std::random_device{}());
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(1000, 5000)(random)));
}

TEST_F(FaultTest, TheServerKilledMidTurnComesBackWithEveryClientAtTheSameTable) {
    addPlayer("Kill Ann", mode(), 1);
    addPlayer("Kill Bob", mode(), 1);
    const int kills = envCount("TONK_FAULT_SERVER_KILLS", 1);
    for (int k = 0; k < kills; ++k) {
        std::optional<json> before;
        ASSERT_TRUE(waitUntil(120, [&] { return (before = tableInTurns()).has_value(); })) << "no turn to kill in";
        std::vector<size_t> snapshots;
        for (const Player& p : players_) snapshots.push_back(received(p.logFile(), "GT").size());
        server_->kill9();
        // What the clients were last told is what the database holds: nothing is sent before it is saved.
        before = tableInTurns();
        ASSERT_TRUE(before.has_value());
        startServer(port_);
        ASSERT_TRUE(server_->started()) << server_->log();
        const auto restarted = Clock::now();

        // The table as it was at the kill: turn, open pile, spreads as "hitCards" numbers them.
        const json& game = (*before)["game"];
        json spreads = json::array();
        for (const json& s : game["spreads"]) spreads.push_back(s.is_object() ? s["cards"] : json::array());
        while (!spreads.empty() && spreads.back().empty()) spreads.erase(spreads.size() - 1);
        const auto unmoved = [&] {
            const std::optional<json> now = tableInTurns();
            return now && (*now)["game"]["turn"] == game["turn"] && (*now)["game"]["openPile"] == game["openPile"] &&
                   (*now)["game"]["spreads"] == game["spreads"];
        };

        // The first player back can play on before the second is: a snapshot shows the table as
        // it is when it is sent. A player's own hand cannot have moved while it was away; the
        // rest is compared while the table has not moved on (what is sent has been saved first,
        // so a table still unmoved after the snapshot was unmoved when it was sent).
        std::vector<bool> back(players_.size(), false);
        int sameTable = 0;
        const bool allBack = waitUntil(15, [&] {
            for (size_t i = 0; i < players_.size(); ++i) {
                const Player& p = players_[i];
                const std::vector<json> snapshotsNow = received(p.logFile(), "GT");
                if (back[i] || snapshotsNow.size() <= snapshots[i]) continue;
                back[i] = true;
                const double seconds = std::chrono::duration<double>(Clock::now() - restarted).count();
                const bool whole = unmoved();  // read at once: the table has not moved on yet
                RecordProperty(p.name + " rejoined after kill " + std::to_string(k + 1) + " (ms)", static_cast<int>(seconds * 1000));
                // The client's reconnection routine tries every 3 s and logs in 3 s after it connects.
                EXPECT_LE(seconds, 3.0 + 3.0 + 1.0) << p.name;

                const json& gt = snapshotsNow.back();
                const int si = seatOf(*before, p.name);
                EXPECT_GE(si, 0) << p.name;
                json hand;
                for (const json& e : gt["pi"])
                    if (e.value("si", -1) == si) hand = e["cards"];
                EXPECT_TRUE(hand.is_array()) << gt.dump();
                if (si >= 0 && hand.is_array())
                    EXPECT_EQ(sorted(hand.get<std::vector<std::string>>()),
                              sorted(game["seats"][si]["hand"].get<std::vector<std::string>>()))
                        << p.name;
                const bool same =
                    gt.value("tos", -1) == game["turn"].get<int>() && gt["thc"] == game["openPile"] && gt["hitCards"] == spreads;
                sameTable += same;
                if (whole) {
                    EXPECT_EQ(gt.value("tos", -1), game["turn"].get<int>()) << p.name;
                    EXPECT_EQ(gt["thc"], game["openPile"]) << p.name;
                    EXPECT_EQ(gt["hitCards"], spreads) << p.name;
                }
            }
            return std::count(back.begin(), back.end(), true) == static_cast<long>(back.size());
        });
        ASSERT_TRUE(allBack) << "not every player rejoined\n" << server_->log();
        // Nobody plays before the first player is back: that one's snapshot is the table as it was
        // at the kill (the test may see it late, after that player moved, so it counts snapshots).
        EXPECT_GE(sameTable, 1) << "no player came back to the table as it was at the kill";
        playOnAWhile();
    }
    for (Player& p : players_) EXPECT_EQ(p.process->wait(600), 0) << p.name << " did not finish its game";
    expectChipsConserved();
}

TEST_F(FaultTest, ConnectionsCutAtRandomMomentsAreResumedAndTheGameFinishes) {
    const int cuts = envCount("TONK_FAULT_CUTS", 3);
    const std::string countFile = dir_.file("cuts");
    const std::string armFile = dir_.file("play");
    // A cut comes 4 to 8 s after both sockets are up: after the re-login that follows the last one
    // (the client sends it 3 s after it connects), at a moment of play.
    transport::test::NodePeer relay("cut_relay.js", json{{"target", port_},
                                                         {"connections", 2},
                                                         {"cuts", cuts},
                                                         {"minMs", 4000},
                                                         {"maxMs", 8000},
                                                         {"countFile", countFile},
                                                         {"armFile", armFile}}
                                                        .dump());
    ASSERT_TRUE(relay.running()) << relay.failure();
    // The same server again, now sending its clients' sockets through the relay.
    server_.reset();
    writeServerSettings(relay.port());
    startServer(port_);
    ASSERT_TRUE(server_->started()) << server_->log();
    addPlayer("Cut Ann", mode(), 1000);
    addPlayer("Cut Bob", mode(), 1000);
    // The cuts begin once both sit at the table.
    for (const Player& p : players_)
        ASSERT_TRUE(waitUntil(60, [&] { return !received(p.logFile(), "GT").empty(); })) << p.name << " never sat down";
    std::ofstream(armFile) << "play";
    auto cutsDone = [&] { return std::atoi(readFile(countFile).c_str()); };
    ASSERT_TRUE(waitUntil(cuts * 30.0 + 60, [&] { return cutsDone() >= cuts; })) << cutsDone() << " cuts";

    // Every cut closed both connections: each player logged in again after each one.
    for (const Player& p : players_)
        EXPECT_TRUE(waitUntil(15, [&] { return received(p.logFile(), "GL").size() >= static_cast<size_t>(cuts) + 1; }))
            << p.name << " logged in " << received(p.logFile(), "GL").size() << " times for " << cuts << " cuts";
    // A game finishes after the last cut.
    std::vector<int> before;
    for (const Player& p : players_) before.push_back(gamesFinished(p));
    for (size_t i = 0; i < players_.size(); ++i)
        EXPECT_TRUE(waitUntil(600, [&] { return gamesFinished(players_[i]) > before[i]; })) << players_[i].name;
    for (Player& p : players_) p.process->kill9();
    expectChipsConserved();
}

TEST_F(FaultTest, AClientKilledMidTurnLogsInByItselfAndRejoins) {
    addPlayer("Crash Ann", mode(), 1);
    addPlayer("Crash Bob", mode(), 1);
    const int kills = envCount("TONK_FAULT_CLIENT_KILLS", 1);
    for (int k = 0; k < kills; ++k) {
        Player& victim = players_[static_cast<size_t>(k) % players_.size()];
        std::optional<json> table;
        ASSERT_TRUE(waitUntil(120, [&] {
            table = tableInTurns();
            return table && (*table)["game"]["turn"] == seatOf(*table, victim.name);
        })) << "no turn of " << victim.name;
        const std::string tableId = received(victim.logFile(), "GT").empty() ? "" : received(victim.logFile(), "GT").back().value("_id", "");
        victim.process->kill9();
        start(victim);
        ASSERT_TRUE(waitUntil(30, [&] { return !received(victim.logFile(), "GT").empty(); }))
            << victim.name << " did not rejoin\n" << victim.log();
        EXPECT_EQ(received(victim.logFile(), "GT").back().value("_id", ""), tableId) << "the same table";
        const std::vector<json> logins = received(victim.logFile(), "GL");
        ASSERT_FALSE(logins.empty());
        EXPECT_EQ(logins.front().value("tbid", ""), tableId) << "the login names the table it sat at";
        playOnAWhile();
    }
    for (Player& p : players_) EXPECT_EQ(p.process->wait(600), 0) << p.name << " did not finish its game";
    expectChipsConserved();
}

}  // namespace
}  // namespace server::test
