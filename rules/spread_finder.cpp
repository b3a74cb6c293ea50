#include "rules/spread_finder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>

#include "rules/robot_move.h"
#include "rules/spread_points.h"

namespace rules {

namespace {

using Mask = std::uint32_t;

// The card as dealt: a joker in its own identity, an ace low.
CARD asDealt(const CARD& card) {
    CARD copy = card;
    if (copy.isJoker()) {
        copy.card_name = std::to_string(copy.setNumber) + "-j-" + std::to_string(copy._jokerNo);
        copy.card_type = CardType::j;
        copy.card_value = 0;
    } else {
        if (copy.card_rank == 14) copy.card_rank = 1;
        if (copy.card_value == 14) copy.card_value = 1;
    }
    return copy;
}

struct Candidate {
    Mask cards = 0;
    GroupType kind = GroupType::None;
    int points = 0;
};

class Finder {
public:
    explicit Finder(const CardList& hand) {
        for (const auto& card : hand) {
            dealt_.push_back(asDealt(*card));
            scratch_.push_back(std::make_shared<CARD>(dealt_.back()));
        }
        for (size_t i = 0; i < dealt_.size(); ++i)
            if (dealt_[i].isJoker()) jokers_.push_back(i);
    }

    SpreadPlan run(int threshold) {
        collectRuns();
        collectTrios();
        std::sort(masks_.begin(), masks_.end());
        masks_.erase(std::unique(masks_.begin(), masks_.end()), masks_.end());
        for (Mask m : masks_) judge(m);
        return pack(threshold);
    }

private:
    void addWithJokers(Mask naturals, size_t jokersNeeded) {
        if (jokersNeeded == 0) {
            masks_.push_back(naturals);
        } else if (jokersNeeded == 1) {
            for (size_t j : jokers_) masks_.push_back(naturals | (Mask{1} << j));
        } else {
            for (size_t a = 0; a < jokers_.size(); ++a)
                for (size_t b = a + 1; b < jokers_.size(); ++b)
                    masks_.push_back(naturals | (Mask{1} << jokers_[a]) | (Mask{1} << jokers_[b]));
        }
    }

    // Every window of consecutive values of one suit (an ace may stand at 1 or at 14), each value
    // filled by one of its naturals or by a joker: a superset of the runs the checks accept.
    void collectRuns() {
        const size_t maxJokers = std::min<size_t>(2, jokers_.size());
        for (CardType suit : {CardType::l, CardType::k, CardType::c, CardType::f}) {
            std::array<std::vector<size_t>, 15> byValue;
            for (size_t i = 0; i < dealt_.size(); ++i) {
                const CARD& c = dealt_[i];
                if (c.isJoker() || c.card_type != suit || c.card_value < 1 || c.card_value > 13)
                    continue;
                byValue[c.card_value].push_back(i);
                if (c.card_value == 1) byValue[14].push_back(i);
            }
            for (int lo = 1; lo <= 12; ++lo)
                for (int hi = lo + 2; hi <= 14; ++hi) {
                    const size_t jokerLimit = hi - lo + 1 > 13 ? 0 : maxJokers;
                    fillWindow(byValue, lo, hi, 0, 0, jokerLimit);
                }
        }
    }

    void fillWindow(const std::array<std::vector<size_t>, 15>& byValue, int value, int hi,
                    Mask naturals, size_t jokersUsed, size_t jokerLimit) {
        if (value > hi) {
            if (naturals != 0) addWithJokers(naturals, jokersUsed);
            return;
        }
        for (size_t i : byValue[value]) {
            const Mask bit = Mask{1} << i;
            if (!(naturals & bit))
                fillWindow(byValue, value + 1, hi, naturals | bit, jokersUsed, jokerLimit);
        }
        if (jokersUsed < jokerLimit)
            fillWindow(byValue, value + 1, hi, naturals, jokersUsed + 1, jokerLimit);
    }

