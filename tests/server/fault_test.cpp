// Faults in the middle of a game, with tonk-server and headless `tonk-client --bot` players as
// their own processes on loopback: the server killed with SIGKILL mid-turn and started again, the
// connections cut at random moments, a client killed mid-turn and started again. Two bots share a
// two-seat chip table (boot and, in the first two, gifts), so every chip is a player's or a pot's:
// while the test waits it looks into the database again and again, and every look must find the
// chips the players started with, each pot holding exactly the boots and gifts of its game.
// The counts come from the environment, so scripts/faults.sh runs the long forms:
//   TONK_FAULT_SERVER_KILLS (1), TONK_FAULT_CUTS (3), TONK_FAULT_CLIENT_KILLS (1), and
//   TONK_FAULT_MODE ("express": one round a game; "normal" plays to 101).
#include <iomanip>
#include <iostream>
#include <random>

#include "tests/server/bot_table.h"
#include "tests/server/chip_watch.h"
#include "tests/interop/node_peer.h"

namespace server::test {
namespace {

std::string mode() {
    const char* v = std::getenv("TONK_FAULT_MODE");
    return v && std::string(v) == "normal" ? "normal" : "express";
}

// A pause of 1 to 5 s, so repeated faults fall on different moments of play.
void playOnAWhile() {
    static std::mt19937 random(std::random_device{}());
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(1000, 5000)(random)));
}

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class FaultTest : public BotTable {
protected:
    // tonk-server again, its configuration document now sending the players' sockets through a
    // relay (tests/server/cut_relay.js) that cuts or taps them; `options` as the relay takes them.
    void behindRelay(json options) {
        options["target"] = port_;
        relay_ = std::make_unique<transport::test::NodePeer>("tests/server/cut_relay.js", options.dump());
        ASSERT_TRUE(relay_->running()) << relay_->failure();
        server_.reset();
        writeServerSettings(relay_->port());
        startServer(port_);
        ASSERT_TRUE(server_->started()) << server_->log();
    }

    bool waitWatching(double seconds, const std::function<bool()>& done) {
        return waitUntil(seconds, [&] {
            watch_.look();
            return done();
        });
    }
    // Every player's process has ended by itself (within `seconds`) with exit code 0.
    void expectEveryGameFinished(double seconds) {
        waitWatching(seconds, [&] {
            return std::none_of(players_.begin(), players_.end(), [](Player& p) { return p.process->running(); });
        });
        for (Player& p : players_) EXPECT_EQ(p.process->wait(1), 0) << p.name << " did not finish its game";
    }

    std::unique_ptr<transport::test::NodePeer> relay_;
    ChipWatch watch_{dir_.file("players.db")};
};

// How long one player took to come back after a restart, from the relay's record of what passed
// (times in ms since the epoch): its socket up again, its re-login in, the login's answer out,
// its rejoin request in, the table's snapshot out.
struct Rejoin {
    double open = 0, login = 0, loginReply = 0, rejoin = 0, snapshot = 0;
    bool complete() const { return snapshot > 0; }
};

Rejoin rejoinOf(const std::string& tapFile, const std::string& name, double since) {
    std::vector<json> lines;
    std::istringstream in(readFile(tapFile));
    for (std::string line; std::getline(in, line);) {
        json e = json::parse(line, nullptr, false);
        if (e.is_object() && e["t"].get<double>() >= since) lines.push_back(std::move(e));
    }
    Rejoin r;
    int conn = -1;
    for (const json& e : lines)
        if (e["dir"] == "up" && e["en"] == "GL" && e.value("un", "") == name) {
            conn = e["conn"].get<int>();
            r.login = e["t"].get<double>();
        }
    for (const json& e : lines) {
        if (e["conn"].get<int>() != conn) continue;
        const double t = e["t"].get<double>();
        if (e["dir"] == "open") r.open = t;
        if (t < r.login) continue;
        if (e["dir"] == "down" && e["en"] == "GL" && !r.loginReply) r.loginReply = t;
        if (e["dir"] == "up" && e["en"] == "RJT" && !r.rejoin) r.rejoin = t;
        if (e["dir"] == "down" && e["en"] == "GT" && !r.snapshot) r.snapshot = t;
    }
    return r;
}

