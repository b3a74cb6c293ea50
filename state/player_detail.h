#pragma once
// One player as the client knows it: the signed-in player (GS::player.myProfile) and every seat.
#include <optional>
#include <string>

struct UserLevel {
    int levelNumber = 0;   // "lvc"
    int ulplvlNumber = 0;  // "ulp"
    int tlplvlNumber = 0;  // "tlp"
};

struct PlayerDetail {
    std::string username;
    std::optional<std::string> useremail;  // only known after a social profile query
    long long userchips = 0;
    long long userdiamonds = 0;
    std::string _id;
    std::string fb_id;
    int si = -1;
    std::string profileUrl;  // an address containing "http", or a built-in avatar name
    int totalPlay = 0;
    int totalWin = 0;
    int tonkcount = 0;
    UserLevel LevelInfo;
    std::string drink;
    std::string s;

    // Whole percent of games won, "0" while either count is zero.
    std::string getWinPercentage() const;
};
