/*
 * Copies the totals an answer carries into the local profile, then refreshes the dashboard if
 * there is one; an absent key leaves its old value, and "totalCoins" lands in userdiamonds.
 */
#include "economy/wallet_totals.h"

#include "lobby/dashboard_ui.h"
#include "state/gs.h"

namespace economy {

void applyWalletTotals(const nlohmann::json& data) {
    if (!GS::Inst || !data.is_object()) return;
    auto& me = GS::Inst->player.myProfile;
    if (data.contains("totalChips")) me.userchips = LONG_ParseAndGetValue(data, "totalChips", me.userchips);
    if (data.contains("totalCoins")) me.userdiamonds = LONG_ParseAndGetValue(data, "totalCoins", me.userdiamonds);
    if (DashboardUI::Inst) DashboardUI::Inst->DashboardDataUI();
}

}  // namespace economy
