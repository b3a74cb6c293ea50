/*
 * Turns the win count into a whole percent, rounded down: 2 wins in 3 give 66.
 */
#include "state/player_detail.h"

std::string PlayerDetail::getWinPercentage() const {
    if (totalPlay == 0 || totalWin == 0) return "0";
    return std::to_string(100LL * totalWin / totalPlay);
}
