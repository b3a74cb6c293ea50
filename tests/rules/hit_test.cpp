// Hits: which single card may join a spread on the table, and at which end it goes.
#include <gtest/gtest.h>

#include "rules/robot_move.h"
#include "tests/cards/card_fixture.h"

using testing_cards::makeCards;

namespace {

struct HitCase {
    std::vector<std::string> spread;
    std::string hit;  // "joker" is the first joker not in the spread
    bool legal;
    bool front;  // read only when legal
};

// The spread as cards looked up by name (jokers in their own identity) and the hit card.
std::pair<CardList, CardRef> table(const HitCase& c) {
    std::vector<std::string> all = c.spread;
    all.push_back(c.hit);
    CardList cards = makeCards(all);
    CardRef hit = cards.back();
    cards.pop_back();
    return {cards, hit};
}

}  // namespace

class HitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTest, LegalityAndEnd) {
    const HitCase& c = GetParam();
    RobotMove robot;
    auto [spread, hit] = table(c);
    const bool legal = robot.isLegalHit(spread, hit);
    EXPECT_EQ(legal, c.legal);
    if (legal && c.legal) {
        EXPECT_EQ(robot.isAddFirstImpureSequenceForHit(spread, *hit), c.front);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Spreads, HitTest,
    ::testing::Values(
        HitCase{{"l-4", "l-5", "l-6"}, "l-3", true, true},
        HitCase{{"l-4", "l-5", "l-6"}, "l-7", true, false},
        HitCase{{"l-4", "l-5", "l-6"}, "k-7", false, false},
        HitCase{{"l-4", "l-5", "l-6"}, "2-l-6", false, false},
        HitCase{{"l-4", "l-5", "l-6"}, "joker", true, true},
        HitCase{{"l-7", "k-7", "c-7"}, "f-7", true, false},
        HitCase{{"l-7", "k-7", "c-7"}, "2-l-7", false, false},
        HitCase{{"l-7", "k-7", "c-7"}, "joker", true, true},
        HitCase{{"l-7", "k-7", "c-7"}, "l-8", false, false},
        HitCase{{"joker", "l-5", "l-6"}, "l-3", true, true},
        HitCase{{"joker", "l-5", "l-6"}, "l-4", false, false},
        HitCase{{"joker", "l-5", "l-6"}, "l-7", true, false},
        HitCase{{"k-11", "k-12", "k-13"}, "k-1", true, false},
        HitCase{{"l-12", "l-13", "l-1"}, "l-11", true, true},
        HitCase{{"l-12", "l-13", "l-1"}, "l-2", false, false},
        HitCase{{"l-4", "joker", "joker"}, "joker", false, false},
        HitCase{{"l-1", "joker", "joker"}, "l-4", true, false},
        HitCase{{"joker", "joker", "l-5"}, "l-2", true, true},
        HitCase{{"l-4", "joker", "l-6"}, "l-3", true, true},
        HitCase{{"l-4", "joker", "l-6"}, "l-7", true, false},
        // A full trio of four, or a trio that holds its joker, takes no joker.
        HitCase{{"l-7", "k-7", "c-7", "f-7"}, "joker", false, false},
        HitCase{{"l-7", "joker", "k-7"}, "joker", false, false},
        // A trio's joker does not open it to a card of one of its suits.
        HitCase{{"l-7", "joker", "k-7"}, "k-8", false, false},
        HitCase{{"l-7", "joker", "k-7"}, "c-7", true, false},
        // No run wraps from the king over the ace to the two.
        HitCase{{"l-10", "l-11", "l-12", "joker", "l-1"}, "l-2", false, false},
        HitCase{{"joker", "joker", "l-1"}, "l-2", false, false},
        HitCase{{"joker", "joker", "l-1"}, "l-11", true, true},
        // The ace goes above jokers that stand for the king.
        HitCase{{"l-10", "l-11", "l-12", "joker"}, "l-1", true, false},
        HitCase{{"l-11", "joker", "joker"}, "l-1", true, false},
        // A run with jokers stops at 13 cards.
        HitCase{{"l-2", "l-3", "l-4", "l-5", "l-6", "l-7", "joker", "l-9", "l-10", "l-11", "l-12",
                 "l-13", "l-1"},
                "joker", false, false}));
// clang-format on

TEST(HitTest, AnAceLeftHighStillHitsLow) {
    for (const auto& spread : std::vector<std::vector<std::string>>{{"l-2", "l-3", "l-4"}, {"l-2", "joker", "l-4"}}) {
        RobotMove robot;
        auto [cards, hit] = table(HitCase{spread, "l-1", true, true});
        hit->card_rank = 14;
        hit->card_value = 14;
        EXPECT_TRUE(robot.isLegalHit(cards, hit)) << spread[1];
        EXPECT_TRUE(robot.isAddFirstImpureSequenceForHit(cards, *hit)) << spread[1];
    }
}

TEST(HitTest, ShortListsAreRefusedWithoutReadingPastTheirEnd) {
    RobotMove robot;
    CardList two = makeCards({"l-4", "l-5"});
    CardRef hit = makeCards({"joker"})[0];
    EXPECT_FALSE(robot.isValidImpureSequenceForHit(two, *hit));
    EXPECT_FALSE(robot.isAddFirstImpureSequenceForHit(two, *hit));
    EXPECT_FALSE(robot.isValidImpureSequenceForHit({}, *hit));
}
