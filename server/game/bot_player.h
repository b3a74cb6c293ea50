#pragma once
// How a bot plays its turn with the table's own rules: it takes the open pile's top card when that
// makes its best spreads worth more, still after the discard it would then make, lays the spread
// finder's spreads once they reach the threshold (or at once after it), hits what the rules allow,
// and discards the highest card its best spreads leave out, never the one it just took from the
// open pile while it holds another. Its moves go through the same judge as a player's requests.
#include <string>

#include "cards/deck.h"
#include "server/game/game_state.h"
#include "server/game/turn_judge.h"

namespace server::game {

// Whether the bot on seat `si` draws from the open pile rather than the closed deck.
bool botTakesOpenCard(const GameState& state, int si, int threshold);

// Lays, hits and discards for the bot holding the turn (after its draw).
TurnEnd finishBotTurn(TurnJudge& judge, const GameState& state, int si, int threshold);

// The gift a bot picks (its id), or "" when it picks none.
std::string botGift(int64_t chips, const cards::UniformRandom& random);

}  // namespace server::game
