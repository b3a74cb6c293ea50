/*
 * Changes a player's balances and logs each change, then reads that log back. Both writes rely on
 * the caller's open transaction: when one throws, the caller's rollback undoes the pair, so
 * balance and log stay in step.
 */
#include "server/store/wallet_ledger.h"

namespace server::store {

void moveWallet(Database& db, const std::string& playerId, int64_t chips, int64_t diamonds, const std::string& kind,
                const std::string& ref, int64_t now) {
    if (chips == 0 && diamonds == 0) return;
    // The amounts are signed differences: chips of -50 turns 200 into 150.
    db.prepare("UPDATE players SET chips = chips + ?1, diamonds = diamonds + ?2 WHERE id = ?3")
        .bind(1, chips)
        .bind(2, diamonds)
        .bind(3, playerId)
        .run();
    // Read before the INSERT, which would replace the count; an unknown id updates 0 rows.
    if (db.changes() != 1) throw StoreError("no player " + playerId);
    db.prepare("INSERT INTO wallet_moves (player_id, chips, diamonds, kind, ref, at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .bind(1, playerId)
        .bind(2, chips)
        .bind(3, diamonds)
        .bind(4, kind)
        .bind(5, ref)
        .bind(6, now)
        .run();
}

std::vector<WalletMovement> walletHistory(Database& db, const std::string& playerId, int limit) {
    // Ordering by id also separates movements of the same second.
    Statement q = db.prepare(
        "SELECT id, chips, diamonds, kind, ref, at FROM wallet_moves WHERE player_id = ?1 ORDER BY id DESC LIMIT ?2");
    q.bind(1, playerId).bind(2, int64_t{limit});
    std::vector<WalletMovement> out;
    while (q.step()) out.push_back({q.integer(0), q.integer(1), q.integer(2), q.text(3), q.text(4), q.integer(5)});
    return out;
}

}  // namespace server::store
