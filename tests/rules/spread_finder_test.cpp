// The spread finder against brute force over every partition of small hands, and its promise to
// leave the hand's cards untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "rules/robot_move.h"
#include "rules/spread_finder.h"
#include "rules/spread_points.h"
#include "tests/cards/card_fixture.h"
#include "tests/rules/random_groups.h"

using testing_cards::CardState;
using testing_cards::makeCards;
using testing_cards::RandomGroups;
using testing_cards::stateOf;

namespace {

// A hand of `size` distinct cards built around one spread, so that hands hold melds often.
std::vector<std::string> randomHand(RandomGroups& gen, int size) {
    std::vector<std::string> hand;
    int jokers = 0;
    auto add = [&](const std::string& card) {
        if (static_cast<int>(hand.size()) >= size) return;
        if (card == "joker") {
            if (jokers == 2) return;
            ++jokers;
        } else if (std::find(hand.begin(), hand.end(), card) != hand.end()) {
            return;
        }
        hand.push_back(card);
    };
    for (const auto& card : gen.spread()) add(card);
    for (int attempt = 0; attempt < 1000 && static_cast<int>(hand.size()) < size; ++attempt) {
        if (gen.chance(0.5) && !hand.empty())
            add(gen.hitFor(hand));
        else
            add(std::to_string(gen.pick(1, 2)) + "-" + "lkcf"[gen.pick(0, 3)] + "-" +
                std::to_string(gen.pick(1, 13)));
    }
    return hand;
}

// Points of a group judged on fresh copies, or nothing when the checks refuse it.
std::optional<int> judgeCopy(const CardList& hand, unsigned mask) {
    CardList group;
    for (size_t i = 0; i < hand.size(); ++i)
        if (mask & (1u << i)) group.push_back(std::make_shared<CARD>(*hand[i]));
    if (group.size() < 3) return std::nullopt;
    RobotMove robot;
    if (robot.classify(group) == GroupType::None) return std::nullopt;
    return rules::spreadPoints(group);
}

// Best total over all ways of laying disjoint spreads, by trying every subset.
int bruteForce(const CardList& hand) {
    const unsigned full = (1u << hand.size()) - 1;
    std::vector<std::optional<int>> value(full + 1);
    for (unsigned m = 1; m <= full; ++m) value[m] = judgeCopy(hand, m);
    std::vector<int> best(full + 1, -1);
    std::function<int(unsigned)> solve = [&](unsigned free) {
        if (free == 0) return 0;
        if (best[free] >= 0) return best[free];
        const unsigned low = free & -free;
        int top = solve(free & ~low);
        for (unsigned sub = free; sub; sub = (sub - 1) & free)
            if ((sub & low) && value[sub]) top = std::max(top, *value[sub] + solve(free & ~sub));
        return best[free] = top;
    };
    return solve(full);
}

std::vector<CardState> states(const CardList& hand) {
    std::vector<CardState> out;
    for (const auto& c : hand) out.push_back(stateOf(*c));
    return out;
}

// The plan is laid from disjoint cards, each spread judged valid with the points it claims.
void expectSoundPlan(const CardList& hand, const rules::SpreadPlan& plan, int threshold) {
    std::set<size_t> used;
    int total = 0;
    for (const auto& spread : plan.spreads) {
        unsigned mask = 0;
        for (size_t i : spread.cards) {
            EXPECT_TRUE(used.insert(i).second) << "card " << i << " laid twice";
            mask |= 1u << i;
        }
        EXPECT_EQ(judgeCopy(hand, mask), spread.points);
        total += spread.points;
    }
    EXPECT_EQ(total, plan.points);
    EXPECT_EQ(plan.reachesThreshold, plan.points >= threshold);
}

}  // namespace

TEST(SpreadFinderTest, MatchesBruteForceOnSmallHands) {
    RandomGroups gen(4242);
    for (int round = 0; round < 150; ++round) {
        const auto text = randomHand(gen, gen.pick(4, 9));
        CardList hand = makeCards(text);
        const auto before = states(hand);
        auto plan = rules::findBestSpreads(hand, 51);
        ASSERT_TRUE(plan);
        std::string shown;
        for (const auto& t : text) shown += t + " ";
        EXPECT_EQ(plan->points, bruteForce(hand)) << shown;
        expectSoundPlan(hand, *plan, 51);
        EXPECT_EQ(states(hand), before) << shown;
    }
}

