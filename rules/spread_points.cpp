/*
 * Scores a group by summing its cards' current values, any value above 9 counting 10.
 */
#include "rules/spread_points.h"

namespace rules {

int spreadCardPoints(const CARD& card) { return card.card_value > 9 ? 10 : card.card_value; }

int spreadPoints(const CardList& group) {
    int points = 0;
    for (const auto& c : group) points += spreadCardPoints(*c);
    return points;
}

}  // namespace rules
