#pragma once
// The chat of each table, kept in SQLite: every line with its writer and the time it was written
// (UTC), the newest few hundred per table.
#include <cstdint>
#include <string>
#include <vector>

#include "server/store/database.h"

namespace server::social {

struct ChatLine {
    int64_t id = 0;
    std::string tableId;
    std::string userId;
    std::string userName;
    std::string msg;
    std::string time;  // ISO 8601 UTC, milliseconds: 2024-03-05T07:08:09.000Z
};

class ChatStore {
public:
    static constexpr int kKeptPerTable = 200;

    // Its tables are in the file's schema (server/store/schema.cpp), set up by PlayerStore.
    explicit ChatStore(store::Database& db);

    // Stores the line (its id and time are filled in) and forgets the table's oldest lines past
    // kKeptPerTable.
    ChatLine add(const std::string& tableId, const std::string& userId, const std::string& userName,
                 const std::string& msg);
    // Up to `limit` lines of the table, oldest first; with beforeId > 0 only lines older than it.
    std::vector<ChatLine> recent(const std::string& tableId, int limit, int64_t beforeId = 0);

private:
    store::Database& db_;
};

// Now as ISO 8601 UTC with milliseconds.
std::string utcNowIso();

}  // namespace server::social
