/*
 * Translates between card records and their wire names, and lists the double deck. Both isCardName
 * and cardFromWireName go through cards::parseCardName, so they accept exactly the same names.
 */
#include "protocol/card_wire_name.h"

#include "cards/card_name.h"

namespace transport {

std::string wireName(const CARD& card) {
    // Any joker number other than 2 goes out as the first joker.
    if (card.isJoker()) return card._jokerNo == 2 ? kSecondJokerName : kFirstJokerName;
    return card.card_name;
}

std::vector<std::string> doubleDeckNames() {
    std::vector<std::string> names;
    names.reserve(106);
    for (int set = 1; set <= 2; ++set)
        for (CardType suit : {CardType::l, CardType::k, CardType::c, CardType::f})
            for (int rank = 1; rank <= 13; ++rank) names.push_back(cards::formatCardName(set, suit, rank));
    names.push_back(kFirstJokerName);
    names.push_back(kSecondJokerName);
    return names;
}

bool isCardName(const std::string& name) { return cards::parseCardName(name).has_value(); }

CardRef cardFromWireName(const std::string& name) {
    const auto parts = cards::parseCardName(name);
    if (!parts) return std::make_shared<CARD>(0, 0);
    const bool joker = parts->suit == CardType::j;
    // Only a joker hands its rank to the constructor; an ordinary card passes 0 and carries suit
    // and rank in its sprite name, without the set number.
    auto card = std::make_shared<CARD>(parts->setNumber, joker ? parts->rank : 0);
    card->card_sprite.name = joker ? std::string("joker")
                                   : std::string(1, cards::suitLetter(parts->suit)) + '-' + std::to_string(parts->rank);
    card->setCardDetail();
    return card;
}

}  // namespace transport
