/*
 * Builds the result list for a round or a game from the table's seats and game state, without
 * changing either.
 */
#include "server/game/score_sheet.h"

namespace server::game {

using nlohmann::json;

json scoreSheet(const Table& table, int roundWinner, int gameWinner, int64_t winningChips, int gameLimit) {
    const GameState& state = table.game;
    const bool normal = table.terms().mode == "normal";
    json entries = json::array();
    for (int si = 0; si < state.seatCount(); ++si) {
        const SeatGame& s = state.seats[static_cast<size_t>(si)];
        const SeatedPlayer* p = table.player(si);
        // Players who sat down during the game are left out, as are seats whose player has gone.
        if (!s.playedGame || !p) continue;
        const bool won = si == gameWinner;
        // Only a normal game marks players "out": with a limit of 101, a total of 101 is out and
        // 100 is in. "deadwood" is the latest round's points, so it shows the penalty for a player
        // who checked, and 0 before any round is scored.
        entries.push_back({{"si", si},
                           {"_id", p->id},
                           {"un", p->name},
                           {"pp", p->pp},
                           {"ui", {{"_id", p->id}, {"un", p->name}, {"pp", p->pp}, {"si", si}}},
                           {"inRound", normal && s.total >= gameLimit ? "out" : "in"},
                           {"roundWinner", si == roundWinner},
                           {"points", s.points},
                           {"ps", s.total},
                           {"deadwood", s.points.empty() ? 0 : s.points.back()},
                           {"cards", s.hand},
                           {"check", s.checked ? 1 : 0},
                           {"w", won},
                           {"winningChips", won ? winningChips : 0}});
    }
    return entries;
}

}  // namespace server::game
