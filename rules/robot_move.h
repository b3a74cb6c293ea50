#pragma once
// RobotMove: the meld and hit rules. It plays no moves; it judges groups of cards as pure
// sequences, impure sequences (completed by jokers) or trios, and single cards as hits onto a
// spread. The checks write into the shared cards they judge, and the table, the spread faces and
// the deadwood count rely on those marks; checks may reorder the list they are given.
#include <functional>
#include <string>

#include "cards/card.h"

class RobotMove {
public:
    // Where the checks write their two diagnostic lines; nothing is written while unset.
    std::function<void(const std::string&)> onLog;

    // Reads aces low first; an ace that ends K-A leaves with rank and value 14.
    bool isValidSequence(CardList& list) const;
    // 3 to 13 cards, at most 2 jokers; see isValidMoreThanOneJoker. `isUpdateJoker` has no effect.
    bool isValidImpureSequence(CardList& _list, bool isUpdateJoker) const;
    // Aces read low, every joker reset and then given the identity of the card it completes; an
    // ace used above a natural queen or king gets value 14. After a refusal the jokers keep the
    // identity of the last pass.
    bool isValidMoreThanOneJoker(CardList& _list, bool isUpdateJoker) const;
    // Aces of the naturals read low (value 1); jokers untouched.
    bool isValidTrios(CardList& _list) const;
    bool isCardAvail(const CardList& list, const CARD& card) const;

    // Spread aces go back to value 1 unless a queen or king is there; a hit ace used above the
    // king keeps value 14.
    bool isValidImpureSequenceForHit(const CardList& _list, CARD& hitCard) const;
    // True when `hitCard` goes in front of the spread's first card, false for after the last.
    // Changes nothing.
    bool isAddFirstImpureSequenceForHit(const CardList& _list, const CARD& hitCard) const;

    // Pure, else Impure, else Trio, else None: the order the table judges a picked group in.
    GroupType classify(CardList& group) const;
    // Whether `hitCard` may be hit onto `spread`: pure, trio (never a joker) or impure rules, as
    // the table offers hits. Judges fresh lists; the shared cards receive the checks' marks.
    bool isLegalHit(const CardList& spread, const CardRef& hitCard) const;

private:
    void log(const std::string& line) const;
};
