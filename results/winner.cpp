/*
 * Turns one JSON entry of a result into a Winner, taking scores and win flags from the entry
 * itself and the identity from it or its nested object.
 */
#include "results/winner.h"

#include "state/gs.h"

Winner Winner::fromJson(const nlohmann::json& entry) {
    Winner w;
    if (!entry.is_object()) return w;
    if (auto p = entry.find("points"); p != entry.end() && p->is_array()) w.pointsList = *p;
    w.totalPoints = INT_ParseAndGetValue(entry, "ps", 0);
    const bool ownId = entry.contains("_id");
    const auto ui = entry.find("ui");
    // The entry's own "_id" takes precedence; without a usable "ui" object the lookups also fall
    // back to the entry.
    const nlohmann::json& who = !ownId && ui != entry.end() && ui->is_object() ? *ui : entry;
    w.name = STRING_ParseAndGetValue(who, "un", "");
    w.uid = STRING_ParseAndGetValue(who, "_id", "");
    w.pp = STRING_ParseAndGetValue(who, "pp", "");
    w.isWin = BOOL_ParseAndGetValue(entry, "w", false);
    w.isRoundWinner = BOOL_ParseAndGetValue(entry, "roundWinner", false);
    w.winningChips = LONG_ParseAndGetValue(entry, "winningChips", 0);
    return w;
}
