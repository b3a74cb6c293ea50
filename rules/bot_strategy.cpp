#include "rules/bot_strategy.h"

#include <set>

#include "rules/hit_judge.h"
#include "rules/spread_finder.h"

namespace rules::bot {

namespace {

int planPoints(const CardList& hand, int threshold) {
    auto plan = findBestSpreads(hand, threshold);
    return plan ? plan->points : 0;
}

size_t discardChoice(const CardList& hand, const std::optional<SpreadPlan>& plan, std::optional<size_t> taken) {
    std::set<size_t> laid;
    if (plan)
        for (const auto& s : plan->spreads) laid.insert(s.cards.begin(), s.cards.end());
    auto value = [&](size_t i) { return hand[i] ? ownIdentity(*hand[i])->deadwoodValue() : 0; };
    // Thrown straight back, the taken card would lie on top again for the next player, or for
    // this one, to take again: two bots would pass it between them for ever instead of drawing.
    auto mayGo = [&](size_t i) { return i != taken || hand.size() == 1; };
    std::optional<size_t> best;
    for (size_t i = 0; i < hand.size(); ++i)
        if (mayGo(i) && !laid.count(i) && (!best || value(i) > value(*best))) best = i;
    if (best) return *best;
    for (size_t i = 0; i < hand.size(); ++i)
        if (mayGo(i) && (!best || value(i) > value(*best))) best = i;
    return best.value_or(0);
}

std::optional<Move> firstHit(const Turn& turn) {
    if (turn.hand.size() < 2) return std::nullopt;
    for (size_t c = 0; c < turn.hand.size(); ++c) {
        if (!turn.hand[c] || turn.hand[c]->setNumber == 0) continue;
        for (size_t s = 0; s < turn.spreads.size(); ++s)
            if (judgeHit(turn.spreads[s], *turn.hand[c])) return Move{Move::Kind::Hit, {c}, s};
    }
    return std::nullopt;
}

}  // namespace

bool drawsOpenCard(const CardList& hand, const CardRef& top, int threshold) {
    if (!top || hand.size() >= kMaxFinderHand) return false;
    CardList with = hand;
    with.push_back(top);
    const int before = planPoints(hand, threshold);
    if (planPoints(with, threshold) <= before) return false;
    // A card that only completes spreads the discard then breaks (a third ace to a hand of two)
    // changes nothing.
    const size_t thrown = discardChoice(with, findBestSpreadsKeepingOne(with, threshold), with.size() - 1);
    with.erase(with.begin() + static_cast<std::ptrdiff_t>(thrown));
    return planPoints(with, threshold) > before;
}

Move nextMove(const Turn& turn) {
    const auto plan = findBestSpreadsKeepingOne(turn.hand, turn.threshold);
    if (turn.mayMeld) {
        if (plan && !plan->spreads.empty() && (turn.passed || turn.laid + plan->points >= turn.threshold))
            return Move{Move::Kind::Lay, plan->spreads.front().cards, 0};
        // Spreads lying below the threshold take no hits until they reach it.
        if (turn.laid == 0 || turn.passed)
            if (auto hit = firstHit(turn)) return *hit;
    }
    return Move{Move::Kind::Discard, {discardChoice(turn.hand, plan, turn.taken)}, 0};
}

std::optional<size_t> giftChoice(const std::vector<std::int64_t>& prices, std::int64_t chips) {
    std::optional<size_t> best;
    for (size_t i = 0; i < prices.size(); ++i)
        if (prices[i] <= chips && (!best || prices[i] < prices[*best])) best = i;
    return best;
}

}  // namespace rules::bot
