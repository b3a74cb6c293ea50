#include "table/bot_moves.h"

#include <algorithm>
#include <set>

#include "rules/hit_judge.h"

namespace table::bot {

namespace {

int planPoints(const CardList& hand, int threshold) {
    auto plan = rules::findBestSpreads(hand, threshold);
    return plan ? plan->points : 0;
}

}  // namespace

bool drawsOpenCard(const CardList& hand, const CardRef& top, int threshold) {
    if (!top || hand.size() >= rules::kMaxFinderHand) return false;
    CardList with = hand;
    with.push_back(top);
    const int before = planPoints(hand, threshold);
    if (planPoints(with, threshold) <= before) return false;
    // The gain has to outlive this turn's discard: a card taken only to throw it or its twin back
    // changes nothing, and two players doing so would pass one card between them for ever.
    with.erase(with.begin() + static_cast<std::ptrdiff_t>(discardChoice(with, threshold, with.size() - 1)));
    return planPoints(with, threshold) > before;
}

std::optional<rules::SpreadPlan> spreadsToLay(const CardList& hand, int laid, int threshold) {
    auto plan = rules::findBestSpreadsKeepingOne(hand, threshold);
    if (!plan || plan->spreads.empty()) return std::nullopt;
    if (laid < threshold && laid + plan->points < threshold) return std::nullopt;
    return plan;
}

std::optional<std::pair<size_t, size_t>> firstHit(const CardList& hand, const std::vector<CardList>& spreads) {
    if (hand.size() < 2) return std::nullopt;
    for (size_t c = 0; c < hand.size(); ++c) {
        if (!hand[c] || hand[c]->setNumber == 0) continue;
        // Judged as tonk-server judges it (the table's records carry the cards its jokers stand for).
        for (size_t s = 0; s < spreads.size(); ++s)
            if (rules::judgeHit(spreads[s], *hand[c])) return std::pair{c, s};
    }
    return std::nullopt;
}

size_t discardChoice(const CardList& hand, int threshold, std::optional<size_t> taken) {
    std::set<size_t> laid;
    if (auto plan = rules::findBestSpreadsKeepingOne(hand, threshold))
        for (const auto& s : plan->spreads) laid.insert(s.cards.begin(), s.cards.end());
    auto value = [&](size_t i) { return hand[i] ? ownIdentity(*hand[i])->deadwoodValue() : 0; };
    // Thrown straight back, the taken card would lie on top again for the next player, or for
    // this one, to take again.
    auto mayGo = [&](size_t i) { return i != taken || hand.size() == 1; };
    std::optional<size_t> best;
    for (size_t i = 0; i < hand.size(); ++i)
        if (mayGo(i) && !laid.count(i) && (!best || value(i) > value(*best))) best = i;
    if (best) return *best;
    for (size_t i = 0; i < hand.size(); ++i)
        if (mayGo(i) && (!best || value(i) > value(*best))) best = i;
    return best.value_or(0);
}

}  // namespace table::bot
