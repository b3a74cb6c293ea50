#pragma once
// The two hand orders: by suit then value (runs), by value then suit (equal ranks together). Both
// sort in place and return the same list.
#include "cards/card.h"

namespace cards {

// Suits in the order j, l, k, c, f; within a suit by `card_value` ascending.
CardList& SortCardTypeValue(CardList& list);

// By `card_value` ascending (jokers in their default state, value 0, first); then by suit.
CardList& SortCardValueType(CardList& list);

}  // namespace cards
