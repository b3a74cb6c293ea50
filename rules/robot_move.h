#pragma once
// RobotMove: the meld and hit rules. It plays no moves; it judges groups of cards as pure
// sequences, impure sequences (completed by jokers) or trios, and single cards as hits onto a
// spread. The checks write into the shared cards they judge (aces marked high or low, jokers taking
// the identity of the card they complete); the table, the spread faces and the deadwood count rely
// on those marks. Checks may reorder the list they are given.
#include <functional>
#include <string>

#include "cards/card.h"

class RobotMove {
public:
    // Where the checks write their two diagnostic lines; nothing is written while unset.
    std::function<void(const std::string&)> onLog;

    bool isValidSequence(CardList& list) const;
    bool isValidImpureSequence(CardList& _list, bool isUpdateJoker) const;
    // Reached through isValidImpureSequence, whose size and joker limits it relies on.
    bool isValidMoreThanOneJoker(CardList& _list, bool isUpdateJoker) const;
    bool isValidTrios(CardList& _list) const;
    bool isCardAvail(const CardList& list, const CARD& card) const;

    bool isValidImpureSequenceForHit(const CardList& _list, CARD& hitCard) const;
    // True when `hitCard` goes in front of the spread's first card, false for after the last.
    bool isAddFirstImpureSequenceForHit(const CardList& _list, const CARD& hitCard) const;

    // Pure, else Impure, else Trio, else None: the order the table judges a picked group in.
    GroupType classify(CardList& group) const;
    // Whether `hitCard` may be hit onto `spread`: pure, trio (never a joker) or impure rules.
    // Judges fresh lists; the shared cards receive the marks the checks write.
    bool isLegalHit(const CardList& spread, const CardRef& hitCard) const;

private:
    void log(const std::string& line) const;
};
