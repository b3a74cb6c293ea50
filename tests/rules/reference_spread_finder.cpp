#include "tests/rules/reference_spread_finder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "rules/robot_move.h"
#include "rules/run_points_bound.h"
#include "rules/spread_points.h"

namespace reference {

using rules::FoundSpread;
using rules::kMaxFinderHand;
using rules::RunNaturals;
using rules::SpreadPlan;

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

// Kinds go in order of value with the ace after the king, then suit, jokers last. The search
// settles the lowest kind left first, so it meets a run at its bottom card and an ace only once
// the rest of its run is settled: few spreads start at any one kind.
int searchOrder(const Kind& k) { return k.joker ? 15 : (k.value == 1 ? 14 : k.value); }

// How many cards of each kind a group takes, three bits per kind: two for the count (at most 3)
// and a guard bit, so that "enough of every kind" is one subtraction.
using Counts = std::uint64_t;
constexpr int kBits = 3;
constexpr size_t kMaxKinds = 64 / kBits;

Counts guards(size_t kinds) {
    Counts g = 0;
    for (size_t k = 0; k < kinds; ++k) g |= Counts{4} << (kBits * k);
    return g;
}

int count(Counts c, size_t kind) { return static_cast<int>((c >> (kBits * kind)) & 3); }
Counts one(size_t kind) { return Counts{1} << (kBits * kind); }
size_t lowestKind(Counts c) { return static_cast<size_t>(std::countr_zero(c)) / kBits; }

constexpr int kNoPoints = -1;

// What is known of each group of cards tried: the most that cutting it into shorter spreads
// reaches, and how the checks judged it, once they have. Open addressing on the counts, which
// are never 0 for a group.
class GroupTable {
public:
    static constexpr std::int8_t kUnjudged = -1;
    struct Entry {
        Counts need = 0;
        std::int16_t cut = kNoPoints;
        std::int16_t points = 0;
        std::int8_t kind = kUnjudged;  // a GroupType once judged

        bool valid() const { return kind != kUnjudged && kind != static_cast<std::int8_t>(GroupType::None); }
        // The most points these cards reach laid as spreads, whole or cut.
        int reach() const { return std::max<int>(cut, valid() ? points : kNoPoints); }
    };

    GroupTable() : slots_(256) {}

    const Entry* find(Counts need) const {
        for (size_t at = home(need);; at = next(at)) {
            if (slots_[at].need == need) return &slots_[at];
            if (slots_[at].need == 0) return nullptr;
        }
    }

    Entry& at(Counts need) {
        if (2 * (used_ + 1) > slots_.size()) grow();
        size_t at = home(need);
        for (; slots_[at].need != 0; at = next(at))
            if (slots_[at].need == need) return slots_[at];
        ++used_;
        slots_[at].need = need;
        return slots_[at];
    }

