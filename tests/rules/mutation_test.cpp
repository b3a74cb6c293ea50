// What each check writes into the shared cards it judges: after every call, exactly the listed
// cards differ from their state before the call, and only in the listed fields.
#include <gtest/gtest.h>

#include <functional>

#include "rules/robot_move.h"
#include "tests/cards/card_fixture.h"

using testing_cards::CardState;
using testing_cards::makeCards;
using testing_cards::stateOf;

namespace {

// One card expected to differ after the call. In hit cases the hit card has the last position,
// which is 3 in a row of four names.
struct Change {
    size_t card;  // position in the case's card list
    // The whole state, so fields that stay the same must be repeated. The two numbers are given
    // separately because a check may change just one: from a mark of 14 and 14, the impure check
    // leaves 14 and 1, the pure check 1 and 1.
    CardState after;
};

// One call with its answer and its side effects. The call is held as a function so that checks
// with different signatures can share one table.
struct MutationCase {
    const char* what;
    std::vector<std::string> cards;
    // Cards marked before the call, as an earlier check would have left them: (position, rank, value).
    std::vector<std::tuple<size_t, int, int>> marks;
    // Judges `cards`; for hits the last card is the hit card and the others the spread.
    std::function<bool(const RobotMove&, CardList)> call;
    bool result;
    // Empty means that no card may change. A false result does not imply this: l-3, joker, l-9 is
    // refused, yet its joker stays as 1-l-4.
    std::vector<Change> changes;
};

// This wrapper and those below take the list by value but share its cards, so what a check writes
// shows in the test's own list.
bool sequence(const RobotMove& r, CardList l) { return r.isValidSequence(l); }
bool impure(const RobotMove& r, CardList l) { return r.isValidImpureSequence(l, true); }
bool trio(const RobotMove& r, CardList l) { return r.isValidTrios(l); }
// The hit card is taken before pop_back, which would otherwise drop it from the list. Only this
// copy gets shorter; the test still holds all the cards for its comparison.
bool hit(const RobotMove& r, CardList l) {
    CardRef h = l.back();
    l.pop_back();
    return r.isValidImpureSequenceForHit(l, *h);
}
bool addFirst(const RobotMove& r, CardList l) {
    CardRef h = l.back();
    l.pop_back();
    return r.isAddFirstImpureSequenceForHit(l, *h);
}
// Goes through the full hit decision, so it can show writes that the run check alone does not
// make: on l-12, l-13, l-1 the spread's ace ends at 14 and 14.
bool legalHit(const RobotMove& r, CardList l) {
    CardRef h = l.back();
    l.pop_back();
    return r.isLegalHit(l, h);
}

// Suits for the expected states. A joker that stands in takes the suit of its run, as in 1-c-6,
// and a reset one is listed with CardType::j.
constexpr auto l = CardType::l;
constexpr auto k = CardType::k;
constexpr auto c = CardType::c;
constexpr auto f = CardType::f;

}  // namespace

class MutationTest : public ::testing::TestWithParam<MutationCase> {};

