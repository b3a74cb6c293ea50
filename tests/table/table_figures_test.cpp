// The figures the table shows: the closed deck's counter, the pot and the deadwood badge follow
// what the server reports and what the hand holds.
#include "round_fixture.h"

namespace tabletest {
namespace {

// Sums `card_value` over the cells given; a cell that holds no card adds 0 instead of being
// dereferenced.
int handValue(const std::vector<std::shared_ptr<CardCell>>& cards) {
    int total = 0;
    for (auto& c : cards) total += c->_card ? c->_card->card_value : 0;
    return total;
}

TEST_F(RoundTest, TheDeckCounterFollowsTheServersDeckCount) {
    seat(2, 0, {1});
    // Seat 1's fourteen cards all carry the name "hidden", so the count can't rest on knowing
    // which cards were dealt.
    std::vector<std::string> hidden(14, "hidden");
    send("SDC", {{"s", {dealEntry(0, spreadHand()), dealEntry(1, hidden)}}, {"deckCount", 77}});
    int lowest = deckCount();
    // Stepped frame by frame, since one long advance would show only the final figure and miss a
    // counter that dips below 77 and then recovers.
    for (int i = 0; i < 7 * 60; ++i) {
        app.frame();
        lowest = std::min(lowest, deckCount());
    }
    EXPECT_EQ(lowest, 77) << "the deal counts down to the server's figure, never below it";
    EXPECT_EQ(deckCount(), 77);

    // The turn passes to seat 1, in whose name the draws below are sent.
    send("UTS", {{"nt", 1}, {"isFirstTurn", 0}, {"ap", 2}});
    // The rows run in order on one table, so each starts from the figure the row before left:
    // "20", -4 and the missing count all expect the 21 set by the third row. The closing 0 shows
    // that zero, unlike a negative number, is a valid count.
    struct Case {
        const char* code;
        json deckCount;
        int shown;
    };
    // clang-format off
    const Case cases[] = {
        {"PPC", 22, 22},       // the server's figure, whatever this table has seen leave the deck
        {"PTC", 22, 22},
        {"PPC", 21, 21},
        {"PPC", "20", 21},     // not a count: the last figure stays
        {"PPC", -4, 21},
        {"PPC", nullptr, 21},
        {"PPC", 0, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.deckCount.dump());
        json draw = {{"si", 1}, {"c", "hidden"}};
        // A null row leaves the key out of the message altogether, so it covers an absent count
        // and not a null one.
        if (!c.deckCount.is_null()) draw["deckCount"] = c.deckCount;
        send(c.code, draw);
        EXPECT_EQ(deckCount(), c.shown);
    }

    // A rejoin shows the snapshot's figure.
    json gt = snapshot(2, 0, {1}, {{"tst", "RoundStarted"}, {"tos", 1}, {"Timer", 10}, {"deckCount", 12}});
    // The counter stands at 0 from the last row above, so the 12 expected below can come only from
    // this snapshot.
    gt["pi"][0].update({{"s", "p"}, {"si", 0}, {"cards", fourteen()}});
    gt["pi"][1].update({{"s", "p"}, {"si", 1}, {"cards", hidden}});
    send("GT", gt);
    app.advance(1);
    EXPECT_EQ(deckCount(), 12);
}

// Each "pv" is the whole pot and replaces the figure shown. After the 25 of the gift, two seats
// paying a boot of 10 make 45; adding the message's figure to the old one would give 70.
TEST_F(RoundTest, ThePotIsTheServersFigureWithTheGifts) {
    seat(2, 0, {1});
    send("selectDrink", {{"si", 1}, {"name", "drink1"}, {"pv", 25}});
    EXPECT_EQ(play().potAmountTxt->text(), "25");
    send("CBV", {{"s", {0, 1}}, {"bv", 10}, {"pv", 45}});
    EXPECT_EQ(play().potAmountTxt->text(), "45") << "the boots on top of the gift";
    send("CBV", {{"s", {0, 1}}, {"bv", 10}, {"pv", 65}});
    EXPECT_EQ(play().potAmountTxt->text(), "65");
    // The player list is empty, so the pot has to follow "pv" even when no seat has a result.
    send("roundResult", {{"pi", json::array()}, {"round", 1}, {"winnerSi", 0}, {"pv", 85}});
    EXPECT_EQ(play().potAmountTxt->text(), "85");
}

TEST_F(RoundTest, TheDeadwoodBadgeFollowsTheHandThroughSpreadsAndTheirRelease) {
    dealAndStart(spreadHand());
    // Reads the label afresh at each call, so the checks see the text shown at that moment.
    auto badge = [&] { return std::stoi(seatAt(0)->userDeadwood->text()); };
    const int whole = handValue(hand());
    EXPECT_EQ(badge(), whole);
    int laid = 0;
    for (const char* name : {"1-l-10", "1-l-11", "1-l-12", "2-l-1", "2-l-2", "2-l-3"})
        laid += cardNamed(name)->_card->card_value;

    laySpread({"1-l-10", "1-l-11", "1-l-12"}, 30);
    app.advance(1);
    laySpread({"2-l-1", "2-l-2", "2-l-3"}, 6);
    app.advance(1);
    ASSERT_EQ(hand().size(), 9u);
    EXPECT_EQ(badge(), handValue(hand()));
    // Ties the badge to the value before the spreads; the check above alone would still pass if
    // the wrong cards had left the hand.
    EXPECT_EQ(badge(), whole - laid);

    // The turn runs out below the threshold: the server discards for the player, then gives the
    // spreads back.
    const std::string thrown = hand().back()->_card->card_name;
    // Copied before the time-out is sent, because afterwards the last card of the hand is another
    // one.
    const int thrownValue = hand().back()->_card->card_value;
    send("TUT", {{"si", 0}, {"ctth", thrown}});
    send("CANCEL_LAYOFF", {{"si", 0},
                           {"release_layoff", {{"1-l-10", "1-l-11", "1-l-12"}, {"2-l-1", "2-l-2", "2-l-3"}}},
                           {"manna_points", 0}});
    app.advance(1);
    // Fifteen cards less the six laid leave 9, the discard leaves 8, and the six released bring
    // the hand to 14.
    ASSERT_EQ(hand().size(), 14u);
    EXPECT_EQ(badge(), whole - thrownValue);
}

TEST_F(RoundTest, TakeShowsOnlyOverACardThatCanBeTaken) {
    struct Case {
        const char* name;
        json pile;
        bool first;
        bool take;
    };
    const Case cases[] = {
        {"the starter's first turn, empty pile", json::array(), true, false},
        {"a draw due, empty pile", json::array(), false, false},
        {"a draw due, a card on the pile", {"1-c-1"}, false, true},
        {"a first turn with a card on the pile", {"1-c-1"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json gt = snapshot(2, 0, {1}, {{"tst", "RoundStarted"}, {"tos", 1}, {"Timer", 10}, {"thc", c.pile}});
        // The first turn comes with the fifteen-card hand, which has no draw due; the other rows
        // hold fourteen and must draw.
        gt["pi"][0].update({{"s", "p"}, {"si", 0}, {"cards", c.first ? spreadHand() : fourteen()}});
        gt["pi"][1].update({{"s", "p"}, {"si", 1}, {"cards", std::vector<std::string>(14, "hidden")}});
        send("GT", gt);
        app.advance(1);
        send("UTS", {{"nt", 0}, {"isFirstTurn", c.first ? 1 : 0}, {"ap", 2}});
        EXPECT_EQ(play().handIndicator[1]->activeSelf(), c.take);
        // The deck's indicator depends only on a draw being due, so it shows with the pile empty
        // or not, while the pile's needs a card there as well.
        EXPECT_EQ(play().handIndicator[0]->activeSelf(), !c.first);
    }
}

}  // namespace
}  // namespace tabletest
