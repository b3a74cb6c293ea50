#pragma once
// The dispatcher's cases for what happens at the table beyond draws and discards: the gift
// choice, spreads, hits and released layoffs, the round's result and the game's winner.
class GS;

namespace table {

void registerRoundCases(GS& gs);

}  // namespace table
