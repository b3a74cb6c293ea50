#pragma once
// One table: its terms (stake, seats, layoff value, mode, kind), who sits where, and the state of
// the game played there. Knows the "JT" player object of a seat.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/game/game_state.h"

namespace server::game {

// What a join request asks for; public tables are matched on all of it.
struct TableTerms {
    int64_t bv = 1;                     // stake
    int ms = 2;                         // seats
    std::string mode = "normal";        // "normal" or "express"
    int manaa = 51;                     // layoff value
    std::string gameType = "freePlay";  // "freePlay" or "chipsPlay"
    int isdrink = 0;                    // 1: a "chipsPlay" game begins with the gift choice
    bool operator==(const TableTerms&) const = default;
};

struct SeatedPlayer {
    std::string id;
    std::string name;
    std::string pp;
    int64_t chips = 0;
    bool isBot = false;
    std::string s;      // status in the running round; empty between rounds
    std::string drink;  // table gift
};

class Table {
public:
    Table(std::string id, TableTerms terms, bool isPrivate, std::string joinCode);

    const std::string& id() const { return id_; }
    const TableTerms& terms() const { return terms_; }
    bool isPrivate() const { return isPrivate_; }
    const std::string& joinCode() const { return joinCode_; }

    // The lowest free seat index, or nothing when the table is full.
    std::optional<int> freeSeat() const;
    // Seats the player on the lowest free seat; returns the seat index (nothing when full).
    std::optional<int> seat(SeatedPlayer player);
    // Seats the player on this seat if it is free (a table restored after a restart).
    bool seatAt(int seatIndex, SeatedPlayer player);
    // Frees the player's seat; false when the player is not here.
    bool remove(const std::string& playerId);
    std::optional<int> seatOf(const std::string& playerId) const;
    const SeatedPlayer* player(int seatIndex) const;
    SeatedPlayer* player(int seatIndex);
    bool isFull() const { return playerCount() == terms_.ms; }
    bool playsForGifts() const { return terms_.gameType == "chipsPlay" && terms_.isdrink == 1; }

    int playerCount() const;
    int humanCount() const;
    std::vector<std::string> humanIds() const;

    // The "ui" object of one seat, also the "JT" payload.
    nlohmann::json playerJson(int seatIndex) const;

    GameState game;

private:
    std::string id_;
    TableTerms terms_;
    bool isPrivate_;
    std::string joinCode_;
    std::vector<std::optional<SeatedPlayer>> seats_;
};

}  // namespace server::game
