// Judging groups: pure sequences, impure sequences, trios, and the table's classification.
#include <gtest/gtest.h>

#include "rules/robot_move.h"
#include "tests/cards/card_fixture.h"

using testing_cards::makeCards;

namespace {

// One row of the table. The three flags are separate answers and may overlap, while kind is the
// single answer of classify: l-1, l-2, l-3 is both pure and impure, and is expected to be
// classified as Pure.
struct MeldCase {
    std::vector<std::string> cards;
    bool pure;
    bool impure;
    bool trio;
    GroupType kind;
};

// Builds names from both bounds inclusive, so run("l", 1, 13) is the whole suit; a start above the
// end gives an empty list. The names carry no deck prefix, so a second copy such as 2-l-1 has to
// be added with plus.
std::vector<std::string> run(const char* suit, int from, int to) {
    std::vector<std::string> out;
    for (int r = from; r <= to; ++r) out.push_back(std::string(suit) + "-" + std::to_string(r));
    return out;
}

// Takes the first list by value and appends to that copy, so the caller's list stays as it was.
std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

class MeldTest : public ::testing::TestWithParam<MeldCase> {};

// Each check gets its own fresh cards, as the table builds a fresh list for every call.
TEST_P(MeldTest, ChecksAndClassification) {
    const MeldCase& c = GetParam();
    RobotMove robot;
    CardList a = makeCards(c.cards);
    EXPECT_EQ(robot.isValidSequence(a), c.pure);
    // Reusing the first list would let one check influence the next: for k-12, k-13, k-1 the pure
    // check leaves the ace raised to 14.
    CardList b = makeCards(c.cards);
    EXPECT_EQ(robot.isValidImpureSequence(b, true), c.impure);
    CardList d = makeCards(c.cards);
    EXPECT_EQ(robot.isValidTrios(d), c.trio);
    CardList e = makeCards(c.cards);
    EXPECT_EQ(robot.classify(e), c.kind);
}

// These are visible to the whole file, but constexpr at namespace scope gives them internal
// linkage, so such short names do not clash with other test files when linked.
constexpr auto P = GroupType::Pure;
constexpr auto I = GroupType::Impure;
constexpr auto T = GroupType::Trio;
constexpr auto N = GroupType::None;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Groups, MeldTest,
    ::testing::Values(
        MeldCase{{"l-3", "l-4"}, true, false, false, P},
        MeldCase{{"l-3", "l-4", "joker"}, false, true, false, I},
        MeldCase{{"l-3", "l-5"}, false, false, false, N},
        MeldCase{{"l-1", "l-2", "l-3"}, true, true, false, P},
        MeldCase{{"k-12", "k-13", "k-1"}, true, true, false, P},
        MeldCase{{"k-13", "k-1", "k-2"}, false, false, false, N},
        MeldCase{{"c-5", "joker", "c-8", "joker"}, false, true, false, I},
        MeldCase{{"f-12", "f-1", "joker"}, false, true, false, I},
        MeldCase{{"l-11", "l-12", "l-13", "joker", "joker"}, false, true, false, I},
        MeldCase{{"l-5", "2-l-5", "joker"}, false, false, false, N},
        MeldCase{{"l-5", "k-6", "joker"}, false, false, false, N},
        MeldCase{{"l-5", "joker", "joker", "joker"}, false, false, false, N},
        MeldCase{{"joker", "joker", "l-5"}, false, true, false, I},
        MeldCase{{"joker", "joker"}, false, false, false, N},
        MeldCase{plus(run("l", 1, 13), {"joker"}), false, false, false, N},
        MeldCase{run("l", 1, 13), true, true, false, P},
        // The ace counts both low and high: a pure run of fourteen from both decks.
        MeldCase{plus(run("l", 1, 13), {"2-l-1"}), true, false, false, P},
        // Two jokers above ace-to-ten: the ace stays low.
        MeldCase{plus(run("l", 1, 10), {"joker", "joker"}), false, true, false, I},
        // Ace-low runs up to a natural queen and ace-high runs below a natural queen are refused.
        MeldCase{{"l-1", "l-2", "l-3", "l-4", "l-5", "l-7", "l-8", "l-9", "l-10", "l-11", "l-12",
                  "joker"},
                 false, false, false, N},
        MeldCase{{"l-1", "l-11", "joker", "joker"}, false, false, false, N},
        MeldCase{{"l-12", "l-1", "joker"}, false, true, false, I},
        MeldCase{{"l-7", "k-7", "c-7"}, false, false, true, T},
        MeldCase{{"l-7", "k-7", "joker"}, false, false, true, T},
        MeldCase{{"l-7", "2-l-7", "k-7"}, false, false, false, N},
        MeldCase{{"l-7", "k-7", "joker", "joker"}, false, false, false, N},
        MeldCase{{"l-7", "k-7", "c-7", "f-7"}, false, false, true, T},
        MeldCase{{"l-7", "k-7", "c-7", "f-7", "2-l-7"}, false, false, false, N},
        MeldCase{{"l-7", "k-8", "c-7"}, false, false, false, N},
        MeldCase{{"l-1", "k-1", "c-1"}, false, false, true, T}));
