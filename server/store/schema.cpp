#include "server/store/schema.h"

#include <array>
#include <string>

namespace server::store {
namespace {

// Step n takes a database from version n to n + 1, in the form of each engine (one text when
// both run it as it stands). A step, once released, never changes: databases out there were
// written by it. A new table or column is a new step at the end.
// PostgreSQL's forms keep SQLite's 64-bit integers (BIGINT, BIGSERIAL) and give a table whose
// rows are read in the order of their insertion a "rowid" column, as SQLite has of its own.
struct Step {
    const char* sqlite;
    const char* postgres = nullptr;  // none: the same text
};

constexpr std::array<Step, 3> kSteps = {{
    // Version 1 records the tables the server had before the file kept a version: a file of that
    // time already holds them (IF NOT EXISTS leaves it as it is), a fresh file gets them here.
    {"CREATE TABLE IF NOT EXISTS players ("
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
     "CREATE TABLE players ("
     " rowid BIGSERIAL UNIQUE,"
     " id TEXT PRIMARY KEY, fid TEXT NOT NULL UNIQUE, name TEXT NOT NULL, email TEXT NOT NULL,"
     " pp TEXT NOT NULL, chips BIGINT NOT NULL, diamonds BIGINT NOT NULL,"
     " lvc BIGINT NOT NULL DEFAULT 0, ulp BIGINT NOT NULL DEFAULT 0,"
     " tlp BIGINT NOT NULL DEFAULT 0, tonkcount BIGINT NOT NULL DEFAULT 0,"
     " hw BIGINT NOT NULL DEFAULT 0, thp BIGINT NOT NULL DEFAULT 0,"
     " created BIGINT NOT NULL DEFAULT (extract(epoch FROM now())::bigint));"
     "CREATE INDEX players_by_chips ON players(chips DESC);"
     "CREATE TABLE buddies ("
     " id BIGSERIAL PRIMARY KEY,"
     " from_id TEXT NOT NULL REFERENCES players(id), to_id TEXT NOT NULL REFERENCES players(id),"
     " accepted BIGINT NOT NULL DEFAULT 0, UNIQUE(from_id, to_id));"
     "CREATE INDEX buddies_by_to ON buddies(to_id);"
     "CREATE TABLE spins ("
     " id BIGSERIAL PRIMARY KEY, player_id TEXT NOT NULL REFERENCES players(id),"
     " day TEXT, prize BIGINT NOT NULL, collected BIGINT NOT NULL DEFAULT 0,"
     " created BIGINT NOT NULL, UNIQUE(player_id, day));"
     "CREATE TABLE purchases ("
     " order_id TEXT PRIMARY KEY, token TEXT NOT NULL UNIQUE,"
     " player_id TEXT NOT NULL REFERENCES players(id), sku TEXT NOT NULL, pack_id TEXT NOT NULL,"
     " chips BIGINT NOT NULL, diamonds BIGINT NOT NULL, gift_bonus BIGINT NOT NULL,"
     " spin_id BIGINT REFERENCES spins(id), created BIGINT NOT NULL);"
     "CREATE TABLE video_rewards ("
     " id BIGSERIAL PRIMARY KEY, player_id TEXT NOT NULL REFERENCES players(id),"
     " kind TEXT NOT NULL, amount BIGINT NOT NULL, day TEXT NOT NULL, at BIGINT NOT NULL);"
     "CREATE INDEX video_rewards_by_player ON video_rewards(player_id, kind, day);"
     "CREATE TABLE payment_requests ("
     " id BIGSERIAL PRIMARY KEY, player_id TEXT NOT NULL REFERENCES players(id),"
     " kind TEXT NOT NULL, method TEXT NOT NULL, amount BIGINT NOT NULL, code TEXT NOT NULL,"
     " address TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'pending', created BIGINT NOT NULL);"
     "CREATE TABLE conversions ("
     " id BIGSERIAL PRIMARY KEY, player_id TEXT NOT NULL REFERENCES players(id),"
     " diamonds BIGINT NOT NULL, chips BIGINT NOT NULL, created BIGINT NOT NULL);"
     "CREATE TABLE table_chat ("
     " id BIGSERIAL PRIMARY KEY, table_id TEXT NOT NULL, user_id TEXT NOT NULL,"
     " user_name TEXT NOT NULL, msg TEXT NOT NULL, time TEXT NOT NULL);"
     "CREATE INDEX table_chat_by_table ON table_chat(table_id, id);"
     "CREATE TABLE maintenance ("
     " id BIGINT PRIMARY KEY CHECK (id = 1), announced BIGINT NOT NULL,"
     " start TEXT NOT NULL, end_at TEXT NOT NULL, message TEXT NOT NULL,"
     " revision BIGINT NOT NULL);"
     "CREATE TABLE game_tables ("
     " rowid BIGSERIAL UNIQUE, id TEXT PRIMARY KEY, doc TEXT NOT NULL,"
     " updated BIGINT NOT NULL DEFAULT (extract(epoch FROM now())::bigint));"},
    // Version 2: the operator's records. Every movement of a wallet, with what moved it (a
    // wallet's history for the operator); every decision of an operator with its time and reason;
    // bans on players (0: not banned).
    {"CREATE TABLE wallet_moves ("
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
     "CREATE TABLE wallet_moves ("
     " id BIGSERIAL PRIMARY KEY, player_id TEXT NOT NULL REFERENCES players(id),"
     " chips BIGINT NOT NULL, diamonds BIGINT NOT NULL, kind TEXT NOT NULL, ref TEXT NOT NULL,"
     " at BIGINT NOT NULL);"
     "CREATE INDEX wallet_moves_by_player ON wallet_moves(player_id, id);"
     "CREATE TABLE operator_actions ("
     " id BIGSERIAL PRIMARY KEY, action TEXT NOT NULL, player_id TEXT NOT NULL,"
     " request_id BIGINT NOT NULL, chips BIGINT NOT NULL, diamonds BIGINT NOT NULL, reason TEXT NOT NULL,"
     " at BIGINT NOT NULL);"
     "CREATE INDEX operator_actions_by_player ON operator_actions(player_id, id);"
     "ALTER TABLE payment_requests ADD COLUMN decided_at BIGINT NOT NULL DEFAULT 0;"
     "ALTER TABLE players ADD COLUMN banned_at BIGINT NOT NULL DEFAULT 0;"},
    // Version 3: which node plays each table, and until when (milliseconds of the database's
    // clock) unless it renews the lease.
    {"CREATE TABLE table_leases (table_id TEXT PRIMARY KEY, owner TEXT NOT NULL, expires INTEGER NOT NULL);",
     "CREATE TABLE table_leases (table_id TEXT PRIMARY KEY, owner TEXT NOT NULL, expires BIGINT NOT NULL);"},
}};

// SQLite keeps the version in the file's header; PostgreSQL in a table of one row.
int storedVersion(Database& db) {
    if (db.dialect() == Dialect::Postgres) {
        db.exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
        Statement version = db.prepare("SELECT version FROM schema_version");
        return version.step() ? static_cast<int>(version.integer(0)) : 0;
    }
    Statement version = db.prepare("PRAGMA user_version");
    return version.step() ? static_cast<int>(version.integer(0)) : 0;
}

void recordVersion(Database& db, int version) {
    if (db.dialect() == Dialect::Postgres) {
        db.exec("DELETE FROM schema_version");
        db.prepare("INSERT INTO schema_version (version) VALUES (?1)").bind(1, int64_t{version}).run();
        return;
    }
    // A pragma takes no bound parameter; the number is this server's own.
    db.exec(("PRAGMA user_version = " + std::to_string(version)).c_str());
}

// The key of the advisory lock that runs the steps one server at a time.
constexpr int64_t kStepsLock = 0x746f6e6b;  // "tonk"

}  // namespace

int schemaVersion() { return static_cast<int>(kSteps.size()); }

void migrateSchema(Database& db) {
    // Two servers opening one database at once do not both run a step: SQLite's BEGIN IMMEDIATE
    // lets one writer in; on PostgreSQL the second waits for the first one's lock on the steps.
    Transaction tx(db);
    if (db.dialect() == Dialect::Postgres) db.prepare("SELECT pg_advisory_xact_lock(?1)").bind(1, kStepsLock).run();
    const int stored = storedVersion(db);
    if (stored > schemaVersion())
        throw StoreError("the database has schema version " + std::to_string(stored) +
                         ", newer than this server knows (" + std::to_string(schemaVersion()) +
                         "): run a newer tonk-server on it");
    if (stored < 0)
        throw StoreError("the database has schema version " + std::to_string(stored) + ", which no tonk-server writes");
    if (stored == schemaVersion()) return;
    for (int step = stored; step < schemaVersion(); ++step) {
        const Step& s = kSteps[static_cast<size_t>(step)];
        db.exec(db.dialect() == Dialect::Postgres && s.postgres ? s.postgres : s.sqlite);
    }
    recordVersion(db, schemaVersion());
    tx.commit();
}

}  // namespace server::store
