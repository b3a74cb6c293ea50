// The bot player at the headless table: it answers the play-or-check choice, draws, lays and
// hits through spread mode, discards by dropping a card, prints the round and game lines, and
// leaves through the winner sheet after its games; the scripted server answers as tonk-server does.
#include "round_fixture.h"

#include "results/winner_ui.h"
#include "table/bot_player.h"

namespace tabletest {
namespace {

class BotTest : public RoundTest {
protected:
    std::vector<std::string> lines;
    std::shared_ptr<BotPlayer> bot;

    void startBot(int games = 0) {
        BotPlayer::Options o;
        o.games = games;
        o.print = [this](const std::string& line) { lines.push_back(line); };
        bot = app.scene().root()->addChild<BotPlayer>("BotPlayer", o);
    }

    // Plays the server's side of the local turn until the discard: every spread and hit is
    // accepted and echoed as the table would hear it.
    std::vector<std::string> serveTurn(double seconds = 20) {
        std::vector<std::string> seen;
        size_t handled = 0;
        int nextNumber = static_cast<int>(play()._spreadLists.size());
        for (double t = 0; t < seconds; t += 0.25) {
            app.advance(0.25);
            const auto& all = app.server().emitted();
            for (; handled < all.size(); ++handled) {
                const auto& e = all[handled];
                if (e.event != "req") continue;
                const std::string en = e.payload["en"];
                const json& d = e.payload["data"];
                seen.push_back(en);
                if (en == "SPRD") {
                    send("SPRD", {{"si", 0}, {"meld", d["meld"]}, {"points", d["points"]}, {"hitIndex", nextNumber++}});
                } else if (en == "HIT") {
                    send("HIT", {{"si", 0}, {"c", d["c"]}, {"hitIndex", d["hitIndex"]}, {"hitcards", d["hitcards"]}});
                } else if (en == "TCD") {
                    send("TCD", {{"si", 0}, {"c", d["c"]}});
                    return seen;
                } else if (en == "PPC") {
                    send("PPC", {{"si", 0}, {"c", "2-f-1"}});
                } else if (en == "PTC") {
                    send("PTC", {{"si", 0}, {"c", play().openDeckCard.back().lock()->_card->card_name}});
                }
            }
        }
        return seen;
    }

    // A rejoin in the middle of a round: `spread` on the table (a run of spades 5-6-7 unless
    // told), the local turn with `hand`, drawn.
    void seatForHit(const std::vector<std::string>& hand,
                    const std::vector<std::string>& spread = {"1-k-5", "1-k-6", "1-k-7"}) {
        seat(2, 0, {1});
        json pi = json::array();
        pi.push_back(
            {{"ui", playerInfo("me", 0, "ppc")}, {"s", "ppc"}, {"si", 0}, {"cards", hand}, {"hit", json::array()}});
        pi.push_back({{"ui", playerInfo("p1", 1, "p")},
                      {"s", "p"},
                      {"si", 1},
                      {"cards", std::vector<std::string>(9, "hidden")},
                      {"hit", json::array()}});
        send("GT", snapshot(2, 0, {1},
                            {{"pi", pi},
                             {"tst", "RoundStarted"},
                             {"tos", 0},
                             {"Timer", 20},
                             {"thc", {"2-l-5"}},
                             {"hitCards", json::array({spread})}}));
        app.advance(0.2);
        app.server().clearEmitted();
    }
};

TEST_F(BotTest, ItLaysTheBestSpreadsOnceTheyPassAndDiscardsItsHighestLooseCard) {
    startBot();
    dealAndStart({"1-l-10", "1-l-11", "1-l-12", "1-l-13", "1-k-7", "1-c-7", "1-f-7", "2-c-9", "1-f-2", "1-k-5",
                  "2-k-12", "2-l-3", "1-c-1", "2-f-4", "1-k-2"});
    const auto seen = serveTurn();
    EXPECT_EQ(seen, (std::vector<std::string>{"SPRD", "SPRD", "TCD"})) << "no draw on the 15-card first turn";
    const auto melds = emitted("SPRD");
    ASSERT_EQ(melds.size(), 2u);
    std::set<std::set<std::string>> laid;
    for (const auto& m : melds) laid.insert(m["meld"].get<std::set<std::string>>());
    EXPECT_EQ(laid,
              (std::set<std::set<std::string>>{{"1-l-10", "1-l-11", "1-l-12", "1-l-13"}, {"1-k-7", "1-c-7", "1-f-7"}}));
    EXPECT_EQ(emitted("TCD").back()["c"], "2-k-12");
    EXPECT_EQ(spreads().size(), 2u);
    EXPECT_EQ(play().manna_points, 61);
    EXPECT_EQ(hand().size(), 7u);
}

TEST_F(BotTest, BelowTheThresholdItLaysNothingAndKeepsItsSpreadsCards) {
    startBot();
    dealAndStart({"1-l-2", "1-l-3", "1-l-4", "1-k-7", "1-c-7", "1-f-7", "2-c-9", "1-f-2", "1-k-5", "2-k-12", "2-l-9",
                  "1-c-13", "2-f-11", "1-k-10", "2-c-6"});
    const auto seen = serveTurn();
    EXPECT_EQ(seen, (std::vector<std::string>{"TCD"})) << "30 points do not reach 51";
    EXPECT_EQ(emitted("TCD").back()["c"], "1-c-13") << "the king is the highest card outside the spreads";
}

TEST_F(BotTest, ItHitsWhereTheRulesAllowBeforeItDiscards) {
    seatForHit({"1-k-8", "2-c-13", "1-f-3"});
    startBot();
    const auto seen = serveTurn();
    app.advance(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"HIT", "TCD"}));
    ASSERT_EQ(emitted("HIT").size(), 1u);
    EXPECT_EQ(emitted("HIT")[0]["c"], "1-k-8");
    EXPECT_EQ(emitted("HIT")[0]["hitIndex"], 0);
    EXPECT_EQ(emitted("TCD").back()["c"], "2-c-13");
    EXPECT_EQ(spreadNames(*spreads().front()), (std::vector<std::string>{"1-k-5", "1-k-6", "1-k-7", "1-k-8"}));
}

