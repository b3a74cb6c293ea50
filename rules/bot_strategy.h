#pragma once
// The bot's choices, one strategy for the client's --bot and tonk-server's bots: whether to take
// the open pile's card, then move by move the spreads to lay (one card always kept back), the
// hits and the discard, and the gift. It decides from the cards alone; each side applies the
// moves in its own way and at its own pace. The cards given are never changed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "cards/card.h"

namespace rules::bot {

// Whether `top` makes the best spreads of `hand` worth more, still after the discard the bot
// would then make.
bool drawsOpenCard(const CardList& hand, const CardRef& top, int threshold);

// The bot's side of the table after its draw.
struct Turn {
    CardList hand;                  // must not be empty
    std::vector<CardList> spreads;  // on the table, for hits
    int threshold = 51;
    int laid = 0;                 // this round's points laid toward the threshold
    bool passed = false;          // the threshold was reached this round
    std::optional<size_t> taken;  // the hand position of the card just taken from the open pile
    bool mayMeld = true;          // false once a spread or hit was refused this turn
};

struct Move {
    enum class Kind { Lay, Hit, Discard };
    Kind kind = Kind::Discard;
    std::vector<size_t> cards;  // hand positions: the spread's cards, else the one card
    size_t spread = 0;          // a hit's target, a position in Turn::spreads
};

// The next move: a spread of the best plan keeping one card, once the points laid and the plan
// together reach the threshold (or at once past it); else the first card the rules let onto a
// spread, while nothing or enough lies toward the threshold and another card stays; else the
// discard: the highest card the plan leaves out, else the highest, never the taken card while
// another is left. Asked again after each move, it finishes the turn one move at a time.
Move nextMove(const Turn& turn);

// The gift to choose among these prices: the cheapest the bot can pay (the first of equals), or
// nothing when it can pay none.
std::optional<size_t> giftChoice(const std::vector<std::int64_t>& prices, std::int64_t chips);

}  // namespace rules::bot
