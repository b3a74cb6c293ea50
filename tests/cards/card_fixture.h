#pragma once
// Test cards built the way the deck builds them (picture name, deck number, setCardDetail), from
// short texts: "l-5" (deck 1), "2-l-5" (deck 2), "joker" (1-j-1, then 2-j-2 within one list).
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card.h"

namespace testing_cards {

inline CardRef makeFace(std::string_view face, int setNumber) {
    auto card = std::make_shared<CARD>(setNumber, 0);
    card->card_sprite = CardSprite{std::string(face), {}};
    card->setCardDetail();
    return card;
}

inline CardRef makeJoker(int jokerNo) {
    auto card = std::make_shared<CARD>(jokerNo, jokerNo);
    card->card_sprite = CardSprite{"joker", {}};
    card->setCardDetail();
    return card;
}

// One card from its short text; `jokersSoFar` numbers the jokers of one list.
inline CardRef makeCard(std::string_view text, int& jokersSoFar) {
    if (text == "joker") {
        // Only two jokers exist; a third in one list is another copy of the first.
        const int number = ++jokersSoFar;
        return makeJoker(number > 2 ? 1 : number);
    }
    if (text.size() > 2 && (text[0] == '1' || text[0] == '2') && text[1] == '-')
        return makeFace(text.substr(2), text[0] - '0');
    return makeFace(text, 1);
}

inline CardRef makeCard(std::string_view text) {
    int jokers = 0;
    return makeCard(text, jokers);
}

inline CardList makeCards(const std::vector<std::string>& texts) {
    CardList list;
    int jokers = 0;
    for (const auto& t : texts) list.push_back(makeCard(t, jokers));
    return list;
}

// What the rules may write into a card, for before/after comparisons.
struct CardState {
    std::string card_name;
    CardType card_type;
    int card_rank;
    int card_value;
    bool isJoker;
    bool operator==(const CardState&) const = default;
};

inline CardState stateOf(const CARD& c) { return {c.card_name, c.card_type, c.card_rank, c.card_value, c.isJoker()}; }

inline std::string describe(const CardList& list) {
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ", ";
        out +=
            list[i]->card_name + "/r" + std::to_string(list[i]->card_rank) + "/v" + std::to_string(list[i]->card_value);
    }
    return out + "]";
}

}  // namespace testing_cards