    const std::vector<Entry>& slots() const { return slots_; }

private:
    size_t home(Counts need) const {
        return static_cast<size_t>((need * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
    }
    size_t next(size_t at) const { return (at + 1) & (slots_.size() - 1); }
    void grow() {
        std::vector<Entry> old(slots_.size() * 2);
        old.swap(slots_);
        used_ = 0;
        for (const Entry& e : old)
            if (e.need != 0) at(e.need) = e;
    }

    std::vector<Entry> slots_;
    size_t used_ = 0;
};

struct Candidate {
    Counts need = 0;          // per kind, in the Counts layout
    std::uint32_t index = 0;  // the same in the memo's mixed-radix numbering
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
            if (!dealt.isJoker() && (dealt.card_type == CardType::j || dealt.card_value < 1 || dealt.card_value > 13))
                continue;
            auto same = std::find_if(kinds_.begin(), kinds_.end(), [&](const Kind& k) {
                return k.joker == dealt.isJoker() &&
                       (k.joker || (k.suit == dealt.card_type && k.value == dealt.card_value));
            });
            if (same == kinds_.end())
                same = kinds_.insert(kinds_.end(), Kind{dealt.isJoker(), dealt.card_type, dealt.card_value, {}});
            same->cards.push_back(i);
        }
        std::stable_sort(kinds_.begin(), kinds_.end(), [](const Kind& a, const Kind& b) {
            if (searchOrder(a) != searchOrder(b)) return searchOrder(a) < searchOrder(b);
            return a.suit < b.suit;
        });
        if (!kinds_.empty() && kinds_.back().joker) {
            joker_ = kinds_.size() - 1;
            jokerLimit_ = std::min<int>(2, static_cast<int>(kinds_.back().cards.size()));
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
        // A group enters the search only when worth more than every cut of it: a long run that
        // shorter ones match is never needed.
        byLowest_.resize(kinds_.size());
        for (const auto& e : groups_.slots()) {
            if (!e.valid() || e.points <= e.cut) continue;
            Candidate cand{e.need, 0, static_cast<GroupType>(e.kind), e.points};
            for (size_t k = 0; k < kinds_.size(); ++k)
                cand.index += static_cast<std::uint32_t>(count(e.need, k)) * radix_[k];
            byLowest_[lowestKind(e.need)].push_back(cand);
        }
        return pack(threshold);
    }

private:
    // A window of consecutive values of one suit, each filled by a natural or a joker, growing
    // one value at a time.
    struct Window {
        std::array<int, 15> natural;  // kind of each value of the suit (an ace also at 14), or -1
        int lo = 0;
        std::array<Counts, 15> prefix;  // cards taken by the values lo..lo+i
    };

    // Every window of one suit (an ace may stand at 1 or at 14) with at most two jokers: a
    // superset of the runs the checks accept. A joker at the bottom of a window that could move
    // to its top gives the same cards as the window one higher, so only windows with a natural at
    // the bottom, or reaching the ace above the king, are tried. Windows come from the highest
    // bottom down and each before its longer versions, so the parts a run can be cut into are
    // known when the run is.
    void collectRuns() {
        for (CardType suit : {CardType::l, CardType::k, CardType::c, CardType::f}) {
            Window w;
            w.natural.fill(-1);
            bool any = false;
            for (size_t k = 0; k < kinds_.size(); ++k) {
                if (kinds_[k].joker || kinds_[k].suit != suit) continue;
                const int v = kinds_[k].value;
                w.natural[v] = static_cast<int>(k);
                if (v == 1) w.natural[14] = static_cast<int>(k);
                any = true;
            }
            if (!any) continue;
            for (w.lo = 12; w.lo >= 1; --w.lo) grow(w, w.lo, 0, 0, RunNaturals{}, false);
        }
    }

    void grow(Window& w, int value, Counts need, int jokers, RunNaturals naturals, bool jokerAtBottom) {
        if (value > 14) return;
        const int k = w.natural[value];
        if (k >= 0 && count(need, static_cast<size_t>(k)) < static_cast<int>(kinds_[k].cards.size())) {
            RunNaturals more = naturals;
            more.add(kinds_[k].value);
            extend(w, value, need + one(static_cast<size_t>(k)), jokers, more, jokerAtBottom);
        }
        if (jokers < jokerLimit_)
            extend(w, value, need + one(joker_), jokers + 1, naturals, jokerAtBottom || value == w.lo);
    }

    void extend(Window& w, int hi, Counts need, int jokers, const RunNaturals& naturals, bool jokerAtBottom) {
        w.prefix[hi - w.lo] = need;
        const int size = hi - w.lo + 1;
        // Fourteen cards need both aces and no joker.
        if (size == 14 && jokers > 0) return;
        const bool anyNatural = size > jokers;
        if (size >= 3 && anyNatural && (!jokerAtBottom || hi == 14)) consider(w, size, need, naturals);
        grow(w, hi + 1, need, jokers, naturals, jokerAtBottom);
    }

    // A run is judged unless cutting it in two shorter runs already reaches the most it can be
    // worth.
    void consider(const Window& w, int size, Counts need, const RunNaturals& naturals) {
        int cut = kNoPoints;
        int bound = kNoPoints;
        if (size >= 6) {
            bound = rules::runPointsBound(naturals, size);
            // Peeling the top three off first usually settles it.
            for (int taken = size - 3; taken >= 3 && (cut == kNoPoints || cut < bound); --taken) {
                const Counts lower = w.prefix[taken - 1];
                const auto* a = groups_.find(lower);
                const auto* b = groups_.find(need - lower);
                if (a && b && a->reach() != kNoPoints && b->reach() != kNoPoints)
                    cut = std::max(cut, a->reach() + b->reach());
            }
        }
        auto& entry = groups_.at(need);
        entry.cut = static_cast<std::int16_t>(std::max<int>(entry.cut, cut));
        if (entry.kind != GroupTable::kUnjudged) return;
        // No run holds these cards, or a cut is worth at least as much: no need to judge.
        if (size >= 6 && (bound == kNoPoints || (entry.cut != kNoPoints && entry.cut >= bound))) return;
        judge(entry);
    }

    // Cards of one value in distinct suits, three or four with at most one joker.
    void collectTrios() {
        for (int value = 1; value <= 13; ++value) {
            std::array<size_t, 4> suits;  // kinds of this value: one per suit
            size_t n = 0;
            for (size_t k = 0; k < kinds_.size() && n < suits.size(); ++k)
                if (!kinds_[k].joker && kinds_[k].value == value) suits[n++] = k;
            for (unsigned pick = 1; pick < (1u << n); ++pick) {
                const int size = std::popcount(pick);
                if (size < 2) continue;
                Counts need = 0;
                for (size_t s = 0; s < n; ++s)
                    if (pick & (1u << s)) need += one(suits[s]);
                if (size >= 3) judge(groups_.at(need));
                if (size <= 3 && jokerLimit_ > 0) judge(groups_.at(need + one(joker_)));
            }
        }
    }

    // Judges a group of kinds as the table does, on fresh copies of the first cards of each kind.
    void judge(GroupTable::Entry& entry) {
        const Counts need = entry.need;
        group_.clear();
        for (Counts rest = need; rest != 0;) {
            const size_t k = lowestKind(rest);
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
        }
        const GroupType kind = group_.size() < 3 ? GroupType::None : robot_.classify(group_);
        entry.kind = static_cast<std::int8_t>(kind);
        entry.points = static_cast<std::int16_t>(kind == GroupType::None ? 0 : rules::spreadPoints(group_));
    }

    // The most points from the cards left (`left` per kind, `index` its memo number).
    int solve(Counts left, std::uint32_t index) {
        if (left == 0) return 0;
        if (best_[index] >= 0) return best_[index];
        const size_t low = lowestKind(left);
        // Either one card of the lowest kind stays in the hand...
        int top = solve(left - one(low), index - radix_[low]);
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
            const size_t low = lowestKind(left);
            const int c = choice_[index];
            if (c < 0) {
                ++nextCopy[low];
                left -= one(low);
                index -= radix_[low];
                continue;
            }
            const Candidate& cand = byLowest_[low][c];
            FoundSpread spread{{}, cand.kind, cand.points};
            for (size_t k = 0; k < kinds_.size(); ++k) {
                for (int i = 0; i < count(cand.need, k); ++i) spread.cards.push_back(kinds_[k].cards[nextCopy[k]++]);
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
    size_t joker_ = 0;    // the jokers' kind, when jokerLimit_ > 0
    int jokerLimit_ = 0;  // jokers one spread may take
    std::vector<std::uint32_t> radix_;
    std::uint32_t states_ = 1;
    Counts guards_ = 0;
    GroupTable groups_;
    std::vector<std::vector<Candidate>> byLowest_;
    std::vector<std::int16_t> best_;  // no plan reaches 150 points
    std::vector<std::int16_t> choice_;
};

}  // namespace

std::optional<SpreadPlan> findBestSpreads(const CardList& hand, int threshold) {
    if (hand.size() > kMaxFinderHand) return std::nullopt;
    if (std::any_of(hand.begin(), hand.end(), [](const CardRef& c) { return !c; })) return std::nullopt;
    Finder finder(hand);
    if (!finder.judgeable()) return std::nullopt;
    return finder.run(threshold);
}

namespace {

size_t laidCards(const SpreadPlan& plan) {
    size_t n = 0;
    for (const FoundSpread& s : plan.spreads) n += s.cards.size();
    return n;
}

}  // namespace

std::optional<SpreadPlan> findBestSpreadsKeepingOne(const CardList& hand, int threshold) {
    auto whole = findBestSpreads(hand, threshold);
    if (!whole || hand.empty() || laidCards(*whole) < hand.size()) return whole;
    std::optional<SpreadPlan> best;
    for (size_t kept = 0; kept < hand.size(); ++kept) {
        CardList rest = hand;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(kept));
        auto plan = findBestSpreads(rest, threshold);
        if (!plan || (best && plan->points <= best->points)) continue;
        // Back to positions in the whole hand.
        for (FoundSpread& s : plan->spreads)
            for (size_t& i : s.cards)
                if (i >= kept) ++i;
        best = std::move(plan);
    }
    return best;
}

}  // namespace reference
