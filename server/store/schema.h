#pragma once
// The tables of the server's file and their history: the file records the version of its schema
// (PRAGMA user_version), and the steps from each version to the next run in order, so a file
// written by an older server opens in a newer one. A fresh file runs every step.
#include "server/store/database.h"

namespace server::store {

// The version the steps below lead to: what this server writes.
int schemaVersion();

// Brings the file up to schemaVersion() in one transaction. Throws StoreError for a file of a
// newer version than this server knows: it would misread what that server wrote.
void migrateSchema(Database& db);

}  // namespace server::store
