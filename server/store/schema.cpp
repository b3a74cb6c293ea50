#include "server/store/schema.h"

#include <array>
#include <string>

namespace server::store {
namespace {

// Step n takes a file from version n to n + 1. A step, once released, never changes: files out
// there were written by it. A new table or column is a new step at the end.
constexpr std::array<const char*, 2> kSteps = {
    // Version 1 records the tables the server had before the file kept a version: a file of that
    // time already holds them (IF NOT EXISTS leaves it as it is), a fresh file gets them here.
    "CREATE TABLE IF NOT EXISTS players ("
    " id TEXT PRIMARY KEY, fid TEXT NOT NULL UNIQUE, name TEXT NOT NULL, email TEXT NOT NULL,"
    " pp TEXT NOT NULL, chips INTEGER NOT NULL, diamonds INTEGER NOT NULL,"
    " lvc INTEGER NOT NULL DEFAULT 0, ulp INTEGER NOT NULL DEFAULT 0,"
    " tlp INTEGER NOT NULL DEFAULT 0, tonkcount INTEGER NOT NULL DEFAULT 0,"
    " hw INTEGER NOT NULL DEFAULT 0, thp INTEGER NOT NULL DEFAULT 0,"
    " created INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
    "CREATE INDEX IF NOT EXISTS players_by_chips ON players(chips DESC);"
    "CREATE TABLE IF NOT EXISTS buddies ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " from_id TEXT NOT NULL REFERENCES players(id), to_id TEXT NOT NULL REFERENCES players(id),"
    " accepted INTEGER NOT NULL DEFAULT 0, UNIQUE(from_id, to_id));"
    "CREATE INDEX IF NOT EXISTS buddies_by_to ON buddies(to_id);"
    "CREATE TABLE IF NOT EXISTS purchases ("
    " order_id TEXT PRIMARY KEY, token TEXT NOT NULL UNIQUE,"
    " player_id TEXT NOT NULL REFERENCES players(id), sku TEXT NOT NULL, pack_id TEXT NOT NULL,"
    " chips INTEGER NOT NULL, diamonds INTEGER NOT NULL, gift_bonus INTEGER NOT NULL,"
    " spin_id INTEGER REFERENCES spins(id), created INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS spins ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, player_id TEXT NOT NULL REFERENCES players(id),"
    " day TEXT, prize INTEGER NOT NULL, collected INTEGER NOT NULL DEFAULT 0,"
    " created INTEGER NOT NULL, UNIQUE(player_id, day));"
    "CREATE TABLE IF NOT EXISTS video_rewards ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, player_id TEXT NOT NULL REFERENCES players(id),"
    " kind TEXT NOT NULL, amount INTEGER NOT NULL, day TEXT NOT NULL, at INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS video_rewards_by_player ON video_rewards(player_id, kind, day);"
    "CREATE TABLE IF NOT EXISTS payment_requests ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, player_id TEXT NOT NULL REFERENCES players(id),"
    " kind TEXT NOT NULL, method TEXT NOT NULL, amount INTEGER NOT NULL, code TEXT NOT NULL,"
    " address TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'pending', created INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS conversions ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, player_id TEXT NOT NULL REFERENCES players(id),"
    " diamonds INTEGER NOT NULL, chips INTEGER NOT NULL, created INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS table_chat ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, table_id TEXT NOT NULL, user_id TEXT NOT NULL,"
    " user_name TEXT NOT NULL, msg TEXT NOT NULL, time TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS table_chat_by_table ON table_chat(table_id, id);"
    "CREATE TABLE IF NOT EXISTS maintenance ("
    " id INTEGER PRIMARY KEY CHECK (id = 1), announced INTEGER NOT NULL,"
    " start TEXT NOT NULL, end_at TEXT NOT NULL, message TEXT NOT NULL,"
    " revision INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS game_tables ("
    " id TEXT PRIMARY KEY, doc TEXT NOT NULL,"
    " updated INTEGER NOT NULL DEFAULT (strftime('%s','now')));",
    // Version 2: the operator's records. Every movement of a wallet, with what moved it (a
    // wallet's history for the operator); every decision of an operator with its time and reason;
    // bans on players (0: not banned).
    "CREATE TABLE wallet_moves ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, player_id TEXT NOT NULL REFERENCES players(id),"
    " chips INTEGER NOT NULL, diamonds INTEGER NOT NULL, kind TEXT NOT NULL, ref TEXT NOT NULL,"
    " at INTEGER NOT NULL);"
    "CREATE INDEX wallet_moves_by_player ON wallet_moves(player_id, id);"
    "CREATE TABLE operator_actions ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, action TEXT NOT NULL, player_id TEXT NOT NULL,"
    " request_id INTEGER NOT NULL, chips INTEGER NOT NULL, diamonds INTEGER NOT NULL, reason TEXT NOT NULL,"
    " at INTEGER NOT NULL);"
    "CREATE INDEX operator_actions_by_player ON operator_actions(player_id, id);"
    "ALTER TABLE payment_requests ADD COLUMN decided_at INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE players ADD COLUMN banned_at INTEGER NOT NULL DEFAULT 0;",
};

int storedVersion(Database& db) {
    Statement version = db.prepare("PRAGMA user_version");
    return version.step() ? static_cast<int>(version.integer(0)) : 0;
}

}  // namespace

int schemaVersion() { return static_cast<int>(kSteps.size()); }

void migrateSchema(Database& db) {
    // BEGIN IMMEDIATE: two servers opening one file at once do not both run a step.
    Transaction tx(db);
    const int stored = storedVersion(db);
    if (stored > schemaVersion())
        throw StoreError("the database has schema version " + std::to_string(stored) +
                         ", newer than this server knows (" + std::to_string(schemaVersion()) +
                         "): run a newer tonk-server on it");
    if (stored < 0)
        throw StoreError("the database has schema version " + std::to_string(stored) + ", which no tonk-server writes");
    if (stored == schemaVersion()) return;
    for (int step = stored; step < schemaVersion(); ++step) db.exec(kSteps[static_cast<size_t>(step)]);
    // A pragma takes no bound parameter; the number is this server's own.
    db.exec(("PRAGMA user_version = " + std::to_string(schemaVersion())).c_str());
    tx.commit();
}

}  // namespace server::store
