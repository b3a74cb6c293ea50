#pragma once
// An independent reading of the meld rules, written from their plain statement rather than from
// the step-by-step checks: the property tests compare RobotMove against it.
#include <vector>

#include "cards/card.h"
#include "cards/card_type.h"

namespace oracle {

// A card as dealt: what it is, not what a check last wrote into it.
struct Face {
    bool joker = false;
    CardType suit = CardType::j;
    int rank = 0;  // 1..13
    int deck = 1;
};

// From the card's name (a substituted joker is read as a joker).
Face faceOf(const CARD& card);
std::vector<Face> facesOf(const CardList& cards);

// At least 2 cards, no joker, one suit, consecutive ranks; each ace low or high, no wrapping.
bool isPure(const std::vector<Face>& group);
// 3 to 13 cards, at most 2 jokers, naturals of one suit with distinct values that the jokers turn
// into an unbroken run (each ace low or high).
bool isImpure(const std::vector<Face>& group);
// 3 or 4 cards, at most 1 joker, naturals of one rank in distinct suits.
bool isTrio(const std::vector<Face>& group);
// Pure (3+ cards), impure or trio: what may be laid as a spread.
bool isSpread(const std::vector<Face>& group);

// The spread as shown (lowest first, jokers at the places they fill) plus `hit` at one end still
// reads as an impure sequence.
bool extendsRun(const std::vector<Face>& spread, const Face& hit);
// Pure with the hit card, or a trio with it (never for a joker), or a run extended at an end.
bool isLegalHit(const std::vector<Face>& spread, const Face& hit);

}  // namespace oracle