TEST(SpreadFinderTest, LeavesMarkedCardsAsTheyWere) {
    // An ace left high and a joker left standing in for a card, as earlier checks leave them.
    CardList hand = makeCards({"l-1", "l-12", "l-13", "joker", "k-5", "c-5", "f-5", "l-2", "l-3"});
    hand[0]->card_rank = 14;
    hand[0]->card_value = 14;
    hand[3]->card_name = "l-4";
    hand[3]->InitDetail();
    const auto before = states(hand);
    auto plan = rules::findBestSpreads(hand, 51);
    ASSERT_TRUE(plan);
    EXPECT_EQ(states(hand), before);
    // Q-K-A (30) with the joker below the queen as J (10), the fives (15); or A-2-3 with the
    // joker as 4, fewer points.
    EXPECT_EQ(plan->points, 55);
    EXPECT_TRUE(plan->reachesThreshold);
}

TEST(SpreadFinderTest, HandComputedHands) {
    struct Case {
        std::vector<std::string> hand;
        int threshold;
        int points;
        bool reaches;
    };
    const std::vector<Case> cases = {
        // 10-J-Q (30) and K-A with the joker as the queen below (30) beat one run from 9 to the
        // ace (59); the three fives (15).
        {{"l-10", "l-11", "l-12", "l-13", "l-1", "k-5", "c-5", "f-5", "joker"}, 51, 75, true},
        {{"l-2", "l-3", "l-4", "k-9"}, 51, 9, false},
        {{"joker", "joker", "l-5"}, 18, 18, true},
        {{"l-2", "k-9"}, 0, 0, true},
        {{}, 51, 0, false},
        // Two copies of a run: both laid.
        {{"l-4", "l-5", "l-6", "2-l-4", "2-l-5", "2-l-6"}, 51, 30, false},
        // A trio of aces counts them low.
        {{"l-1", "k-1", "c-1"}, 51, 3, false},
    };
    for (const auto& c : cases) {
        auto plan = rules::findBestSpreads(makeCards(c.hand), c.threshold);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->points, c.points) << c.hand.size();
        EXPECT_EQ(plan->reachesThreshold, c.reaches) << c.hand.size();
    }
}

TEST(SpreadFinderTest, FifteenCardHandsAreSoundAndUntouched) {
    RandomGroups gen(777);
    for (int round = 0; round < 20; ++round) {
        CardList hand = makeCards(randomHand(gen, 15));
        const auto before = states(hand);
        auto plan = rules::findBestSpreads(hand, 81);
        ASSERT_TRUE(plan);
        expectSoundPlan(hand, *plan, 81);
        EXPECT_EQ(states(hand), before);
    }
}

TEST(SpreadFinderTest, RefusesHandsItCannotJudge) {
    std::vector<std::string> sixteen;
    for (int r = 1; r <= 13; ++r) sixteen.push_back("l-" + std::to_string(r));
    for (int r = 1; r <= 3; ++r) sixteen.push_back("k-" + std::to_string(r));
    EXPECT_FALSE(rules::findBestSpreads(makeCards(sixteen), 51));
    CardList withNull = makeCards({"l-2", "l-3", "l-4"});
    withNull.push_back(nullptr);
    EXPECT_FALSE(rules::findBestSpreads(withNull, 51));
    EXPECT_FALSE(rules::findBestSpreads(makeCards({"l-5", "l-5", "l-5", "l-5"}), 51));
}

TEST(SpreadFinderTest, BlankCardsAreNeverLaid) {
    // Blank cards stand where the deck did not know a name; three of them with two jokers
    // must not come back as a spread.
    CardList hand = makeCards({"l-2", "l-3", "l-4", "joker", "joker"});
    for (int i = 0; i < 3; ++i) hand.push_back(std::make_shared<CARD>(0, 0));
    auto plan = rules::findBestSpreads(hand, 51);
    ASSERT_TRUE(plan);
    for (const auto& spread : plan->spreads)
        for (size_t i : spread.cards) EXPECT_LT(i, 5u);
    // 2-3-4 with the jokers above as 5 and 6.
    EXPECT_EQ(plan->points, 20);
}
