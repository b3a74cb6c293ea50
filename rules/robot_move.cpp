#include "rules/robot_move.h"

#include <algorithm>

#include "cards/card_sort.h"

namespace {

void sortByRank(CardList& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const CardRef& a, const CardRef& b) { return a->card_rank < b->card_rank; });
}

void sortByValue(CardList& list) {
    std::stable_sort(list.begin(), list.end(), [](const CardRef& a, const CardRef& b) {
        return a->card_value < b->card_value;
    });
}

bool anyValue(const CardList& list, int value) {
    return std::any_of(list.begin(), list.end(),
                       [&](const CardRef& c) { return c->card_value == value; });
}

// The joker takes the identity of the card of this suit and value (name, suit, rank, value).
void standIn(CARD& joker, CardType suit, int value) {
    joker.card_name = std::string(1, cards::suitLetter(suit)) + "-" + std::to_string(value);
    joker.InitDetail();
}

}  // namespace

void RobotMove::log(const std::string& line) const {
    if (onLog) onLog(line);
}

bool RobotMove::isValidSequence(CardList& list) const {
    if (list.size() < 2) return false;
    if (std::any_of(list.begin(), list.end(), [](const CardRef& c) { return c->isJoker(); }))
        return false;
    sortByRank(list);
    CARD* raisedAce = nullptr;
    if (list.back()->card_value == 13 && anyValue(list, 1)) {
        auto ace = std::find_if(list.begin(), list.end(),
                                [](const CardRef& c) { return c->card_rank == 1; });
        if (ace != list.end()) {
            raisedAce = ace->get();
            raisedAce->card_rank = 14;
            sortByRank(list);
        }
    }
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        const CARD& a = *list[i];
        const CARD& b = *list[i + 1];
        if (b.card_rank != a.card_rank + 1 || a.card_type != b.card_type) {
            if (raisedAce) raisedAce->card_rank = 1;
            return false;
        }
    }
    if (raisedAce) raisedAce->card_value = 14;
    return true;
}

bool RobotMove::isValidImpureSequence(CardList& _list, bool /*isUpdateJoker*/) const {
    const auto jokers = std::count_if(_list.begin(), _list.end(),
                                      [](const CardRef& c) { return c->isJoker(); });
    if (_list.size() >= 3 && _list.size() <= 13 && jokers <= 2)
        return isValidMoreThanOneJoker(_list, false);
    log("RETURN INVALID IMPURE");
    return false;
}

bool RobotMove::isValidMoreThanOneJoker(CardList& _list, bool /*isUpdateJoker*/) const {
    for (auto& c : _list)
        if (c->card_value == 14) c->card_value = 1;
    cards::SortCardValueType(_list);

    CardList freeJokers;
    CardList naturals;
    for (auto& c : _list) {
        if (c->isJoker()) {
            c->setJokerDefaultDetail();
            freeJokers.push_back(c);
        } else {
            naturals.push_back(c);
        }
    }
    if (naturals.empty()) return false;
    const CardType suit = naturals.front()->card_type;
    if (std::any_of(naturals.begin(), naturals.end(),
                    [&](const CardRef& c) { return c->card_type != suit; }))
        return false;

    // Each pass fills one inner gap or places every spare joker at the ends, so at most three
    // passes run before the final walk decides.
    for (;;) {
        cards::SortCardValueType(naturals);
        if ((naturals.back()->card_value == 13 || naturals.back()->card_value == 12) &&
            anyValue(naturals, 1)) {
            auto ace = std::find_if(naturals.begin(), naturals.end(),
                                    [](const CardRef& c) { return c->card_value == 1; });
            (*ace)->card_value = 14;
            sortByValue(naturals);
        }

        bool filled = false;
        for (size_t i = 0; i + 1 < naturals.size() && !freeJokers.empty(); ++i) {
            const CARD& lower = *naturals[i];
            const CARD& upper = *naturals[i + 1];
            if (upper.card_value - lower.card_value >= 2) {
                CardRef joker = freeJokers.front();
                standIn(*joker, upper.card_type, lower.card_value + 1);
                naturals.push_back(joker);
                freeJokers.erase(freeJokers.begin());
                filled = true;
                break;
            }
        }
        if (filled) continue;

        if (freeJokers.empty()) {
            for (size_t i = 0; i + 1 < naturals.size(); ++i) {
                const int step = naturals[i + 1]->card_value - naturals[i]->card_value;
                if (step == 0 || step >= 2) return false;
            }
            return true;
        }

        for (auto& joker : freeJokers) {
            const CARD& first = *naturals.front();
            const CARD& last = *naturals.back();
            if (last.card_value < 14) {
                standIn(*joker, first.card_type, last.card_value + 1);
                naturals.push_back(joker);
            } else {
                standIn(*joker, first.card_type, first.card_value - 1);
                naturals.insert(naturals.begin(), joker);
            }
        }
        freeJokers.clear();
    }
}

