#pragma once
// The name a card travels under: a joker always goes out as itself (1-j-1, 2-j-2), whatever card
// it stands for on the table.
#include <string>

#include "cards/card.h"

namespace table {

inline std::string wireName(const CARD& card) {
    if (card.isJoker()) return card._jokerNo == 2 ? "2-j-2" : "1-j-1";
    return card.card_name;
}

}  // namespace table