TEST_F(FaultTest, TheServerKilledMidTurnComesBackWithEveryClientAtTheSameTable) {
    // The relay only relays here, and records when each request and reply passed, so the time a
    // client takes to come back can be split into its own waits and the server's part.
    const std::string tapFile = dir_.file("tap.jsonl");
    behindRelay({{"connections", 2}, {"cuts", 0}, {"tapFile", tapFile}});
    addPlayer("Kill Ann", mode(), 1, Stakes::ChipsWithGifts);
    addPlayer("Kill Bob", mode(), 1, Stakes::ChipsWithGifts);
    const int kills = envCount("TONK_FAULT_SERVER_KILLS", 1);
    for (int k = 0; k < kills; ++k) {
        std::optional<json> before;
        ASSERT_TRUE(waitWatching(120, [&] { return (before = tableInTurns()).has_value(); })) << "no turn to kill in";
        std::vector<size_t> snapshots;
        for (const Player& p : players_) snapshots.push_back(received(p.logFile(), "GT").size());
        server_->kill9();
        // What the clients were last told is what the database holds: nothing is sent before it is saved.
        before = tableInTurns();
        ASSERT_TRUE(before.has_value());
        watch_.look();
        startServer(port_);
        ASSERT_TRUE(server_->started()) << server_->log();
        const double restartedAt = wallMs();

        // The table as it was at the kill: turn, open pile, spreads as "hitCards" numbers them, pot.
        const json& game = (*before)["game"];
        json spreads = json::array();
        for (const json& s : game["spreads"]) spreads.push_back(s.is_object() ? s["cards"] : json::array());
        while (!spreads.empty() && spreads.back().empty()) spreads.erase(spreads.size() - 1);
        EXPECT_GT(game["pot"].get<long long>(), 0) << "the kill falls on a round with its boots in the pot";
        std::cout << "kill " << k + 1 << ": round " << game["round"] << ", pot " << game["pot"]
                  << " (boots and gifts)\n";
        const auto unmoved = [&] {
            const std::optional<json> now = tableInTurns();
            return now && (*now)["game"]["turn"] == game["turn"] && (*now)["game"]["openPile"] == game["openPile"] &&
                   (*now)["game"]["spreads"] == game["spreads"] && (*now)["game"]["pot"] == game["pot"];
        };

        // The first player back can play on before the second is: a snapshot shows the table as
        // it is when it is sent. A player's own hand cannot have moved while it was away; the
        // rest is compared while the table has not moved on (what is sent has been saved first,
        // so a table still unmoved after the snapshot was unmoved when it was sent).
        std::vector<bool> back(players_.size(), false);
        int sameTable = 0;
        const bool allBack = waitWatching(15, [&] {
            for (size_t i = 0; i < players_.size(); ++i) {
                const Player& p = players_[i];
                const std::vector<json> snapshotsNow = received(p.logFile(), "GT");
                if (back[i] || snapshotsNow.size() <= snapshots[i]) continue;
                back[i] = true;
                const bool whole = unmoved();  // read at once: the table has not moved on yet

                const json& gt = snapshotsNow.back();
                const int si = seatOf(*before, p.name);
                EXPECT_GE(si, 0) << p.name;
                json hand;
                for (const json& e : gt["pi"])
                    if (e.value("si", -1) == si) hand = e["cards"];
                EXPECT_TRUE(hand.is_array()) << gt.dump();
                if (si >= 0 && hand.is_array()) {
                    EXPECT_EQ(sorted(hand.get<std::vector<std::string>>()),
                              sorted(game["seats"][si]["hand"].get<std::vector<std::string>>()))
                        << p.name;
                }
                const bool same = gt.value("tos", -1) == game["turn"].get<int>() && gt["thc"] == game["openPile"] &&
                                  gt["hitCards"] == spreads && gt["pv"] == game["pot"];
                sameTable += same;
                if (whole) {
                    EXPECT_EQ(gt.value("tos", -1), game["turn"].get<int>()) << p.name;
                    EXPECT_EQ(gt["thc"], game["openPile"]) << p.name;
                    EXPECT_EQ(gt["hitCards"], spreads) << p.name;
                    EXPECT_EQ(gt["pv"], game["pot"]) << p.name << ": the pot is back, no boot lost or paid twice";
                }
            }
            return std::count(back.begin(), back.end(), true) == static_cast<long>(back.size());
        });
        ASSERT_TRUE(allBack) << "not every player rejoined\n" << server_->log();
        // Nobody plays before the first player is back: that one's snapshot is the table as it was
        // at the kill (the test may see it late, after that player moved, so it counts snapshots).
        EXPECT_GE(sameTable, 1) << "no player came back to the table as it was at the kill";

        // Where the time went, from the relay's record: the client's whole time from the restart
        // to its snapshot, and the server's part of it, from the re-login reaching it to the "GT"
        // it sent (of which the server itself handled the login and the rejoin request; the rest
        // is the client answering the login with its rejoin request).
        for (const Player& p : players_) {
            Rejoin r;
            ASSERT_TRUE(waitUntil(5, [&] { return (r = rejoinOf(tapFile, p.name, restartedAt)).complete(); }))
                << p.name;
            const double whole = r.snapshot - restartedAt;
            const double loginToSnapshot = r.snapshot - r.login;
            const double handled = (r.loginReply - r.login) + (r.snapshot - r.rejoin);
            const std::string kill = " after kill " + std::to_string(k + 1);
            RecordProperty(p.name + kill + ": restart to GT (ms)", static_cast<int>(whole));
            RecordProperty(p.name + kill + ": re-login in to GT out (us)", static_cast<int>(loginToSnapshot * 1000));
            RecordProperty(p.name + kill + ": tonk-server handling (us)", static_cast<int>(handled * 1000));
            std::cout << std::fixed << std::setprecision(1) << "rejoin" << kill << ", " << p.name << ": " << whole
                      << " ms from the restart to GT (socket up at " << r.open - restartedAt << " ms, re-login sent at "
                      << r.login - restartedAt << " ms); re-login in to GT out " << loginToSnapshot
                      << " ms, of it handled by tonk-server " << handled << " ms\n";
            // The client's reconnection routine tries every 3 s and logs in 3 s after it connects.
            EXPECT_LE(whole, (3.0 + 3.0 + 1.0) * 1000) << p.name;
        }
        playOnAWhile();
    }
    expectEveryGameFinished(600);
    watch_.look();
    expectChipsConserved();
}

