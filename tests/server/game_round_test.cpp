// Whole games played through GameServer's requests on a manual clock: the round's course, the
// chips, time-outs, the snapshot in every state, bots, a restart in the middle of a turn, random
// requests that must never lose a card or a chip, and bots' own turns that must never lose a card
// nor leave a spread that is no meld.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "protocol/card_wire_name.h"
#include "rules/robot_move.h"
#include "server/store/wallet_ledger.h"
#include "server/game/card_faces.h"
#include "server/game/game_server.h"
#include "tests/server/game_test_support.h"
#include "tests/server/manual_scheduler.h"
#include "tests/server/store_backends.h"
#include "tests/server/temp_dir.h"

namespace server::game {
namespace {

// Seconds on the manual clock. The same constants go into the settings and into clock->advance(),
// so a test that advances by one of them reaches exactly the end of that wait.
constexpr double kCountdown = 2;
constexpr double kTurn = 10;
constexpr double kNextRound = 3;
constexpr double kChoice = 5;

// The settings shared by these tests. The shuffle seed is fixed so that a failing deal can be
// repeated, and dealing takes no time, so the play-or-check question is already open when the
// countdown ends and answerPlay can follow at once.
ServerSettings roundSettings() {
    ServerSettings s = testSettings();
    s.shuffleSeed = 7;
    s.dealCardSeconds = 0;
    s.botMoveSeconds = 1;
    s.choiceSeconds = kChoice;
    s.config["STT"] = kTurn;
    s.config["RST"] = kCountdown;
    s.config["NRT"] = kNextRound;
    return s;
}

// The table terms sent with MPR and STAJ. bv is what each seat pays in at the deal of a chip
// table: two seats at the default 100 make a pot of 200. isdrink is 0 here, and openGiftChoice
// switches it on.
json terms(const std::string& mode, const std::string& gameType, int seats = 2, int bv = 100) {
    return {{"bv", bv}, {"ms", seats}, {"mode", mode}, {"manaa", 51}, {"gameType", gameType}, {"isdrink", 0}};
}

class RoundTest : public testing::Test {
protected:
    explicit RoundTest(test::Backend backend = test::Backend::Sqlite)
        : database(test::freshDatabase(backend, dir, "players.db")) {
        start();
    }

    void start() {
        store = std::make_unique<store::PlayerStore>(database);
        clock = std::make_unique<test::ManualScheduler>();
        game = std::make_unique<GameServer>(settings, *store, outbox, *clock,
                                            [this](const std::string& l) { logs.push_back(l); });
    }
    // The process ends (as after kill -9: nothing is flushed beyond what was committed) and a new
    // one starts on the same database.
    void restart() {
        game.reset();
        clock.reset();
        store.reset();
        start();
    }

    // A restart with "a" and "b" seated: both log in again, and only what comes after is kept.
    void restartAndLogInAgain() {
        // The outbox is emptied after the restart but before the logins, so the GL replies are
        // kept and at(0) on a later message means the first one since the restart.
        restart();
        outbox.sent.clear();
        ids.clear();
        login("a", "fb-a");
        login("b", "fb-b");
    }

    json request(const std::string& sid, const std::string& en, const json& data = json::object()) {
        return sendRequest(*game, outbox, sid, en, data);
    }
    std::vector<json> received(const std::string& sid, const std::string& en) const {
        return receivedBy(outbox, sid, en);
    }
    std::string login(const std::string& sid, const std::string& fid) {
        game->onConnect(sid, "127.0.0.1");
        json reply = request(sid, "GL", {{"fid", fid}, {"un", fid}});
        EXPECT_EQ(reply["status"], "success") << reply.dump();
        ids[sid] = reply["data"]["_id"];
        return ids[sid];
    }
    // Seats everyone at one private table; returns the seat of each sid.
    void seatPrivate(const std::vector<std::string>& sids, const json& t) {
        json made = request(sids[0], "MPR", t);
        ASSERT_EQ(made["en"], "GT") << made.dump();
        for (size_t i = 1; i < sids.size(); ++i)
            ASSERT_EQ(request(sids[i], "JPR", {{"joinCode", made["data"]["joinCode"]}})["en"], "GT");
    }
    const Table& table(const std::string& sid) const {
        const Table* t = game->tables().tableOf(ids.at(sid));
        EXPECT_NE(t, nullptr);
        return *t;
    }
    const GameState& state(const std::string& sid) const { return table(sid).game; }
    std::string sidAt(const std::string& anySid, int si) const {
        for (const auto& [sid, id] : ids)
            if (table(anySid).player(si) && table(anySid).player(si)->id == id) return sid;
        return "";
    }
    int64_t chipsOf(const std::string& sid) { return store->findById(ids.at(sid))->chips; }
    // The wallet's recorded movements, newest first, as "kind table" (the table's id as "t").
    std::vector<std::string> historyOf(const std::string& sid) {
        std::vector<std::string> lines;
        int64_t sum = 0;
        for (const store::WalletMovement& m : store::walletHistory(store->database(), ids.at(sid), 100)) {
            sum += m.chips;
            lines.push_back(m.kind + " " + std::to_string(m.chips) + (m.ref == table(sid).id() ? " t" : ""));
        }
        EXPECT_EQ(sum, chipsOf(sid)) << "the history adds up to the wallet";
        return lines;
    }

