#pragma once
// What the bot player decides on its turn, from the cards alone: whether the open pile's card is
// worth taking, which spreads to lay, which card to hit where, and which card to discard. The
// table's rules decide (the spread finder and RobotMove); the cards given are never changed.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "cards/card.h"
#include "rules/spread_finder.h"

namespace table::bot {

// Whether `top` makes the best spreads of `hand` worth more.
bool drawsOpenCard(const CardList& hand, const CardRef& top, int threshold);

// The spreads to lay now, one card always kept back: the finder's best once `laid` (the points
// already laid this round) and the plan together reach `threshold`, or at once when `laid`
// already does. Nothing when there is nothing to lay.
std::optional<rules::SpreadPlan> spreadsToLay(const CardList& hand, int laid, int threshold);

// The first card of the hand that may be hit onto one of `spreads`: (hand position, spread
// position). Nothing for a hand of one card, which must stay.
std::optional<std::pair<size_t, size_t>> firstHit(const CardList& hand, const std::vector<CardList>& spreads);

// The hand position of the card to discard: the highest deadwood among the cards the best spreads
// leave, else the highest of the hand; never `taken` (the card just taken from the open pile) while
// another card is left. The hand must not be empty.
size_t discardChoice(const CardList& hand, int threshold, std::optional<size_t> taken = std::nullopt);

}  // namespace table::bot
