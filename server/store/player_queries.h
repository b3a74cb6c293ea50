#pragma once
// The players' read-only questions (a player, the ranks, buddy links), over any connection to
// the players' file: the game thread's own, or a reader's beside it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store/chip_ranks.h"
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

struct BuddyRequest {
    int64_t requestId = 0;
    PlayerRecord from;
};

class PlayerQueries {
public:
    // `db` must outlive this object; the queries run on the thread that uses `db`.
    explicit PlayerQueries(Database& db) : db_(db) {}
    // From now on chipsRank() counts in `ranks` (kept up to date by the caller, on this thread)
    // instead of over the table; null counts over the table again.
    void rankIn(const ChipRanks* ranks) { ranks_ = ranks; }

    std::optional<PlayerRecord> findById(const std::string& id);
    std::optional<PlayerRecord> findByFid(const std::string& fid);
    // 1 for the richest player; ties share the better place.
    int64_t chipsRank(const std::string& id);
    // The richest players first; equal chips keep the older account first. Kept from one call to
    // the next while the ranks say nobody among the watched richest was written.
    std::vector<PlayerRecord> richest(int limit);
    bool areBuddies(const std::string& a, const std::string& b);
    std::vector<PlayerRecord> buddiesOf(const std::string& id);
    std::vector<BuddyRequest> pendingRequestsTo(const std::string& id);

private:
    Database& db_;
    const ChipRanks* ranks_ = nullptr;
    struct Kept {
        const ChipRanks* ranks = nullptr;
        uint64_t at = 0;  // the ranks' topChanges() when read
        int limit = 0;
        std::vector<PlayerRecord> rows;
    };
    std::optional<Kept> richest_;
};

}  // namespace server::store