TEST_P(MutationTest, WritesExactlyTheListedFields) {
    const MutationCase& m = GetParam();
    CardList cards = makeCards(m.cards);
    // Marks must be written before the states are recorded below, or they would count as changes
    // made by the call.
    for (auto [at, rank, value] : m.marks) {
        cards[at]->card_rank = rank;
        cards[at]->card_value = value;
    }
    std::vector<CardState> expected;
    for (const auto& card : cards) expected.push_back(stateOf(*card));
    // Replaces the recorded state of the listed cards only. For k-12, k-13, k-1 entry 2 becomes
    // the raised ace, while entries 0 and 1 keep their state from before the call. The position is
    // not range-checked, so it must lie within the row's cards.
    for (const auto& change : m.changes) expected[change.card] = change.after;

    RobotMove robot;
    // EXPECT lets the test go on after a wrong answer, so the card states are still compared. The
    // call gets a copy of the list, so a change in the list's order would not be noticed here,
    // only changes to the cards.
    EXPECT_EQ(m.call(robot, cards), m.result) << m.what;
    // Goes over all the cards, not just the listed ones, so a stray write to another card fails
    // too.
    for (size_t i = 0; i < cards.size(); ++i) EXPECT_EQ(stateOf(*cards[i]), expected[i]) << m.what << ": card " << i;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Calls, MutationTest,
    ::testing::Values(
        MutationCase{"pure Q-K-A raises the ace", {"k-12", "k-13", "k-1"}, {}, sequence, true,
                     {{2, {"1-k-1", k, 14, 14, false}}}},
        MutationCase{"pure K-A-2 puts the ace back", {"k-13", "k-1", "k-2"}, {}, sequence, false, {}},
        MutationCase{"pure A-2-3 reads a leftover high ace low",
                     {"l-1", "l-2", "l-3"}, {{0, 14, 14}}, sequence, true,
                     {{0, {"1-l-1", l, 1, 1, false}}}},
        MutationCase{"pure with a joker writes nothing", {"l-1", "joker", "l-3"}, {{0, 14, 14}},
                     sequence, false, {}},
        MutationCase{"jokers fill the gaps lowest first", {"c-5", "joker", "c-8", "joker"}, {},
                     impure, true,
                     {{1, {"1-c-6", c, 6, 6, true}}, {3, {"2-c-7", c, 7, 7, true}}}},
        MutationCase{"a queen makes the ace high", {"f-12", "f-1", "joker"}, {}, impure, true,
                     {{1, {"1-f-1", f, 1, 14, false}}, {2, {"1-f-13", f, 13, 13, true}}}},
        MutationCase{"spare jokers go up, then down",
                     {"l-11", "l-12", "l-13", "joker", "joker"}, {}, impure, true,
                     {{3, {"1-l-14", l, 14, 14, true}}, {4, {"2-l-10", l, 10, 10, true}}}},
        MutationCase{"a failed run leaves the joker as last placed", {"l-3", "joker", "l-9"}, {},
                     impure, false, {{1, {"1-l-4", l, 4, 4, true}}}},
        MutationCase{"a joker left standing in is reset first", {"l-5", "k-6", "joker"},
                     {{2, 9, 9}}, impure, false, {{2, {"1-j-1", CardType::j, 9, 0, true}}}},
        MutationCase{"impure reads leftover high aces low", {"l-1", "l-2", "l-3"}, {{0, 14, 14}},
                     impure, true, {{0, {"1-l-1", l, 14, 1, false}}}},
        MutationCase{"trio reads aces low, leaves its joker", {"l-1", "k-1", "joker"},
                     {{0, 14, 14}}, trio, true, {{0, {"1-l-1", l, 14, 1, false}}}},
        MutationCase{"hit lowers spread aces unless a queen or king is there",
                     {"l-1", "l-2", "l-3", "l-4"}, {{0, 1, 14}}, hit, true,
                     {{0, {"1-l-1", l, 1, 1, false}}}},
        MutationCase{"hit keeps spread aces with a king there",
                     {"l-12", "l-13", "l-1", "l-11"}, {{2, 14, 14}}, hit, true, {}},
        MutationCase{"hit ace raised above the king stays high", {"l-11", "l-12", "l-13", "l-1"},
                     {}, hit, true, {{3, {"1-l-1", l, 1, 14, false}}}},
        MutationCase{"hit ace raised in vain goes back", {"l-11", "l-12", "l-13", "k-1"}, {}, hit,
                     false, {}},
        MutationCase{"a refused hit writes nothing", {"l-11", "l-12", "l-13", "l-5"}, {}, hit,
                     false, {}},
        MutationCase{"the end of a hit is read only", {"joker", "l-5", "l-6", "l-3"}, {}, addFirst,
                     true, {}},
        MutationCase{"legal hit onto Q-K-A marks the spread's ace", {"l-12", "l-13", "l-1", "l-11"},
                     {}, legalHit, true, {{2, {"1-l-1", l, 14, 14, false}}}}));
// clang-format on