    // The simplest legal turn: draw from the closed deck (unless the hand holds 15), then give up
    // the highest card.
    void playSimpleTurn(const std::string& anySid) {
        const GameState& s = state(anySid);
        const int si = s.turn;
        const std::string sid = sidAt(anySid, si);
        if (!s.seats[si].drawn) {
            ASSERT_EQ(request(sid, "PPC")["status"], "success");
        }
        const auto& hand = s.seats[si].hand;
        const std::string card =
            *std::max_element(hand.begin(), hand.end(), [](auto& a, auto& b) { return cardValue(a) < cardValue(b); });
        ASSERT_EQ(request(sid, "TCD", {{"c", card}})["status"], "success");
    }
    // Everyone asked plays.
    void answerPlay(const std::string& anySid) {
        while (state(anySid).phase == Phase::CheckPlay)
            ASSERT_EQ(request(sidAt(anySid, state(anySid).turn), "selectPlayCheck", {{"status", "play"}})["status"],
                      "success");
    }
    // "a" and "b" at a private express chip table with the gift choice, its countdown over: the
    // gifts the choice offers.
    json openGiftChoice() {
        login("a", "fb-a");
        login("b", "fb-b");
        json t = terms("express", "chipsPlay");
        t["isdrink"] = 1;
        seatPrivate({"a", "b"}, t);
        clock->advance(kCountdown);
        return received("a", "selectingDrink").at(0)["data"]["giftList"];
    }
    // From "RTS" to the end of the round, every human playing simple turns.
    void playRound(const std::string& anySid) {
        clock->advance(kCountdown);
        ASSERT_EQ(state(anySid).phase, Phase::CheckPlay);
        answerPlay(anySid);
        while (state(anySid).phase == Phase::Turns) playSimpleTurn(anySid);
    }

