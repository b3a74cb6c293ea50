#pragma once
// Players, their wallets and statistics, and buddy links, kept in SQLite. Every call is one
// short transaction, so what a call returned is on disk.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store/database.h"

namespace server::store {

struct PlayerRecord {
    std::string id;
    std::string fid;
    std::string name;
    std::string email;
    std::string pp;  // picture reference: an avatar number or an address
    int64_t chips = 0;
    int64_t diamonds = 0;
    int64_t lvc = 0;
    int64_t ulp = 0;
    int64_t tlp = 0;
    int64_t tonkcount = 0;
    int64_t hw = 0;   // games won
    int64_t thp = 0;  // games played
};

struct NewPlayer {
    std::string fid;
    std::string name;
    std::string email;
    std::string pp;
    int64_t chips = 0;
    int64_t diamonds = 0;
};

struct BuddyRequest {
    int64_t requestId = 0;
    PlayerRecord from;
};

class PlayerStore {
public:
    explicit PlayerStore(const std::string& path);

    // The player with this social id; created from `fresh` the first time. A returning player
    // keeps everything but takes the new name and e-mail when they are given.
    PlayerRecord loginOrCreate(const NewPlayer& fresh);
    std::optional<PlayerRecord> findById(const std::string& id);
    std::optional<PlayerRecord> findByFid(const std::string& fid);

    // 1 for the richest player; ties share the better place.
    int64_t chipsRank(const std::string& id);
    // The richest players first; equal chips keep the older account first.
    std::vector<PlayerRecord> richest(int limit);

    // Buddy links. A request from A to B is pending until B accepts it; accepting makes A and B
    // buddies of each other. Returns the request id (0 when A and B are the same or unknown).
    int64_t requestBuddy(const std::string& fromId, const std::string& toId);
    bool answerBuddyRequest(int64_t requestId, const std::string& toId, bool accepted);
    bool areBuddies(const std::string& a, const std::string& b);
    std::vector<PlayerRecord> buddiesOf(const std::string& id);
    std::vector<BuddyRequest> pendingRequestsTo(const std::string& id);
    // Ends the link between A and B, accepted or still pending; false when there was none.
    bool removeBuddy(const std::string& a, const std::string& b);

    // The connection, for stores of other tables kept in the same file.
    Database& database() { return db_; }

private:
    void migrate();
    Database db_;
};

}  // namespace server::store
