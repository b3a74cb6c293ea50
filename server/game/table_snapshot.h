#pragma once
// The table snapshot "GT" as one seat sees it, in every state of the game: the table's terms, the
// seats, and what the running phase needs to be rebuilt (open pile, spreads, hands, whose turn,
// the time left). Other seats' cards are placeholders unless the server shows every hand.
#include <nlohmann/json.hpp>

#include "server/game/table.h"

namespace server::game {

// `viewerSeat` -1 for a viewer without a seat; `timerLeft` the seconds left on the phase's timer.
nlohmann::json tableSnapshot(const Table& table, int viewerSeat, double timerLeft, bool showOtherHands);

// The "hitCards" form: entry k the cards of spread number k, [] for a released one.
nlohmann::json hitCardsJson(const GameState& state);

}  // namespace server::game