// The spread takes a hit's card a moment after the server's reply: the next plan waits for it,
// or a second eight would go onto a run that already ends in one.
TEST_F(BotTest, ItPlansTheNextHitOnTheSpreadAsTheServerHoldsIt) {
    seatForHit({"1-k-8", "2-k-8", "2-c-13", "1-f-3"});
    startBot();
    const auto seen = serveTurn();
    EXPECT_EQ(seen, (std::vector<std::string>{"HIT", "TCD"}));
    EXPECT_EQ(spreads().front()->_list.size(), 4u);
}

// The server judges a hit on the spread's cards as named, each joker as itself; the table's
// records carry the cards its jokers stand for. The bot judges as the server does: no nine of
// diamonds onto two jokers, a king and an ace.
TEST_F(BotTest, ItHitsOnlyWhatTheServerWouldTake) {
    seatForHit({"2-f-9", "2-c-4", "1-l-6"}, {"1-j-1", "2-j-2", "2-f-13", "2-f-1"});
    startBot();
    EXPECT_EQ(serveTurn(), (std::vector<std::string>{"TCD"}));
}

TEST_F(BotTest, ItTakesTheOpenCardOnlyWhenItMakesItsSpreadsWorthMore) {
    struct Case {
        const char* top;
        const char* draw;
        std::vector<std::string> hand;
    };
    const std::vector<std::string> hand = {"1-l-3", "1-l-4",  "1-k-9",  "2-c-13", "1-f-11", "2-f-8", "1-k-1",
                                           "2-k-6", "1-c-10", "2-l-12", "1-f-6",  "2-c-4",  "1-l-9", "2-k-11"};
    // A card whose twin it would throw back at once gains nothing: two bots holding the twins of
    // one card passed them to each other and never drew again, so the game never ended.
    const std::vector<std::string> twins = {"2-f-6", "2-f-5", "2-f-7", "1-f-4", "1-l-3",
                                            "1-f-3", "2-f-3", "2-f-8", "2-c-3", "2-k-3"};
    for (const auto& c : {Case{"2-l-5", "PTC", hand}, Case{"2-c-2", "PPC", hand}, Case{"1-k-3", "PPC", twins}}) {
        SCOPED_TRACE(c.top);
        seat(2, 0, {1});
        json pi = json::array();
        pi.push_back({{"ui", playerInfo("me", 0, "p")}, {"s", "p"}, {"si", 0}, {"cards", c.hand}});
        pi.push_back({{"ui", playerInfo("p1", 1, "p")},
                      {"s", "p"},
                      {"si", 1},
                      {"cards", std::vector<std::string>(14, "hidden")}});
        send("GT",
             snapshot(2, 0, {1}, {{"pi", pi}, {"tst", "RoundStarted"}, {"tos", 0}, {"Timer", 20}, {"thc", {c.top}}}));
        app.advance(0.2);
        app.server().clearEmitted();
        startBot();
        const auto seen = serveTurn();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), c.draw);
        EXPECT_EQ(seen.back(), "TCD");
        bot->destroy();
        app.advance(0.1);
    }
}

