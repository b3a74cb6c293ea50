#pragma once
// How a card is named on the wire ("1-l-5", "2-k-13", the jokers "1-j-1" and "2-j-2") and back:
// the one table both the client's table and the server's game go through.
#include <string>
#include <vector>

#include "cards/card.h"

namespace transport {

inline constexpr const char* kFirstJokerName = "1-j-1";
inline constexpr const char* kSecondJokerName = "2-j-2";

// A joker always goes out as itself, whatever card it stands for on the table.
std::string wireName(const CARD& card);

// The 106 names: both decks' 52 cards, then the two jokers.
std::vector<std::string> doubleDeckNames();

bool isCardName(const std::string& name);

// A new record for a well-formed name (see isCardName): a joker in its own identity, aces low,
// exactly as a client looks it up; a blank record otherwise.
CardRef cardFromWireName(const std::string& name);

}  // namespace transport
