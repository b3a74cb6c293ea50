// tonk-client's bot player against tonk-server, both as their own processes: a headless client
// signs in, joins a two-seat express table, plays a whole game against the server's bot with short
// timers, prints its round and game lines and exits; its last balance is the server's record.
#include <gtest/gtest.h>
#include <sqlite3.h>


#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/server/client_process.h"
#include "tests/server/server_process.h"
#include "tests/server/temp_dir.h"

namespace {

using nlohmann::json;

// The pair both sides of the test share (not the shipped one: the test needs no secret).
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
constexpr const char* kIv = "fedcba9876543210";

// Runs the client until it exits (its exit code) or `seconds` pass (then it is killed: -1).
int runClient(const std::vector<std::string>& args, const std::string& out, int seconds) {
    server::test::ClientProcess client(args, out);
    return client.started() ? client.wait(seconds) : -2;
}

std::optional<long long> chipsOf(const std::string& db, const std::string& name) {
    sqlite3* h = nullptr;
    std::optional<long long> chips;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT chips FROM players WHERE name = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) chips = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(h);
    return chips;
}

struct BotRun {
    int exitCode = -1;
    std::vector<std::string> lines;
    std::optional<long long> serverChips;  // the bot's balance in the server's database afterwards
    std::string serverLog;
};

// One server and one headless bot client that plays `games` games of `mode` at a two-seat free
// table against the server's bot, with short timers.
BotRun playGames(const std::string& mode, int games, int seconds) {
    BotRun run;
    server::test::TempDir dir;
    const json serverSettings = {{"host", "127.0.0.1"},
                                 {"EncKeyString", kKey},
                                 {"EncIvString", kIv},
                                 {"botWaitSeconds", 0},
                                 {"choiceSeconds", 2},
                                 {"dealCardSeconds", 0},
                                 {"botMoveSeconds", 0.05},
                                 {"config", {{"AV", "0"}, {"IV", "0"}, {"STT", 15}, {"RST", 0}, {"NRT", 1}}}};
    std::ofstream(dir.file("server.json")) << serverSettings.dump();
    server::test::ServerProcess srv({"--settings", dir.file("server.json"), "--db", dir.file("players.db"), "--port", "0"},
                                    dir.file("server.log"));
    run.serverLog = srv.log();
    if (!srv.started()) return run;
    const std::string base = "127.0.0.1:" + std::to_string(srv.port());
    const json clientSettings = {
        {"localPlay", true},
        {"isEncrypt", false},
        {"isDirect", false},
        {"_serverType", "Local"},
        {"chooseServer", {"http://" + base + "/config", "http://" + base + "/config", "http://" + base + "/config"}},
        {"serverURL", {"ws://" + base + "/socket.io/?EIO=4&transport=websocket", "", ""}},
        {"EncKeyString", kKey},
        {"EncIvString", kIv},
        {"_internetCheckUrl", "http://" + base + "/"},
        {"socialLoginProfile", {{"name", "Soak Bot"}, {"email", "soak@example.org"}}},
        {"lobbyScript", {"FreePlay", "2", mode, "bet0"}}};
    std::ofstream(dir.file("client.json")) << clientSettings.dump();
    run.exitCode = runClient({"--headless", "--bot", "--games", std::to_string(games), "--settings", dir.file("client.json"),
                              "--prefs-dir", dir.file("prefs"), "--log-file", dir.file("client.log")},
                             dir.file("out.txt"), seconds);
    std::ifstream in(dir.file("out.txt"));
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    run.serverChips = chipsOf(dir.file("players.db"), "Soak Bot");
    return run;
}

const std::regex kRoundLine("round [0-9]+: winner .+, deadwood [0-9]+, chips [0-9]+");
const std::regex kGameLine("game ([0-9]+): winner .+, chips ([0-9]+)");

TEST(BotGame, AHeadlessBotPlaysAnExpressGameAgainstTheServersBotAndLeaves) {
    const BotRun run = playGames("express", 1, 240);
    ASSERT_EQ(run.exitCode, 0) << "the bot ends by itself once its game is over\n" << run.serverLog;
    ASSERT_EQ(run.lines.size(), 2u) << "one round, one game";
    EXPECT_TRUE(std::regex_match(run.lines[0], kRoundLine)) << run.lines[0];
    std::smatch m;
    ASSERT_TRUE(std::regex_match(run.lines[1], m, kGameLine)) << run.lines[1];
    EXPECT_EQ(run.serverChips, std::stoll(m[2].str())) << "the wallet is the server's";
}

// A normal game goes on until one player is left under 101 points: several minutes, so it runs
// from scripts/bot-games.sh, not in the suite.
TEST(BotGame, DISABLED_AHeadlessBotPlaysANormalGameToTheEnd) {
    const BotRun run = playGames("normal", 1, 900);
    ASSERT_EQ(run.exitCode, 0) << run.serverLog;
    ASSERT_GE(run.lines.size(), 2u);
    for (size_t i = 0; i + 1 < run.lines.size(); ++i) EXPECT_TRUE(std::regex_match(run.lines[i], kRoundLine)) << run.lines[i];
    std::smatch m;
    ASSERT_TRUE(std::regex_match(run.lines.back(), m, kGameLine)) << run.lines.back();
    EXPECT_EQ(run.serverChips, std::stoll(m[2].str()));
}

}  // namespace
