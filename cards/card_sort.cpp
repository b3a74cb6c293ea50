#include "cards/card_sort.h"

#include <algorithm>
#include <utility>

namespace cards {

namespace {

// A first ordering on one key, then a pass of swaps on the second key among cards equal in the
// first. The second pass is what the hand's layout has always relied on, so it is kept as it is,
// swap for swap.
template <class First, class Second>
CardList& sortTwoKeys(CardList& list, First first, Second second) {
    std::stable_sort(list.begin(), list.end(),
                     [&](const CardRef& a, const CardRef& b) { return first(*a) < first(*b); });
    for (size_t a = 0; a < list.size(); ++a)
        for (size_t b = a + 1; b < list.size(); ++b)
            if (first(*list[a]) == first(*list[b]) && second(*list[b]) < second(*list[a]))
                std::swap(list[a], list[b]);
    return list;
}

int typeKey(const CARD& c) { return static_cast<int>(c.card_type); }
int valueKey(const CARD& c) { return c.card_value; }

}  // namespace

CardList& SortCardTypeValue(CardList& list) { return sortTwoKeys(list, typeKey, valueKey); }

CardList& SortCardValueType(CardList& list) { return sortTwoKeys(list, valueKey, typeKey); }

}  // namespace cards
