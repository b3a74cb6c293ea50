#include "rules/spread_finder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "rules/robot_move.h"
#include "rules/spread_points.h"

namespace rules {

namespace {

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

// Cards alike in everything the checks read (the two decks' copies of a card, the two jokers) are
// one kind: spreads are searched over how many of each kind they take, never over which copy,
// which keeps hands full of pairs from multiplying the search.
struct Kind {
    bool joker = false;
    CardType suit = CardType::j;
    int value = 0;
    std::vector<size_t> cards;  // positions in the hand
};

// How many cards of each kind remain, three bits per kind: two for the count (at most 3) and a
// guard bit, so that "enough of every kind" is one subtraction.
using Counts = std::uint64_t;
constexpr int kBits = 3;
constexpr size_t kMaxKinds = 64 / kBits;

Counts guards(size_t kinds) {
    Counts g = 0;
    for (size_t k = 0; k < kinds; ++k) g |= Counts{4} << (kBits * k);
    return g;
}

struct Candidate {
    Counts need = 0;           // per kind, in the Counts layout
    std::uint32_t index = 0;   // the same in the memo's mixed-radix numbering
    GroupType kind = GroupType::None;
    int points = 0;
};

class Finder {
public:
    explicit Finder(const CardList& hand) {
        for (size_t i = 0; i < hand.size(); ++i) {
            const CARD dealt = asDealt(*hand[i]);
            dealt_.push_back(dealt);
            scratch_.push_back(std::make_shared<CARD>(dealt));
            // A blank card (a name the deck did not know) is no card to lay.
            if (!dealt.isJoker() && (dealt.card_type == CardType::j || dealt.card_value < 1 ||
                                     dealt.card_value > 13))
                continue;
            auto same = std::find_if(kinds_.begin(), kinds_.end(), [&](const Kind& k) {
                return k.joker == dealt.isJoker() &&
                       (k.joker || (k.suit == dealt.card_type && k.value == dealt.card_value));
            });
            if (same == kinds_.end())
                same = kinds_.insert(kinds_.end(), Kind{dealt.isJoker(), dealt.card_type, dealt.card_value, {}});
            same->cards.push_back(i);
        }
        radix_.resize(kinds_.size());
        std::uint32_t r = 1;
        for (size_t k = 0; k < kinds_.size(); ++k) {
            radix_[k] = r;
            r *= static_cast<std::uint32_t>(kinds_[k].cards.size() + 1);
        }
        states_ = r;
        guards_ = guards(kinds_.size());
    }

    bool judgeable() const {
        return kinds_.size() <= kMaxKinds &&
               std::all_of(kinds_.begin(), kinds_.end(), [](const Kind& k) { return k.cards.size() <= 3; });
    }

    SpreadPlan run(int threshold) {
        collectRuns();
        collectTrios();
        // A run with a joker at an end comes from two windows (J-5-6 is also 5-6-J): judge once.
        std::sort(groups_.begin(), groups_.end());
        groups_.erase(std::unique(groups_.begin(), groups_.end()), groups_.end());
        for (Counts need : groups_) judge(need);
        return pack(threshold);
    }

private:
    int jokerKind() const {
        for (size_t k = 0; k < kinds_.size(); ++k)
            if (kinds_[k].joker) return static_cast<int>(k);
        return -1;
    }

    // Judges a group of kinds as the table does, on fresh copies of the first cards of each kind.
    void judge(Counts need) {
        group_.clear();
        Candidate cand;
        cand.need = need;
        for (Counts rest = need; rest != 0;) {
            const size_t k = static_cast<size_t>(std::countr_zero(rest)) / kBits;
            const int n = count(need, k);
            rest &= ~(Counts{7} << (kBits * k));
            for (int i = 0; i < n; ++i) {
                const size_t at = kinds_[k].cards[i];
                // Only what the checks write needs restoring.
                CARD& copy = *scratch_[at];
                copy.card_name = dealt_[at].card_name;
                copy.card_type = dealt_[at].card_type;
                copy.card_rank = dealt_[at].card_rank;
                copy.card_value = dealt_[at].card_value;
                group_.push_back(scratch_[at]);
            }
            cand.index += static_cast<std::uint32_t>(n) * radix_[k];
        }
        if (group_.size() < 3) return;
        cand.kind = robot_.classify(group_);
        if (cand.kind == GroupType::None) return;
        cand.points = spreadPoints(group_);
        const size_t lowest = static_cast<size_t>(std::countr_zero(cand.need)) / kBits;
        if (byLowest_.size() < kinds_.size()) byLowest_.resize(kinds_.size());
        byLowest_[lowest].push_back(cand);
    }

    static int count(Counts c, size_t kind) { return static_cast<int>((c >> (kBits * kind)) & 3); }
    static Counts one(size_t kind) { return Counts{1} << (kBits * kind); }

    // Every window of consecutive values of one suit (an ace may stand at 1 or at 14), each value
    // filled by a natural or by a joker: a superset of the runs the checks accept.
    void collectRuns() {
        const int joker = jokerKind();
        const int jokers = joker < 0 ? 0 : std::min<int>(2, static_cast<int>(kinds_[joker].cards.size()));
        for (CardType suit : {CardType::l, CardType::k, CardType::c, CardType::f}) {
            std::array<int, 15> natural;
            natural.fill(-1);
            for (size_t k = 0; k < kinds_.size(); ++k) {
                if (kinds_[k].joker || kinds_[k].suit != suit) continue;
                const int v = kinds_[k].value;
                natural[v] = static_cast<int>(k);
                if (v == 1) natural[14] = static_cast<int>(k);
            }
            for (int lo = 1; lo <= 12; ++lo)
                for (int hi = lo + 2; hi <= 14; ++hi)
                    fillWindow(natural, joker, lo, hi, 0, 0, hi - lo + 1 > 13 ? 0 : jokers, false);
        }
    }

