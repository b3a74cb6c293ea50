#include "server/game/bot_player.h"

#include <algorithm>
#include <set>
#include <utility>

#include "rules/spread_finder.h"
#include "server/game/card_faces.h"
#include "server/game/gift_catalogue.h"
#include "server/game/request_fields.h"

namespace server::game {

namespace {

int planPoints(const std::vector<std::string>& hand, int threshold) {
    if (hand.size() > rules::kMaxFinderHand) return 0;
    const auto plan = rules::findBestSpreads(freshCards(hand), threshold);
    return plan ? plan->points : 0;
}

struct Layout {
    std::vector<std::vector<std::string>> spreads;
    int points = 0;
};

Layout bestLayout(const std::vector<std::string>& cards, int threshold) {
    Layout layout;
    if (cards.size() > rules::kMaxFinderHand) return layout;
    const auto plan = rules::findBestSpreads(freshCards(cards), threshold);
    if (!plan) return layout;
    layout.points = plan->points;
    for (const rules::FoundSpread& found : plan->spreads) {
        std::vector<std::string> names;
        for (size_t i : found.cards) names.push_back(cards[i]);
        layout.spreads.push_back(std::move(names));
    }
    return layout;
}

size_t laidCount(const Layout& layout) {
    size_t n = 0;
    for (const auto& s : layout.spreads) n += s.size();
    return n;
}

// The best spreads that leave at least one card in the hand.
Layout layoutKeepingOne(const std::vector<std::string>& hand, int threshold) {
    Layout best = bestLayout(hand, threshold);
    if (laidCount(best) < hand.size()) return best;
    best = Layout();
    for (size_t keep = 0; keep < hand.size(); ++keep) {
        std::vector<std::string> rest = hand;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(keep));
        Layout candidate = bestLayout(rest, threshold);
        if (candidate.points > best.points) best = std::move(candidate);
    }
    return best;
}

// The highest card the best spreads leave out, else the highest card; never the card just taken
// from the open pile while another is left. A card thrown back at once, or one its spreads need,
// would be worth taking again from the top of the pile next turn, and the bot would pass cards
// between its hand and the pile for ever instead of drawing.
std::string discardChoice(const SeatGame& seat, int threshold) {
    std::set<std::string> inSpreads;
    for (const auto& spread : layoutKeepingOne(seat.hand, threshold).spreads)
        inSpreads.insert(spread.begin(), spread.end());
    auto rank = [&](const std::string& card) { return std::pair{inSpreads.count(card) == 0, cardValue(card)}; };
    const std::string* best = nullptr;
    for (const std::string& card : seat.hand) {
        if (card == seat.takenFromPile && seat.hand.size() > 1) continue;
        if (!best || rank(card) > rank(*best)) best = &card;
    }
    return best ? *best : std::string();
}

}  // namespace

bool botTakesOpenCard(const GameState& state, int si, int threshold) {
    if (state.openPile.empty()) return false;
    SeatGame taking = state.seats.at(static_cast<size_t>(si));
    const int now = planPoints(taking.hand, threshold);
    taking.takenFromPile = state.openPile.back();
    taking.hand.push_back(taking.takenFromPile);
    if (planPoints(taking.hand, threshold) <= now) return false;
    // The gain has to outlive this turn's discard: a card that only completes spreads the discard
    // then breaks (a third ace to a hand of two) would be taken, another ace thrown, and two bots
    // would pass aces between them for ever instead of drawing.
    const std::string thrown = discardChoice(taking, threshold);
    taking.hand.erase(std::find(taking.hand.begin(), taking.hand.end(), thrown));
    return planPoints(taking.hand, threshold) > now;
}

TurnEnd finishBotTurn(TurnJudge& judge, const GameState& state, int si, int threshold) {
    const SeatGame& seat = state.seats.at(static_cast<size_t>(si));
    const Layout layout = layoutKeepingOne(seat.hand, threshold);
    if (seat.passed || layout.points >= judge.missingPoints(si)) {
        for (const auto& spread : layout.spreads) {
            try {
                judge.spread(si, spread, std::nullopt);
            } catch (const RequestError&) {
                // The finder and the judge read the same rules; a refusal only skips the spread.
            }
        }
    }
    if (seat.manna == 0 || seat.passed) {
        bool hitOne = true;
        while (hitOne && seat.hand.size() > 1) {
            hitOne = false;
            for (size_t c = 0; c < seat.hand.size() && !hitOne; ++c)
                for (size_t k = 0; k < state.spreads.size() && !hitOne; ++k)
                    if (state.spreads[k] && judgeHit(state.spreads[k]->cards, seat.hand[c])) {
                        judge.hit(si, seat.hand[c], static_cast<int>(k));
                        hitOne = true;
                    }
        }
    }
    return judge.discard(si, discardChoice(seat, threshold));
}

std::string botGift(int64_t chips, const cards::UniformRandom& random) {
    std::vector<const Gift*> affordable;
    for (const Gift& g : giftCatalogue())
        if (g.price <= chips / 20) affordable.push_back(&g);
    if (affordable.empty()) return "";
    return affordable[static_cast<size_t>(random() * static_cast<double>(affordable.size())) %
                      affordable.size()]
        ->id;
}

}  // namespace server::game
