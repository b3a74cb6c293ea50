/*
 * Reads players and their buddy links from the database, turning each result row into a
 * PlayerRecord by column position. When a ChipRanks is set, a rank needs only the player's own
 * chips from the table, and the list of the richest is kept between calls for as long as the
 * ChipRanks' change counter stands still. Without one, both come from SQL each time.
 */
#include "server/store/player_queries.h"

namespace server::store {
namespace {

// The order is a contract: readPlayer takes these by position, and pendingRequestsTo spells out
// the same order with a table prefix. A new column must go into all three.
constexpr const char* kPlayerColumns = "id, fid, name, email, pp, chips, diamonds, lvc, ulp, tlp, tonkcount, hw, thp";

// `first` is the column where the player starts, for queries that select something else ahead of
// it.
PlayerRecord readPlayer(const Statement& row, int first = 0) {
    PlayerRecord p;
    p.id = row.text(first + 0);
    p.fid = row.text(first + 1);
    p.name = row.text(first + 2);
    p.email = row.text(first + 3);
    p.pp = row.text(first + 4);
    p.chips = row.integer(first + 5);
    p.diamonds = row.integer(first + 6);
    p.lvc = row.integer(first + 7);
    p.ulp = row.integer(first + 8);
    p.tlp = row.integer(first + 9);
    p.tonkcount = row.integer(first + 10);
    p.hw = row.integer(first + 11);
    p.thp = row.integer(first + 12);
    return p;
}

std::string selectPlayers(const char* tail) {
    return std::string("SELECT ") + kPlayerColumns + " FROM players " + tail;
}

// `where` becomes part of the SQL text and must hold ?1, while the key is only ever bound.
std::optional<PlayerRecord> findOne(Database& db, const char* where, const std::string& key) {
    Statement q = db.prepare(selectPlayers(where));
    q.bind(1, key);
    if (!q.step()) return std::nullopt;
    return readPlayer(q);
}

}  // namespace

std::optional<PlayerRecord> PlayerQueries::findById(const std::string& id) { return findOne(db_, "WHERE id = ?1", id); }

std::optional<PlayerRecord> PlayerQueries::findByFid(const std::string& fid) {
    return findOne(db_, "WHERE fid = ?1", fid);
}

int64_t PlayerQueries::chipsRank(const std::string& id) {
    if (ranks_) {
        Statement chips = db_.prepare("SELECT chips FROM players WHERE id = ?1");
        chips.bind(1, id);
        // Equal chips share a rank: among 900, 500 and 500, both of the latter are 1 + 1 = 2. An
        // unknown id gets 0, which no player can have.
        return chips.step() ? 1 + ranks_->richerThan(chips.integer(0)) : 0;
    }
    Statement q = db_.prepare(
        "SELECT 1 + (SELECT COUNT(*) FROM players o WHERE o.chips > p.chips)"
        " FROM players p WHERE p.id = ?1");
    q.bind(1, id);
    return q.step() ? q.integer(0) : 0;
}

std::vector<PlayerRecord> PlayerQueries::richest(int limit) {
    // The counter moves only for changes within the watched top. Watching 10, a list of 20 could
    // change at place 15 unnoticed, so such a list is never kept.
    const bool keep = ranks_ && limit <= ranks_->watchedTop();
    // The ChipRanks itself is compared too, since another one could have reached the same count.
    if (keep && richest_ && richest_->ranks == ranks_ && richest_->at == ranks_->topChanges() &&
        richest_->limit == limit)
        return richest_->rows;
    // Ties go by rowid, so the limit cuts between equal chips the same way each time.
    Statement q = db_.prepare(selectPlayers("ORDER BY chips DESC, rowid LIMIT ?1"));
    q.bind(1, int64_t{limit});
    std::vector<PlayerRecord> rows;
    while (q.step()) rows.push_back(readPlayer(q));
    if (keep) richest_ = Kept{ranks_, ranks_->topChanges(), limit, rows};
    return rows;
}

// One accepted row in either direction is enough.
bool PlayerQueries::areBuddies(const std::string& a, const std::string& b) {
    Statement q = db_.prepare(
        "SELECT 1 FROM buddies WHERE accepted = 1 AND"
        " ((from_id = ?1 AND to_id = ?2) OR (from_id = ?2 AND to_id = ?1))");
    q.bind(1, a).bind(2, b);
    return q.step();
}

// A player linked by rows in both directions still appears once.
std::vector<PlayerRecord> PlayerQueries::buddiesOf(const std::string& id) {
    Statement q =
        db_.prepare(selectPlayers("WHERE id IN (SELECT to_id FROM buddies WHERE accepted = 1 AND from_id = ?1"
                                  " UNION SELECT from_id FROM buddies WHERE accepted = 1 AND to_id = ?1)"
                                  " ORDER BY name, id"));
    q.bind(1, id);
    std::vector<PlayerRecord> rows;
    while (q.step()) rows.push_back(readPlayer(q));
    return rows;
}

std::vector<BuddyRequest> PlayerQueries::pendingRequestsTo(const std::string& id) {
    // Both tables have an id, so each column carries its table's prefix. The request's id comes
    // first, which is why readPlayer starts at 1 below.
    std::string sql = "SELECT b.id, ";
    for (const char* column : {"p.id", "p.fid", "p.name", "p.email", "p.pp", "p.chips", "p.diamonds", "p.lvc", "p.ulp",
                               "p.tlp", "p.tonkcount", "p.hw"}) {
        sql += column;
        sql += ", ";
    }
    sql +=
        "p.thp FROM buddies b JOIN players p ON p.id = b.from_id"
        " WHERE b.to_id = ?1 AND b.accepted = 0 ORDER BY b.id";
    Statement q = db_.prepare(sql);
    q.bind(1, id);
    std::vector<BuddyRequest> rows;
    while (q.step()) rows.push_back({q.integer(0), readPlayer(q, 1)});
    return rows;
}

}  // namespace server::store
