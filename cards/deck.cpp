/*
 * Builds the two-deck card list from a set of pictures and looks cards up in it by name. The
 * random source is passed in as a function, so a seeded one can stand in for the system's.
 * ShuffleCardAssign() makes the records, and the two lookups then compare their full names, such
 * as "2-k-13".
 */
#include "cards/deck.h"

#include <memory>
#include <random>

namespace cards {

namespace {

UniformRandom fromEngine(std::mt19937_64 engine) {
    // Copies of the returned function share this engine, so they continue one sequence instead of
    // each repeating it.
    auto shared = std::make_shared<std::mt19937_64>(engine);
    return [shared] { return std::uniform_real_distribution<double>(0.0, 1.0)(*shared); };
}

CardRef makeCard(std::int32_t setNumber, std::int32_t jokerNo, const CardSprite& picture) {
    auto card = std::make_shared<CARD>(setNumber, jokerNo);
    card->card_sprite = picture;
    card->setCardDetail();
    return card;
}

}  // namespace

UniformRandom systemRandom() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return fromEngine(std::mt19937_64(seed));
}

UniformRandom seededRandom(std::uint64_t seed) { return fromEngine(std::mt19937_64(seed)); }

void ShuffleCardAssign(std::vector<CardSprite>& OriginalCard, const CardSprite& jokerPicture,
                       const UniformRandom& random, CardList& totalCards, CardList& totalParmanentCards) {
    totalCards = CardList();
    ShuffleArray(OriginalCard, random);
    // Each picture makes two neighbouring cards, one per deck: 52 faces and two jokers give 106,
    // with the jokers last.
    const size_t faces = std::min<size_t>(OriginalCard.size(), 52);
    for (size_t i = 0; i < faces; ++i) {
        totalCards.push_back(makeCard(1, 0, OriginalCard[i]));
        totalCards.push_back(makeCard(2, 0, OriginalCard[i]));
    }
    for (std::int32_t i = 1; i <= 2; ++i) totalCards.push_back(makeCard(i, i, jokerPicture));
    // Copies the pointers, not the cards: taking a card from totalCards leaves this list whole,
    // while a change to a card shows in both.
    totalParmanentCards = totalCards;
}

std::vector<CardSprite> namedFacePictures() {
    std::vector<CardSprite> pictures;
    for (char suit : {'l', 'k', 'c', 'f'})
        for (int rank = 1; rank <= 13; ++rank)
            pictures.push_back(CardSprite{std::string(1, suit) + '-' + std::to_string(rank), {}});
    return pictures;
}

CardSprite namedJokerPicture() { return CardSprite{"joker", {}}; }

CardRef takeCardByName(CardList& pool, std::string_view name) {
    auto it = std::find_if(pool.begin(), pool.end(), [&](const CardRef& c) { return c && c->card_name == name; });
    // A miss leaves the pool as it was and gives a new blank card, where findCardByName() gives
    // null.
    if (it == pool.end()) return std::make_shared<CARD>(0, 0);
    CardRef card = *it;
    pool.erase(it);
    return card;
}

// Matches the current card_name, so a joker standing for a card answers to that card's name; the
// first match wins.
CardRef findCardByName(const CardList& list, std::string_view name) {
    auto it = std::find_if(list.begin(), list.end(), [&](const CardRef& c) { return c && c->card_name == name; });
    return it == list.end() ? nullptr : *it;
}

}  // namespace cards
