#pragma once
// What one step of the game produces besides the new state: the messages to the seats, the chips
// that move between wallets and the pot, and the timer the next phase runs on. The game logic only
// fills it; the table's director saves, sends and arms it.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace server::game {

struct GameMessage {
    std::string en;
    nlohmann::json data;
    int onlySeat = -1;    // >= 0: only this seat receives it
    int exceptSeat = -1;  // >= 0: every seat but this one receives it
};

struct ChipMove {
    int seat = -1;
    int64_t delta = 0;      // into the seat's wallet (negative: out of it, into the pot)
    const char* kind = "";  // what moved it, for the wallet's history: "bet", "gift", "win"
};

// A game came to its end: who played it (seats) and who won (-1: nobody).
struct FinishedGame {
    std::vector<int> seats;
    int winner = -1;
};

struct Effects {
    std::vector<GameMessage> messages;
    std::vector<ChipMove> chips;
    // Set when a new phase or turn began: its timer, in seconds.
    std::optional<double> timer;
    std::optional<FinishedGame> finished;

    void toAll(std::string en, nlohmann::json data) { messages.push_back({std::move(en), std::move(data)}); }
    void toSeat(int si, std::string en, nlohmann::json data) {
        messages.push_back({std::move(en), std::move(data), si, -1});
    }
    void toOthers(int si, std::string en, nlohmann::json data) {
        messages.push_back({std::move(en), std::move(data), -1, si});
    }
    void move(int si, int64_t delta, const char* kind) { chips.push_back({si, delta, kind}); }
};

}  // namespace server::game
