// The spread finder against brute force over every partition of small hands, and its promise to
// leave the hand's cards untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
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
        if (gen.chance(0.5) && !hand.empty()) add(gen.hitFor(hand));
        else add(std::to_string(gen.pick(1, 2)) + "-" + "lkcf"[gen.pick(0, 3)] + "-" + std::to_string(gen.pick(1, 13)));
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

// Best total over all ways of laying disjoint spreads, from every subset judged on its own.
int bruteForce(const CardList& hand) {
    const unsigned full = (1u << hand.size()) - 1;
    // Valid subsets by their lowest card: any plan lays the lowest free card or keeps it.
    std::vector<std::vector<std::pair<unsigned, int>>> byLowest(hand.size());
    for (unsigned m = 1; m <= full; ++m)
        if (auto points = judgeCopy(hand, m)) byLowest[std::countr_zero(m)].emplace_back(m, *points);
    std::vector<int> best(full + 1, -1);
    std::function<int(unsigned)> solve = [&](unsigned free) {
        if (free == 0) return 0;
        if (best[free] >= 0) return best[free];
        const unsigned low = free & -free;
        int top = solve(free & ~low);
        for (const auto& [sub, points] : byLowest[std::countr_zero(free)])
            if ((sub & ~free) == 0) top = std::max(top, points + solve(free & ~sub));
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

TEST(SpreadFinderTest, MatchesBruteForceOnCrowdedHands) {
    // A whole suit, a suit in pairs, a suit from nine to the ace with aces and a king beside: the
    // hands where the finder cuts long runs short and skips judging most of them.
    const std::vector<std::vector<std::string>> hands = {
        {"l-1", "l-2", "l-3", "l-4", "l-5", "l-6", "l-7", "l-8", "l-9", "l-10", "l-11", "l-12", "l-13", "joker",
         "joker"},
        {"k-1", "k-2", "k-3", "k-4", "k-5", "k-6", "k-7", "2-k-1", "2-k-2", "2-k-3", "2-k-4", "2-k-5", "2-k-6", "joker",
         "joker"},
        {"f-9", "f-10", "f-11", "f-12", "f-13", "f-1", "2-f-8", "2-f-9", "2-f-10", "l-1", "k-1", "c-13", "joker"},
    };
    for (const auto& text : hands) {
        CardList hand = makeCards(text);
        const auto before = states(hand);
        auto plan = rules::findBestSpreads(hand, 51);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->points, bruteForce(hand)) << text[0] << " " << text[1];
        expectSoundPlan(hand, *plan, 51);
        EXPECT_EQ(states(hand), before);
    }
}

TEST(SpreadFinderTest, MatchesBruteForceOnRandomCrowdedHands) {
    // Ten to twelve cards of two suits and a few neighbouring values, both decks, both jokers.
    RandomGroups gen(9090);
    for (int round = 0; round < 25; ++round) {
        const int low = gen.pick(1, 8);
        const std::string suits = {"lkcf"[gen.pick(0, 3)], "lkcf"[gen.pick(0, 3)]};
        std::vector<std::string> text = {"joker", "joker"};
        const int size = gen.pick(10, 12);
        for (int attempt = 0; attempt < 1000 && static_cast<int>(text.size()) < size; ++attempt) {
            const int value = std::min(13, low + gen.pick(0, 6));
            const std::string card = std::to_string(gen.pick(1, 2)) + "-" + suits[gen.pick(0, 1)] + "-" +
                                     std::to_string(gen.chance(0.1) ? 1 : value);
            if (std::find(text.begin(), text.end(), card) == text.end()) text.push_back(card);
        }
        CardList hand = makeCards(text);
        auto plan = rules::findBestSpreads(hand, 51);
        ASSERT_TRUE(plan);
        std::string shown;
        for (const auto& t : text) shown += t + " ";
        EXPECT_EQ(plan->points, bruteForce(hand)) << shown;
        expectSoundPlan(hand, *plan, 51);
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

TEST(SpreadFinderTest, TheKeptCardIsTheOneWhoseLossCostsLeast) {
    struct Case {
        std::vector<std::string> hand;
        int points;
        std::vector<size_t> leftOut;  // hand positions the plan does not lay
    };
    const std::vector<Case> cases = {
        // A loose card: the whole hand's plan already keeps it.
        {{"l-2", "l-3", "l-4", "k-9"}, 9, {3}},
        // Everything would go (41): the four-card run gives up its low end, not a nine.
        {{"l-2", "l-3", "l-4", "l-5", "k-9", "c-9", "f-9"}, 39, {0}},
        // Two trios and nothing else: the sevens are broken, the eights laid.
        {{"l-7", "k-7", "c-7", "l-8", "k-8", "c-8"}, 24, {}},
        {{}, 0, {}},
    };
    for (const auto& c : cases) {
        const CardList hand = makeCards(c.hand);
        auto plan = rules::findBestSpreadsKeepingOne(hand, 51);
        ASSERT_TRUE(plan) << c.hand.size();
        EXPECT_EQ(plan->points, c.points) << c.hand.size();
        std::set<size_t> laid;
        for (const auto& s : plan->spreads) laid.insert(s.cards.begin(), s.cards.end());
        if (!hand.empty()) {
            EXPECT_LT(laid.size(), hand.size()) << "one card always stays";
        }
        for (size_t i : c.leftOut) EXPECT_FALSE(laid.count(i)) << c.hand.size() << " lays " << i;
        // The positions are the whole hand's: each spread is one the rules take.
        for (const auto& s : plan->spreads) {
            CardList group;
            for (size_t i : s.cards) group.push_back(std::make_shared<CARD>(*hand[i]));
            RobotMove robot;
            EXPECT_NE(robot.classify(group), GroupType::None);
        }
    }
}