    void fillWindow(const std::array<int, 15>& natural, int joker, int value, int hi, Counts need,
                    int jokersUsed, int jokerLimit, bool anyNatural) {
        if (value > hi) {
            if (anyNatural) groups_.push_back(need);
            return;
        }
        const int k = natural[value];
        if (k >= 0 && count(need, k) < static_cast<int>(kinds_[k].cards.size()))
            fillWindow(natural, joker, value + 1, hi, need + one(k), jokersUsed, jokerLimit, true);
        if (jokersUsed < jokerLimit)
            fillWindow(natural, joker, value + 1, hi, need + one(joker), jokersUsed + 1, jokerLimit,
                       anyNatural);
    }

    // Cards of one value in distinct suits, three or four with at most one joker.
    void collectTrios() {
        const int joker = jokerKind();
        for (int value = 1; value <= 13; ++value) {
            std::vector<size_t> suits;  // kinds of this value: one per suit
            for (size_t k = 0; k < kinds_.size(); ++k)
                if (!kinds_[k].joker && kinds_[k].value == value) suits.push_back(k);
            for (unsigned pick = 1; pick < (1u << suits.size()); ++pick) {
                const int size = std::popcount(pick);
                if (size < 2 || size > 4) continue;
                Counts need = 0;
                for (size_t s = 0; s < suits.size(); ++s)
                    if (pick & (1u << s)) need += one(suits[s]);
                if (size >= 3) groups_.push_back(need);
                if (size <= 3 && joker >= 0) groups_.push_back(need + one(static_cast<size_t>(joker)));
            }
        }
    }

    // The most points from the cards left (`left` per kind, `index` its memo number).
    int solve(Counts left, std::uint32_t index) {
        if (left == 0) return 0;
        if (best_[index] >= 0) return best_[index];
        const size_t low = static_cast<size_t>(std::countr_zero(left)) / kBits;
        // Either one card of the lowest kind stays in the hand...
        int top = solve(left - (Counts{1} << (kBits * low)), index - radix_[low]);
        int picked = -1;
        // ...or a spread takes it; every such spread has this kind as its lowest.
        const auto& cands = byLowest_[low];
        for (size_t c = 0; c < cands.size(); ++c) {
            const Candidate& cand = cands[c];
            if ((((left | guards_) - cand.need) & guards_) != guards_) continue;
            const int total = cand.points + solve(left - cand.need, index - cand.index);
            if (total > top) {
                top = total;
                picked = static_cast<int>(c);
            }
        }
        best_[index] = static_cast<std::int16_t>(top);
        choice_[index] = static_cast<std::int16_t>(picked);
        return top;
    }

    SpreadPlan pack(int threshold) {
        byLowest_.resize(kinds_.size());
        Counts all = 0;
        for (size_t k = 0; k < kinds_.size(); ++k) all += Counts(kinds_[k].cards.size()) << (kBits * k);
        best_.assign(states_, -1);
        choice_.assign(states_, -1);

        SpreadPlan plan;
        plan.points = solve(all, states_ - 1);

        // Walk the choices back, handing out the copies of each kind in hand order.
        std::vector<size_t> nextCopy(kinds_.size(), 0);
        Counts left = all;
        std::uint32_t index = states_ - 1;
        while (left != 0) {
            const size_t low = static_cast<size_t>(std::countr_zero(left)) / kBits;
            const int c = choice_[index];
            if (c < 0) {
                ++nextCopy[low];
                left -= Counts{1} << (kBits * low);
                index -= radix_[low];
                continue;
            }
            const Candidate& cand = byLowest_[low][c];
            FoundSpread spread{{}, cand.kind, cand.points};
            for (size_t k = 0; k < kinds_.size(); ++k) {
                for (int i = 0; i < count(cand.need, k); ++i)
                    spread.cards.push_back(kinds_[k].cards[nextCopy[k]++]);
            }
            std::sort(spread.cards.begin(), spread.cards.end());
            plan.spreads.push_back(std::move(spread));
            left -= cand.need;
            index -= cand.index;
        }
        plan.reachesThreshold = plan.points >= threshold;
        return plan;
    }

    RobotMove robot_;
    std::vector<CARD> dealt_;
    CardList scratch_;
    CardList group_;
    std::vector<Kind> kinds_;
    std::vector<std::uint32_t> radix_;
    std::uint32_t states_ = 1;
    Counts guards_ = 0;
    std::vector<Counts> groups_;
    std::vector<std::vector<Candidate>> byLowest_;
    std::vector<std::int16_t> best_;    // no plan reaches 150 points
    std::vector<std::int16_t> choice_;
};

}  // namespace

std::optional<SpreadPlan> findBestSpreads(const CardList& hand, int threshold) {
    if (hand.size() > kMaxFinderHand) return std::nullopt;
    if (std::any_of(hand.begin(), hand.end(), [](const CardRef& c) { return !c; }))
        return std::nullopt;
    Finder finder(hand);
    if (!finder.judgeable()) return std::nullopt;
    return finder.run(threshold);
}

}  // namespace rules
