#pragma once
// tonk-server and headless `tonk-client --bot` players as their own processes on loopback, the
// players at two-seat tables with no server bots (so every chip belongs to a player or a pot), and
// read-only looks into the server's database and the players' debug logs. The players find the
// server by its configuration document, as a shipped client does: that is where the turn time
// comes from.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/server/client_process.h"
#include "tests/server/server_process.h"
#include "tests/server/temp_dir.h"

namespace server::test {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

inline constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
inline constexpr const char* kIv = "fedcba9876543210";
inline constexpr long long kNewPlayerChips = 5000;

// The settings of a headless bot client that finds tonk-server on the loopback `port` by its
// configuration document, signs in as `name` and joins by `lobbyScript`.
inline json botClientSettings(uint16_t port, const std::string& name, const std::string& email,
                              const json& lobbyScript) {
    const std::string base = "127.0.0.1:" + std::to_string(port);
    return {
        {"localPlay", true},
        {"isEncrypt", false},
        {"isDirect", false},
        {"_serverType", "Local"},
        {"chooseServer", {"http://" + base + "/config", "http://" + base + "/config", "http://" + base + "/config"}},
        {"serverURL", {"ws://" + base + "/socket.io/?EIO=4&transport=websocket", "", ""}},
        {"EncKeyString", kKey},
        {"EncIvString", kIv},
        {"_internetCheckUrl", "http://" + base + "/"},
        {"socialLoginProfile", {{"name", name}, {"email", email}}},
        {"lobbyScript", lobbyScript}};
}

// A count from the environment (the long forms of scripts/), else `fallback`.
inline int envCount(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool waitUntil(double seconds, const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// Read-only looks into the server's database while it runs (WAL lets readers in). Each look is
// one read transaction, so what it sees is one commit's state.
class Database {
public:
    explicit Database(std::string path) : path_(std::move(path)) {}

    // Every saved table document.
    std::vector<json> tables() const { return snapshot().tables; }
    // The wallets of every player plus every pot.
    long long chipsInPlay() const {
        const Snapshot s = snapshot();
        long long total = 0;
        for (const auto& [id, chips] : s.wallets) total += chips;
        for (const json& t : s.tables) total += t.at("game").at("pot").get<long long>();
        return total;
    }
    int players() const { return static_cast<int>(snapshot().wallets.size()); }

    struct Snapshot {
        std::map<std::string, long long> wallets;  // by player id
        std::vector<json> tables;
    };
    Snapshot snapshot() const {
        Snapshot s;
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(path_.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(h, 2000);
            sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
            query(h, "SELECT id, chips FROM players", [&](sqlite3_stmt* st) {
                s.wallets[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int64(st, 1);
            });
            query(h, "SELECT doc FROM game_tables", [&](sqlite3_stmt* st) {
                s.tables.push_back(
                    json::parse(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), nullptr, false));
            });
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_close(h);
        return s;
    }

private:
    static void query(sqlite3* h, const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) row(st);
            sqlite3_finalize(st);
        }
    }
    std::string path_;
};

// The messages a client received, read back from its debug log.
inline std::vector<json> received(const std::string& logFile, const std::string& en) {
    static const std::string kMark = "Received: </color>";
    std::vector<json> out;
    std::istringstream in(readFile(logFile));
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find(kMark);
        if (at == std::string::npos) continue;
        json m = json::parse(line.substr(at + kMark.size()), nullptr, false);
        if (m.is_object() && m.value("en", "") == en && m.value("status", "") == "success") out.push_back(m["data"]);
    }
    return out;
}

// The messages of the error replies a client received.
inline std::vector<std::string> errorReplies(const std::string& logFile) {
    static const std::string kMark = "Received: </color>";
    std::vector<std::string> out;
    std::istringstream in(readFile(logFile));
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find(kMark);
        if (at == std::string::npos) continue;
        json m = json::parse(line.substr(at + kMark.size()), nullptr, false);
        if (m.is_object() && m.value("status", "") == "error")
            out.push_back(m.value("en", "") + ": " + m.value("message", ""));
    }
    return out;
}

inline std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A server, and the bot players a test adds.
class BotTable : public ::testing::Test {
protected:
    struct Player {
        std::string name;
        std::unique_ptr<ClientProcess> process;
        int starts = 0;
        std::string log() const { return readFile(logFile()); }
        std::string logFile() const { return dir + "/client" + std::to_string(starts) + ".log"; }
        std::string outFile() const { return dir + "/out" + std::to_string(starts) + ".txt"; }
        std::string errFile() const { return dir + "/err" + std::to_string(starts) + ".txt"; }
        std::string dir;
    };