    // Cards of one value in distinct suits, three or four with at most one joker.
    void collectTrios() {
        for (int value = 1; value <= 13; ++value) {
            std::vector<size_t> same;
            for (size_t i = 0; i < dealt_.size(); ++i)
                if (!dealt_[i].isJoker() && dealt_[i].card_value == value) same.push_back(i);
            const size_t n = same.size();
            for (Mask pick = 1; pick < (Mask{1} << n); ++pick) {
                const int size = std::popcount(pick);
                if (size < 2 || size > 4) continue;
                Mask naturals = 0;
                unsigned suits = 0;
                bool distinct = true;
                for (size_t k = 0; k < n; ++k) {
                    if (!(pick & (Mask{1} << k))) continue;
                    const unsigned suitBit = 1u << static_cast<int>(dealt_[same[k]].card_type);
                    distinct = distinct && !(suits & suitBit);
                    suits |= suitBit;
                    naturals |= Mask{1} << same[k];
                }
                if (!distinct) continue;
                if (size >= 3) addWithJokers(naturals, 0);
                if (size <= 3) addWithJokers(naturals, 1);
            }
        }
    }

    // Judges the group as the table does, on fresh copies of the dealt cards.
    void judge(Mask m) {
        group_.clear();
        for (size_t i = 0; i < dealt_.size(); ++i) {
            if (!(m & (Mask{1} << i))) continue;
            *scratch_[i] = dealt_[i];
            group_.push_back(scratch_[i]);
        }
        if (group_.size() < 3) return;
        const GroupType kind = robot_.classify(group_);
        if (kind == GroupType::None) return;
        candidates_.push_back(Candidate{m, kind, spreadPoints(group_)});
    }

    SpreadPlan pack(int threshold) {
        const size_t n = dealt_.size();
        std::vector<std::vector<size_t>> byLowest(n);
        for (size_t c = 0; c < candidates_.size(); ++c)
            byLowest[std::countr_zero(candidates_[c].cards)].push_back(c);

        Mask usable = 0;
        for (const auto& c : candidates_) usable |= c.cards;
        // best and choice are indexed by the subset of usable cards still free, written compactly.
        std::vector<size_t> bitsOfUsable;
        for (size_t i = 0; i < n; ++i)
            if (usable & (Mask{1} << i)) bitsOfUsable.push_back(i);
        auto compact = [&](Mask m) {
            Mask out = 0;
            for (size_t k = 0; k < bitsOfUsable.size(); ++k)
                if (m & (Mask{1} << bitsOfUsable[k])) out |= Mask{1} << k;
            return out;
        };
        std::vector<int> best(size_t{1} << bitsOfUsable.size(), -1);
        std::vector<int> choice(best.size(), -1);

        std::function<int(Mask)> solve = [&](Mask free) -> int {
            if (free == 0) return 0;
            const Mask key = compact(free);
            if (best[key] >= 0) return best[key];
            const int low = std::countr_zero(free);
            int top = solve(free & (free - 1));
            int picked = -1;
            for (size_t c : byLowest[low]) {
                const Candidate& cand = candidates_[c];
                if ((cand.cards & free) != cand.cards) continue;
                const int total = cand.points + solve(free & ~cand.cards);
                if (total > top) {
                    top = total;
                    picked = static_cast<int>(c);
                }
            }
            best[key] = top;
            choice[key] = picked;
            return top;
        };

        SpreadPlan plan;
        plan.points = solve(usable);
        for (Mask free = usable; free != 0;) {
            const int c = choice[compact(free)];
            if (c < 0) {
                free &= free - 1;
                continue;
            }
            const Candidate& cand = candidates_[c];
            FoundSpread spread{{}, cand.kind, cand.points};
            for (size_t i = 0; i < n; ++i)
                if (cand.cards & (Mask{1} << i)) spread.cards.push_back(i);
            plan.spreads.push_back(std::move(spread));
            free &= ~cand.cards;
        }
        plan.reachesThreshold = plan.points >= threshold;
        return plan;
    }

    RobotMove robot_;
    std::vector<CARD> dealt_;
    CardList scratch_;
    CardList group_;
    std::vector<size_t> jokers_;
    std::vector<Mask> masks_;
    std::vector<Candidate> candidates_;
};

}  // namespace

std::optional<SpreadPlan> findBestSpreads(const CardList& hand, int threshold) {
    if (hand.size() > kMaxFinderHand) return std::nullopt;
    if (std::any_of(hand.begin(), hand.end(), [](const CardRef& c) { return !c; }))
        return std::nullopt;
    return Finder(hand).run(threshold);
}

}  // namespace rules
