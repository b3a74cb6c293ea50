/*
 * Carries one table's game from phase to phase, mostly driven by timerRanOut and by the players'
 * choices. A round runs from deal through the play-or-check questions to the turns, and endRound
 * either opens a pause before the next round or hands over to endGame. The phase and turn in the
 * table's GameState decide what each call may do, so a step sets them together with its timer.
 * Messages, chip moves, the timer length and the finished game are only noted in Effects; no clock
 * is started here.
 */
#include "server/game/round_flow.h"

#include <algorithm>

#include "protocol/event_codes.h"
#include "server/game/card_faces.h"
#include "server/game/gift_catalogue.h"
#include "server/game/request_fields.h"
#include "server/game/score_sheet.h"

namespace server::game {

using nlohmann::json;

namespace {

// The starter is dealt 15 cards and the others 14; the extra card takes the place of the starter's
// first draw.
constexpr int kFirstHand = 15;
constexpr int kHand = 14;

}  // namespace

// Holds references only, and state_ is the table's own game, so the table, rules, random source
// and effects must all outlive this object.
RoundFlow::RoundFlow(Table& table, const PlayRules& rules, const cards::UniformRandom& random, Effects& fx)
    : table_(table), state_(table.game), rules_(rules), random_(random), fx_(fx) {}

TurnJudge RoundFlow::judge() { return TurnJudge(state_, table_.terms().manaa, rules_.showOtherHands, fx_); }

// The length is kept in the game state as well as in the effects, so both must be set together;
// change it only through here.
void RoundFlow::setTimer(double seconds) {
    state_.phaseSeconds = seconds;
    fx_.timer = seconds;
}

int RoundFlow::inGameCount() const {
    int count = 0;
    for (const SeatGame& s : state_.seats) count += s.inGame ? 1 : 0;
    return count;
}

// Only a waiting table reacts. Someone who sits down during a running game changes nothing here
// and has inGame false until a new game starts.
void RoundFlow::seatsChanged() {
    if (state_.phase == Phase::Waiting && table_.isFull()) startCountdown();
}

// Serves both a new game and the next round. endGame clears inGame on every seat, so a count of 0
// means a new game with fresh seats and round 0; otherwise totals and the round number are kept.
void RoundFlow::startCountdown() {
    if (inGameCount() == 0) {
        // A new game: everyone seated now plays it.
        for (int si = 0; si < state_.seatCount(); ++si) {
            SeatGame fresh;
            fresh.inGame = fresh.playedGame = table_.player(si) != nullptr;
            state_.seats[static_cast<size_t>(si)] = fresh;
        }
        state_.round = 0;
    }
    state_.phase = Phase::Countdown;
    state_.turn = -1;
    fx_.toAll(transport::en::RTS, json::object());
    setTimer(rules_.countdownSeconds);
}

void RoundFlow::timerRanOut() {
    switch (state_.phase) {
        // playerLeaving can fall back to Waiting without setting a new timer, so a timeout in this
        // phase must do nothing.
        case Phase::Waiting: return;
        case Phase::Countdown:
            // Gifts are offered once a game: round is still 0 only before the first deal.
            if (state_.round == 0 && table_.playsForGifts()) startGifts();
            else deal();
            return;
        // Seats that chose no gift in time play on without one and pay nothing for it.
        case Phase::Gifts: deal(); return;
        case Phase::Dealing:
            // The search begins after the seat it is given, so starting one before the starter
            // lets the starter be asked first. Adding seatCount keeps the number from going
            // negative: starter 0 of 4 gives 3, and the search goes on at 0.
            askPlayCheck(state_.nextSeat(state_.starter - 1 + state_.seatCount(), [&](int s) {
                const SeatGame& seat = state_.seats[static_cast<size_t>(s)];
                return seat.inRound && !seat.asked;
            }));
            return;
        case Phase::CheckPlay:
            choosePlayCheck(state_.turn, true);  // no answer: the player plays
            return;
        case Phase::Turns:
            judge().timeOut();
            turnEnded(TurnEnd::Goes);
            return;
        case Phase::RoundOver:
            // Two or more still in the game means another round, even with empty seats. After
            // endGame nobody is in, so only a full table goes straight on to a new game.
            if (inGameCount() >= 2 || table_.isFull()) {
                startCountdown();
            } else {
                state_.phase = Phase::Waiting;
                state_.turn = -1;
            }
            return;
    }
}

void RoundFlow::startGifts() {
    state_.phase = Phase::Gifts;
    fx_.toAll(transport::en::selectingDrink, {{"giftList", giftListJson()}, {"Timer", rules_.choiceSeconds}});
    setTimer(rules_.choiceSeconds);
}

// All refusals come before the first change, so a refused choice leaves chips, pot and seat as
// they were. The price goes from the player to the pot, and the last choice deals at once instead
// of waiting for the timer.
void RoundFlow::chooseGift(int si, const std::string& giftId) {
    if (state_.phase != Phase::Gifts) throw RequestError("Gifts are chosen only before a game.");
    SeatGame& seat = state_.seats.at(static_cast<size_t>(si));
    if (!seat.inGame) throw RequestError("You are not playing this game.");
    // One gift a game: a second choice (a client back after a lost connection or a restart may
    // offer the store again) would take its price too and leave the seat with one gift.
    if (seat.choseGift) throw RequestError("You have chosen your gift for this game.");
    const Gift* gift = findGift(giftId);
    if (!gift) throw RequestError("There is no such gift.");
    SeatedPlayer* player = table_.player(si);
    if (player->chips < gift->price)
        throw RequestError("You need " + std::to_string(gift->price) + " chips for this gift.");
    player->chips -= gift->price;
    fx_.move(si, -gift->price, "gift");
    state_.pot += gift->price;
    player->drink = gift->name();
    seat.choseGift = true;
    fx_.toAll(transport::en::selectDrink,
              {{"si", si}, {"name", player->drink}, {"pv", state_.pot}, {"chips", player->chips}, {"_id", gift->id}});
    // Seats outside the game count as done, or an empty seat would hold up the deal until the
    // timer.
    const bool everyone = std::all_of(state_.seats.begin(), state_.seats.end(),
                                      [](const SeatGame& s) { return !s.inGame || s.choseGift; });
    if (everyone) deal();
}

// Opens a round: picks the starter, collects boots, deals and shows each seated player the hands.
// It can end the game instead, when fewer than two players can pay the boot.
void RoundFlow::deal() {
    state_.round += 1;
    const int n = state_.seatCount();
    auto inGame = [&](int s) { return state_.seats[static_cast<size_t>(s)].inGame; };
    if (state_.round == 1) {
        // With 4 seats, 0.6 gives 2.4 and so seat 2. The remainder keeps the pick in range even if
        // the random source returns exactly 1. A seat not in the game passes the start on to the
        // next one that is.
        const int pick = static_cast<int>(random_() * n) % n;
        state_.starter = inGame(pick) ? pick : state_.nextSeat(pick, inGame);
    } else {
        state_.starter = state_.nextSeat(state_.starter, inGame);
    }

    const int64_t boot = table_.terms().bv;
    const bool chips = table_.terms().gameType == "chipsPlay";
    if (chips) {
        // A player who cannot pay the boot is out of the game.
        for (int si = 0; si < n; ++si)
            if (inGame(si) && table_.player(si)->chips < boot) state_.seats[static_cast<size_t>(si)].inGame = false;
        if (inGameCount() < 2) {
            const auto last =
                std::find_if(state_.seats.begin(), state_.seats.end(), [](const SeatGame& s) { return s.inGame; });
            endGame(last == state_.seats.end() ? -1 : static_cast<int>(last - state_.seats.begin()));
            return;
        }
        // The starter was picked before the boot check and may just have been put out by it.
        if (!inGame(state_.starter)) state_.starter = state_.nextSeat(state_.starter, inGame);
    }

    state_.spreads.clear();
    state_.openPile.clear();
    state_.outOfPlay.clear();
    state_.closedDeck = shuffledDeck(random_);
    state_.lastWinner = -1;
    // Seats of this round in dealing order, starter first. Boots, cards and the messages below all
    // follow it.
    std::vector<int> order;
    for (int step = 0; step < n; ++step) {
        const int si = (state_.starter + step) % n;
        SeatGame& s = state_.seats[static_cast<size_t>(si)];
        // Runs for seats out of the game too, so no hand or flag from the last round survives.
        // Points and totals are left alone, as they belong to the whole game.
        s.hand.clear();
        s.inRound = s.inGame;
        s.asked = s.checked = s.drawn = s.passed = false;
        s.manna = 0;
        if (!s.inRound) continue;
        order.push_back(si);
        if (chips) {
            table_.player(si)->chips -= boot;
            fx_.move(si, -boot, "bet");
            state_.pot += boot;
        }
    }
    fx_.toAll(transport::en::CBV, {{"s", order}, {"bv", boot}, {"pv", state_.pot}});

    int dealt = 0;
    for (int card = 0; card < kFirstHand; ++card)
        for (int si : order) {
            // The fifteenth pass (card 14) serves only the starter. Two players take 14 + 15 = 29
            // cards, four take 57.
            if (card == kHand && si != state_.starter) continue;
            state_.seats[static_cast<size_t>(si)].hand.push_back(state_.closedDeck.back());
            state_.closedDeck.pop_back();
            ++dealt;
        }
    // One message per seated viewer, including those not in the round. A hidden hand keeps its
    // length, with kHiddenCard in place of each card, so clients still see how many cards each
    // player holds.
    for (int viewer = 0; viewer < n; ++viewer) {
        if (!table_.player(viewer)) continue;
        json hands = json::array();
        for (int si : order) {
            const std::vector<std::string>& hand = state_.seats[static_cast<size_t>(si)].hand;
            const bool shown = si == viewer || rules_.showOtherHands;
            hands.push_back({{"si", si}, {"cards", shown ? hand : std::vector<std::string>(hand.size(), kHiddenCard)}});
        }
        fx_.toSeat(viewer, transport::en::SDC,
                   {{"s", std::move(hands)}, {"deckCount", static_cast<int>(state_.closedDeck.size())}});
    }
    state_.phase = Phase::Dealing;
    state_.turn = -1;
    // Leaves time to show the deal: with the default rules, 29 cards give 29 * 0.12 + 1 = 4.48
    // seconds.
    setTimer(dealt * rules_.dealCardSeconds + rules_.dealPauseSeconds);
}

void RoundFlow::askPlayCheck(int si) {
    state_.phase = Phase::CheckPlay;
    state_.turn = si;
    fx_.toAll(transport::en::CPT, {{"nt", si}, {"Timer", rules_.choiceSeconds}});
    setTimer(rules_.choiceSeconds);
}

// Also called by the timer for the seat whose turn it is. The phase and turn checks refuse a late
// or repeated answer, since turn has moved on by then.
void RoundFlow::choosePlayCheck(int si, bool play) {
    if (state_.phase != Phase::CheckPlay) throw RequestError("The choice to play or check is not open now.");
    if (si != state_.turn) throw RequestError("It is not your turn to choose.");
    SeatGame& seat = state_.seats.at(static_cast<size_t>(si));
    seat.asked = true;
    seat.checked = !play;
    fx_.toAll(transport::en::selectPlayCheck, {{"si", si}, {"playCheckStatus", play ? "play" : "check"}});
    afterPlayCheck(si);
}

// Goes on from seat `from` after it answered or left: ends the round, asks the next seat, or
// begins the turns once nobody is left to ask.
void RoundFlow::afterPlayCheck(int from) {
    // Seats not asked yet count as playing: when only one can still play, it wins at once.
    if (state_.playingCount() == 1) {
        endRound(state_.nextSeat(from, [&](int s) { return state_.isPlaying(s); }));
        return;
    }
    const int next = state_.nextSeat(from, [&](int s) {
        const SeatGame& seat = state_.seats[static_cast<size_t>(s)];
        return seat.inRound && !seat.asked;
    });
    if (next < 0) beginTurns();
    else askPlayCheck(next);
}

// Only the starter can have the first turn. If the starter checked or left, the next playing seat
// gets an ordinary turn and has to draw.
void RoundFlow::beginTurns() {
    state_.phase = Phase::Turns;
    if (state_.isPlaying(state_.starter)) startTurn(state_.starter, true);
    else startTurn(state_.nextSeat(state_.starter, [&](int s) { return state_.isPlaying(s); }), false);
}

void RoundFlow::startTurn(int si, bool first) {
    state_.turn = si;
    state_.firstTurn = first;
    // On the first turn the draw counts as done, because the starter already holds the fifteenth
    // card.
    state_.seats[static_cast<size_t>(si)].drawn = first;
    fx_.toAll(
        transport::en::UTS,
        {{"nt", si}, {"isFirstTurn", first ? 1 : 0}, {"ap", state_.playingCount()}, {"Timer", rules_.turnSeconds}});
    setTimer(rules_.turnSeconds);
}

// A win is looked at before the empty deck, so a player who wins as the deck runs out still takes
// the round. Without a win, an empty closed deck gives it to the lowest deadwood.
void RoundFlow::turnEnded(TurnEnd end) {
    if (end == TurnEnd::Won) {
        endRound(state_.turn);
    } else if (state_.closedDeck.empty()) {
        endRound(lowestDeadwood(state_.turn));
    } else {
        startTurn(state_.nextSeat(state_.turn, [&](int s) { return state_.isPlaying(s); }), false);
    }
}

// Looks at the seats after `after` in order and at `after` itself last. Only a strictly lower
// count replaces the best, so a tie goes to the seat met first: after seat 1, equal hands on 2 and
// 0 give seat 2.
int RoundFlow::lowestDeadwood(int after) const {
    int best = -1;
    int bestPoints = 0;
    for (int step = 1; step <= state_.seatCount(); ++step) {
        const int si = (after + step) % state_.seatCount();
        if (!state_.isPlaying(si)) continue;
        const int points = deadwood(state_.seats[static_cast<size_t>(si)].hand);
        if (best < 0 || points < bestPoints) {
            best = si;
            bestPoints = points;
        }
    }
    return best;
}

void RoundFlow::endRound(int winner) {
    for (int si = 0; si < state_.seatCount(); ++si) {
        SeatGame& s = state_.seats[static_cast<size_t>(si)];
        // Players already out still get an entry of 0, so every points list stays one entry per
        // round.
        if (!s.playedGame) continue;
        int points = 0;
        // The winner scores 0, a player who checked takes the fixed penalty whatever the hand, and
        // the rest take their deadwood.
        if (s.inRound && si != winner) points = s.checked ? rules_.checkPenalty : deadwood(s.hand);
        s.points.push_back(points);
        s.total += points;
    }
    const bool express = table_.terms().mode == "express";
    // With the default limit of 101, a total of 90 plus a penalty of 25 makes 115 and puts the
    // player out. Express games skip this, as they end after one round.
    if (!express)
        for (SeatGame& s : state_.seats)
            if (s.inGame && s.total >= rules_.gameLimit) s.inGame = false;
    state_.lastWinner = winner;
    fx_.toAll(transport::en::roundResult, {{"pi", scoreSheet(table_, winner, -1, 0, rules_.gameLimit)},
                                           {"round", state_.round},
                                           {"winnerSi", winner},
                                           {"pv", state_.pot}});
    if (express || inGameCount() <= 1) {
        int gameWinner = winner;
        // In a normal game the winner is the one player still in, found by seat; an express game
        // goes to the round's winner.
        if (!express) {
            const auto last =
                std::find_if(state_.seats.begin(), state_.seats.end(), [](const SeatGame& s) { return s.inGame; });
            if (last != state_.seats.end()) gameWinner = static_cast<int>(last - state_.seats.begin());
        }
        endGame(gameWinner);
        return;
    }
    state_.phase = Phase::RoundOver;
    state_.turn = -1;
    setTimer(rules_.nextRoundSeconds);
}

// Pays the pot, reports the result and closes the game. A winner of -1 means nobody, and then the
// pot is not paid out.
void RoundFlow::endGame(int winner) {
    int64_t winnings = 0;
    if (winner >= 0 && table_.player(winner) && state_.pot > 0) {
        winnings = state_.pot;
        table_.player(winner)->chips += winnings;
        fx_.move(winner, winnings, "win");
        state_.pot = 0;
    }
    // Sent after the payout, so "pv" is 0 once the pot is paid and the amount won travels in the
    // score sheet.
    fx_.toAll(transport::en::WD, {{"pi", scoreSheet(table_, state_.lastWinner, winner, winnings, rules_.gameLimit)},
                                  {"pv", state_.pot},
                                  {"winnerSi", winner}});
    FinishedGame finished;
    finished.winner = winner;
    for (int si = 0; si < state_.seatCount(); ++si) {
        SeatGame& s = state_.seats[static_cast<size_t>(si)];
        if (s.playedGame) finished.seats.push_back(si);
        // Clearing inGame makes the next countdown start a new game. playedGame stays set until
        // then.
        s.inGame = false;
    }
    fx_.finished = finished;
    state_.phase = Phase::RoundOver;
    state_.turn = -1;
    setTimer(rules_.nextRoundSeconds);
}

// Must run while the player is still seated. What the seat was doing is read before the reset
// wipes it, and the hand moves to outOfPlay first, or its cards would be lost.
void RoundFlow::playerLeaving(int si) {
    SeatGame& leaver = state_.seats.at(static_cast<size_t>(si));
    const bool hadTurn = si == state_.turn && (state_.phase == Phase::Turns || state_.phase == Phase::CheckPlay);
    state_.outOfPlay.insert(state_.outOfPlay.end(), leaver.hand.begin(), leaver.hand.end());
    const bool wasInGame = leaver.inGame;
    leaver = SeatGame();
    if (!wasInGame) return;

    if (state_.phase == Phase::Countdown && state_.round == 0) {
        // The game has not begun: nothing was paid, the table waits for a full house again.
        for (SeatGame& s : state_.seats) s.inGame = s.playedGame = false;
        state_.phase = Phase::Waiting;
        return;
    }
    const bool inRound =
        state_.phase == Phase::Dealing || state_.phase == Phase::CheckPlay || state_.phase == Phase::Turns;
    if (inGameCount() < 2) {
        // The leaver's seat is already reset, so this finds the one player left, or a negative
        // number if there is none.
        const int last = state_.nextSeat(si, [&](int s) { return state_.seats[static_cast<size_t>(s)].inGame; });
        // In the middle of a round the last player wins the round too, and endRound goes on to end
        // the game. Between rounds there are no hands to score.
        if (inRound && last >= 0) endRound(last);
        else endGame(last);
        return;
    }
    auto playing = [&](int s) { return state_.isPlaying(s); };
    switch (state_.phase) {
        case Phase::Gifts:
            // The leaver may have been the only one still choosing.
            if (std::all_of(state_.seats.begin(), state_.seats.end(),
                            [](const SeatGame& s) { return !s.inGame || s.choseGift; }))
                deal();
            return;
        case Phase::CheckPlay:
            // With one player left able to play, the round is over. Otherwise the questions move
            // on only if the leaver was the one being asked.
            if (state_.playingCount() == 1) endRound(state_.nextSeat(si, playing));
            else if (hadTurn) afterPlayCheck(si);
            return;
        case Phase::Turns:
            if (state_.playingCount() < 2) endRound(state_.nextSeat(si, playing));
            else if (hadTurn) startTurn(state_.nextSeat(si, playing), false);
            return;
        // During the deal or between rounds the running timer carries the game on, and the emptied
        // seat is skipped by the searches that follow.
        default: return;
    }
}

}  // namespace server::game
