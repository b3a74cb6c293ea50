#pragma once
// The "pi" entries of "roundResult" and "WD": every player of the game with its points round by
// round, its total, this round's hand, and who won the round and the game.
#include <cstdint>
#include <nlohmann/json.hpp>

#include "server/game/table.h"

namespace server::game {

// `roundWinner` and `gameWinner` are seats, -1 for none; `winningChips` goes to the game's winner.
nlohmann::json scoreSheet(const Table& table, int roundWinner, int gameWinner, int64_t winningChips, int gameLimit);

}  // namespace server::game
