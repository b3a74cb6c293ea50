#pragma once
// The wire form of a card: deck number, hyphen, suit letter, hyphen, rank ("1-l-1", "2-k-13"); the
// jokers are "1-j-1" and "2-j-2". Lets the server and the tests check a name before using it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cards/card_type.h"

namespace cards {

struct CardNameParts {
    std::int32_t setNumber = 0;  // 1 or 2
    CardType suit = CardType::j;
    std::int32_t rank = 0;  // 1..13; the joker number for a joker
    bool operator==(const CardNameParts&) const = default;
};

// The parts of a well-formed name of one of the 106 cards, or nothing.
std::optional<CardNameParts> parseCardName(std::string_view name);

// The name of a card of one of the two decks, e.g. formatCardName(2, CardType::k, 13) == "2-k-13".
std::string formatCardName(std::int32_t setNumber, CardType suit, std::int32_t rank);

}  // namespace cards
