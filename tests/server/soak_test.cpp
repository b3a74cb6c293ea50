// The soak: tonk-server and N headless bot players at two-seat tables for T minutes, on
// loopback. TONK_SOAK_PLAYERS (8; an odd count gets one more) and TONK_SOAK_MINUTES (1) set the
// size; scripts/soak.sh runs the long form (100 players for 30 minutes). At the end every process
// still runs, no player was refused anything, no sanitizer spoke, the wallets and pots hold the
// chips there were at the start, and each process's resident memory is flat.
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "tests/server/bot_table.h"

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
        const std::string options = std::string(given ? given : "") + (given && *given ? ":" : "") + "quarantine_size_mb=8";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        BotTable::SetUp();
    }
};

TEST_F(Soak, BotPlayersPlayForMinutesAndNothingLeaksCrashesOrGoesAstray) {
    int players = envCount("TONK_SOAK_PLAYERS", 8);
    players += players % 2;
    const double minutes = envCount("TONK_SOAK_MINUTES", 1);
    for (int i = 0; i < players; ++i) addPlayer("Soak " + std::to_string(i + 1), "express", 1000000);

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
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::vector<long> end(pids.size(), 0);
    for (size_t i = 0; i < pids.size(); ++i) {
        end[i] = residentKb(pids[i]);
        const std::string who = i == 0 ? "the server" : players_[i - 1].name;
        EXPECT_TRUE(flat(warm[i], end[i])) << who << ": " << warm[i] << " kB once warm, " << end[i] << " kB at the end";
    }

    int games = 0;
    for (const Player& p : players_) {
        games += gamesFinished(p);
        const std::vector<std::string> refusals = errorReplies(p.logFile());
        EXPECT_TRUE(refusals.empty()) << p.name << " was refused: " << refusals.front();
        EXPECT_FALSE(received(p.logFile(), "GL").empty()) << p.name << " never logged in";
    }
    RecordProperty("games finished", games);
    EXPECT_GT(games, 0) << "somebody finishes a game";
    expectChipsConserved();
    // The figures of the run, for scripts/soak.sh to show.
    const auto [warmLow, warmHigh] = std::minmax_element(warm.begin() + 1, warm.end());
    const auto [endLow, endHigh] = std::minmax_element(end.begin() + 1, end.end());
    std::cout << "soak: " << players << " players, " << minutes << " min, " << games << " games finished; server "
              << warm[0] << " kB once warm, " << end[0] << " kB at the end; clients " << *warmLow << "-" << *warmHigh
              << " kB once warm, " << *endLow << "-" << *endHigh << " kB at the end; chips in wallets and pots "
              << Database(dir_.file("players.db")).chipsInPlay() << " of " << kNewPlayerChips * players << std::endl;

    // A clean stop, so the sanitizers' exit checks (leaks) run and have their say.
    for (Player& p : players_) {
        ::kill(p.process->pid(), SIGTERM);
        p.process->wait(30);
        const std::string err = readFile(p.errFile());
        EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << p.name << "\n" << err;
        EXPECT_EQ(err.find("runtime error"), std::string::npos) << p.name << "\n" << err;
    }
    server_.reset();
    const std::string serverLog = readFile(dir_.file("server.log"));
    EXPECT_EQ(serverLog.find("Sanitizer"), std::string::npos) << serverLog;
    EXPECT_EQ(serverLog.find("runtime error"), std::string::npos) << serverLog;
}

}  // namespace
}  // namespace server::test
