/*
 * Keeps a failure count per key, with the caller supplying the clock in seconds: failed() starts
 * or raises a key's count, and waitFor() reads it without changing anything.
 */
#include "server/game/table_join_limiter.h"

#include <algorithm>

namespace server::game {

TableJoinLimiter::TableJoinLimiter(int failures, double windowSeconds) : failures_(failures), window_(windowSeconds) {}

double TableJoinLimiter::waitFor(const std::string& key, double now) {
    auto it = windows_.find(key);
    if (it == windows_.end() || it->second.failures < failures_) return 0;
    // With 3 failures allowed in 60 s, failures at 0, 10 and 20 make a call at 25 wait 0 + 60 - 25
    // = 35; max() covers a window that has passed but is not yet swept.
    return std::max(0.0, it->second.started + window_ - now);
}

void TableJoinLimiter::failed(const std::string& key, double now) {
    if (window_ <= 0) return;
    Window& w = windows_[key];
    if (w.failures == 0 || now - w.started >= window_) w = Window{now, 0};
    ++w.failures;
    if (windows_.size() >= sweepAt_) forgetPassed(now);
}

void TableJoinLimiter::forgetPassed(double now) {
    for (auto it = windows_.begin(); it != windows_.end();)
        it = now - it->second.started >= window_ ? windows_.erase(it) : std::next(it);
    sweepAt_ = std::max<size_t>(64, windows_.size() * 2);
}

}  // namespace server::game
