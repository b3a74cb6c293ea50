#pragma once
// The server's cards are their wire names ("1-l-5", "2-j-2"); the rules judge CARD records. These
// helpers build fresh records from names (jokers in their own identity, aces low, exactly as a
// client looks them up), the 106 names of the double deck, and the deadwood count.
#include <string>
#include <vector>

#include "cards/card.h"
#include "cards/deck.h"

namespace server::game {

// The 106 names: both decks' 52 cards, then the jokers 1-j-1 and 2-j-2.
std::vector<std::string> doubleDeckNames();
std::vector<std::string> shuffledDeck(const cards::UniformRandom& random);

bool isCardName(const std::string& name);
// A new record for a well-formed name (see isCardName); a blank record otherwise.
CardRef freshCard(const std::string& name);
CardList freshCards(const std::vector<std::string>& names);

// What a card adds to a hand's deadwood: its rank (ace 1, king 13), a joker 0.
int cardValue(const std::string& name);
int deadwood(const std::vector<std::string>& hand);

}  // namespace server::game
