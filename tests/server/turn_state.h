#pragma once
// A hand-made table state for the tests of single moves: two seats in a running round, seat 0 to
// play, a short closed deck and one card on the open pile.
#include <string>
#include <utility>
#include <vector>

#include "server/game/game_state.h"

namespace server::game {

inline GameState turnState(std::vector<std::string> hand0,
                           std::vector<std::string> hand1 = {"2-f-2", "2-f-3", "2-f-4"}) {
    GameState state(2);
    state.phase = Phase::Turns;
    state.turn = 0;
    state.closedDeck = {"1-c-9", "2-k-13"};
    state.openPile = {"1-f-8"};
    for (int si = 0; si < 2; ++si) {
        state.seats[si].inGame = state.seats[si].inRound = state.seats[si].playedGame = true;
    }
    state.seats[0].hand = std::move(hand0);
    state.seats[1].hand = std::move(hand1);
    return state;
}

}  // namespace server::game
