/*
 * Shuffles the deck as wire names, and works out card records and deadwood from such names one at
 * a time.
 */
#include "server/game/card_faces.h"

#include "cards/card_name.h"
#include "protocol/card_wire_name.h"

namespace server::game {

std::vector<std::string> shuffledDeck(const cards::UniformRandom& random) {
    std::vector<std::string> deck = transport::doubleDeckNames();
    cards::ShuffleArray(deck, random);
    return deck;
}

CardList freshCards(const std::vector<std::string>& names) {
    CardList list;
    list.reserve(names.size());
    for (const std::string& name : names) list.push_back(transport::cardFromWireName(name));
    return list;
}

int cardValue(const std::string& name) {
    const auto parts = cards::parseCardName(name);
    // A name that does not parse counts 0, as a joker does, instead of failing the count: a king,
    // a 5 and a joker give 13 + 5 + 0 = 18.
    if (!parts || parts->suit == CardType::j) return 0;
    return parts->rank;
}

int deadwood(const std::vector<std::string>& hand) {
    int total = 0;
    for (const std::string& name : hand) total += cardValue(name);
    return total;
}

}  // namespace server::game