    test::TempDir dir;
    const std::string database;
    ServerSettings settings = roundSettings();
    RecordingOutbox outbox;
    std::unique_ptr<store::PlayerStore> store;
    std::unique_ptr<test::ManualScheduler> clock;
    std::vector<std::string> logs;
    std::unique_ptr<GameServer> game;
    std::map<std::string, std::string> ids;  // sid -> player id
};

// The cases where the tables, wallets and statistics in the database decide the outcome, on both
// engines.
class RoundTestOn : public RoundTest, public testing::WithParamInterface<test::Backend> {
protected:
    RoundTestOn() : RoundTest(GetParam()) {}
};

TEST_P(RoundTestOn, TwoPlayersPlayAnExpressGameForChips) {
    login("a", "fb-a");
    login("b", "fb-b");
    seatPrivate({"a", "b"}, terms("express", "chipsPlay"));
    ASSERT_EQ(received("a", "RTS").size(), 1u);
    clock->advance(kCountdown);

    const json cbv = received("a", "CBV").at(0)["data"];
    EXPECT_EQ(cbv["pv"], 200);
    EXPECT_EQ(chipsOf("a"), 900);
    EXPECT_EQ(received("a", "UC").back()["data"]["Chips"], 900);
    const json sdc = received("a", "SDC").at(0)["data"];
    ASSERT_EQ(sdc["s"].size(), 2u);
    const int starter = sdc["s"][0]["si"];
    EXPECT_EQ(sdc["s"][0]["cards"].size(), 15u) << "the starter holds 15";
    EXPECT_EQ(sdc["s"][1]["cards"].size(), 14u);
    EXPECT_EQ(sdc["deckCount"], 106 - 29);
    const int mine = *table("a").seatOf(ids["a"]);
    for (const json& seat : sdc["s"])
        for (const json& card : seat["cards"])
            EXPECT_EQ(card == kHiddenCard, seat["si"] != mine) << "only the own hand is named";

    EXPECT_EQ(received("b", "CPT").back()["data"]["nt"], starter);
    answerPlay("a");
    const json uts = received("a", "UTS").at(0)["data"];
    EXPECT_EQ(uts["nt"], starter);
    EXPECT_EQ(uts["isFirstTurn"], 1);
    EXPECT_EQ(uts["ap"], 2);
    while (state("a").phase == Phase::Turns) playSimpleTurn("a");

    const json result = received("b", "roundResult").at(0)["data"];
    const json wd = received("b", "WD").at(0)["data"];
    const int winner = wd["winnerSi"];
    EXPECT_EQ(result["winnerSi"], winner) << "express: the round's winner wins the game";
    int winners = 0;
    for (const json& e : wd["pi"]) {
        EXPECT_EQ(e["points"].size(), 1u);
        if (e["w"] == true) {
            ++winners;
            EXPECT_EQ(e["si"], winner);
            EXPECT_EQ(e["winningChips"], 200);
            EXPECT_EQ(e["ps"], 0);
        } else {
            EXPECT_EQ(e["ps"], deadwood(e["cards"].get<std::vector<std::string>>()));
        }
    }
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(chipsOf(sidAt("a", winner)), 1100);
    EXPECT_EQ(chipsOf(sidAt("a", 1 - winner)), 900);
    EXPECT_EQ(chipsOf("a") + chipsOf("b"), 2000) << "chips are conserved";
    EXPECT_EQ(historyOf(sidAt("a", winner)), (std::vector<std::string>{"win 200 t", "bet -100 t", "new account 1000"}));
    EXPECT_EQ(historyOf(sidAt("a", 1 - winner)), (std::vector<std::string>{"bet -100 t", "new account 1000"}));
    EXPECT_EQ(state("a").pot, 0);
    EXPECT_EQ(store->findById(ids["a"])->thp, 1);
    EXPECT_EQ(store->findById(ids[sidAt("a", winner)])->hw, 1);

    // After the pause the next game starts at the full table.
    clock->advance(kNextRound);
    EXPECT_EQ(received("a", "RTS").size(), 2u);
}

// A wallet that changes in the middle of a game (diamonds into chips, a withdrawal) is still the
// wallet the game pays into: the end's "UC" and the table's seats say what the database holds.
TEST_F(RoundTest, AWalletChangedMidGameIsTheWalletTheTableShows) {
    login("a", "fb-a");
    login("b", "fb-b");
    seatPrivate({"a", "b"}, terms("express", "chipsPlay"));
    clock->advance(kCountdown);
    answerPlay("a");
    ASSERT_EQ(state("a").phase, Phase::Turns);
    ASSERT_EQ(request("a", "DTOC", {{"Coins", 7}})["status"], "success");  // +700
    ASSERT_EQ(request("b", "withdraw", {{"crypto", 0}, {"mobilenumber", "+254700333444"}, {"amount", "300"}})["status"],
              "success");
    EXPECT_EQ(chipsOf("a"), 900 + 700);
    EXPECT_EQ(chipsOf("b"), 900 - 300);
    while (state("a").phase == Phase::Turns) playSimpleTurn("a");
    ASSERT_FALSE(received("a", "WD").empty());

    const std::string tbid = table("a").id();
    for (const std::string sid : {"a", "b"}) {
        EXPECT_EQ(chipsOf("a") + chipsOf("b"), 2000 + 700 - 300) << "chips are conserved";
        ASSERT_FALSE(received(sid, "UC").empty());
        EXPECT_EQ(received(sid, "UC").back()["data"]["Chips"], chipsOf(sid)) << sid;
        const json gt = request(sid, "RJT", {{"tbid", tbid}});
        ASSERT_EQ(gt["en"], "GT") << gt.dump();
        for (const json& seat : gt["data"]["pi"]) {
            const std::string owner = seat["ui"]["_id"] == ids["a"] ? "a" : "b";
            EXPECT_EQ(seat["ui"]["chips"], chipsOf(owner)) << sid << " sees " << owner;
        }
    }
}

TEST_P(RoundTestOn, AFinishedGameCountsOnBothProfilesAndEarnsLevelPoints) {
    login("a", "fb-a");
    login("b", "fb-b");
    seatPrivate({"a", "b"}, terms("express", "freePlay"));
    playRound("a");
    const int winner = received("a", "WD").at(0)["data"]["winnerSi"];
    const std::string winnerSid = sidAt("a", winner), loserSid = sidAt("a", 1 - winner);
    // Each sees the other's card, and the own card says the same.
    for (const auto& [asker, shown, won] :
         {std::tuple{loserSid, winnerSid, true}, std::tuple{winnerSid, loserSid, false},
          std::tuple{winnerSid, winnerSid, true}}) {
        const json mp = request(asker, "MP", {{"uid", ids[shown]}})["data"];
        EXPECT_EQ(mp["thp"], 1) << shown;
        EXPECT_EQ(mp["tonkcount"], 1) << shown;
        EXPECT_EQ(mp["hw"], won ? 1 : 0) << shown;
        EXPECT_EQ(mp["lvc"], 0) << shown;
        EXPECT_EQ(mp["ulp"], won ? 30 : 10) << shown;
        EXPECT_EQ(mp["tlp"], 100) << shown;
    }
}

TEST_F(RoundTest, ANormalGameGoesOnUntilOnePlayerIsLeftUnder101) {
    login("a", "fb-a");
    login("b", "fb-b");
    seatPrivate({"a", "b"}, terms("normal", "freePlay"));
    int rounds = 0;
    // The number of rounds depends on the deal, so the loop waits for WD. The limit of 20 turns a
    // game that never ends into a failure instead of a hang.
    while (received("a", "WD").empty()) {
        ASSERT_LT(rounds, 20);
        // The first round needs no pause, because seating the players has already started its
        // countdown.
        if (rounds > 0) clock->advance(kNextRound);
        playRound("a");
        ++rounds;
    }
    EXPECT_GE(rounds, 1);
    EXPECT_EQ(received("a", "roundResult").size(), static_cast<size_t>(rounds));
    const json wd = received("a", "WD").at(0)["data"];
    // Points are listed by round and ps is the running total. A total of 101 or more puts a player
    // out, so the winner is the one still below it.
    for (const json& e : wd["pi"]) {
        EXPECT_EQ(e["points"].size(), static_cast<size_t>(rounds));
        if (e["w"] == true) {
            EXPECT_LT(e["ps"], 101);
            EXPECT_EQ(e["inRound"], "in");
            EXPECT_EQ(e["winningChips"], 0) << "free tables move no chips";
        } else {
            EXPECT_GE(e["ps"], 101);
            EXPECT_EQ(e["inRound"], "out");
        }
    }
    EXPECT_EQ(chipsOf("a"), settings.newPlayerChips);
}

TEST_F(RoundTest, ACheckingSeatSitsTheRoundOutWithThePenalty) {
    for (const char* sid : {"a", "b", "c", "d"}) login(sid, std::string("fb-") + sid);
    seatPrivate({"a", "b", "c", "d"}, terms("express", "freePlay", 4));
    clock->advance(kCountdown);
    const int checker = state("a").turn;
    ASSERT_EQ(request(sidAt("a", checker), "selectPlayCheck", {{"status", "check"}})["status"], "success");
    EXPECT_EQ(received("b", "selectPlayCheck").back()["data"], json({{"si", checker}, {"playCheckStatus", "check"}}));
    answerPlay("a");
    EXPECT_EQ(received("a", "UTS").back()["data"]["ap"], 3);
    EXPECT_NE(state("a").turn, checker) << "the starter checked: the next seat begins";
    EXPECT_EQ(received("a", "UTS").back()["data"]["isFirstTurn"], 0);
    while (state("a").phase == Phase::Turns) {
        EXPECT_NE(state("a").turn, checker);
        playSimpleTurn("a");
    }
    const json result = received("a", "roundResult").at(0)["data"];
    for (const json& e : result["pi"])
        if (e["si"] == checker) {
            EXPECT_EQ(e["check"], 1);
            EXPECT_EQ(e["points"], json({settings.checkPenalty}));
        }
}

// With two seats a single check leaves one player. The round ends on that request, without a
// second question and without the clock moving.
TEST_F(RoundTest, WhenAllButOneCheckTheLastWinsAtOnce) {
    for (const char* sid : {"a", "b"}) login(sid, std::string("fb-") + sid);
    seatPrivate({"a", "b"}, terms("express", "freePlay"));
    clock->advance(kCountdown);
    const int first = state("a").turn;
    request(sidAt("a", first), "selectPlayCheck", {{"status", "check"}});
    EXPECT_EQ(received("a", "CPT").size(), 1u) << "the last seat is not asked";
    const json result = received("a", "roundResult").at(0)["data"];
    EXPECT_EQ(result["winnerSi"], 1 - first);
}

TEST_F(RoundTest, TheServerJudgesEverySeatTurnAndHand) {
    login("a", "fb-a");
    login("b", "fb-b");
    login("x", "fb-x");
    seatPrivate({"a", "b"}, terms("express", "freePlay"));
    EXPECT_NE(request("x", "PPC")["message"].get<std::string>().find("not seated"), std::string::npos);
    EXPECT_EQ(request("a", "PPC")["status"], "error") << "no round yet";
    clock->advance(kCountdown);
    const std::string asked = sidAt("a", state("a").turn);
    const std::string other = asked == "a" ? "b" : "a";
    json refused = request(other, "selectPlayCheck", {{"status", "play"}});
    EXPECT_EQ(refused["en"], "selectPlayCheck");
    EXPECT_NE(refused["message"].get<std::string>().find("not your turn"), std::string::npos);
    EXPECT_EQ(request(asked, "selectPlayCheck", {{"status", "maybe"}})["status"], "error");
    answerPlay("a");
    const std::string starter = sidAt("a", state("a").turn);
    const std::string waiting = starter == "a" ? "b" : "a";
    const json before = toJson(state("a"));
    const std::string theirs = state("a").seats[*table("a").seatOf(ids[waiting])].hand[0];
    const std::pair<std::string, json> refusals[] = {
        {"PPC", json::object()},                                  // first turn: no draw
        {"TCD", {{"c", theirs}}},                                 // not in the hand
        {"SPRD", {{"meld", {"1-l-1", "1-l-2"}}, {"points", 3}}},  // too few, not held
        {"SPRD", {{"meld", "1-l-1"}, {"points", 3}}},             // not a list
        {"HIT", {{"c", theirs}, {"hitIndex", 0}}},
        {"TCD", json::object()},
    };
    for (const auto& [en, data] : refusals) {
        json reply = request(starter, en, data);
        EXPECT_EQ(reply["status"], "error") << en << " " << data.dump();
        EXPECT_EQ(reply["en"], en);
        EXPECT_FALSE(reply["message"].get<std::string>().empty());
    }
    EXPECT_EQ(request(waiting, "TCD", {{"c", theirs}})["message"], "It is not your turn.");
    EXPECT_EQ(toJson(state("a")), before) << "refusals change nothing";
    for (const json& m : received(waiting, "TCD")) EXPECT_EQ(m["status"], "error") << "no discard happened";
}

TEST_F(RoundTest, TimeOutsPassTheTurnAndDiscardOnlyAfterADraw) {
    login("a", "fb-a");
    login("b", "fb-b");
    seatPrivate({"a", "b"}, terms("express", "freePlay"));
    clock->advance(kCountdown);
    // One waiting time for each of the two players, since they are asked one after the other.
    clock->advance(kChoice);  // nobody answers: both play
    clock->advance(kChoice);
    ASSERT_EQ(state("a").phase, Phase::Turns);
    const int starter = state("a").turn;
    clock->advance(kTurn);  // the starter holds 15: a card goes for it
    json tut = received("a", "TUT").at(0)["data"];
    EXPECT_EQ(tut["si"], starter);
    EXPECT_EQ(tut["ctth"].get<std::string>().size() >= 3, true);
    EXPECT_EQ(state("a").seats[starter].hand.size(), 14u);
    EXPECT_EQ(state("a").turn, 1 - starter);
    // This hand has 14 cards and nothing was drawn, so no card is taken, ctth is empty and the
    // turn simply passes.
    clock->advance(kTurn);  // the next one never drew
    tut = received("a", "TUT").at(1)["data"];
    EXPECT_EQ(tut, json({{"si", 1 - starter}, {"ctth", ""}}));
    EXPECT_EQ(state("a").seats[1 - starter].hand.size(), 14u);
    // One for the first turn and one after each of the two time-outs.
    EXPECT_EQ(received("b", "UTS").size(), 3u);
}

// Rejoins in every state: the snapshot carries what that state needs.
TEST_F(RoundTest, ARejoinGetsTheSnapshotOfEveryState) {
    login("a", "fb-a");
    login("b", "fb-b");
    seatPrivate({"a", "b"}, terms("express", "freePlay"));
    const std::string tbid = table("a").id();
    auto rejoin = [&]() {
        game->onDisconnect("b");
        login("b", "fb-b");
        json gl = received("b", "GL").back()["data"];
        EXPECT_EQ(gl["tbid"], tbid);
        json gt = request("b", "RJT", {{"tbid", tbid}});
        EXPECT_EQ(gt["en"], "GT") << gt.dump();
        return gt["data"];
    };
    json gt = rejoin();
    EXPECT_EQ(gt["tst"], "RoundTimerStarted");
    EXPECT_EQ(gt["Timer"], kCountdown);
    clock->advance(kCountdown);
    gt = rejoin();
    EXPECT_EQ(gt["tst"], "CheckPlay");
    EXPECT_EQ(gt["tos"], state("a").turn);
    EXPECT_EQ(gt["Timer"], kChoice);
    answerPlay("a");
    clock->advance(3.5);
    gt = rejoin();
    EXPECT_EQ(gt["tst"], "RoundStarted");
    EXPECT_EQ(gt["Timer"], 7) << "seconds left, rounded up";
    EXPECT_EQ(gt["deckCount"], 106 - 29);
    const int b = *table("b").seatOf(ids["b"]);
    for (const json& e : gt["pi"]) {
        ASSERT_TRUE(e.contains("si"));
        const int si = e["si"];
        EXPECT_EQ(e["cards"].size(), state("a").seats[si].hand.size());
        if (si == b) EXPECT_EQ(e["cards"], json(state("a").seats[si].hand));
        else EXPECT_EQ(e["cards"][0], kHiddenCard);
        EXPECT_EQ(e["s"], si == state("a").turn ? "PPC" : "p") << "the first turn counts as drawn";
        EXPECT_EQ(e["hit"], json::array());
    }
    while (state("a").phase == Phase::Turns) playSimpleTurn("a");
    gt = rejoin();
    EXPECT_EQ(gt["tst"], "winnerDeclare");
    EXPECT_EQ(gt["ap"], 2);
}

// The human joins and then does nothing more, so the game has to reach its end through the bots'
// own moves and the human's time-outs.
TEST_F(RoundTest, BotsPlayRealTurnsAtAPublicTable) {
    login("a", "fb-a");
    json join = terms("normal", "chipsPlay", 4, 10);
    ASSERT_EQ(request("a", "STAJ", join)["en"], "GT");
    // One bot joins for each waiting time, and three of them fill the four seats.
    clock->advance(settings.botWaitSeconds * 3);
    ASSERT_EQ(received("a", "JT").size(), 3u);
    // The human's chips come from the store and the bots' from their seats. The pot is added
    // because stakes paid in are in no wallet until the game ends.
    auto allChips = [&] {
        int64_t chips = chipsOf("a") + state("a").pot;
        for (int si = 0; si < 4; ++si)
            if (table("a").player(si)->isBot) chips += table("a").player(si)->chips;
        return chips;
    };
    const int64_t chipsAtStart = allChips();
    int bySpread = 0;
    // Steps of one second match botMoveSeconds. The limit of 5000 keeps a game that gets stuck
    // from running forever.
    for (int step = 0; step < 5000 && received("a", "WD").empty(); ++step) clock->advance(1);
    ASSERT_FALSE(received("a", "WD").empty()) << "the game reached its end";
    const int human = *table("a").seatOf(ids["a"]);
    for (const json& m : received("a", "SPRD")) bySpread += m["data"]["si"] != human ? 1 : 0;
    EXPECT_GT(bySpread, 0) << "bots lay spreads";
    std::set<int> discarders;
    for (const json& m : received("a", "TCD")) discarders.insert(m["data"]["si"].get<int>());
    EXPECT_EQ(discarders.size(), 3u) << "every bot discards; the absent human only times out";
    EXPECT_EQ(received("a", "UC").back()["data"]["Chips"], chipsOf("a"));
    EXPECT_EQ(allChips(), chipsAtStart) << "wallets and pot hold what the table brought";
}

TEST_P(RoundTestOn, AfterARestartMidTurnTheSameGameGoesOn) {
    login("a", "fb-a");
    login("b", "fb-b");
    seatPrivate({"a", "b"}, terms("normal", "chipsPlay"));
    clock->advance(kCountdown);
    answerPlay("a");
    playSimpleTurn("a");
    const std::string holder = sidAt("a", state("a").turn);
    ASSERT_EQ(request(holder, "PPC")["status"], "success");  // drawn, not yet discarded
    const json before = toJson(state("a"));
    const std::string tbid = table("a").id();

    restartAndLogInAgain();
    EXPECT_EQ(toJson(state("a")), before) << "hands, pile, spreads and turn are back";
    EXPECT_EQ(chipsOf("a"), 900);
    EXPECT_EQ(received("a", "GL").back()["data"]["tbid"], tbid) << "a returning player is sent back";
    json gt = request(holder, "RJT", {{"tbid", tbid}})["data"];
    EXPECT_EQ(gt["tst"], "RoundStarted");
    EXPECT_EQ(gt["Timer"], kTurn) << "the turn's timer starts again";
    EXPECT_EQ(gt["pv"], 200);
    const auto& hand = state("a").seats[state("a").turn].hand;
    EXPECT_EQ(request(holder, "TCD", {{"c", hand.back()}})["status"], "success");
    EXPECT_EQ(received("a", "UTS").size(), 1u);
    while (state("a").phase == Phase::Turns) playSimpleTurn("a");
    EXPECT_FALSE(received("a", "roundResult").empty());
}

TEST_P(RoundTestOn, AGiftTableChoosesGiftsIntoThePot) {
    const json gifts = openGiftChoice();
    ASSERT_FALSE(gifts.empty());
    const json gift = gifts[1];
    EXPECT_EQ(request("a", "selectDrink", {{"_id", "nothing"}})["status"], "error");
    request("a", "selectDrink", {{"_id", gift["_id"]}});
    const json chosen = received("b", "selectDrink").at(0)["data"];
    EXPECT_EQ(chosen["name"], gift["name"]);
    EXPECT_EQ(chosen["pv"], gift["price"]);
    EXPECT_EQ(chosen["chips"], 1000 - gift["price"].get<int>());
    EXPECT_EQ(chipsOf("a"), 1000 - gift["price"].get<int>());
    EXPECT_EQ(historyOf("a"), (std::vector<std::string>{"gift " + std::to_string(-gift["price"].get<int>()) + " t",
                                                        "new account 1000"}));
    EXPECT_TRUE(received("a", "CBV").empty()) << "the other player has not chosen yet";
    clock->advance(kChoice);
    EXPECT_EQ(received("a", "CBV").at(0)["data"]["pv"], gift["price"].get<int>() + 200);
}

// A restart during the gift choice: the gift chosen stays in the pot and on its seat, the player
// who chose cannot pay for a second one (before or after the restart), and the deal adds both
// boots to both gifts.
TEST_P(RoundTestOn, AfterARestartInTheGiftChoiceEachGiftIsPaidOnce) {
    const json gifts = openGiftChoice();
    ASSERT_GE(gifts.size(), 3u);
    const json first = gifts[1], second = gifts[2];
    const int64_t firstPrice = first["price"].get<int64_t>(), secondPrice = second["price"].get<int64_t>();
    request("a", "selectDrink", {{"_id", first["_id"]}});
    ASSERT_EQ(state("a").pot, firstPrice);
    EXPECT_EQ(request("a", "selectDrink", {{"_id", second["_id"]}})["status"], "error");
    EXPECT_EQ(state("a").pot, firstPrice) << "a second gift is refused and costs nothing";
    const std::string tbid = table("a").id();

    restartAndLogInAgain();
    EXPECT_EQ(state("a").phase, Phase::Gifts);
    EXPECT_EQ(state("a").pot, firstPrice) << "the gift chosen is still in the pot";
    EXPECT_EQ(chipsOf("a"), 1000 - firstPrice);
    EXPECT_EQ(chipsOf("b"), 1000);
    const json gt = request("a", "RJT", {{"tbid", tbid}})["data"];
    EXPECT_EQ(gt["tst"], "selectingDrink");
    EXPECT_EQ(gt["pv"], firstPrice);
    for (const json& seat : gt["pi"]) EXPECT_EQ(seat["isdrink"], seat["ui"]["_id"] == ids["a"] ? 1 : 0) << seat.dump();

    const json again = request("a", "selectDrink", {{"_id", second["_id"]}});
    EXPECT_EQ(again["status"], "error") << again.dump();
    EXPECT_EQ(chipsOf("a"), 1000 - firstPrice) << "paid once";
    request("b", "selectDrink", {{"_id", second["_id"]}});
    ASSERT_EQ(received("a", "CBV").size(), 1u) << "both chose: the deal";
    EXPECT_EQ(received("a", "CBV")[0]["data"]["pv"], firstPrice + secondPrice + 200);
    EXPECT_EQ(chipsOf("a"), 1000 - firstPrice - 100);
    EXPECT_EQ(chipsOf("b"), 1000 - secondPrice - 100);
    EXPECT_EQ(table("a").player(*table("a").seatOf(ids["a"]))->drink, first["name"])
        << "the first gift stays on the seat";
}

// Random requests, legal and not, from every seat, with dropped connections and restarts between
// them: the 106 cards stay in exactly one place each, the chips of wallets and pot add up to what
// the players brought, and neither a reconnect nor a restart moves anything.
TEST_P(RoundTestOn, RandomRequestsNeverLoseACardOrAChip) {
    const std::vector<std::string> sids = {"a", "b", "c", "d"};
    for (const std::string& sid : sids) login(sid, "fb-" + sid);
    seatPrivate(sids, terms("normal", "chipsPlay", 4, 25));
    const std::vector<std::string> deck = transport::doubleDeckNames();
    const std::multiset<std::string> everyCard(deck.begin(), deck.end());
    std::mt19937 rng(11);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % std::max<size_t>(n, 1)); };
    const char* codes[] = {"PPC", "PTC", "TCD", "SPRD", "HIT", "CANCEL_LAYOFF", "selectPlayCheck"};
    int restarts = 0;
    for (int step = 0; step < 3000; ++step) {
        const GameState& s = state("a");
        const std::string sid = sids[pick(4)];
        const int si = *table("a").seatOf(ids[sid]);
        const auto& hand = s.seats[si].hand;
        auto card = [&]() { return hand.empty() || pick(5) == 0 ? deck[pick(deck.size())] : hand[pick(hand.size())]; };
        const std::string en = codes[pick(7)];
        json data = json::object();
        if (en == "TCD") data = {{"c", card()}};
        if (en == "SPRD") {
            json meld = json::array();
            for (size_t i = 0, n = 2 + pick(3); i < n; ++i) meld.push_back(card());
            const auto judged = judgeMeld(meld.get<std::vector<std::string>>());
            data = {{"meld", meld}, {"points", judged && pick(4) ? judged->points : static_cast<int>(pick(60))}};
        }
        if (en == "HIT") data = {{"c", card()}, {"hitIndex", static_cast<int>(pick(s.spreads.size() + 1))}};
        if (en == "selectPlayCheck") data = {{"status", pick(3) ? "play" : "check"}};
        request(sid, en, data);
        if (pick(8) == 0) clock->advance(pick(3) == 0 ? kTurn : 1);

        if (s.round > 0) {
            const std::vector<std::string> cards = s.allCards();
            ASSERT_EQ(std::multiset<std::string>(cards.begin(), cards.end()), everyCard) << "step " << step;
        }
        int64_t chips = s.pot;
        for (const std::string& id : sids) chips += chipsOf(id);
        ASSERT_EQ(chips, 4 * settings.newPlayerChips) << "step " << step;

        // Now and then a player's connection drops and comes back, or the whole server starts
        // again from its database: the table is exactly where it stood.
        if (pick(50) == 0) {
            const json before = toJson(state("a"));
            if (pick(4) == 0) {
                restart();
                ++restarts;
                for (const std::string& each : sids) login(each, "fb-" + each);
            } else {
                game->onDisconnect(sid);
                login(sid, "fb-" + sid);
            }
            ASSERT_EQ(toJson(state("a")), before) << "step " << step;
        }
    }
    EXPECT_GE(state("a").round, 1);
    EXPECT_GE(restarts, 1);
}

