/*
 * Turns one JSON result entry into a Winner, keeping the defaults for an entry that is no object
 * and an empty points list when "points" is no array.
 */
#include "results/winner.h"

#include "state/gs.h"

Winner Winner::fromJson(const nlohmann::json& entry) {
    Winner w;
    if (!entry.is_object()) return w;
    if (auto p = entry.find("points"); p != entry.end() && p->is_array()) w.pointsList = *p;
    w.totalPoints = GS::INT_ParseAndGetValue(entry, "ps", 0);
    const bool ownId = entry.contains("_id");
    const auto ui = entry.find("ui");
    // Only name, id and picture follow this choice; scores and win flags come from the entry
    // itself.
    const nlohmann::json& who = !ownId && ui != entry.end() && ui->is_object() ? *ui : entry;
    w.name = GS::STRING_ParseAndGetValue(who, "un", "");
    w.uid = GS::STRING_ParseAndGetValue(who, "_id", "");
    w.pp = GS::STRING_ParseAndGetValue(who, "pp", "");
    w.isWin = GS::BOOL_ParseAndGetValue(entry, "w", false);
    w.isRoundWinner = GS::BOOL_ParseAndGetValue(entry, "roundWinner", false);
    w.winningChips = GS::LONG_ParseAndGetValue(entry, "winningChips", 0);
    return w;
}
