/*
 * Signs players in, keeps their buddy links and notes which player rows were written. Each change
 * runs in a Transaction and is committed before its answer is returned; lookups go through
 * queries_ on the same connection, so they take part in that transaction. On SQLite a row watcher
 * gathers written rowids in written_, and takeWrittenPlayers() hands them over in the form
 * PlayerReader::startHeld() takes.
 */
#include "server/store/player_store.h"

#include <ctime>

#include "server/random_ids.h"
#include "server/store/returned_id.h"
#include "server/store/schema.h"
#include "server/store/wallet_ledger.h"

namespace server::store {

namespace {

// The number moves when another connection commits, not for this connection's own writes, so it
// means something only beside an earlier reading from the same connection.
int64_t dataVersion(Database& db) {
    Statement q = db.prepare("PRAGMA data_version");
    return q.step() ? q.integer(0) : 0;
}

}  // namespace

PlayerStore::PlayerStore(const std::string& target) : db_(target) {
    migrateSchema(db_);
    if (db_.dialect() != Dialect::Sqlite) return;  // see takeWrittenPlayers()
    dataVersion_ = dataVersion(db_);
    // The callback holds `this`, so the store must stay at its address while the connection can
    // call it.
    db_.watchRows([this](std::string_view table, int64_t row) {
        if (table == "players") written_.insert(row);
    });
}

WrittenPlayers PlayerStore::takeWrittenPlayers() {
    WrittenPlayers taken;
    if (db_.dialect() != Dialect::Sqlite) return taken;
    taken.rows.assign(written_.begin(), written_.end());
    written_.clear();
    // Compared with the last reading, then kept as the next baseline: one foreign commit sets
    // `everyone` once, and the following call reports only rows again.
    const int64_t version = dataVersion(db_);
    taken.everyone = version != dataVersion_;
    dataVersion_ = version;
    return taken;
}

PlayerRecord PlayerStore::loginOrCreate(const NewPlayer& fresh) {
    Transaction tx(db_);
    if (std::optional<PlayerRecord> known = queries_.findByFid(fresh.fid)) {
        const bool renamed = !fresh.name.empty() && fresh.name != known->name;
        const bool newMail = !fresh.email.empty() && fresh.email != known->email;
        if (!renamed && !newMail) return *known;  // nothing to write, so no sync to wait for
        if (renamed) known->name = fresh.name;
        if (newMail) known->email = fresh.email;
        // Both columns are written even if one changed; `known` still holds the stored value of
        // the other.
        db_.prepare("UPDATE players SET name = ?1, email = ?2 WHERE id = ?3")
            .bind(1, known->name)
            .bind(2, known->email)
            .bind(3, known->id)
            .run();
        tx.commit();
        return *known;
    }
    PlayerRecord p;
    p.id = randomHex(24);
    p.fid = fresh.fid;
    // A social profile without a name still needs something to show at the table.
    p.name = fresh.name.empty() ? "guest" : fresh.name;
    p.email = fresh.email;
    p.pp = fresh.pp;
    p.chips = fresh.chips;
    p.diamonds = fresh.diamonds;
    // The row starts with an empty wallet and moveWallet() brings in the opening amounts within
    // the same transaction; the returned record already carries them.
    db_.prepare(
           "INSERT INTO players (id, fid, name, email, pp, chips, diamonds)"
           " VALUES (?1, ?2, ?3, ?4, ?5, 0, 0)")
        .bind(1, p.id)
        .bind(2, p.fid)
        .bind(3, p.name)
        .bind(4, p.email)
        .bind(5, p.pp)
        .run();
    // The opening wallet is the first line of the player's history.
    moveWallet(db_, p.id, p.chips, p.diamonds, "new account", "", static_cast<int64_t>(std::time(nullptr)));
    tx.commit();
    return p;
}

int64_t PlayerStore::requestBuddy(const std::string& fromId, const std::string& toId) {
    if (fromId == toId) return 0;
    Transaction tx(db_);
    if (!findById(fromId) || !findById(toId)) return 0;
    // The table's UNIQUE covers one direction only, so both are searched: if A's request to B has
    // id 5, a later request from B to A returns 5 and inserts nothing.
    Statement existing =
        db_.prepare("SELECT id FROM buddies WHERE (from_id = ?1 AND to_id = ?2) OR (from_id = ?2 AND to_id = ?1)");
    existing.bind(1, fromId).bind(2, toId);
    if (existing.step()) return existing.integer(0);
    Statement inserted = db_.prepare("INSERT INTO buddies (from_id, to_id) VALUES (?1, ?2) RETURNING id");
    inserted.bind(1, fromId).bind(2, toId);
    const int64_t requestId = returnedId(inserted);
    tx.commit();
    return requestId;
}

bool PlayerStore::answerBuddyRequest(int64_t requestId, const std::string& toId, bool accepted) {
    Transaction tx(db_);
    if (accepted) {
        db_.prepare("UPDATE buddies SET accepted = 1 WHERE id = ?1 AND to_id = ?2 AND accepted = 0")
            .bind(1, requestId)
            .bind(2, toId)
            .run();
    } else {
        // Refusing deletes the row, so a new request can follow later. The accepted = 0 condition
        // keeps a late refusal from ending an accepted link, and to_id lets only the addressee
        // answer.
        db_.prepare("DELETE FROM buddies WHERE id = ?1 AND to_id = ?2 AND accepted = 0")
            .bind(1, requestId)
            .bind(2, toId)
            .run();
    }
    const bool changed = db_.changes() > 0;
    tx.commit();
    return changed;
}

bool PlayerStore::removeBuddy(const std::string& a, const std::string& b) {
    Transaction tx(db_);
    db_.prepare("DELETE FROM buddies WHERE (from_id = ?1 AND to_id = ?2) OR (from_id = ?2 AND to_id = ?1)")
        .bind(1, a)
        .bind(2, b)
        .run();
    const bool removed = db_.changes() > 0;
    tx.commit();
    return removed;
}

}  // namespace server::store
