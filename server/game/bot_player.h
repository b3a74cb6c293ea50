#pragma once
// tonk-server's bots play the rules' bot strategy (rules/bot_strategy.h), the one the client's
// --bot plays: these adapt a seat's names to it and apply its moves through the same judge as a
// player's requests.
#include <cstdint>
#include <functional>
#include <string>

#include "server/game/game_state.h"
#include "server/game/turn_judge.h"

namespace server::game {

// Whether the bot on seat `si` draws from the open pile rather than the closed deck.
bool botTakesOpenCard(const GameState& state, int si, int threshold);

// Lays, hits and discards for the bot holding the turn (after its draw). A refused spread or hit
// ends the melding and goes to `onRefused` with the judge's reason; a refused discard is thrown.
TurnEnd finishBotTurn(TurnJudge& judge, const GameState& state, int si, int threshold,
                      const std::function<void(const std::string&)>& onRefused = {});

// The gift a bot picks (its id), or "" when it picks none.
std::string botGift(int64_t chips);

}  // namespace server::game