// The king is taken for the run J-Q-K of diamonds, then the jack goes onto the jacks on the table:
// the king, now the highest loose card, would go straight back onto the pile it came from.
TEST_F(BotTest, ItNeverThrowsBackTheCardItTookFromTheOpenPile) {
    seat(2, 0, {1});
    json pi = json::array();
    pi.push_back({{"ui", playerInfo("me", 0, "p")},
                  {"s", "p"},
                  {"si", 0},
                  {"cards", {"1-c-11", "1-c-12", "2-f-2", "1-l-3", "2-k-4"}},
                  {"hit", json::array()}});
    pi.push_back({{"ui", playerInfo("p1", 1, "p")},
                  {"s", "p"},
                  {"si", 1},
                  {"cards", std::vector<std::string>(11, "hidden")},
                  {"hit", json::array()}});
    send("GT", snapshot(2, 0, {1},
                        {{"pi", pi},
                         {"tst", "RoundStarted"},
                         {"tos", 0},
                         {"Timer", 20},
                         {"thc", {"1-c-13"}},
                         {"hitCards", json::array({json({"1-l-11", "1-k-11", "1-f-11"})})}}));
    app.advance(0.2);
    app.server().clearEmitted();
    startBot();
    EXPECT_EQ(serveTurn(), (std::vector<std::string>{"PTC", "HIT", "TCD"}));
    ASSERT_EQ(emitted("HIT").size(), 1u);
    EXPECT_EQ(emitted("HIT")[0]["c"], "1-c-11");
    EXPECT_EQ(emitted("TCD").back()["c"], "1-c-12") << "the queen goes; the king it took stays";
}

TEST_F(BotTest, ItAnswersTheChoicesAndPicksTheCheapestGift) {
    startBot();
    seat(2, 0, {1});
    send("CPT", {{"nt", 0}});
    app.advance(1);
    EXPECT_EQ(emitted("selectPlayCheck"), (std::vector<json>{{{"status", "play"}}}));
    gs().player.myProfile.userchips = 500;
    json gifts = json::array(
        {{{"_id", "g1"}, {"name", "drink1"}, {"image", ""}, {"type", "drink"}, {"price", 80}, {"index", 1}},
         {{"_id", "g2"}, {"name", "drink2"}, {"image", ""}, {"type", "drink"}, {"price", 40}, {"index", 2}},
         {{"_id", "g3"}, {"name", "drink3"}, {"image", ""}, {"type", "drink"}, {"price", 900}, {"index", 3}}});
    send("selectingDrink", {{"giftList", gifts}});
    app.advance(2);
    EXPECT_EQ(emitted("selectDrink"), (std::vector<json>{{{"_id", "g2"}}})) << "once, the cheapest it can pay";
}

json resultEntry(int si, const std::string& id, bool winner, int points) {
    return {{"si", si},
            {"_id", id},
            {"un", id == "me" ? "Me" : "Player " + id},
            {"inRound", "in"},
            {"roundWinner", winner},
            {"points", {points}},
            {"deadwood", points},
            {"ps", points},
            {"w", false},
            {"winningChips", 0}};
}

TEST_F(BotTest, ItPrintsEachRoundAndGameAndLeavesAfterItsGames) {
    startBot(1);
    dealAndStart(spreadHand());
    gs().player.myProfile.userchips = 4980;
    send("roundResult", {{"pi", {resultEntry(0, "me", false, 23), resultEntry(1, "p1", true, 0)}}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "round 1: winner Player p1, deadwood 23, chips 4980");
    json winner = resultEntry(1, "p1", true, 0);
    winner["w"] = true;
    winner["winningChips"] = 80;
    send("WD", {{"pi", {resultEntry(0, "me", false, 101), winner}}});
    send("UC", {{"Chips", 4960}});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "game 1: winner Player p1, chips 4960, pot 80") << "the balance after the game's chips";
    for (int i = 0; i < 40 && emitted("LT").empty(); ++i) app.advance(0.25);
    EXPECT_EQ(emitted("LT").size(), 1u) << "it leaves through the winner sheet";
    EXPECT_FALSE(bot->finished());
    send("LT", {{"uid", "me"}, {"ap", 1}});
    app.advance(1);
    EXPECT_TRUE(bot->finished());
    EXPECT_EQ(bot->gamesPlayed(), 1);
}

}  // namespace
}  // namespace tabletest
