#pragma once
// The server's cards are their wire names ("1-l-5", "2-j-2"); the rules judge CARD records. These
// helpers shuffle the double deck, build fresh records for a hand (see protocol/card_wire_name.h)
// and count its deadwood.
#include <string>
#include <vector>

#include "cards/card.h"
#include "cards/deck.h"

namespace server::game {

std::vector<std::string> shuffledDeck(const cards::UniformRandom& random);

CardList freshCards(const std::vector<std::string>& names);

// What a card adds to a hand's deadwood: its rank (ace 1, king 13), a joker 0.
int cardValue(const std::string& name);
int deadwood(const std::vector<std::string>& hand);

}  // namespace server::game
