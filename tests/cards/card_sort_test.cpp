// The two hand orders.
#include <gtest/gtest.h>

#include "cards/card_sort.h"
#include "tests/cards/card_fixture.h"

using testing_cards::makeCards;

namespace {

// Lists the full names in order. The deck prefix matters: without it the two copies of l-5 would
// look the same and a changed tie order would go unnoticed.
std::vector<std::string> names(const CardList& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c->card_name);
    return out;
}

// The input uses the short texts that makeCards reads, and the two expected orders use full names,
// so "l-2" comes back as "1-l-2".
struct SortCase {
    std::vector<std::string> input;
    std::vector<std::string> byTypeValue;
    std::vector<std::string> byValueType;
};

}  // namespace

class CardSortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(CardSortTest, SortsInPlaceAndReturnsTheSameList) {
    CardList a = makeCards(GetParam().input);
    CardList& ra = cards::SortCardTypeValue(a);
    EXPECT_EQ(&ra, &a);
    EXPECT_EQ(names(a), GetParam().byTypeValue);

    // The second order gets a newly built list. Sorting works in place, so reusing the first list
    // would feed it cards that are already ordered and hide how it treats ties.
    CardList b = makeCards(GetParam().input);
    CardList& rb = cards::SortCardValueType(b);
    EXPECT_EQ(&rb, &b);
    EXPECT_EQ(names(b), GetParam().byValueType);
}

// The suit order puts jokers first, then l, k, c and f, with values rising inside a suit. The
// value order uses the same suit sequence to settle ties: k-3 and l-3 both have value 3, so l-3
// comes first.
INSTANTIATE_TEST_SUITE_P(
    Orders, CardSortTest,
    ::testing::Values(SortCase{{"c-5", "l-9", "joker", "l-2"},
                               {"1-j-1", "1-l-2", "1-l-9", "1-c-5"},
                               {"1-j-1", "1-l-2", "1-c-5", "1-l-9"}},
                      SortCase{{"k-3", "l-3", "c-1"}, {"1-l-3", "1-k-3", "1-c-1"}, {"1-c-1", "1-l-3", "1-k-3"}},
                      SortCase{{"f-13", "joker", "k-1", "f-2", "joker", "l-13"},
                               {"1-j-1", "2-j-2", "1-l-13", "1-k-1", "1-f-2", "1-f-13"},
                               {"1-j-1", "2-j-2", "1-k-1", "1-f-2", "1-l-13", "1-f-13"}},
                      // The swap pass of the suit order is not stable: the second copy of l-5 ends up ahead
                      // of the first. The value order sorts on value first and keeps them as they came.
                      SortCase{{"1-l-5", "2-l-5", "l-3"}, {"1-l-3", "2-l-5", "1-l-5"}, {"1-l-3", "1-l-5", "2-l-5"}},
                      SortCase{{}, {}, {}}));

TEST(CardSortTest, AnAceMarkedHighSortsAfterTheKing) {
    CardList list = makeCards({"l-1", "l-13", "l-12"});
    // Only card_value is raised. The ace keeps rank 1 and its name, so landing behind the king
    // with 14 against 13 proves that the sort reads the value and not the rank.
    list[0]->card_value = 14;
    cards::SortCardTypeValue(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"1-l-12", "1-l-13", "1-l-1"}));
}