    void SetUp() override {
        writeServerSettings(0);
        startServer(0);
        ASSERT_TRUE(server_->started()) << server_->log();
        port_ = server_->port();
    }

    // A failed run keeps its folder (settings, debug logs, standard error, the server's log and
    // database) and says where it is; a passing run's goes.
    void TearDown() override { dir_.keepIfFailed(); }

    // `publicPort` (0: its own) is where the configuration document sends the clients' sockets.
    void writeServerSettings(int publicPort) {
        const json settings = {{"host", "127.0.0.1"},
                               {"publicPort", publicPort},
                               {"EncKeyString", kKey},
                               {"EncIvString", kIv},
                               {"newPlayerChips", kNewPlayerChips},
                               {"botWaitSeconds", 86400},
                               {"seatHoldSeconds", 120},
                               {"choiceSeconds", 2},
                               {"dealCardSeconds", 0},
                               {"config", {{"AV", "0"}, {"IV", "0"}, {"STT", 8}, {"RST", 0}, {"NRT", 1}}}};
        std::ofstream(dir_.file("server.json")) << settings.dump();
    }

    void startServer(uint16_t port) {
        server_ = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--settings", dir_.file("server.json"), "--db", dir_.file("players.db"), "--port",
                                     std::to_string(port)},
            dir_.file("server.log"));
    }

    // What the players sit down to play for: a free table, or a chip table (boot "bet0"), with or
    // without the gift choice before each game.
    enum class Stakes { Free, Chips, ChipsWithGifts };

    void addPlayer(const std::string& name, const std::string& mode, int games, Stakes stakes = Stakes::Free) {
        Player p;
        p.name = name;
        p.dir = dir_.file(name);
        std::filesystem::create_directories(p.dir);
        std::string mailbox = name;
        std::replace(mailbox.begin(), mailbox.end(), ' ', '.');
        const json script = stakes == Stakes::Free
                                ? json{"FreePlay", "2", mode, "bet0"}
                                : json{"Premium", "2", mode, stakes == Stakes::Chips ? "nogifts" : "gifts", "bet0"};
        json settings = botClientSettings(port_, name, mailbox + "@example.org", script);
        settings["isDebugLog"] = true;
        std::ofstream(p.dir + "/settings.json") << settings.dump();
        games_ = games;
        players_.push_back(std::move(p));
        start(players_.back());
    }

    void start(Player& p) {
        ++p.starts;
        p.process = std::make_unique<ClientProcess>(
            std::vector<std::string>{"--headless", "--bot", "--bot-think", "0.1", "--games", std::to_string(games_),
                                     "--settings", p.dir + "/settings.json", "--prefs-dir", p.dir + "/prefs",
                                     "--log-file", p.logFile()},
            p.outFile(), p.errFile());
        ASSERT_TRUE(p.process->started());
    }

    // The one table both players sit at, once its round is in its turns.
    std::optional<json> tableInTurns() const {
        for (const json& t : Database(dir_.file("players.db")).tables())
            if (t.is_object() && t["game"].value("phase", "") == "turns") return t;
        return std::nullopt;
    }
    int seatOf(const json& table, const std::string& name) const {
        const json& seats = table["seats"];
        for (size_t si = 0; si < seats.size(); ++si)
            if (seats[si].is_object() && seats[si].value("name", "") == name) return static_cast<int>(si);
        return -1;
    }
    // Lines "game N: ..." the player printed in its current run.
    int gamesFinished(const Player& p) const {
        std::istringstream in(readFile(p.outFile()));
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line.rfind("game ", 0) == 0;
        return n;
    }

    void expectChipsConserved() {
        Database db(dir_.file("players.db"));
        EXPECT_EQ(db.players(), static_cast<int>(players_.size()));
        EXPECT_EQ(db.chipsInPlay(), kNewPlayerChips * static_cast<long long>(players_.size()))
            << "the wallets and the pots hold every chip there was";
    }

    server::test::TempDir dir_;
    std::unique_ptr<ServerProcess> server_;
    uint16_t port_ = 0;
    int games_ = 1;
    std::vector<Player> players_;
};

}  // namespace server::test
