#pragma once
// The dispatcher's cases for what happens at the table beyond draws and discards: the gift
// choice, spreads, hits and released layoffs, the round's result and the game's winner. They
// belong to the table screen.
class Dispatcher;
class GS;
class PlayUI;

namespace table {

void registerRoundCases(Dispatcher& dispatcher, PlayUI& play, GS& gs);

}  // namespace table
