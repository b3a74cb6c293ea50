#include "rules/robot_move.h"

#include <algorithm>
#include <array>
#include <vector>

#include "cards/card_sort.h"

namespace {

void sortByRank(CardList& list) {
    cards::stableSortCards(list, [](const CARD& a, const CARD& b) { return a.card_rank < b.card_rank; });
}

bool anyValue(const CardList& list, int value) {
    return std::any_of(list.begin(), list.end(), [&](const CardRef& c) { return c->card_value == value; });
}

// The joker takes the identity of the card of this suit and value (name, suit, rank, value).
void standIn(CARD& joker, CardType suit, int value) {
    joker.card_name.assign(1, cards::suitLetter(suit));
    joker.card_name += '-';
    joker.card_name += std::to_string(value);
    joker.InitDetail();
}

}  // namespace

void RobotMove::log(const std::string& line) const {
    if (onLog) onLog(line);
}

bool RobotMove::isValidSequence(CardList& list) const {
    if (list.size() < 2) return false;
    if (std::any_of(list.begin(), list.end(), [](const CardRef& c) { return c->isJoker(); })) return false;
    // Every check starts with aces low: an ace left high by an earlier call is judged afresh, so
    // A-2-3 stays a pure sequence after the same ace once ended Q-K-A.
    for (auto& c : list) {
        if (c->card_rank == 14) c->card_rank = 1;
        if (c->card_value == 14) c->card_value = 1;
    }
    sortByRank(list);
    CARD* raisedAce = nullptr;
    if (list.back()->card_value == 13 && anyValue(list, 1)) {
        auto ace = std::find_if(list.begin(), list.end(), [](const CardRef& c) { return c->card_rank == 1; });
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
    const auto jokers = std::count_if(_list.begin(), _list.end(), [](const CardRef& c) { return c->isJoker(); });
    if (_list.size() >= 3 && _list.size() <= 13 && jokers <= 2) return isValidMoreThanOneJoker(_list, false);
    log("RETURN INVALID IMPURE");
    return false;
}

namespace {

// The cards of one pass, without allocating: no run holds more than 14 cards.
class RunCards {
public:
    static constexpr size_t kCapacity = 14;
    CARD** begin() { return cards_.data(); }
    CARD** end() { return cards_.data() + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    CARD& front() { return *cards_[0]; }
    CARD& back() { return *cards_[size_ - 1]; }
    CARD& operator[](size_t i) { return *cards_[i]; }
    void push_back(CARD* c) { cards_[size_++] = c; }
    void push_front(CARD* c) {
        std::move_backward(begin(), end(), end() + 1);
        cards_[0] = c;
        ++size_;
    }
    CARD* pop_front() {
        CARD* c = cards_[0];
        std::move(begin() + 1, end(), begin());
        --size_;
        return c;
    }

private:
    std::array<CARD*, kCapacity> cards_{};
    size_t size_ = 0;
};

}  // namespace

bool RobotMove::isValidMoreThanOneJoker(CardList& _list, bool /*isUpdateJoker*/) const {
    // Fourteen values exist (ace low to ace high); a longer list always holds a repeated value.
    if (_list.size() > RunCards::kCapacity) return false;
    for (auto& c : _list)
        if (c->card_value == 14) c->card_value = 1;
    cards::SortCardValueType(_list);

    RunCards freeJokers;
    RunCards naturals;
    for (auto& c : _list) {
        if (c->isJoker()) {
            c->setJokerDefaultDetail();
            freeJokers.push_back(c.get());
        } else {
            naturals.push_back(c.get());
        }
    }
    if (naturals.empty()) return false;
    const CardType suit = naturals.front().card_type;
    if (std::any_of(naturals.begin(), naturals.end(), [&](const CARD* c) { return c->card_type != suit; }))
        return false;

    // Each pass fills one inner gap or places every spare joker at the ends, so at most three
    // passes run before the final walk decides.
    for (;;) {
        cards::sortValueType(naturals.begin(), naturals.end());
        // The ace counts high when the highest natural is a queen or a king; jokers placed above
        // the naturals in an earlier pass do not count, or A-10 with two jokers would lose its
        // run once the jokers reach the queen.
        const CARD* highest = nullptr;
        for (const CARD* c : naturals)
            if (!c->isJoker()) highest = c;
        if ((highest->card_value == 13 || highest->card_value == 12)) {
            auto ace = std::find_if(naturals.begin(), naturals.end(), [](const CARD* c) { return c->card_value == 1; });
            if (ace != naturals.end()) {
                (*ace)->card_value = 14;
                cards::stableSortCards(naturals.begin(), naturals.end(),
                                       [](const CARD& a, const CARD& b) { return a.card_value < b.card_value; });
            }
        }

        bool filled = false;
        for (size_t i = 0; i + 1 < naturals.size() && !freeJokers.empty(); ++i) {
            const CARD& lower = naturals[i];
            const CARD& upper = naturals[i + 1];
            if (upper.card_value - lower.card_value >= 2) {
                CARD* joker = freeJokers.pop_front();
                standIn(*joker, upper.card_type, lower.card_value + 1);
                naturals.push_back(joker);
                filled = true;
                break;
            }
        }
        if (filled) continue;

        if (freeJokers.empty()) {
            for (size_t i = 0; i + 1 < naturals.size(); ++i) {
                const int step = naturals[i + 1].card_value - naturals[i].card_value;
                if (step == 0 || step >= 2) return false;
            }
            return true;
        }

        for (CARD* joker : freeJokers) {
            const CARD& first = naturals.front();
            const CARD& last = naturals.back();
            if (last.card_value < 14) {
                standIn(*joker, first.card_type, last.card_value + 1);
                naturals.push_back(joker);
            } else {
                standIn(*joker, first.card_type, first.card_value - 1);
                naturals.push_front(joker);
            }
        }
        freeJokers = RunCards();
    }
}

bool RobotMove::isValidTrios(CardList& _list) const {
    // Aces are read low before sorting: an ace left at 14 would otherwise sort away from its twin
    // from the other deck, and the suit check, which compares neighbours, would miss the pair.
    for (auto& c : _list)
        if (!c->isJoker() && c->card_value == 14) c->card_value = 1;
    cards::SortCardValueType(_list);
    const auto jokers = std::count_if(_list.begin(), _list.end(), [](const CardRef& c) { return c->isJoker(); });
    if (jokers > 1 || _list.size() < 3 || _list.size() > 4) {
        log("RETURN INVALID TRIO");
        return false;
    }
    const CARD* previous = nullptr;
    for (const auto& c : _list) {
        if (c->isJoker()) continue;
        if (previous && (previous->card_type == c->card_type || previous->card_value != c->card_value)) return false;
        previous = c.get();
    }
    return true;
}

bool RobotMove::isCardAvail(const CardList& list, const CARD& card) const {
    return std::any_of(list.begin(), list.end(), [&](const CardRef& c) { return c->card_name == card.card_name; });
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

// The values of the three cards at each end of a spread, as the hit rules read them. A spread is
// shown lowest first, so a natural ace shown last in a run stands above the king even though a
// card looked up by name carries 1.
struct EndValues {
    int first, second, third, last, secondLast, thirdLast;
};

EndValues readEnds(const CardList& spread, bool run) {
    const size_t n = spread.size();
    EndValues v{spread[0]->card_value,     spread[1]->card_value,     spread[2]->card_value,
                spread[n - 1]->card_value, spread[n - 2]->card_value, spread[n - 3]->card_value};
    if (run && !spread[n - 1]->isJoker() && v.last == 1) {
        v.last = 14;
        if (n == 3) v.third = 14;
    }
    return v;
}

}  // namespace

bool RobotMove::isValidImpureSequenceForHit(const CardList& _list, CARD& hitCard) const {
    // A spread always holds three cards or more; anything shorter cannot be judged by its ends.
    if (_list.size() < 3) return false;
    CARD& h = hitCard;
    const auto jokers = std::count_if(_list.begin(), _list.end(), [](const CardRef& c) { return c->isJoker(); });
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
    const EndValues v = readEnds(_list, true);
    const CARD& first = *_list[0];
    const CARD& second = *_list[1];
    const CARD& third = *_list[2];
    const CARD& last = *_list[n - 1];
    const CARD& secondLast = *_list[n - 2];
    const CARD& thirdLast = *_list[n - 3];

    // The hit ace is judged low first, then raised when the spread's top stands for the king,
    // also when jokers fill the top (J-Q-joker takes the ace above the joker).
    if (!h.isJoker() && h.card_value == 14) h.card_value = 1;
    const bool kingOnTop = v.last == 13 || (last.isJoker() && !secondLast.isJoker() && v.secondLast == 12) ||
                           (last.isJoker() && secondLast.isJoker() && v.thirdLast == 11);
    bool raised = false;
    if (kingOnTop && h.card_value == 1) {
        h.card_value = 14;
        raised = true;
    }
    const int hv = h.card_value;

    // Front end.
    if (h.isJoker() && first.isJoker() && v.second > 2) return true;
    if (h.isJoker() && v.first > 1) return true;
    if (first.isJoker() && second.isJoker() && v.third - hv == 3 && h.card_type == third.card_type) return true;
    if (!first.isJoker() && v.first - hv == 1 && h.card_type == first.card_type &&
        ((v.second - hv == 2 && h.card_type == second.card_type) || second.card_type == CardType::j))
        return true;
    if (first.isJoker() && v.second - hv == 2 && h.card_type == second.card_type && v.last != v.second) return true;

    // Back end.
    if (h.isJoker() && last.isJoker() && v.secondLast < 13) return true;
    if (h.isJoker() && v.last < 14) return true;
    if (last.isJoker() && secondLast.isJoker() && hv - v.thirdLast == 3 && h.card_type == thirdLast.card_type)
        return true;
    if (!last.isJoker() && hv - v.last == 1 && h.card_type == last.card_type &&
        ((hv - v.secondLast == 2 && h.card_type == secondLast.card_type) || secondLast.card_type == CardType::j))
        return true;
    if (last.isJoker() && hv - v.secondLast == 2 && h.card_type == secondLast.card_type && v.first != v.secondLast)
        return true;

    if (raised) h.card_value = 1;
    return false;
}

bool RobotMove::isAddFirstImpureSequenceForHit(const CardList& _list, const CARD& hitCard) const {
    if (_list.size() < 3) return false;
    const CARD& h = hitCard;
    const int hv = h.card_value;
    const size_t n = _list.size();
    const EndValues v = readEnds(_list, naturalsOfOneSuit(_list));
    const CARD& first = *_list[0];
    const CARD& second = *_list[1];
    const CARD& third = *_list[2];
    const CARD& last = *_list[n - 1];

    if (h.isJoker() &&
        (v.last == 1 || (last.isJoker() && v.secondLast == 13) || (first.isJoker() && v.second > 2) || v.first > 1))
        return true;
    if (first.isJoker() && second.isJoker() && v.third - hv == 3 && h.card_type == third.card_type) return true;
    if (!first.isJoker() && v.first - hv == 1 && h.card_type == first.card_type &&
        ((v.second - hv == 2 && h.card_type == second.card_type) || second.card_type == CardType::j))
        return true;
    if (first.isJoker() && v.second - hv == 2 && h.card_type == second.card_type && v.last != v.second) return true;
    return false;
}

GroupType RobotMove::classify(CardList& group) const {
    if (isValidSequence(group)) return GroupType::Pure;
    if (isValidImpureSequence(group, true)) return GroupType::Impure;
    if (isValidTrios(group)) return GroupType::Trio;
    return GroupType::None;
}

bool RobotMove::isLegalHit(const CardList& spread, const CardRef& hitCard) const {
    CardList withHit;
    withHit.reserve(spread.size() + 1);
    withHit.insert(withHit.end(), spread.begin(), spread.end());
    withHit.push_back(hitCard);
    if (isValidSequence(withHit)) return true;
    if (isValidTrios(withHit) && !hitCard->isJoker()) return true;
    // The impure hit check neither reorders nor keeps the list, so the spread itself will do.
    return isValidImpureSequenceForHit(spread, *hitCard);
}
