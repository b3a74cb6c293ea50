#pragma once
// Winner: one player's line of a round or game result, as the score sheet reads it.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

struct Winner {
    nlohmann::json pointsList = nlohmann::json::array();
    int totalPoints = 0;
    std::string name;
    std::string uid;
    std::string pp;
    bool isWin = false;
    bool isRoundWinner = false;
    int64_t winningChips = 0;

    // From one entry of "pi"; an entry without "_id" names its player in its "ui" object.
    static Winner fromJson(const nlohmann::json& entry);
};
