#pragma once
// The state of the game at one table, as plain data: the phase, every card's place (closed deck,
// open pile, hands, spreads, cards out of play), the pot, and each seat's part in the game and the
// round. It is what the server saves after every change and restores after a restart.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace server::game {

enum class Phase {
    Waiting,    // seats not all filled
    Countdown,  // "RTS" sent, the round starts when it runs out
    Gifts,      // the gift choice of a game's first round
    Dealing,    // cards dealt; the clients animate the deal
    CheckPlay,  // each seat in turn chooses to play or to check
    Turns,      // the round is played
    RoundOver,  // result shown; the next round (or game) comes after a pause
};

// The table state name the client knows ("tst"); "" while waiting.
const char* phaseName(Phase phase);

struct SeatGame {
    bool inGame = false;   // took part when this game began and is not out
    bool inRound = false;  // was dealt in this round
    bool asked = false;    // has made the play-or-check choice this round
    bool checked = false;  // sits this round out
    bool choseGift = false;
    bool drawn = false;         // has drawn this turn (a 15-card first turn counts as drawn)
    std::string takenFromPile;  // the card this turn's draw took from the open pile, else ""
    std::vector<std::string> hand;
    int manna = 0;            // points of this round's spreads still lying toward the threshold
    bool passed = false;      // reached the threshold this round
    std::vector<int> points;  // points round by round in this game
    int total = 0;
    bool playedGame = false;  // listed on this game's score sheet
    bool leftGame = false;    // left the table during the game
};

struct Spread {
    int owner = -1;                  // seat that laid it
    std::vector<std::string> cards;  // in the order it lies
    int points = 0;
    bool belowThreshold = false;  // laid while its owner had not reached the threshold
};

struct GameState {
    Phase phase = Phase::Waiting;
    int round = 0;     // number of the running (or last) round of this game, from 1
    int starter = -1;  // seat that starts the round with 15 cards
    int turn = -1;     // seat whose turn (or play-or-check choice) it is
    bool firstTurn = false;
    int64_t pot = 0;
    std::vector<std::string> closedDeck;         // top card last
    std::vector<std::string> openPile;           // top card last
    std::vector<std::optional<Spread>> spreads;  // by spread number
    std::vector<std::string> outOfPlay;          // hands of players who left mid-round
    std::vector<SeatGame> seats;                 // by seat index
    double phaseSeconds = 0;                     // length of the running phase's timer, for restarts
    int lastWinner = -1;                         // seat that won the last round

    explicit GameState(int seatCount = 0) : seats(static_cast<size_t>(seatCount)) {}

    int seatCount() const { return static_cast<int>(seats.size()); }
    // Seats dealt in and not checked: those who take turns.
    int playingCount() const;
    bool isPlaying(int si) const;
    // The next seat after `si` (in seat order, wrapping) for which `pick` holds; -1 when none.
    template <class Pick>
    int nextSeat(int si, Pick pick) const {
        const int n = seatCount();
        for (int step = 1; step <= n; ++step) {
            const int s = (si + step) % n;
            if (pick(s)) return s;
        }
        return -1;
    }
    // Every card name in every place, for checks that each of the 106 cards lies in one place.
    std::vector<std::string> allCards() const;
};

nlohmann::json toJson(const GameState& state);
// Throws std::exception (nlohmann's) on a document that does not have this form.
GameState gameStateFromJson(const nlohmann::json& doc);

}  // namespace server::game
