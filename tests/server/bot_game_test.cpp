// tonk-client's bot player against tonk-server, both as their own processes: a headless client
// signs in, joins a two-seat express table from the lobby (a free one, or a chip table with gifts),
// plays a whole game against the server's bot or a second client with short timers, prints its
// round and game lines and exits; its last balance is the server's record.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "server/game/gift_catalogue.h"
#include "tests/server/bot_table.h"
#include "tests/server/client_process.h"
#include "tests/server/server_process.h"
#include "tests/server/temp_dir.h"

namespace {

using nlohmann::json;

// The pair both sides of the test share (not the shipped one: the test needs no secret).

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
    std::string log;                       // the client's log
};

struct Games {
    std::vector<std::string> lobbyScript;  // the steps from the dashboard to the table
    int games = 1;
    int seconds = 240;
    int humans = 1;  // headless bot clients at the same table; the server's bots fill the rest
};

struct GamesRun {
    std::vector<BotRun> bots;  // one per human, "Soak Bot 1", "Soak Bot 2" ...
    std::string serverLog;
};

// One server and `humans` headless bot clients at one two-seat table, with short timers, their
// files in `dir`: the server's bots take the seats left over at once; with two humans none is
// needed (nor waited for).
GamesRun playGames(const server::test::TempDir& dir, const Games& g) {
    GamesRun run;
    const json serverSettings = {{"host", "127.0.0.1"},
                                 {"EncKeyString", server::test::kKey},
                                 {"EncIvString", server::test::kIv},
                                 {"botWaitSeconds", g.humans > 1 ? 600 : 0},
                                 {"choiceSeconds", 10},  // answered at once: only a stalled client waits it out
                                 {"dealCardSeconds", 0},
                                 {"botMoveSeconds", 0.05},
                                 // The next game waits until the bot has left through the
                                 // winner sheet, which opens once the result's count is done and
                                 // closes when the result's countdown (NRT - 2) ends: a long NRT
                                 // keeps it up for a count slowed by a loaded machine. Express
                                 // games have one round, so it costs the test nothing.
                                 {"config", {{"AV", "0"}, {"IV", "0"}, {"STT", 15}, {"RST", 0}, {"NRT", 30}}}};
    std::ofstream(dir.file("server.json")) << serverSettings.dump();
    server::test::ServerProcess srv(
        {"--settings", dir.file("server.json"), "--db", dir.file("players.db"), "--port", "0"}, dir.file("server.log"));
    run.serverLog = srv.log();
    if (!srv.started()) return run;
    std::vector<std::unique_ptr<server::test::ClientProcess>> clients;
    for (int i = 1; i <= g.humans; ++i) {
        const std::string n = std::to_string(i);
        json clientSettings =
            server::test::botClientSettings(srv.port(), "Soak Bot " + n, "soak" + n + "@example.org", g.lobbyScript);
        clientSettings["isDebugLog"] = true;  // every message in the log, for a failed run's look
        std::ofstream(dir.file("client" + n + ".json")) << clientSettings.dump();
        clients.push_back(std::make_unique<server::test::ClientProcess>(
            std::vector<std::string>{"--headless", "--bot", "--games", std::to_string(g.games), "--bot-think", "0.1",
                                     "--settings", dir.file("client" + n + ".json"), "--prefs-dir",
                                     dir.file("prefs" + n), "--log-file", dir.file("client" + n + ".log")},
            dir.file("out" + n + ".txt")));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(g.seconds);
    for (int i = 1; i <= g.humans; ++i) {
        const std::string n = std::to_string(i);
        BotRun bot;
        auto& client = *clients[static_cast<size_t>(i - 1)];
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
        bot.exitCode = client.started() ? client.wait(std::max<int>(1, static_cast<int>(left.count()))) : -2;
        std::ifstream in(dir.file("out" + n + ".txt"));
        for (std::string line; std::getline(in, line);) bot.lines.push_back(line);
        bot.log = server::test::readFile(dir.file("client" + n + ".log"));
        run.bots.push_back(std::move(bot));
    }
    for (int i = 1; i <= g.humans; ++i)
        run.bots[static_cast<size_t>(i - 1)].serverChips =
            chipsOf(dir.file("players.db"), "Soak Bot " + std::to_string(i));
    run.serverLog = server::test::readFile(dir.file("server.log"));
    return run;
}

const std::regex kRoundLine("round [0-9]+: winner (.+), deadwood [0-9]+, chips ([0-9]+)");
const std::regex kGameLine("game ([0-9]+): winner (.+), chips ([0-9]+), pot ([0-9]+)");

// What one bot saw of a one-round game: its balance after the round and after the game.
struct OneRound {
    bool parsed = false;
    std::string winner;
    long long roundChips = 0, gameChips = 0, pot = 0;
};

OneRound oneRound(const BotRun& bot) {
    OneRound r;
    std::smatch round, game;
    if (bot.lines.size() != 2 || !std::regex_match(bot.lines[0], round, kRoundLine) ||
        !std::regex_match(bot.lines[1], game, kGameLine))
        return r;
    r.parsed = true;
    r.roundChips = std::stoll(round[2].str());
    r.winner = game[2].str();
    r.gameChips = std::stoll(game[3].str());
    r.pot = std::stoll(game[4].str());
    return r;
}

constexpr long long kBoot = 10;  // "bet0": the first stake

// The cheapest drink: the store opens on its drinks and the bot takes the cheapest it can pay.
long long cheapestDrink() {
    long long price = -1;
    for (const auto& gift : server::game::giftCatalogue())
        if (gift.type == "drink" && (price < 0 || gift.price < price)) price = gift.price;
    return price;
}

bool isGiftPrice(long long price) {
    for (const auto& gift : server::game::giftCatalogue())
        if (gift.price == price) return true;
    return false;
}

// Each game's files (settings, the server's and the clients' logs, the clients' output, the
// database) are kept when the test fails.
class BotGame : public ::testing::Test {
protected:
    GamesRun play(const Games& g) { return playGames(newDir(), g); }
    const server::test::TempDir& newDir() {
        std::lock_guard lock(mutex_);
        return *dirs_.emplace_back(std::make_unique<server::test::TempDir>());
    }
    void TearDown() override {
        for (auto& dir : dirs_) dir->keepIfFailed();
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<server::test::TempDir>> dirs_;
};

TEST_F(BotGame, AHeadlessBotPlaysAnExpressGameAgainstTheServersBotAndLeaves) {
    const GamesRun run = play({{"FreePlay", "2", "express", "bet0"}});
    ASSERT_EQ(run.bots.size(), 1u);
    const BotRun& bot = run.bots[0];
    ASSERT_EQ(bot.exitCode, 0) << "the bot ends by itself once its game is over\n" << run.serverLog;
    const OneRound r = oneRound(bot);
    ASSERT_TRUE(r.parsed) << "one round line, one game line: " << json(bot.lines).dump();
    EXPECT_EQ(bot.serverChips, r.gameChips) << "the wallet is the server's";
    EXPECT_EQ(r.gameChips, server::test::kNewPlayerChips) << "a free table moves no chips";
    EXPECT_EQ(r.pot, 0);
}

// Chip tables with gifts, from the lobby's own choices: the gift and the boot leave each wallet
// (the client hears it in "UC"), the pot holds every seat's boot and gift and goes to the winner,
// and the database ends where each client's wallet does. One game against the server's bot, and
// one between two clients, where every chip is in the database: none is made or lost. The two
// games run side by side, each with its own server.
TEST_F(BotGame, ChipGamesWithGiftsFromTheLobbyGiveTheWholePotToTheWinner) {
    const std::vector<std::string> script = {"Premium", "2", "express", "gifts", "bet0"};
    Games pair{script};
    pair.humans = 2;
    auto againstServerBot = std::async(std::launch::async, [&] { return play(Games{script}); });
    auto betweenTwo = std::async(std::launch::async, [&] { return play(pair); });
    const long long gift = cheapestDrink();

    const GamesRun one = againstServerBot.get();
    ASSERT_EQ(one.bots.size(), 1u);
    {
        const BotRun& bot = one.bots[0];
        ASSERT_EQ(bot.exitCode, 0) << one.serverLog;
        const OneRound r = oneRound(bot);
        ASSERT_TRUE(r.parsed) << json(bot.lines).dump();
        EXPECT_NE(bot.log.find("bot: chooses the gift drink"), std::string::npos) << "the timed gift store opened";
        EXPECT_EQ(r.roundChips, server::test::kNewPlayerChips - kBoot - gift)
            << "the boot and the gift left the wallet";
        // The pot: both boots, this bot's gift and the server's bot's (any gift of the list, or none).
        EXPECT_GE(r.pot, 2 * kBoot + gift);
        const long long other = r.pot - 2 * kBoot - gift;
        EXPECT_TRUE(other == 0 || isGiftPrice(other)) << "pot " << r.pot;
        EXPECT_EQ(r.gameChips, r.winner == "Soak Bot 1" ? r.roundChips + r.pot : r.roundChips)
            << "the pot went to " << r.winner;
        EXPECT_EQ(bot.serverChips, r.gameChips) << "the wallet is the server's";
    }

    const GamesRun two = betweenTwo.get();
    ASSERT_EQ(two.bots.size(), 2u);
    long long total = 0;
    int winners = 0;
    for (const BotRun& bot : two.bots) {
        ASSERT_EQ(bot.exitCode, 0) << two.serverLog;
        const OneRound r = oneRound(bot);
        ASSERT_TRUE(r.parsed) << json(bot.lines).dump();
        EXPECT_EQ(r.roundChips, server::test::kNewPlayerChips - kBoot - gift);
        EXPECT_EQ(r.pot, 2 * (kBoot + gift)) << "both boots and both gifts";
        EXPECT_EQ(bot.serverChips, r.gameChips);
        if (r.gameChips == r.roundChips + r.pot) ++winners;
        else EXPECT_EQ(r.gameChips, r.roundChips);
        total += bot.serverChips.value_or(0);
    }
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(total, 2 * server::test::kNewPlayerChips) << "every chip paid in went to the winner";
}

// A normal game goes on until one player is left under 101 points: several minutes, so it runs
// from scripts/bot-games.sh, not in the suite.
TEST_F(BotGame, DISABLED_AHeadlessBotPlaysANormalGameToTheEnd) {
    Games g{{"FreePlay", "2", "normal", "bet0"}};
    g.seconds = 900;
    const GamesRun run = play(g);
    ASSERT_EQ(run.bots.size(), 1u);
    const BotRun& bot = run.bots[0];
    ASSERT_EQ(bot.exitCode, 0) << run.serverLog;
    ASSERT_GE(bot.lines.size(), 2u);
    for (size_t i = 0; i + 1 < bot.lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(bot.lines[i], kRoundLine)) << bot.lines[i];
    std::smatch m;
    ASSERT_TRUE(std::regex_match(bot.lines.back(), m, kGameLine)) << bot.lines.back();
    EXPECT_EQ(bot.serverChips, std::stoll(m[3].str()));
}

}  // namespace
