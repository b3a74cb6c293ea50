#pragma once
// The wallet update every credited answer of the server carries.
#include <nlohmann/json.hpp>

namespace economy {

// The wallet totals of a server answer ("totalChips", "totalCoins"), when present, into the
// player's record, and the dashboard's header refreshed.
void applyWalletTotals(const nlohmann::json& data);

}  // namespace economy
