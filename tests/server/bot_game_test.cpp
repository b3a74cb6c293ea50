// tonk-client's bot player against tonk-server, both as their own processes: a headless client
// signs in, joins a two-seat express table, plays a whole game against the server's bot with short
// timers, prints its round and game lines and exits; its last balance is the server's record.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/server/server_process.h"
#include "tests/server/temp_dir.h"

extern char** environ;

namespace {

using nlohmann::json;

// Runs the client until it exits (its exit code) or `seconds` pass (then it is killed: -1).
int runClient(const std::vector<std::string>& args, const std::string& out, int seconds) {
    std::vector<std::string> words = args;
    words.insert(words.begin(), TONK_CLIENT_BINARY);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

TEST(BotGame, AHeadlessBotPlaysAnExpressGameAgainstTheServersBotAndLeaves) {
    server::test::TempDir dir;
    const json serverSettings = {{"host", "127.0.0.1"},
                                 {"botWaitSeconds", 0},
                                 {"choiceSeconds", 2},
                                 {"dealCardSeconds", 0},
                                 {"botMoveSeconds", 0.05},
                                 {"config", {{"AV", "0"}, {"IV", "0"}, {"STT", 15}, {"RST", 0}, {"NRT", 1}}}};
    std::ofstream(dir.file("server.json")) << serverSettings.dump();
    server::test::ServerProcess srv({"--settings", dir.file("server.json"), "--db", dir.file("players.db"), "--port", "0"},
                                    dir.file("server.log"));
    ASSERT_TRUE(srv.started()) << srv.log();
    const std::string base = "127.0.0.1:" + std::to_string(srv.port());
    const json clientSettings = {
        {"localPlay", true},
        {"isEncrypt", false},
        {"isDirect", false},
        {"_serverType", "Local"},
        {"chooseServer", {"http://" + base + "/config", "http://" + base + "/config", "http://" + base + "/config"}},
        {"serverURL", {"ws://" + base + "/socket.io/?EIO=4&transport=websocket", "", ""}},
        {"EncKeyString", "qQELgB2LnBUZ5acWJ3NU4VJXGM8tZaNP"},
        {"EncIvString", "NAMiiwF9wqgQsSH0"},
        {"_internetCheckUrl", "http://" + base + "/"},
        {"socialLoginProfile", {{"name", "Soak Bot"}, {"email", "soak@example.org"}}},
        {"lobbyScript", {"FreePlay", "2", "express", "bet0"}}};
    std::ofstream(dir.file("client.json")) << clientSettings.dump();

    const int rc = runClient({"--headless", "--bot", "--games", "1", "--settings", dir.file("client.json"),
                              "--prefs-dir", dir.file("prefs"), "--log-file", dir.file("client.log")},
                             dir.file("out.txt"), 240);
    std::ifstream in(dir.file("out.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(rc, 0) << "the bot ends by itself once its game is over";
    ASSERT_EQ(lines.size(), 2u) << "one round, one game";
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("round 1: winner .+, deadwood [0-9]+, chips [0-9]+"))) << lines[0];
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[1], m, std::regex("game 1: winner .+, chips ([0-9]+)"))) << lines[1];
    EXPECT_EQ(chipsOf(dir.file("players.db"), "Soak Bot"), std::stoll(m[1].str())) << "the wallet is the server's";
}

}  // namespace
