#pragma once
// Players, their wallets and statistics, and buddy links, kept in the server's database (an SQLite
// file or PostgreSQL). Every call is one short transaction, so what a call returned is on disk.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "server/store/database.h"
#include "server/store/player_queries.h"

namespace server::store {

struct NewPlayer {
    std::string fid;
    std::string name;
    std::string email;
    std::string pp;
    int64_t chips = 0;
    int64_t diamonds = 0;
};

class PlayerStore {
public:
    // Opens the database (a file's path or a postgresql:// URI) and brings its schema up to date
    // (StoreError for a database it cannot use).
    explicit PlayerStore(const std::string& target);

    // The player with this social id; created from `fresh` the first time. A returning player
    // keeps everything but takes the new name and e-mail when they are given.
    PlayerRecord loginOrCreate(const NewPlayer& fresh);

    // The read-only questions on this store's connection; PlayerQueries says what each answers.
    PlayerQueries& queries() { return queries_; }
    std::optional<PlayerRecord> findById(const std::string& id) { return queries_.findById(id); }
    std::optional<PlayerRecord> findByFid(const std::string& fid) { return queries_.findByFid(fid); }
    int64_t chipsRank(const std::string& id) { return queries_.chipsRank(id); }
    std::vector<PlayerRecord> richest(int limit) { return queries_.richest(limit); }

    // Buddy links. A request from A to B is pending until B accepts it; accepting makes A and B
    // buddies of each other. Returns the request id (0 when A and B are the same or unknown).
    int64_t requestBuddy(const std::string& fromId, const std::string& toId);
    bool answerBuddyRequest(int64_t requestId, const std::string& toId, bool accepted);
    bool areBuddies(const std::string& a, const std::string& b) { return queries_.areBuddies(a, b); }
    std::vector<PlayerRecord> buddiesOf(const std::string& id) { return queries_.buddiesOf(id); }
    std::vector<BuddyRequest> pendingRequestsTo(const std::string& id) { return queries_.pendingRequestsTo(id); }
    // Ends the link between A and B, accepted or still pending; false when there was none.
    bool removeBuddy(const std::string& a, const std::string& b);

    // The connection, for stores of other tables kept in the same database.
    Database& database() { return db_; }

    // The players written on this connection (by any store sharing it) since the last call,
    // committed or rolled back, or everyone when another connection has committed since (an
    // operator's tool): a PlayerReader reads them again once they are committed. Always empty on
    // PostgreSQL, where other nodes write players too and ranks are counted over the table.
    WrittenPlayers takeWrittenPlayers();

private:
    Database db_;
    PlayerQueries queries_{db_};
    // A set: a player who plays all day is one entry, however long nobody takes them.
    std::unordered_set<int64_t> written_;
    int64_t dataVersion_ = 0;  // SQLite's count of other connections' commits, as last seen
};

}  // namespace server::store
