/*
 * Sorts a hand in place by handing the list's iterators to the header's templates.
 */
#include "cards/card_sort.h"

namespace cards {

CardList& SortCardTypeValue(CardList& list) {
    sortTypeValue(list.begin(), list.end());
    return list;
}

CardList& SortCardValueType(CardList& list) {
    sortValueType(list.begin(), list.end());
    return list;
}

}  // namespace cards
