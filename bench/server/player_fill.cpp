/*
 * Writes numbered player rows whose chips come from a fixed seed, so with one build a smaller fill
 * matches the first rows of a larger one.
 */
#include "bench/server/player_fill.h"

#include <algorithm>
#include <random>

#include "server/store/player_store.h"

namespace server::bench {

std::string filledPlayerId(int64_t index) {
    const std::string n = std::to_string(index);
    // Zeros pad the number to 20 digits, so ids sort as text in number order: 42 becomes "fill",
    // 18 zeros, then "42".
    return "fill" + std::string(20 - std::min<size_t>(20, n.size()), '0') + n;
}

void fillPlayers(const std::string& path, int64_t count) {
    store::PlayerStore players(path);  // the schema, as the server makes it
    store::Database& db = players.database();
    store::Transaction tx(db);
    std::mt19937_64 rng(1'000'000);
    std::uniform_int_distribution<int64_t> rich(0, 10'000'000);
    for (int64_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // For i = 99 the row gets hw 49 and thp 49 + 1 = 50; thp is never below hw.
        db.prepare(
              "INSERT INTO players (id, fid, name, email, pp, chips, diamonds, hw, thp)"
              " VALUES (?1, ?2, ?3, '', '3', ?4, 10, ?5, ?6)")
            .bind(1, filledPlayerId(i))
            .bind(2, "fill-" + n)
            .bind(3, "Player " + n)
            .bind(4, rng() % 3 == 0 ? int64_t{5000} : rich(rng))
            .bind(5, int64_t(i % 50))
            .bind(6, int64_t(i % 50 + i % 7))
            .run();
    }
    tx.commit();
}

}  // namespace server::bench
