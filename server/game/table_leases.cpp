/*
 * Keeps each lease as one row with an owner and an expiry, and tests and changes ownership in the
 * same SQL statement, so no other node can slip in between the check and the claim. take() claims
 * a row, hold() and renewAll() push out the expiry of rows this node still owns, and drop() and
 * releaseAll() delete them. unheld() lists candidates but claims nothing, so a caller must still
 * win take() before playing a table.
 */
#include "server/game/table_leases.h"

namespace server::game {

TableLeases::TableLeases(store::Database& db, LeaseTerms terms) : db_(db), terms_(std::move(terms)) {}

// Both forms give milliseconds since the Unix epoch, the unit lengthMs() adds to them.
const char* TableLeases::now() const {
    // clock_timestamp(), not now(): a transaction that waited on a lock judges by the time it
    // goes on, not by the time it began.
    return db_.dialect() == store::Dialect::Postgres ? "(extract(epoch FROM clock_timestamp()) * 1000)::bigint"
                                                     : "CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)";
}

int64_t TableLeases::lengthMs() const { return static_cast<int64_t>(terms_.seconds * 1000); }

bool TableLeases::take(const std::string& tableId) {
    const std::string sql = std::string("INSERT INTO table_leases (table_id, owner, expires) VALUES (?1, ?2, ") +
                            now() +
                            " + ?3) ON CONFLICT(table_id) DO UPDATE SET owner = excluded.owner, expires = "
                            "excluded.expires WHERE table_leases.owner = ?2 OR table_leases.expires < " +
                            now() + " RETURNING owner";
    // When another node's unexpired lease blocks the update, RETURNING yields no row, so step() is
    // false and the take fails.
    store::Statement taken = db_.prepare(sql);
    taken.bind(1, tableId).bind(2, terms_.nodeId).bind(3, lengthMs());
    const bool ours = taken.step() && taken.text(0) == terms_.nodeId;
    while (taken.step()) {}
    return ours;
}

bool TableLeases::hold(const std::string& tableId) {
    db_.prepare(std::string("UPDATE table_leases SET expires = ") + now() + " + ?1 WHERE table_id = ?2 AND owner = ?3")
        .bind(1, lengthMs())
        .bind(2, tableId)
        .bind(3, terms_.nodeId)
        .run();
    // No row matches once the lease was deleted or taken by another node. Expiry is not tested, so
    // a lease that ran out but was not taken is held again.
    return db_.changes() == 1;
}

void TableLeases::renewAll() {
    db_.prepare(std::string("UPDATE table_leases SET expires = ") + now() + " + ?1 WHERE owner = ?2")
        .bind(1, lengthMs())
        .bind(2, terms_.nodeId)
        .run();
}

void TableLeases::releaseAll() {
    db_.prepare("DELETE FROM table_leases WHERE owner = ?1").bind(1, terms_.nodeId).run();
}

void TableLeases::drop(const std::string& tableId) {
    db_.prepare("DELETE FROM table_leases WHERE table_id = ?1 AND owner = ?2")
        .bind(1, tableId)
        .bind(2, terms_.nodeId)
        .run();
}

void TableLeases::endAll() { db_.exec("DELETE FROM table_leases"); }

// This node's own leases are listed too, including those of tables it is already playing, so the
// caller has to leave these out.
std::vector<std::string> TableLeases::unheld() {
    store::Statement rows = db_.prepare(std::string("SELECT t.id FROM game_tables t LEFT JOIN table_leases l ON "
                                                    "l.table_id = t.id WHERE l.table_id IS NULL OR l.owner = ?1 OR "
                                                    "l.expires < ") +
                                        now() + " ORDER BY t.rowid");
    rows.bind(1, terms_.nodeId);
    std::vector<std::string> ids;
    while (rows.step()) ids.push_back(rows.text(0));
    return ids;
}

}  // namespace server::game