TEST_F(FaultTest, ConnectionsCutAtRandomMomentsAreResumedAndTheGameFinishes) {
    const int cuts = envCount("TONK_FAULT_CUTS", 3);
    const std::string countFile = dir_.file("cuts");
    const std::string armFile = dir_.file("play");
    // A cut comes 4 to 8 s after both sockets are up: after the re-login that follows the last one
    // (the client sends it 3 s after it connects), at a moment of play.
    behindRelay({{"connections", 2},
                 {"cuts", cuts},
                 {"minMs", 4000},
                 {"maxMs", 8000},
                 {"countFile", countFile},
                 {"armFile", armFile}});
    addPlayer("Cut Ann", mode(), 1000, Stakes::ChipsWithGifts);
    addPlayer("Cut Bob", mode(), 1000, Stakes::ChipsWithGifts);
    // The cuts begin once both sit at the table.
    for (const Player& p : players_)
        ASSERT_TRUE(waitUntil(60, [&] { return !received(p.logFile(), "GT").empty(); })) << p.name << " never sat down";
    std::ofstream(armFile) << "play";
    auto cutsDone = [&] { return std::atoi(readFile(countFile).c_str()); };
    ASSERT_TRUE(waitWatching(cuts * 30.0 + 60, [&] { return cutsDone() >= cuts; })) << cutsDone() << " cuts";

    // Every cut closed both connections: each player logged in again after each one.
    for (const Player& p : players_)
        EXPECT_TRUE(waitUntil(15, [&] { return received(p.logFile(), "GL").size() >= static_cast<size_t>(cuts) + 1; }))
            << p.name << " logged in " << received(p.logFile(), "GL").size() << " times for " << cuts << " cuts";
    // A game finishes after the last cut.
    std::vector<int> before;
    for (const Player& p : players_) before.push_back(gamesFinished(p));
    for (size_t i = 0; i < players_.size(); ++i)
        EXPECT_TRUE(waitWatching(600, [&] { return gamesFinished(players_[i]) > before[i]; })) << players_[i].name;
    for (Player& p : players_) p.process->kill9();
    watch_.look();
    EXPECT_GT(watch_.largestPot(), 0) << "boots went into a pot";
    expectChipsConserved();
    std::cout << "cuts: " << cutsDone() << "; logins " << received(players_[0].logFile(), "GL").size() << " and "
              << received(players_[1].logFile(), "GL").size() << "; games finished " << gamesFinished(players_[0])
              << " and " << gamesFinished(players_[1]) << "; largest pot " << watch_.largestPot() << "\n";
}

TEST_F(FaultTest, AClientKilledMidTurnLogsInByItselfAndRejoins) {
    addPlayer("Crash Ann", mode(), 1, Stakes::Chips);
    addPlayer("Crash Bob", mode(), 1, Stakes::Chips);
    const int kills = envCount("TONK_FAULT_CLIENT_KILLS", 1);
    for (int k = 0; k < kills; ++k) {
        Player& victim = players_[static_cast<size_t>(k) % players_.size()];
        std::optional<json> table;
        ASSERT_TRUE(waitWatching(120,
                                 [&] {
                                     table = tableInTurns();
                                     return table && (*table)["game"]["turn"] == seatOf(*table, victim.name);
                                 }))
            << "no turn of " << victim.name;
        const std::string tableId =
            received(victim.logFile(), "GT").empty() ? "" : received(victim.logFile(), "GT").back().value("_id", "");
        victim.process->kill9();
        start(victim);
        ASSERT_TRUE(waitWatching(30, [&] { return !received(victim.logFile(), "GT").empty(); }))
            << victim.name << " did not rejoin\n"
            << victim.log();
        EXPECT_EQ(received(victim.logFile(), "GT").back().value("_id", ""), tableId) << "the same table";
        const std::vector<json> logins = received(victim.logFile(), "GL");
        ASSERT_FALSE(logins.empty());
        EXPECT_EQ(logins.front().value("tbid", ""), tableId) << "the login names the table it sat at";
        playOnAWhile();
    }
    expectEveryGameFinished(600);
    watch_.look();
    EXPECT_GT(watch_.largestPot(), 0) << "boots went into a pot";
    expectChipsConserved();
}

}  // namespace
}  // namespace server::test
