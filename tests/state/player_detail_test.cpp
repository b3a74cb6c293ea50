/*
 * Checks the values a freshly built PlayerDetail starts with and the text its win percentage gives
 * for wins and games played.
 */
#include "state/player_detail.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayerDetail, Defaults) {
    PlayerDetail p;
    EXPECT_EQ(p.si, -1);
    EXPECT_FALSE(p.useremail.has_value());
    EXPECT_EQ(p.userchips, 0);
    EXPECT_EQ(p.LevelInfo.levelNumber, 0);
}

TEST(PlayerDetail, WinPercentage) {
    struct Case {
        int play, win;
        const char* text;
    };
    // The fraction is cut, not rounded: 3 wins in 7 is 42.86 and expects 42. Zero plays expects 0
    // even with 4 wins.
    const Case cases[] = {{7, 3, "42"}, {0, 0, "0"}, {5, 0, "0"}, {0, 4, "0"}, {4, 4, "100"}, {3, 2, "66"}};
    for (const auto& c : cases) {
        PlayerDetail p;
        p.totalPlay = c.play;
        p.totalWin = c.win;
        EXPECT_EQ(p.getWinPercentage(), c.text) << c.win << "/" << c.play;
    }
}

}  // namespace
