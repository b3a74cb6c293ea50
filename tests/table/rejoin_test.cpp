// A rejoin in each state the table can be in ("tst"): what the snapshot rebuilds and what the
// player is offered, with spreads on the table in the three playing states.
#include "round_fixture.h"

#include "cards/card_sort.h"

namespace tabletest {
namespace {

// Builds the table both playing-state tests rejoin: five named cards for the local seat, seven
// hidden ones for the opponent, one open card and three spread entries. Only the state and the
// seat in turn vary, so differing results come from those two.
json rejoinSnapshot(const std::string& state, int tos) {
    json pi = json::array();
    pi.push_back({{"ui", playerInfo("me", 0, "p")},
                  {"s", "p"},
                  {"si", 0},
                  {"isdrink", 1},
                  {"cards", {"1-l-2", "1-k-9", "2-c-4", "1-f-13", "2-k-7"}},
                  {"hit", json::array()}});
    pi.push_back({{"ui", playerInfo("p1", 1, "p")},
                  {"s", "p"},
                  {"si", 1},
                  {"isdrink", 1},
                  {"cards", std::vector<std::string>(7, "hidden")},
                  {"hit", json::array()}});
    // The empty middle entry of hitCards stands for a spread number with no cards on the table, so
    // the two real spreads sit at 0 and 2.
    return {{"pi", pi},
            {"tst", state},
            {"tos", tos},
            {"Timer", 20},
            {"ap", 2},
            {"thc", {"1-c-1"}},
            {"hitCards", {{"1-l-10", "1-l-11", "1-l-12"}, json::array(), {"2-f-3", "2-f-4", "2-f-5"}}}};
}

TEST_F(RoundTest, ARejoinInEachPlayingStateRebuildsHandSpreadsAndTurn) {
    struct Case {
        const char* state;
        int tos;
        bool myTurn;  // the draw is offered
        bool choice;  // the play-or-check popup is up
    };
    // clang-format off
    const Case cases[] = {
        {"RoundStarted", 0, true, false},
        {"RoundStarted", 1, false, false},
        {"StartDealingCard", 1, false, false},
        {"CheckPlay", 0, false, true},
        {"CheckPlay", 1, false, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The same table takes all five snapshots with no reset between them, so each must replace
        // what the last one built; leftovers would push the hand past 5 cards or the spreads past
        // 2.
        SCOPED_TRACE(std::string(c.state) + " turn of " + std::to_string(c.tos));
        send("GT", snapshot(2, 0, {}, rejoinSnapshot(c.state, c.tos)));
        app.advance(1);
        EXPECT_EQ(hand().size(), 5u);
        auto all = spreads();
        ASSERT_EQ(all.size(), 2u) << "the released number stays free";
        EXPECT_EQ(all[0]->_seatIndex, 0);
        EXPECT_EQ(all[1]->_seatIndex, 2);
        EXPECT_EQ(spreadNames(*all[0]), (std::vector<std::string>{"1-l-10", "1-l-11", "1-l-12"}));
        // The next number follows the highest one in use, 2 + 1 = 3; the gap at 1 is not filled.
        EXPECT_EQ(play().nextSpreadNumber(), 3);
        ASSERT_FALSE(play().openDeckCard.empty());
        EXPECT_EQ(play().openDeckCard.back().lock()->_card->card_name, "1-c-1");
        EXPECT_EQ(play().hand->userTurn, c.myTurn);
        EXPECT_EQ(play().PlayerSelectionsPopup->activeSelf(), c.choice);
        // The seat is marked in turn in every state, even under CheckPlay for seat 0, where the
        // hand's own userTurn is still false.
        EXPECT_EQ(seatAt(c.tos)->isTurn, true);
        // Hidden cards cost the deck as much as named ones: 5 in hand, 7 hidden, 1 open and 3 + 3
        // in spreads leave 87 of 106.
        EXPECT_EQ(deckCount(), 106 - 5 - 7 - 1 - 6);
    }
}

TEST_F(RoundTest, ARejoinBetweenRoundsShowsTheWaitOrTheCountdown) {
    struct Case {
        const char* state;
        json extra;
        const char* label;
    };
    // The countdown label takes its number from the snapshot's Timer, here 4.
    const Case cases[] = {
        {"winnerDeclare", {{"ap", 2}}, "Waiting for the next round..."},
        {"RoundTimerStarted", {{"Timer", 4}}, "The game starts in 4 seconds."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        json extra = c.extra;
        extra["tst"] = c.state;
        // These players carry no cards, and the second pass also shows that the wait text gives
        // way to the countdown.
        json pi = json::array();
        pi.push_back({{"ui", playerInfo("me", 0, "p")}, {"s", "p"}, {"si", 0}, {"isdrink", 1}});
        pi.push_back({{"ui", playerInfo("p1", 1, "p")}, {"s", "p"}, {"si", 1}, {"isdrink", 1}});
        extra["pi"] = pi;
        send("GT", snapshot(2, 0, {}, extra));
        app.advance(0.2);
        EXPECT_EQ(waitingText(), c.label);
        EXPECT_TRUE(waitingShown());
        EXPECT_TRUE(spreads().empty());
        EXPECT_TRUE(hand().empty());
        EXPECT_FALSE(play().hand->userTurn);
    }
}

TEST_F(RoundTest, ARejoinBringsTheHandBackSortedOnItsSlots) {
    send("GT", snapshot(2, 0, {}, rejoinSnapshot("RoundStarted", 1)));
    app.advance(2);
    ASSERT_EQ(hand().size(), 5u);
    CardList shown;
    for (auto& c : hand()) shown.push_back(c->_card);
    CardList sorted = shown;
    cards::SortCardTypeValue(sorted);
    EXPECT_EQ(shown, sorted);
    // Without this check, a snapshot that happened to arrive in sorted order would let the test
    // pass with no sort done.
    EXPECT_NE(handNames(), (std::vector<std::string>{"1-l-2", "1-k-9", "2-c-4", "1-f-13", "2-k-7"}))
        << "the snapshot's order is not a sorted one";
    for (size_t i = 0; i < hand().size(); ++i) {
        EXPECT_TRUE(hand()[i]->showsFace());
        EXPECT_EQ(hand()[i]->siblingIndex(), static_cast<int>(i));
        // Five cards are centred on the fifteen slots: the offset for 5 is 5, so they lie on slots
        // 5 to 9.
        EXPECT_NEAR(hand()[i]->position().x, play().hand->userCardRef[LocalHand::HandSlotOffset(5) + i]->position().x,
                    1);
    }
}

}  // namespace
}  // namespace tabletest