TONK_ON_BOTH_BACKENDS(RoundTestOn);

// A public table of `seats` where "a" sits and never moves (each of its turns times out) and the
// server's bots fill the other seats; the shuffle and the bots follow the test's seed.
class SeededBotTable : public RoundTest, public testing::WithParamInterface<int> {
protected:
    SeededBotTable() {
        settings.shuffleSeed = static_cast<uint64_t>(GetParam());
        restart();
    }

    void seatWithBots(int seats, const std::string& mode) {
        login("a", "fb-a");
        ASSERT_EQ(request("a", "STAJ", terms(mode, "freePlay", seats, 10))["en"], "GT");
        clock->advance(settings.botWaitSeconds * seats);
        ASSERT_EQ(received("a", "JT").size(), static_cast<size_t>(seats - 1));
    }
    // The messages "a" received from `from` on, in order.
    std::vector<json> repliesSince(size_t from) const {
        std::vector<json> out;
        for (size_t i = from; i < outbox.sent.size(); ++i)
            if (outbox.sent[i].sid == "a" && outbox.sent[i].event == "res") out.push_back(outbox.sent[i].payload);
        return out;
    }
    void expectNoBotMoveRefused() const {
        for (const std::string& line : logs) EXPECT_EQ(line.find("bot"), std::string::npos) << line;
    }
};

