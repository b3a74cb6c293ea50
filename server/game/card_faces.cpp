/*
 * Builds the deck's wire names and turns names into CARD records or point values. A malformed name
 * raises no error but gives a blank record or 0, so a caller that must tell the difference asks
 * isCardName first.
 */
#include "server/game/card_faces.h"

#include "cards/card_name.h"

namespace server::game {

std::vector<std::string> doubleDeckNames() {
    std::vector<std::string> names;
    // 2 decks of 4 suits and 13 ranks make 104 names, and the two jokers make 106.
    names.reserve(106);
    for (int set = 1; set <= 2; ++set)
        for (CardType suit : {CardType::l, CardType::k, CardType::c, CardType::f})
            for (int rank = 1; rank <= 13; ++rank)
                names.push_back(cards::formatCardName(set, suit, rank));
    names.push_back("1-j-1");
    names.push_back("2-j-2");
    return names;
}

std::vector<std::string> shuffledDeck(const cards::UniformRandom& random) {
    std::vector<std::string> deck = doubleDeckNames();
    cards::ShuffleArray(deck, random);
    return deck;
}

bool isCardName(const std::string& name) { return cards::parseCardName(name).has_value(); }

CardRef freshCard(const std::string& name) {
    const auto parts = cards::parseCardName(name);
    if (!parts) return std::make_shared<CARD>(0, 0);
    const bool joker = parts->suit == CardType::j;
    // An ordinary card gets rank 0 here; its suit and rank are carried by the sprite name, "l-5"
    // for "1-l-5", which must be set before setCardDetail runs.
    auto card = std::make_shared<CARD>(parts->setNumber, joker ? parts->rank : 0);
    card->card_sprite.name =
        joker ? std::string("joker")
              : std::string(1, cards::suitLetter(parts->suit)) + '-' + std::to_string(parts->rank);
    card->setCardDetail();
    return card;
}

// Keeps order and length, which bestLayout relies on to map positions back to names.
CardList freshCards(const std::vector<std::string>& names) {
    CardList list;
    list.reserve(names.size());
    for (const std::string& name : names) list.push_back(freshCard(name));
    return list;
}

int cardValue(const std::string& name) {
    const auto parts = cards::parseCardName(name);
    if (!parts || parts->suit == CardType::j) return 0;
    return parts->rank;
}

// A hand of 5, king and joker counts 5 + 13 + 0 = 18; an empty one counts 0.
int deadwood(const std::vector<std::string>& hand) {
    int total = 0;
    for (const std::string& name : hand) total += cardValue(name);
    return total;
}

}  // namespace server::game
