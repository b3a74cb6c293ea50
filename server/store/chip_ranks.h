#pragma once
// Every player's chips, kept in order in memory, so a rank ("how many have more") costs
// microseconds at a million players where a COUNT over the table walks half of it. Rows are the
// players' rowids; whoever owns it feeds it what the table holds and every row written since.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace server::store {

// The players whose chips a ChipRanks' owner reads again: rowids written through the server's
// own connection, or everyone when another program changed the file.
struct WrittenPlayers {
    std::vector<int64_t> rows;
    bool everyone = false;
    bool empty() const { return rows.empty() && !everyone; }
};

class ChipRanks {
public:
    // Replaces everything with these (rowid, chips) pairs.
    void assign(const std::vector<std::pair<int64_t, int64_t>>& rows);
    // The row now holds `chips` (a new row, or one whose chips moved).
    void set(int64_t row, int64_t chips);
    // The row is gone; nothing happens for a row never set.
    void erase(int64_t row);
    // How many rows hold more than `chips`.
    int64_t richerThan(int64_t chips) const;
    int64_t size() const { return static_cast<int64_t>(chipsOf_.size()); }

    // From now on counts the calls that touched a row among the `count` richest (ties at the
    // border included), before the change or after it, a row whose chips stayed the same too:
    // whoever keeps a copy of those rows knows when it may be stale.
    void watchTop(int64_t count) { watched_ = count; }
    int64_t watchedTop() const { return watched_; }
    uint64_t topChanges() const { return topChanges_; }

private:
    void insertValue(int64_t chips);
    void eraseValue(int64_t chips);
    // The first block whose largest value is at least `chips` (the last one when none is).
    size_t blockFor(int64_t chips) const;
    // The least chips among the watched richest rows (the least possible when there are fewer).
    int64_t topBorder() const;

    // The chips of every row in ascending order, cut into blocks of a few thousand: a change
    // moves one block's tail, a rank adds block sizes, and neither touches a million values.
    std::vector<std::vector<int64_t>> blocks_;
    std::unordered_map<int64_t, int64_t> chipsOf_;
    int64_t watched_ = 0;
    uint64_t topChanges_ = 0;
};

}  // namespace server::store