// Whether the rules allow `names` on the table: a meld as laid, or one grown by hits the rules'
// hit judge accepts, each at the end it gives. (A long run grown by hits may be one the meld check
// alone refuses: an ace low with a natural queen reads high there.)
bool isRulesSpread(const std::vector<std::string>& names) {
    if (std::set<std::string>(names.begin(), names.end()).size() != names.size()) return false;
    CardList cards = freshCards(names);
    if (RobotMove().classify(cards) != GroupType::None) return true;
    if (names.size() <= 3) return false;
    const std::vector<std::string> withoutFirst(names.begin() + 1, names.end());
    const std::vector<std::string> withoutLast(names.begin(), names.end() - 1);
    return (judgeHit(withoutFirst, names.front()) == true && isRulesSpread(withoutFirst)) ||
           (judgeHit(withoutLast, names.back()) == false && isRulesSpread(withoutLast));
}

std::string shown(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += n + " ";
    return text;
}

// Game after game of bots at four seats, looked at after every move (bot moves are a second
// apart, the clock moves half a second at a time): each of the 106 cards lies in exactly one
// place, every spread on the table is a meld by the rules, and every hit reported joins the card
// it names to a spread that stays a meld.
TEST_P(SeededBotTable, BotTurnsNeverLoseACardNorSpoilASpread) {
    seatWithBots(4, "normal");
    const std::vector<std::string> deck = transport::doubleDeckNames();
    const std::multiset<std::string> everyCard(deck.begin(), deck.end());
    constexpr int kGames = 2;
    size_t looked = outbox.sent.size();
    int hits = 0;
    int games = 0;
    for (int step = 0; step < 40000 && games < kGames; ++step) {
        clock->advance(0.5);
        const GameState& s = state("a");
        if (s.round == 0 || outbox.sent.size() == looked) continue;  // nothing moved
        const std::vector<std::string> cards = s.allCards();
        ASSERT_EQ(std::multiset<std::string>(cards.begin(), cards.end()), everyCard) << "step " << step;
        for (size_t k = 0; k < s.spreads.size(); ++k)
            if (s.spreads[k]) {
                ASSERT_TRUE(isRulesSpread(s.spreads[k]->cards))
                    << "step " << step << ": " << shown(s.spreads[k]->cards);
            }
        for (const json& m : repliesSince(looked)) {
            games += m["en"] == "WD";
            if (m["en"] != "HIT") continue;
            ++hits;
            const auto onTable = m["data"]["hitcards"].get<std::vector<std::string>>();
            EXPECT_NE(std::find(onTable.begin(), onTable.end(), m["data"]["c"]), onTable.end()) << m.dump();
            EXPECT_TRUE(isRulesSpread(onTable)) << m.dump();
        }
        looked = outbox.sent.size();
    }
    EXPECT_EQ(games, kGames) << "the games reached their end";
    EXPECT_GT(hits, 0) << "the bots hit spreads";
    expectNoBotMoveRefused();
}

