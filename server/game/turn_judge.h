#pragma once
// Judging and applying the moves of a turn: draws, spreads, hits, taking spreads back, the discard
// and the time-out. Every move is checked against the seat, the turn and the hand before anything
// changes; a refusal throws RequestError with a message for the player and leaves the state as it
// was. Points, melds and hits are judged by the rules, never taken from the request.
#include <optional>
#include <string>
#include <vector>

#include "cards/card_type.h"
#include "server/game/game_effects.h"
#include "server/game/game_state.h"

namespace server::game {

// The text that stands for a card another seat holds.
inline constexpr const char* kHiddenCard = "hidden";

struct JudgedMeld {
    GroupType kind = GroupType::None;
    int points = 0;
    std::vector<std::string> ordered;  // the order the spread lies in on the table
};
// What the names form, judged as the table judges a picked group; nothing unless it is a meld of
// three or more well-formed, distinct cards.
std::optional<JudgedMeld> judgeMeld(const std::vector<std::string>& names);

// Whether `card` may be hit onto `spread`: nothing when the rules refuse it; otherwise true when it
// goes in front of the spread's first card, false when after its last.
std::optional<bool> judgeHit(const std::vector<std::string>& spread, const std::string& card);

enum class TurnEnd { Goes, Won };

class TurnJudge {
public:
    TurnJudge(GameState& state, int threshold, bool showOtherHands, Effects& fx);

    void draw(int si, bool fromDeck);
    // `claimedPoints`: what the client counted, which must match; nothing for the server's bots.
    void spread(int si, const std::vector<std::string>& meld, std::optional<int> claimedPoints);
    // `hit` and `discard` take their card by value: a caller may name it by a reference into the
    // very hand the move takes it out of, and that reference would then name the next card.
    void hit(int si, std::string card, int spreadNumber);
    void cancelLayoff(int si);
    TurnEnd discard(int si, std::string card);
    // The turn holder's time ran out.
    void timeOut();

    // Points the seat still needs to reach the threshold, 0 once reached.
    int missingPoints(int si) const;

private:
    SeatGame& turnHolder(int si, bool mustHaveDrawn);
    void release(int si);

    GameState& state_;
    int threshold_;
    bool showOtherHands_;
    Effects& fx_;
};

}  // namespace server::game
