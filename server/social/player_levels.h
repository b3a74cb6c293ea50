#pragma once
// Levels: every finished game earns level points (more for a win); a level is reached when its
// points are gathered, and each level asks for more than the one before. "lvc" is the level,
// "ulp" the points gathered toward the next one, "tlp" the points the next one needs.
#include <cstdint>

namespace server::social {

constexpr int64_t kPointsForAGame = 10;
constexpr int64_t kPointsForAWin = 30;

struct LevelProgress {
    int64_t lvc = 0;
    int64_t ulp = 0;
    int64_t tlp = 0;
};

// The points that lead from `level` to the next one.
int64_t pointsToNextLevel(int64_t level);
// The progress of a player as stored, with "tlp" always the target of its level.
LevelProgress levelProgress(int64_t lvc, int64_t ulp);
// After a finished game, won or not; may climb several levels.
LevelProgress afterGame(LevelProgress now, bool won);

}  // namespace server::social
