#pragma once
// CARD: the one record of a card, shared by reference between the deck lists, the hand and every
// view, so that what the meld rules write into it (aces marked high, jokers standing in for a
// card) is seen everywhere.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cards/card_type.h"

// A card face as this layer sees it: the picture's resource name ("l-5", or one containing "j"
// for the joker) and the renderer's own picture object, carried here without knowing its type.
struct CardSprite {
    std::string name;
    std::shared_ptr<const void> image;
};

class CARD {
public:
    // `_setNumber` 1 or 2 (0 for the blank card); `jokerNo` 1 or 2 for the jokers, else 0.
    CARD(std::int32_t _setNumber, std::int32_t jokerNo);

    std::string card_name;
    CardSprite card_sprite;
    CardType card_type = CardType::j;
    std::int32_t card_rank = 0;
    std::int32_t card_value = 0;
    std::int32_t setNumber = 0;
    std::int32_t GROUP_N0 = 0;
    std::int32_t _jokerNo = 0;
    bool _isJoker = false;

    bool isJoker() const { return _isJoker; }
    std::int32_t deadwoodValue() const { return card_value; }

    // Completes a card whose picture, deck number and (for a joker) value are set.
    void setCardDetail();
    // Derives name, suit and rank from the current `card_name` (also how a joker is made to stand
    // for a card: set `card_name` to e.g. "l-5" and call this).
    void InitDetail();
    // Puts a joker back to its own identity; `card_rank` keeps the rank it last stood for.
    void setJokerDefaultDetail();
};

using CardRef = std::shared_ptr<CARD>;
using CardList = std::vector<CardRef>;

// A copy of `card` in its own identity, whatever the meld rules last wrote into the record: a
// joker in its default state, any other card as its name makes it (an ace low).
CardRef ownIdentity(const CARD& card);
