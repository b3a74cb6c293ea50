#pragma once
// The two hand orders: by suit then value (runs), by value then suit (equal ranks together). Both
// sort in place and return the same list. The templates serve lists of any pointer to CARD.
#include <iterator>
#include <utility>

#include "cards/card.h"

namespace cards {

// A stable sort for the short lists of a hand (insertion sort: no allocation, fast below ~20).
template <class It, class Less>
void stableSortCards(It begin, It end, Less less) {
    for (It i = begin; i != end; ++i) {
        auto moving = std::move(*i);
        It j = i;
        for (; j != begin && less(*moving, **std::prev(j)); --j) *j = std::move(*std::prev(j));
        *j = std::move(moving);
    }
}

template <class Less>
void stableSortCards(CardList& list, Less less) {
    stableSortCards(list.begin(), list.end(), less);
}

// A first ordering on one key, then a pass of swaps on the second key among cards equal in the
// first. The second pass is what the hand's layout has always relied on, so it is kept as it is,
// swap for swap; after the first ordering, cards equal in the first key stand together, so the
// inner walk may stop at the first card with another first key without changing a single swap.
template <class It, class First, class Second>
void sortTwoKeys(It begin, It end, First first, Second second) {
    stableSortCards(begin, end, [&](const CARD& a, const CARD& b) { return first(a) < first(b); });
    for (It a = begin; a != end; ++a)
        for (It b = std::next(a); b != end && first(**a) == first(**b); ++b)
            if (second(**b) < second(**a)) std::swap(*a, *b);
}

inline constexpr auto typeKey = [](const CARD& c) { return static_cast<int>(c.card_type); };
inline constexpr auto valueKey = [](const CARD& c) { return c.card_value; };

template <class It>
void sortTypeValue(It begin, It end) {
    sortTwoKeys(begin, end, typeKey, valueKey);
}
template <class It>
void sortValueType(It begin, It end) {
    sortTwoKeys(begin, end, valueKey, typeKey);
}

// Suits in the order j, l, k, c, f; within a suit by `card_value` ascending.
CardList& SortCardTypeValue(CardList& list);

// By `card_value` ascending (jokers in their default state, value 0, first); then by suit.
CardList& SortCardValueType(CardList& list);

}  // namespace cards
