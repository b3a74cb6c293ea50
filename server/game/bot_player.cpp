#include "server/game/bot_player.h"

#include <algorithm>
#include <vector>

#include "protocol/card_wire_name.h"
#include "rules/bot_strategy.h"
#include "server/game/card_faces.h"
#include "server/game/gift_catalogue.h"
#include "server/game/request_fields.h"

namespace server::game {

namespace {

// The seat as the strategy sees it; `spreadNumbers` gets the spread number of each spread given.
rules::bot::Turn turnOf(const GameState& state, const SeatGame& seat, int threshold, std::vector<int>& spreadNumbers) {
    rules::bot::Turn turn;
    turn.hand = freshCards(seat.hand);
    turn.threshold = threshold;
    turn.laid = seat.manna;
    turn.passed = seat.passed;
    if (auto it = std::find(seat.hand.begin(), seat.hand.end(), seat.takenFromPile);
        !seat.takenFromPile.empty() && it != seat.hand.end())
        turn.taken = static_cast<size_t>(it - seat.hand.begin());
    spreadNumbers.clear();
    for (size_t k = 0; k < state.spreads.size(); ++k)
        if (state.spreads[k]) {
            turn.spreads.push_back(freshCards(state.spreads[k]->cards));
            spreadNumbers.push_back(static_cast<int>(k));
        }
    return turn;
}

}  // namespace

bool botTakesOpenCard(const GameState& state, int si, int threshold) {
    if (state.openPile.empty()) return false;
    const SeatGame& seat = state.seats.at(static_cast<size_t>(si));
    return rules::bot::drawsOpenCard(freshCards(seat.hand), transport::cardFromWireName(state.openPile.back()),
                                     threshold);
}

TurnEnd finishBotTurn(TurnJudge& judge, const GameState& state, int si, int threshold,
                      const std::function<void(const std::string&)>& onRefused) {
    const SeatGame& seat = state.seats.at(static_cast<size_t>(si));
    if (seat.hand.empty()) throw RequestError("The bot holds no card to discard.");
    bool mayMeld = true;
    std::vector<int> spreadNumbers;
    // Every accepted spread or hit takes cards from the hand and a refusal ends the melding, so
    // the discard comes within a hand's length of moves.
    for (;;) {
        rules::bot::Turn turn = turnOf(state, seat, threshold, spreadNumbers);
        turn.mayMeld = mayMeld;
        const rules::bot::Move move = rules::bot::nextMove(turn);
        try {
            switch (move.kind) {
                case rules::bot::Move::Kind::Lay: {
                    std::vector<std::string> meld;
                    for (size_t i : move.cards) meld.push_back(seat.hand[i]);
                    judge.spread(si, meld, std::nullopt);
                    break;
                }
                case rules::bot::Move::Kind::Hit:
                    judge.hit(si, seat.hand[move.cards.front()], spreadNumbers[move.spread]);
                    break;
                case rules::bot::Move::Kind::Discard: return judge.discard(si, seat.hand[move.cards.front()]);
            }
        } catch (const RequestError& e) {
            if (move.kind == rules::bot::Move::Kind::Discard) throw;
            // The strategy and the judge read the same rules, so a refusal is a fault worth
            // reporting; the turn still ends with a discard.
            if (onRefused) onRefused(e.what());
            mayMeld = false;
        }
    }
}

std::string botGift(int64_t chips) {
    std::vector<int64_t> prices;
    for (const Gift& g : giftCatalogue()) prices.push_back(g.price);
    const auto choice = rules::bot::giftChoice(prices, chips);
    return choice ? giftCatalogue()[*choice].id : "";
}

}  // namespace server::game
