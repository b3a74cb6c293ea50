#pragma once
// Finds, for a hand of up to 15 cards, the disjoint spreads (three cards or more, each accepted by
// RobotMove as the table judges a picked group) worth the most points, and whether they reach a
// layoff threshold. Exhaustive and exact; it judges copies and never changes the cards it is given.
// The hand is taken as dealt: jokers in their own identity, aces low until a check raises them.
// Pass only the cards the player may lay (the table keeps one card back in the hand). Blank cards
// (names the deck did not know) are never laid. Where a long run is worth no more than shorter
// runs cut from it, the plan lays the shorter ones.
#include <cstddef>
#include <optional>
#include <vector>

#include "cards/card.h"

namespace rules {

struct FoundSpread {
    std::vector<size_t> cards;  // positions in the hand, ascending
    GroupType kind = GroupType::None;
    int points = 0;
};

struct SpreadPlan {
    std::vector<FoundSpread> spreads;
    int points = 0;
    bool reachesThreshold = false;
};

inline constexpr size_t kMaxFinderHand = 15;

// Nothing for a hand of more than kMaxFinderHand cards, holding a null entry, or holding more
// than three cards alike (no deck has them).
std::optional<SpreadPlan> findBestSpreads(const CardList& hand, int threshold);

// The best spreads that leave at least one card of `hand` in it (the table keeps one card back
// for the discard): the plan of the whole hand when it lays fewer than all of its cards, else
// the best plan with one card left out. Positions refer to `hand`.
std::optional<SpreadPlan> findBestSpreadsKeepingOne(const CardList& hand, int threshold);

}  // namespace rules
