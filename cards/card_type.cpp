/*
 * Maps suits to their letters and back; an unknown letter, capitals included, gives nothing.
 */
#include "cards/card_type.h"

namespace cards {

char suitLetter(CardType type) {
    switch (type) {
        case CardType::j: return 'j';
        case CardType::l: return 'l';
        case CardType::k: return 'k';
        case CardType::c: return 'c';
        case CardType::f: return 'f';
    }
    // Reached only by a value outside the enumerators, which a cast can produce; it reads as j.
    return 'j';
}

std::optional<CardType> suitFromLetter(char letter) {
    switch (letter) {
        case 'j': return CardType::j;
        case 'l': return CardType::l;
        case 'k': return CardType::k;
        case 'c': return CardType::c;
        case 'f': return CardType::f;
        default: return std::nullopt;
    }
}

}  // namespace cards
