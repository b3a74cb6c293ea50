#pragma once
// The client's copy of the 106 cards (two decks and two jokers): building it from the face
// pictures, the in-place shuffle, and the lookups by name the table uses.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "cards/card.h"

namespace cards {

// A source of uniform numbers in [0, 1).
using UniformRandom = std::function<double()>;

// Seeded from the operating system: what the game uses.
UniformRandom systemRandom();
// A fixed sequence for a seed: what tests and bots use.
UniformRandom seededRandom(std::uint64_t seed);

// Shuffles in place: for each position i, swap it with a position drawn uniformly from i to the end.
template <class T>
void ShuffleArray(std::span<T> array, const UniformRandom& random) {
    const size_t n = array.size();
    for (size_t i = 0; i < n; ++i) {
        double u = std::clamp(random(), 0.0, 1.0);
        // A generator that returns 1.0 by rounding must still stay inside the array.
        size_t j = std::min(i + static_cast<size_t>(u * static_cast<double>(n - i)), n - 1);
        std::swap(array[i], array[j]);
    }
}
template <class T>
void ShuffleArray(std::vector<T>& array, const UniformRandom& random) {
    ShuffleArray(std::span<T>(array), random);
}

// Rebuilds the deck: shuffles `OriginalCard` (the 52 face pictures) in place, then fills
// `totalCards` with both decks' copies of each face, pair by pair in the shuffled order, followed by
// the jokers 1-j-1 and 2-j-2 (face `jokerPicture`); `totalParmanentCards` gets the same objects.
void ShuffleCardAssign(std::vector<CardSprite>& OriginalCard, const CardSprite& jokerPicture,
                       const UniformRandom& random, CardList& totalCards, CardList& totalParmanentCards);

// The 52 face pictures by name only ("l-1" ... "f-13"), and a joker picture: for builds without a
// renderer (the server, tests).
std::vector<CardSprite> namedFacePictures();
CardSprite namedJokerPicture();

// Takes the card with exactly this name out of `pool`; a new blank card CARD(0, 0) when none.
CardRef takeCardByName(CardList& pool, std::string_view name);

// The card with exactly this name, left in place; null when none.
CardRef findCardByName(const CardList& list, std::string_view name);

}  // namespace cards
