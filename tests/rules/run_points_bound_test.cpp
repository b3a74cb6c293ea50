// The run bound the spread finder trusts when it skips judging a long run: never below what the
// checks grant any run of one suit, and exact where a player can count it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/robot_move.h"
#include "rules/run_points_bound.h"
#include "rules/spread_points.h"
#include "tests/cards/card_fixture.h"

using testing_cards::makeCards;

namespace {

rules::RunNaturals naturalsOf(const std::vector<int>& values) {
    rules::RunNaturals n;
    for (int v : values) n.add(v);
    return n;
}

}  // namespace

TEST(RunPointsBoundTest, NeverBelowWhatTheChecksGrant) {
    // Every set of values of one suit with up to two jokers, and A..K with the second deck's ace.
    RobotMove robot;
    int runs = 0;
    auto check = [&](const std::vector<int>& values, int jokers) {
        std::vector<std::string> texts;
        for (size_t i = 0; i < values.size(); ++i)
            texts.push_back((i > 0 && values[i] == values[i - 1] ? "2-c-" : "c-") + std::to_string(values[i]));
        for (int j = 0; j < jokers; ++j) texts.push_back("joker");
        CardList group = makeCards(texts);
        const GroupType kind = robot.classify(group);
        if (kind != GroupType::Pure && kind != GroupType::Impure) return;
        ++runs;
        const int bound = rules::runPointsBound(naturalsOf(values), static_cast<int>(texts.size()));
        EXPECT_GE(bound, rules::spreadPoints(group)) << testing_cards::describe(group);
    };
    for (unsigned mask = 1; mask < (1u << 13); ++mask) {
        std::vector<int> values;
        for (int v = 1; v <= 13; ++v)
            if (mask & (1u << (v - 1))) values.push_back(v);
        for (int jokers = 0; jokers <= 2; ++jokers)
            if (values.size() + jokers >= 3) check(values, jokers);
    }
    std::vector<int> bothAces = {1, 1};
    for (int v = 2; v <= 13; ++v) bothAces.push_back(v);
    check(bothAces, 0);
    // The checks accept runs of every length; a silent classify would make this test vacuous.
    EXPECT_GT(runs, 1000);
}

TEST(RunPointsBoundTest, CountsAsAPlayerWould) {
    struct Case {
        std::vector<int> values;
        int cards;
        int bound;
    };
    const std::vector<Case> cases = {
        {{2, 3, 4}, 3, 9},
        {{2, 4}, 3, 9},                                            // the joker can only be the 3
        {{2, 3}, 3, 9},                                            // the joker best above, as 4
        {{12, 13}, 3, 30},                                         // Q-K and a joker above as the ace
        {{1, 2}, 3, 6},                                            // the ace low: A-2-3
        {{1, 13}, 3, 30},                                          // the ace high: Q-K-A
        {{1, 12}, 4, 40},                                          // J-Q-K-A or Q-K-A with the joker below
        {{1, 7}, 3, -1},                                           // no three values hold both
        {{5, 9}, 4, -1},                                           // 5..9 needs five cards
        {{1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 14, 95},  // A..K..A: 1 + 2..9 + 10 x 6
        {{1, 1}, 3, -1},                                           // two aces meet only across all fourteen values
        {{}, 15, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules::runPointsBound(naturalsOf(c.values), c.cards), c.bound) << c.values.size() << "/" << c.cards;
}
