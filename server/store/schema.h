#pragma once
// The tables of the server's database and their history: the database records the version of its
// schema (SQLite: PRAGMA user_version; PostgreSQL: the table schema_version), and the steps from
// each version to the next run in order, so a database written by an older server opens in a
// newer one. A fresh database runs every step.
#include "server/store/database.h"

namespace server::store {

// The version the steps below lead to: what this server writes.
int schemaVersion();

// Brings the file up to schemaVersion() in one transaction. Throws StoreError for a file of a
// newer version than this server knows: it would misread what that server wrote.
void migrateSchema(Database& db);

}  // namespace server::store
