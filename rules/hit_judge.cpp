/*
 * Copies the cards, skipping null ones, because RobotMove writes into what it judges. Legality
 * comes first: it may raise a hit ace to 14, the value the end check then reads.
 */
#include "rules/hit_judge.h"

#include "rules/robot_move.h"

namespace rules {

std::optional<bool> judgeHit(const CardList& spread, const CARD& hit) {
    CardList cards;
    cards.reserve(spread.size());
    for (const CardRef& card : spread)
        if (card) cards.push_back(ownIdentity(*card));
    if (cards.empty()) return std::nullopt;
    const CardRef hitCard = ownIdentity(hit);
    const RobotMove rules;
    if (!rules.isLegalHit(cards, hitCard)) return std::nullopt;
    return rules.isAddFirstImpureSequenceForHit(cards, *hitCard);
}

}  // namespace rules
