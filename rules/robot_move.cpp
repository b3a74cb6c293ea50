#include "rules/robot_move.h"

#include <algorithm>
#include <vector>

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
    // Every check starts with aces low: an ace left high by an earlier call is judged afresh, so
    // A-2-3 stays a pure sequence after the same ace once ended Q-K-A.
    for (auto& c : list) {
        if (c->card_rank == 14) c->card_rank = 1;
        if (c->card_value == 14) c->card_value = 1;
    }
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
        // The ace counts high when the highest natural is a queen or a king; jokers placed above
        // the naturals in an earlier pass do not count, or A-10 with two jokers would lose its
        // run once the jokers reach the queen.
        auto highest = std::find_if(naturals.rbegin(), naturals.rend(),
                                    [](const CardRef& c) { return !c->isJoker(); });
        if (((*highest)->card_value == 13 || (*highest)->card_value == 12) &&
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
    // Aces are read low before sorting: an ace left at 14 would otherwise sort away from its twin
    // from the other deck, and the suit check, which compares neighbours, would miss the pair.
    for (auto& c : _list)
        if (!c->isJoker() && c->card_value == 14) c->card_value = 1;
    cards::SortCardValueType(_list);
    const auto jokers = std::count_if(_list.begin(), _list.end(),
                                      [](const CardRef& c) { return c->isJoker(); });
    if (jokers > 1 || _list.size() < 3 || _list.size() > 4) {
        log("RETURN INVALID TRIO");
        return false;
    }
    CardList naturals;
    for (auto& c : _list)
        if (!c->isJoker()) naturals.push_back(c);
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

namespace {

bool naturalsOfOneSuit(const CardList& list) {
    const CARD* first = nullptr;
    for (const auto& c : list) {
        if (c->isJoker()) continue;
        if (first && c->card_type != first->card_type) return false;
        if (!first) first = c.get();
    }
    return true;
}

// The spread's values as the hit rules read them. A spread is shown lowest first, so a natural
// ace shown last in a run stands above the king even though a card looked up by name carries 1.
std::vector<int> readValues(const CardList& spread, bool run) {
    std::vector<int> values;
    for (const auto& c : spread) values.push_back(c->card_value);
    if (run && !spread.back()->isJoker() && values.back() == 1) values.back() = 14;
    return values;
}

}  // namespace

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

    // A trio (naturals of several suits) is no run: the run rules below would let a card of one
    // of its suits in beside its joker. It takes a joker only while that leaves a trio of four.
    if (!naturalsOfOneSuit(_list)) return h.isJoker() && jokers == 0 && _list.size() == 3;
    // A run with jokers holds at most 13 cards.
    if (_list.size() >= 13) return false;

    const size_t n = _list.size();
    const std::vector<int> v = readValues(_list, true);
    const CARD& first = *_list[0];
    const CARD& second = *_list[1];
    const CARD& third = *_list[2];
    const CARD& last = *_list[n - 1];
    const CARD& secondLast = *_list[n - 2];
    const CARD& thirdLast = *_list[n - 3];

    // The hit ace is judged low first, then raised when the spread's top stands for the king,
    // also when jokers fill the top (J-Q-joker takes the ace above the joker).
    if (!h.isJoker() && h.card_value == 14) h.card_value = 1;
    const bool kingOnTop = v[n - 1] == 13 ||
                           (last.isJoker() && !secondLast.isJoker() && v[n - 2] == 12) ||
                           (last.isJoker() && secondLast.isJoker() && v[n - 3] == 11);
    bool raised = false;
    if (kingOnTop && h.card_value == 1) {
        h.card_value = 14;
        raised = true;
    }
    const int hv = h.card_value;

    // Front end.
    if (h.isJoker() && first.isJoker() && v[1] > 2) return true;
    if (h.isJoker() && v[0] > 1) return true;
    if (first.isJoker() && second.isJoker() && v[2] - hv == 3 && h.card_type == third.card_type)
        return true;
    if (!first.isJoker() && v[0] - hv == 1 && h.card_type == first.card_type &&
        ((v[1] - hv == 2 && h.card_type == second.card_type) || second.card_type == CardType::j))
        return true;
    if (first.isJoker() && v[1] - hv == 2 && h.card_type == second.card_type && v[n - 1] != v[1])
        return true;

    // Back end.
    if (h.isJoker() && last.isJoker() && v[n - 2] < 13) return true;
    if (h.isJoker() && v[n - 1] < 14) return true;
    if (last.isJoker() && secondLast.isJoker() && hv - v[n - 3] == 3 &&
        h.card_type == thirdLast.card_type)
        return true;
    if (!last.isJoker() && hv - v[n - 1] == 1 && h.card_type == last.card_type &&
        ((hv - v[n - 2] == 2 && h.card_type == secondLast.card_type) ||
         secondLast.card_type == CardType::j))
        return true;
    if (last.isJoker() && hv - v[n - 2] == 2 && h.card_type == secondLast.card_type &&
        v[0] != v[n - 2])
        return true;

    if (raised) h.card_value = 1;
    return false;
}

bool RobotMove::isAddFirstImpureSequenceForHit(const CardList& _list, const CARD& hitCard) const {
    if (_list.size() < 3) return false;
    const CARD& h = hitCard;
    const int hv = h.card_value;
    const size_t n = _list.size();
    const std::vector<int> v = readValues(_list, naturalsOfOneSuit(_list));
    const CARD& first = *_list[0];
    const CARD& second = *_list[1];
    const CARD& third = *_list[2];
    const CARD& last = *_list[n - 1];

    if (h.isJoker() && (v[n - 1] == 1 || (last.isJoker() && v[n - 2] == 13) ||
                        (first.isJoker() && v[1] > 2) || v[0] > 1))
        return true;
    if (first.isJoker() && second.isJoker() && v[2] - hv == 3 && h.card_type == third.card_type)
        return true;
    if (!first.isJoker() && v[0] - hv == 1 && h.card_type == first.card_type &&
        ((v[1] - hv == 2 && h.card_type == second.card_type) || second.card_type == CardType::j))
        return true;
    if (first.isJoker() && v[1] - hv == 2 && h.card_type == second.card_type && v[n - 1] != v[1])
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
