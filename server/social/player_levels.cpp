#include "server/social/player_levels.h"

#include <algorithm>

namespace server::social {

namespace {

// No level climbs past this; the points to the next one stay small enough for any counter.
constexpr int64_t kTopLevel = 999;

}  // namespace

int64_t pointsToNextLevel(int64_t level) { return 100 + 50 * std::clamp<int64_t>(level, 0, kTopLevel); }

LevelProgress levelProgress(int64_t lvc, int64_t ulp) {
    LevelProgress p;
    p.lvc = std::clamp<int64_t>(lvc, 0, kTopLevel);
    p.ulp = std::max<int64_t>(ulp, 0);
    p.tlp = pointsToNextLevel(p.lvc);
    return p;
}

LevelProgress afterGame(LevelProgress now, bool won) {
    LevelProgress p = levelProgress(now.lvc, now.ulp);
    p.ulp += won ? kPointsForAWin : kPointsForAGame;
    while (p.lvc < kTopLevel && p.ulp >= p.tlp) {
        p.ulp -= p.tlp;
        ++p.lvc;
        p.tlp = pointsToNextLevel(p.lvc);
    }
    if (p.lvc == kTopLevel) p.ulp = std::min(p.ulp, p.tlp);
    return p;
}

}  // namespace server::social
