#pragma once
// A players' file of any size for the benches, made in seconds: one transaction of prepared
// inserts into a file PlayerStore has set up. Chips are spread the way a live game spreads them:
// a third still at the starting 5,000, the rest anywhere up to ten million, so ranks tie and
// differ both.
#include <cstdint>
#include <string>

namespace server::bench {

// Adds `count` players (social ids "fill-0", "fill-1", ...) to the file at `path`.
void fillPlayers(const std::string& path, int64_t count);
// The player id fillPlayers() gives its player number `index`.
std::string filledPlayerId(int64_t index);

}  // namespace server::bench
