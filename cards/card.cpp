/*
 * Derives a card's name, suit, rank and value from its picture name and deck number. InitDetail()
 * parses a bare name such as "l-5" and prefixes the deck, so the other two methods restore the
 * bare name first. A second pass over "1-l-5" would prefix it again and read rank 0.
 */
#include "cards/card.h"

#include <charconv>

CARD::CARD(std::int32_t _setNumber, std::int32_t jokerNo)
    : card_value(jokerNo), setNumber(_setNumber), _jokerNo(jokerNo) {}

void CARD::setCardDetail() {
    card_name = card_sprite.name;
    InitDetail();
    // Set here and not in InitDetail(), so a joker standing for a card still counts as a joker.
    _isJoker = card_name.find('j') != std::string::npos;
}

void CARD::InitDetail() {
    if (card_name.find('j') != std::string::npos) {
        // Uses card_value as the joker number before it is zeroed below, so a caller must have
        // restored it.
        card_name = std::to_string(setNumber) + "-j-" + std::to_string(card_value);
        card_type = CardType::j;
        card_value = 0;
        return;
    }
    card_name.insert(0, std::to_string(setNumber) + '-');
    if (card_name.find('f') != std::string::npos) card_type = CardType::f;
    else if (card_name.find('k') != std::string::npos) card_type = CardType::k;
    else if (card_name.find('c') != std::string::npos) card_type = CardType::c;
    else card_type = CardType::l;
    // A malformed picture name must not take the game down: it simply yields rank 0.
    std::int32_t rank = 0;
    // In "1-l-5" the rank starts at index 4, which relies on a one-digit deck number.
    if (card_name.size() > 4) {
        const char* first = card_name.data() + 4;
        const char* last = card_name.data() + card_name.size();
        auto [end, ec] = std::from_chars(first, last, rank);
        if (ec != std::errc() || end != last) rank = 0;
    }
    card_rank = rank;
    card_value = rank;
}

void CARD::setJokerDefaultDetail() {
    card_name = card_sprite.name;
    card_value = _jokerNo;
    InitDetail();
}

CardRef ownIdentity(const CARD& card) {
    auto copy = std::make_shared<CARD>(card);
    if (copy->isJoker()) copy->setJokerDefaultDetail();
    else if (copy->setNumber != 0) copy->setCardDetail();
    return copy;
}
