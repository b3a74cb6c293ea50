#pragma once
// The one place that moves a wallet: the player's chips and diamonds change and the movement is
// recorded (what moved it, a reference such as an order, a table or a request, and when), in
// the caller's transaction, so a wallet's history always adds up to what moved it.
#include <cstdint>
#include <string>
#include <vector>

#include "server/store/database.h"

namespace server::store {

struct WalletMovement {
    int64_t id = 0;
    int64_t chips = 0;
    int64_t diamonds = 0;
    std::string kind;  // "purchase", "bet", "win", "gift", "grant" ...
    std::string ref;   // the order, table, request or operator action it belongs to
    int64_t at = 0;    // seconds since 1970
};

// Inside an open transaction of `db`. Throws StoreError when there is no such player.
void moveWallet(Database& db, const std::string& playerId, int64_t chips, int64_t diamonds, const std::string& kind,
                const std::string& ref, int64_t now);

// The player's movements, newest first, at most `limit`.
std::vector<WalletMovement> walletHistory(Database& db, const std::string& playerId, int limit);

}  // namespace server::store