// A bot at a two-seat table took the open pile's card and threw it straight back, turn after
// turn: beside a player who never moved, the game never ended. Here "a" first stays away for a
// game, then plays the next ones with simple turns, whose discards the bot may take.
TEST_P(SeededBotTable, ABotNeverThrowsBackTheCardItTookFromTheOpenPile) {
    seatWithBots(2, "express");
    const size_t from = outbox.sent.size();
    const int human = *table("a").seatOf(ids["a"]);
    for (size_t games = 0; games < 6; ++games) {
        const bool plays = games > 0;
        for (int step = 0; step < 5000 && received("a", "WD").size() == games; ++step) {
            if (plays && state("a").phase == Phase::Turns && state("a").turn == human) playSimpleTurn("a");
            else clock->advance(1);
        }
        ASSERT_EQ(received("a", "WD").size(), games + 1)
            << (plays ? "playing" : "away") << ": the game reached its end";
    }
    const int bot = 1 - human;
    const std::vector<json> replies = repliesSince(from);
    std::string taken;
    int takes = 0;
    for (size_t i = 0; i < replies.size(); ++i) {
        const json& d = replies[i]["data"];
        if (!d.is_object() || d.value("si", -1) != bot) continue;
        const std::string en = replies[i]["en"];
        if (en == "PPC" || en == "PTC") taken = en == "PTC" ? d["c"].get<std::string>() : "";
        takes += en == "PTC";
        if (en != "TCD") continue;
        // Only a card that is the last of the hand may go back: the bot goes out with it.
        const bool wins = i + 1 < replies.size() && replies[i + 1]["en"] == "roundResult" &&
                          replies[i + 1]["data"]["winnerSi"] == bot;
        if (!wins) {
            EXPECT_NE(d["c"], taken) << "message " << i;
        }
        taken.clear();
    }
    EXPECT_GT(takes, 0) << "the bot took cards from the open pile";
    expectNoBotMoveRefused();
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededBotTable, testing::Values(1, 2, 3, 4, 5, 6));

}  // namespace
}  // namespace server::game
