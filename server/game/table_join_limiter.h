#pragma once
// Counts wrong private-table join codes per key (a player, an address) over a fixed window, so
// nobody can try codes one after another until one opens a stranger's table.
#include <string>
#include <unordered_map>

namespace server::game {

class TableJoinLimiter {
public:
    // `failures` wrong codes are allowed in `windowSeconds` from the first of them; after that the
    // key waits for the window to pass. A window of 0 allows everything.
    TableJoinLimiter(int failures, double windowSeconds);

    // Seconds until `key` may try a code again; 0 when it may now.
    double waitFor(const std::string& key, double now);
    void failed(const std::string& key, double now);

private:
    struct Window {
        double started = 0;
        int failures = 0;
    };
    // Drops the windows that have passed, once the map has doubled since the last time, so keys
    // that never come back cost nothing for long and the sweeps cost O(1) per failure.
    void forgetPassed(double now);

    int failures_;
    double window_;
    std::unordered_map<std::string, Window> windows_;
    size_t sweepAt_ = 64;
};

}  // namespace server::game