bool RobotMove::isValidTrios(CardList& _list) const {
    cards::SortCardValueType(_list);
    const auto jokers = std::count_if(_list.begin(), _list.end(),
                                      [](const CardRef& c) { return c->isJoker(); });
    if (jokers > 1 || _list.size() < 3 || _list.size() > 4) {
        log("RETURN INVALID TRIO");
        return false;
    }
    CardList naturals;
    for (auto& c : _list) {
        if (c->isJoker()) continue;
        if (c->card_value == 14) c->card_value = 1;
        naturals.push_back(c);
    }
    for (size_t i = 0; i + 1 < naturals.size(); ++i) {
        const CARD& a = *naturals[i];
        const CARD& b = *naturals[i + 1];
        if (a.card_type == b.card_type || a.card_value != b.card_value) return false;
    }
    return true;
}

bool RobotMove::isCardAvail(const CardList& list, const CARD& card) const {
    return std::any_of(list.begin(), list.end(),
                       [&](const CardRef& c) { return c->card_name == card.card_name; });
}

bool RobotMove::isValidImpureSequenceForHit(const CardList& _list, CARD& hitCard) const {
    // A spread always holds three cards or more; anything shorter cannot be judged by its ends.
    if (_list.size() < 3) return false;
    CARD& h = hitCard;
    const auto jokers = std::count_if(_list.begin(), _list.end(),
                                      [](const CardRef& c) { return c->isJoker(); });
    if (jokers > 1 && h.isJoker()) {
        log("RETURN INVALID IMPURE");
        return false;
    }
    const bool QK = anyValue(_list, 12) || anyValue(_list, 13);
    if (!QK)
        for (auto& c : _list)
            if (c->card_value == 14) c->card_value = 1;

    const size_t n = _list.size();
    const CARD& first = *_list[0];
    const CARD& second = *_list[1];
    const CARD& third = *_list[2];
    const CARD& last = *_list[n - 1];
    const CARD& secondLast = *_list[n - 2];
    const CARD& thirdLast = *_list[n - 3];

    bool raised = false;
    if (last.card_value == 13 && h.card_value == 1) {
        h.card_value = 14;
        raised = true;
    }

    // Front end.
    if (h.isJoker() && first.isJoker() && second.card_value > 2) return true;
    if (h.isJoker() && first.card_value > 1) return true;
    if (first.isJoker() && second.isJoker() && third.card_value - h.card_value == 3 &&
        h.card_type == third.card_type)
        return true;
    if (!first.isJoker() && first.card_value - h.card_value == 1 &&
        h.card_type == first.card_type &&
        ((second.card_value - h.card_value == 2 && h.card_type == second.card_type) ||
         second.card_type == CardType::j))
        return true;
    if (first.isJoker() && second.card_value - h.card_value == 2 &&
        h.card_type == second.card_type && last.card_value != second.card_value)
        return true;

    // Back end.
    if (h.isJoker() && last.isJoker() && secondLast.card_value < 13) return true;
    if (h.isJoker() && last.card_value < 14) return true;
    if (last.isJoker() && secondLast.isJoker() && h.card_value - thirdLast.card_value == 3 &&
        h.card_type == thirdLast.card_type)
        return true;
    if (!last.isJoker() && h.card_value - last.card_value == 1 &&
        h.card_type == last.card_type &&
        ((h.card_value - secondLast.card_value == 2 && h.card_type == secondLast.card_type) ||
         secondLast.card_type == CardType::j))
        return true;
    if (last.isJoker() && h.card_value - secondLast.card_value == 2 &&
        h.card_type == secondLast.card_type && first.card_value != secondLast.card_value)
        return true;

    if (raised) h.card_value = 1;
    return false;
}

bool RobotMove::isAddFirstImpureSequenceForHit(const CardList& _list, const CARD& hitCard) const {
    if (_list.size() < 3) return false;
    const CARD& h = hitCard;
    const size_t n = _list.size();
    const CARD& first = *_list[0];
    const CARD& second = *_list[1];
    const CARD& third = *_list[2];
    const CARD& last = *_list[n - 1];
    const CARD& secondLast = *_list[n - 2];

    if (h.isJoker() && (last.card_value == 1 || (last.isJoker() && secondLast.card_value == 13) ||
                        (first.isJoker() && second.card_value > 2) || first.card_value > 1))
        return true;
    if (first.isJoker() && second.isJoker() && third.card_value - h.card_value == 3 &&
        h.card_type == third.card_type)
        return true;
    if (!first.isJoker() && first.card_value - h.card_value == 1 &&
        h.card_type == first.card_type &&
        ((second.card_value - h.card_value == 2 && h.card_type == second.card_type) ||
         second.card_type == CardType::j))
        return true;
    if (first.isJoker() && second.card_value - h.card_value == 2 &&
        h.card_type == second.card_type && last.card_value != second.card_value)
        return true;
    return false;
}

GroupType RobotMove::classify(CardList& group) const {
    if (isValidSequence(group)) return GroupType::Pure;
    if (isValidImpureSequence(group, true)) return GroupType::Impure;
    if (isValidTrios(group)) return GroupType::Trio;
    return GroupType::None;
}

bool RobotMove::isLegalHit(const CardList& spread, const CardRef& hitCard) const {
    CardList withHit = spread;
    withHit.push_back(hitCard);
    if (isValidSequence(withHit)) return true;
    if (isValidTrios(withHit) && !hitCard->isJoker()) return true;
    CardList copy = spread;
    return isValidImpureSequenceForHit(copy, *hitCard);
}
