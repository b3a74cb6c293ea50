/*
 * Chooses a bot's moves by scoring its hand with the spread finder, then makes them through the
 * TurnJudge. botTakesOpenCard settles the draw, and finishBotTurn then lays, hits and discards in
 * that order. The judge's moves must show in the same GameState that is passed in, because the
 * later steps read the hand and spreads again. botGift stands apart and needs only the bot's
 * chips.
 */
#include "server/game/bot_player.h"

#include <algorithm>

#include "rules/spread_finder.h"
#include "server/game/card_faces.h"
#include "server/game/gift_catalogue.h"
#include "server/game/request_fields.h"

namespace server::game {

namespace {

// A hand over the finder's limit scores 0, as does one without a plan. So with a hand already at
// the limit, botTakesOpenCard sees 0 for the longer hand and declines.
int planPoints(const std::vector<std::string>& hand, int threshold) {
    if (hand.size() > rules::kMaxFinderHand) return 0;
    const auto plan = rules::findBestSpreads(freshCards(hand), threshold);
    return plan ? plan->points : 0;
}

struct Layout {
    std::vector<std::vector<std::string>> spreads;
    int points = 0;
};

// The finder answers with positions in the list it was given. freshCards keeps the order, so the
// same positions pick the wire names out of `cards`.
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
    // The best plan used up the hand, but the turn must end with a discard. Each card is left out
    // in turn and the best remaining layout wins, the first one on a tie; seven cards mean seven
    // searches over six.
    for (size_t keep = 0; keep < hand.size(); ++keep) {
        std::vector<std::string> rest = hand;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(keep));
        Layout candidate = bestLayout(rest, threshold);
        if (candidate.points > best.points) best = std::move(candidate);
    }
    return best;
}

}  // namespace

bool botTakesOpenCard(const GameState& state, int si, int threshold) {
    if (state.openPile.empty()) return false;
    std::vector<std::string> hand = state.seats.at(static_cast<size_t>(si)).hand;
    const int now = planPoints(hand, threshold);
    hand.push_back(state.openPile.back());
    // An equal score is not enough: 30 points before and after means the closed deck, 40 after
    // means the open card.
    return planPoints(hand, threshold) > now;
}

TurnEnd finishBotTurn(TurnJudge& judge, const GameState& state, int si, int threshold) {
    // A reference, not a copy, so that the hand read below reflects the moves made so far.
    const SeatGame& seat = state.seats.at(static_cast<size_t>(si));
    const Layout layout = layoutKeepingOne(seat.hand, threshold);
    // Before the seat has passed, spreads are laid only if together they reach the missing points:
    // with 50 missing, a layout of 45 stays in the hand.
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
        // Each hit changes the hand, so the positions go stale and the scan starts over. Stopping
        // at one card keeps something to discard.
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
    // Needs a hand that is not empty. It is copied because the judge takes the card out of the
    // hand. Jokers count 0, so one goes only when the hand holds nothing else.
    const std::string discard = *std::max_element(
        seat.hand.begin(), seat.hand.end(),
        [](const std::string& a, const std::string& b) { return cardValue(a) < cardValue(b); });
    return judge.discard(si, discard);
}

// A gift may cost at most a twentieth of the chips, rounded down: 1019 chips allow a price of 50.
// With three affordable gifts a draw of 0.7 gives 2.1, so index 2; the modulo keeps a draw of
// exactly 1 inside the list.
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
