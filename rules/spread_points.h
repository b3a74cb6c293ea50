#pragma once
// The points a card brings to a spread: its current value capped at 10, as the meld checks leave
// it (an ace above the king and a joker standing for a ten or higher count 10, a joker left
// a joker counts 0).
#include "cards/card.h"

namespace rules {

int spreadCardPoints(const CARD& card);
int spreadPoints(const CardList& group);

}  // namespace rules
