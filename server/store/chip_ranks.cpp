/*
 * Keeps the chips of all rows as one ascending sequence cut into sorted blocks, beside a map from
 * each row to its chips. A change first finds the row's old value in the map, since the blocks
 * hold bare values, then takes one copy of it out and puts the new one in. Ranks and the border of
 * the watched top are read from the blocks. No empty block may stay, because the searches read
 * each block's last value.
 */
#include "server/store/chip_ranks.h"

#include <algorithm>
#include <limits>

namespace server::store {
namespace {

// A block splits past twice this and joins its neighbour below a quarter of it.
constexpr size_t kBlock = 1024;

}  // namespace

void ChipRanks::assign(const std::vector<std::pair<int64_t, int64_t>>& rows) {
    ++topChanges_;
    chipsOf_.clear();
    chipsOf_.reserve(rows.size());
    std::vector<int64_t> values;
    values.reserve(rows.size());
    for (const auto& [row, chips] : rows) {
        auto [at, fresh] = chipsOf_.try_emplace(row, chips);
        if (!fresh) continue;  // a rowid is unique in its table; the first one counts
        values.push_back(chips);
    }
    std::sort(values.begin(), values.end());
    blocks_.clear();
    // 2500 values give blocks of 1024, 1024 and 452; no rows give no blocks.
    for (size_t from = 0; from < values.size(); from += kBlock) {
        const size_t to = std::min(values.size(), from + kBlock);
        blocks_.emplace_back(values.begin() + static_cast<std::ptrdiff_t>(from),
                             values.begin() + static_cast<std::ptrdiff_t>(to));
    }
}

void ChipRanks::set(int64_t row, int64_t chips) {
    // Taken before the change, and both the old and the new chips are held against it. Watching 2
    // of 900, 500 and 300, the border is 500: moving 300 to 600 counts, to 400 does not.
    const int64_t border = topBorder();
    auto [at, fresh] = chipsOf_.try_emplace(row, chips);
    if (chips >= border || (!fresh && at->second >= border)) ++topChanges_;
    if (!fresh) {
        // Comes after the count above, because a copy of the top rows may hold other columns that
        // changed.
        if (at->second == chips) return;
        eraseValue(at->second);
        at->second = chips;
    }
    insertValue(chips);
}

void ChipRanks::erase(int64_t row) {
    auto at = chipsOf_.find(row);
    if (at == chipsOf_.end()) return;
    if (at->second >= topBorder()) ++topChanges_;
    eraseValue(at->second);
    chipsOf_.erase(at);
}

int64_t ChipRanks::richerThan(int64_t chips) const {
    int64_t notMore = 0;
    for (const std::vector<int64_t>& block : blocks_) {
        if (block.back() <= chips) {
            notMore += static_cast<int64_t>(block.size());
            continue;
        }
        // The first block ending above `chips` holds the boundary, and all later values are
        // larger. For blocks {10, 20} and {20, 30} and 20 chips: 2 + 1 are not more, so 1 of 4 is
        // richer.
        notMore += std::upper_bound(block.begin(), block.end(), chips) - block.begin();
        break;
    }
    return size() - notMore;
}

int64_t ChipRanks::topBorder() const {
    if (watched_ <= 0) return std::numeric_limits<int64_t>::max();
    int64_t seen = 0;
    for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block) {
        // Counts back from the richest end. Watching 3 with blocks {1, 5} and {7, 9}: the last
        // gives 2, then index 2 - 1 = 1 gives 5.
        if (seen + static_cast<int64_t>(block->size()) >= watched_)
            return (*block)[block->size() - static_cast<size_t>(watched_ - seen)];
        seen += static_cast<int64_t>(block->size());
    }
    return std::numeric_limits<int64_t>::min();  // fewer rows than watched: any row is in the top
}

size_t ChipRanks::blockFor(int64_t chips) const {
    auto at = std::lower_bound(blocks_.begin(), blocks_.end(), chips,
                               [](const std::vector<int64_t>& block, int64_t c) { return block.back() < c; });
    // Chips above every value extend the last block. The blocks must not be empty here, or the
    // index would wrap around.
    if (at == blocks_.end()) return blocks_.size() - 1;
    return static_cast<size_t>(at - blocks_.begin());
}

void ChipRanks::insertValue(int64_t chips) {
    if (blocks_.empty()) {
        blocks_.push_back({chips});
        return;
    }
    const size_t b = blockFor(chips);
    std::vector<int64_t>& block = blocks_[b];
    block.insert(std::upper_bound(block.begin(), block.end(), chips), chips);
    if (block.size() <= 2 * kBlock) return;
    // At 2049 values the lower block keeps 1024 and the new one gets 1025. The insert into blocks_
    // may move the blocks, so `block` is not used after it.
    std::vector<int64_t> upper(block.begin() + kBlock, block.end());
    block.resize(kBlock);
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
}

void ChipRanks::eraseValue(int64_t chips) {
    const size_t b = blockFor(chips);
    std::vector<int64_t>& block = blocks_[b];
    // Present: every value here came from a row that chipsOf_ still holds.
    block.erase(std::lower_bound(block.begin(), block.end(), chips));
    if (block.empty()) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
        return;
    }
    // Only the right neighbour is joined, so the last block may stay small. A pair that would pass
    // 2048 values together stays apart, as it would soon split again.
    if (block.size() >= kBlock / 4 || b + 1 >= blocks_.size()) return;
    std::vector<int64_t>& next = blocks_[b + 1];
    if (block.size() + next.size() > 2 * kBlock) return;
    block.insert(block.end(), next.begin(), next.end());
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1);
}

}  // namespace server::store
