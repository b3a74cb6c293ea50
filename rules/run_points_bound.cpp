#include "rules/run_points_bound.h"

#include <algorithm>
#include <array>

namespace rules {

namespace {

// Points of the values 1..v, each capped at 10 as in a spread.
constexpr std::array<int, 15> kPointsUpTo = [] {
    std::array<int, 15> sums{};
    for (int v = 1; v < 15; ++v) sums[v] = sums[v - 1] + std::min(v, 10);
    return sums;
}();

}  // namespace

void RunNaturals::add(int value) {
    if (value == 1) {
        ++aces;
        return;
    }
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
}

int runPointsBound(const RunNaturals& naturals, int cards) {
    if (cards < 1 || cards > 14 || naturals.aces > 2) return -1;
    // The highest top that still holds every natural gives the most: points never fall as the
    // run moves up.
    for (int top = 14; top >= cards && top >= naturals.highest; --top) {
        const int bottom = top - cards + 1;
        if (bottom > naturals.lowest) continue;
        const bool aceLow = bottom == 1;
        const bool aceHigh = top == 14;
        const bool acesFit = naturals.aces == 0 || (naturals.aces == 1 && (aceLow || aceHigh)) || (aceLow && aceHigh);
        if (acesFit) return kPointsUpTo[top] - kPointsUpTo[bottom - 1];
    }
    return -1;
}

}  // namespace rules
