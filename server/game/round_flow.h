#pragma once
// The course of a game at one table: the countdown, the gift choice, boots and the deal, the
// play-or-check choices, turn after turn, the round's result, the next round and the game's end.
// Works on the table's state and reports through Effects; timers, saving and sending are the
// director's.
#include <string>

#include "cards/deck.h"
#include "server/game/game_effects.h"
#include "server/game/table.h"
#include "server/game/turn_judge.h"

namespace server::game {

struct PlayRules {
    double countdownSeconds = 5;  // "RST"
    double choiceSeconds = 15;    // gifts, play or check
    double turnSeconds = 10;      // "STT"
    double nextRoundSeconds = 5;  // "NRT"
    double dealCardSeconds = 0.12;
    double dealPauseSeconds = 1;
    int checkPenalty = 25;
    int gameLimit = 101;  // a normal game's total that puts a player out
    bool showOtherHands = false;
};

class RoundFlow {
public:
    RoundFlow(Table& table, const PlayRules& rules, const cards::UniformRandom& random, Effects& fx);

    // A seat was filled: a waiting table that is now full begins a game.
    void seatsChanged();
    // The running phase's timer ran out.
    void timerRanOut();
    void chooseGift(int si, const std::string& giftId);
    void choosePlayCheck(int si, bool play);
    // After a move of the turn holder that may end the turn.
    void turnEnded(TurnEnd end);
    // The player on seat `si` leaves the table; called while the seat is still taken.
    void playerLeaving(int si);

    TurnJudge judge();

private:
    void startCountdown();
    void startGifts();
    void deal();
    void askPlayCheck(int si);
    void afterPlayCheck(int si);
    void beginTurns();
    void startTurn(int si, bool first);
    void endRound(int winner);
    void endGame(int winner);
    void finishGame(int winner);
    int lowestDeadwood(int after) const;
    int inGameCount() const;
    void setTimer(double seconds);

    Table& table_;
    GameState& state_;
    const PlayRules& rules_;
    const cards::UniformRandom& random_;
    Effects& fx_;
};

}  // namespace server::game
