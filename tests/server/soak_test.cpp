// The soak: tonk-server and N headless bot players at two-seat tables for T minutes, on
// loopback. TONK_SOAK_PLAYERS (8; an odd count gets one more) and TONK_SOAK_MINUTES (1) set the
// size; scripts/soak.sh runs the long form (100 players for 30 minutes). The pairs of players are
// spread over four kinds of table: chips with the gift choice (one round a game, and games to 101),
// chips without gifts, and free. Every 50 ms the test looks into the database: the wallets and
// pots hold the chips there were at the start, each pot exactly its game's boots and gifts. At
// the end every process still runs, no player was refused anything, no sanitizer spoke, the
// chips are all there once more, and each process's resident memory is flat.
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/server/bot_table.h"
#include "tests/server/chip_watch.h"

namespace server::test {
namespace {

// Resident memory in kB (0 when the process is gone).
long residentKb(pid_t pid) {
    std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Flat: what a process holds at the end is within a quarter (and 16 MB) of what it held once
// warm, a third of the way in.
bool flat(long warmKb, long endKb) { return endKb <= warmKb + warmKb / 4 + 16 * 1024; }

class Soak : public BotTable {
protected:
    void SetUp() override {
        // Under AddressSanitizer freed memory is held back (256 MB by default) to catch late uses:
        // resident memory would show that quarantine filling, not the program's own growth. The
        // processes started here hold back 8 MB. Builds without the sanitizer ignore the setting.
        const char* given = std::getenv("ASAN_OPTIONS");
        const std::string options =
            std::string(given ? given : "") + (given && *given ? ":" : "") + "quarantine_size_mb=8";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        BotTable::SetUp();
    }

    // The kinds of table the pairs of players are spread over: what they play for, and how long
    // a game is.
    struct TableKind {
        const char* name;
        Stakes stakes;
        const char* mode;
    };
};

TEST_F(Soak, BotPlayersPlayForMinutesAndNothingLeaksCrashesOrGoesAstray) {
    const TableKind kinds[] = {{"chips and gifts, one round a game", Stakes::ChipsWithGifts, "express"},
                               {"chips and gifts, games to 101", Stakes::ChipsWithGifts, "normal"},
                               {"chips, one round a game", Stakes::Chips, "express"},
                               {"free, one round a game", Stakes::Free, "express"}};
    const size_t kindCount = std::size(kinds);
    int players = envCount("TONK_SOAK_PLAYERS", 8);
    players += players % 2;
    const double minutes = envCount("TONK_SOAK_MINUTES", 1);
    // A pair's two players sit down with the same terms, so every kind has an even count and
    // nobody waits alone.
    for (int i = 0; i < players; ++i) {
        const TableKind& kind = kinds[static_cast<size_t>(i / 2) % kindCount];
        addPlayer("Soak " + std::to_string(i + 1), kind.mode, 1000000, kind.stakes);
    }

    ChipWatch watch(dir_.file("players.db"));
    const auto start = Clock::now();
    const auto at = [&](double share) { return start + std::chrono::duration<double>(minutes * 60 * share); };
    std::vector<pid_t> pids{server_->pid()};
    for (const Player& p : players_) pids.push_back(p.process->pid());
    std::vector<long> warm(pids.size(), 0);
    bool warmTaken = false;
    while (Clock::now() < at(1)) {
        for (Player& p : players_) ASSERT_TRUE(p.process->running()) << p.name << " ended\n" << readFile(p.errFile());
        ASSERT_GT(residentKb(server_->pid()), 0) << "the server ended\n" << server_->log();
        if (!warmTaken && Clock::now() >= at(1.0 / 3)) {
            for (size_t i = 0; i < pids.size(); ++i) warm[i] = residentKb(pids[i]);
            warmTaken = true;
        }
        watch.look();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<long> end(pids.size(), 0);
    for (size_t i = 0; i < pids.size(); ++i) {
        end[i] = residentKb(pids[i]);
        const std::string who = i == 0 ? "the server" : players_[i - 1].name;
        EXPECT_TRUE(flat(warm[i], end[i])) << who << ": " << warm[i] << " kB once warm, " << end[i] << " kB at the end";
    }
    watch.look();

    // Each game is finished by both its players: a kind's games are half its players' count.
    std::vector<int> games(kindCount, 0);
    int refused = 0;
    for (size_t i = 0; i < players_.size(); ++i) {
        const Player& p = players_[i];
        games[(i / 2) % kindCount] += gamesFinished(p);
        const std::vector<std::string> refusals = errorReplies(p.logFile());
        refused += static_cast<int>(refusals.size());
        EXPECT_TRUE(refusals.empty()) << p.name << " was refused " << refusals.size()
                                      << " times, first: " << refusals.front();
        EXPECT_FALSE(received(p.logFile(), "GL").empty()) << p.name << " never logged in";
    }
    for (int& g : games) g /= 2;
    int allGames = 0;
    for (int g : games) allGames += g;
    // Every kind of table played (its first pair was dealt cards), and a game was finished at a
    // chip table: its winner took the pot.
    int chipGames = 0;
    for (size_t k = 0; k < kindCount && 2 * k < players_.size(); ++k) {
        EXPECT_FALSE(received(players_[2 * k].logFile(), "SDC").empty()) << "no deal at a table of " << kinds[k].name;
        if (kinds[k].stakes != Stakes::Free) chipGames += games[k];
    }
    EXPECT_GT(chipGames, 0) << "a game is finished at a chip table";
    RecordProperty("games finished", allGames);
    EXPECT_GT(watch.largestPot(), 0) << "boots went into a pot";
    expectChipsConserved();
    // How far the chips went: the wallets away from their start.
    int moved = 0;
    long long furthest = 0;
    for (const auto& [id, chips] : Database(dir_.file("players.db")).snapshot().wallets) {
        moved += chips != kNewPlayerChips;
        furthest = std::max(furthest, std::llabs(chips - kNewPlayerChips));
    }
    // The figures of the run, for scripts/soak.sh to show.
    const auto [warmLow, warmHigh] = std::minmax_element(warm.begin() + 1, warm.end());
    const auto [endLow, endHigh] = std::minmax_element(end.begin() + 1, end.end());
    std::cout << "soak: " << players << " players, " << minutes << " min, " << allGames << " games finished (";
    for (size_t k = 0; k < kindCount; ++k) std::cout << (k ? "; " : "") << kinds[k].name << " " << games[k];
    std::cout << "); server " << warm[0] << " kB once warm, " << end[0] << " kB at the end; clients " << *warmLow << "-"
              << *warmHigh << " kB once warm, " << *endLow << "-" << *endHigh
              << " kB at the end; chips in wallets and pots " << Database(dir_.file("players.db")).chipsInPlay()
              << " of " << kNewPlayerChips * players << " in " << watch.looks() << " looks, largest pot "
              << watch.largestPot() << ", " << moved << " wallets moved, the furthest by " << furthest << "; "
              << refused << " refusals" << std::endl;

    // A clean stop, so the sanitizers' exit checks (leaks) run and have their say.
    for (Player& p : players_) {
        ::kill(p.process->pid(), SIGTERM);
        p.process->wait(30);
        const std::string err = readFile(p.errFile());
        EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << p.name << "\n" << err;
        EXPECT_EQ(err.find("runtime error"), std::string::npos) << p.name << "\n" << err;
    }
    server_.reset();
    // What the players left behind mid-game is whole too.
    watch.look();
    expectChipsConserved();
    const std::string serverLog = readFile(dir_.file("server.log"));
    EXPECT_EQ(serverLog.find("Sanitizer"), std::string::npos) << serverLog;
    EXPECT_EQ(serverLog.find("runtime error"), std::string::npos) << serverLog;
}

}  // namespace
}  // namespace server::test