// clang-format on

TEST(MeldTest, LeftoverHighAcesAreReadLowByEveryCheck) {
    RobotMove robot;
    // The mark below goes on the first card, so each row has to begin with its ace.
    struct Case {
        std::vector<std::string> cards;
        bool pure;
        bool impure;
        bool trio;
    };
    // The row with l-12 and l-13 needs the ace high after all. It shows that reading a leftover
    // ace low must not stop a check from raising it again.
    const std::vector<Case> cases = {
        {{"l-1", "l-2", "l-3"}, true, true, false},
        {{"l-1", "l-12", "l-13"}, true, true, false},
        {{"l-1", "k-1", "c-1"}, false, false, true},
        // The two copies of an ace never form a trio, also when one was left marked high.
        {{"l-1", "k-1", "2-l-1"}, false, false, false},
    };
    for (const auto& c : cases) {
        // The list is copied but its cards are shared, so the writes reach the cards in the
        // returned list. Setting both fields to 14 gives the state in which a pure check leaves a
        // raised ace.
        auto mark = [](CardList l) {
            l[0]->card_rank = 14;
            l[0]->card_value = 14;
            return l;
        };
        CardList a = mark(makeCards(c.cards));
        // The second card goes into the failure message because the first is l-1 in every row.
        EXPECT_EQ(robot.isValidSequence(a), c.pure) << c.cards[1];
        CardList b = mark(makeCards(c.cards));
        EXPECT_EQ(robot.isValidImpureSequence(b, true), c.impure) << c.cards[1];
        CardList d = mark(makeCards(c.cards));
        EXPECT_EQ(robot.isValidTrios(d), c.trio) << c.cards[1];
    }
}

TEST(MeldTest, LimitFailuresWriteTheirLogLines) {
    struct Case {
        std::vector<std::string> cards;
        // The expected log in full and in order; an empty list means that classify must stay
        // silent.
        std::vector<std::string> lines;
    };
    // Two cards are too few for both an impure sequence and a trio, and three jokers are too many
    // for both; the impure line comes first because that check runs before the trio check. Five
    // sevens exceed only the trio's size. In l-7, k-8, c-7 the size and joker count are allowed,
    // so it is refused for its ranks and suits without a line.
    const std::vector<Case> cases = {
        {{"l-3", "l-5"}, {"RETURN INVALID IMPURE", "RETURN INVALID TRIO"}},
        {{"l-5", "joker", "joker", "joker"}, {"RETURN INVALID IMPURE", "RETURN INVALID TRIO"}},
        {{"l-7", "k-7", "c-7", "f-7", "2-l-7"}, {"RETURN INVALID TRIO"}},
        {{"l-7", "k-8", "c-7"}, {}},
        {{"l-3", "l-4", "l-5"}, {}},
    };
    for (const auto& c : cases) {
        RobotMove robot;
        std::vector<std::string> lines;
        // The callback holds lines by reference. Both it and the robot are made anew in each pass,
        // so lines from one group cannot leak into the next.
        robot.onLog = [&](const std::string& line) { lines.push_back(line); };
        CardList group = makeCards(c.cards);
        // The returned kind is ignored, since only the log is judged here.
        robot.classify(group);
        EXPECT_EQ(lines, c.lines) << c.cards[0];
    }
}

TEST(MeldTest, CardAvailMatchesByExactName) {
    RobotMove robot;
    CardList list = makeCards({"l-5", "k-7"});
    // makeCards builds a new card here, so the match cannot come from comparing pointers.
    EXPECT_TRUE(robot.isCardAvail(list, *makeCards({"l-5"})[0]));
    // Same suit and rank from the other deck is a different name and does not count.
    EXPECT_FALSE(robot.isCardAvail(list, *makeCards({"2-l-5"})[0]));
    EXPECT_FALSE(robot.isCardAvail({}, *makeCards({"l-5"})[0]));
}
