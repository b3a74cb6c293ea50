#include "rules/spread_finder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "rules/robot_move.h"
#include "rules/run_points_bound.h"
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
Counts below(size_t kind) { return (Counts{1} << (kBits * kind)) - 1; }
// The layout of a hand that lost every card of `kind`.
Counts dropKind(Counts c, size_t kind) { return (c & below(kind)) | ((c >> kBits) & ~below(kind)); }

constexpr int kNoPoints = -1;

// Open addressing on the counts of a group, which are never 0. Where a group lands depends on
// the order of the calls of at(), and the finder lists its groups in slot order, which settles
// ties between equal plans: tables fed the same calls list their groups alike.
template <class Slot>
class CountsTable {
public:
    CountsTable() : slots_(256) {}

    const Slot* find(Counts need) const {
        for (size_t at = home(need);; at = next(at)) {
            if (slots_[at].need == need) return &slots_[at];
            if (slots_[at].need == 0) return nullptr;
        }
    }

    Slot& at(Counts need) {
        if (2 * (used_ + 1) > slots_.size()) grow();
        return place(need);
    }

    const std::vector<Slot>& slots() const { return slots_; }

private:
    size_t home(Counts need) const {
        return static_cast<size_t>((need * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
    }
    size_t next(size_t at) const { return (at + 1) & (slots_.size() - 1); }
    Slot& place(Counts need) {
        size_t at = home(need);
        for (; slots_[at].need != 0; at = next(at))
            if (slots_[at].need == need) return slots_[at];
        ++used_;
        slots_[at].need = need;
        return slots_[at];
    }
    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        used_ = 0;
        for (const Slot& e : old)
            if (e.need != 0) place(e.need) = e;
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
};

// What is known of each group of cards tried: the most that cutting it into shorter spreads
// reaches, and how the checks judged it, once they have.
struct GroupEntry {
    static constexpr std::int8_t kUnjudged = -1;
    Counts need = 0;
    std::int16_t cut = kNoPoints;
    std::int16_t points = 0;
    std::int8_t kind = kUnjudged;  // a GroupType once judged

    bool valid() const { return kind != kUnjudged && kind != static_cast<std::int8_t>(GroupType::None); }
    // The most points these cards reach laid as spreads, whole or cut.
    int reach() const { return std::max<int>(cut, valid() ? points : kNoPoints); }
};

// Where a table of fewer cards would put its groups, and nothing else.
struct GroupPlace {
    Counts need = 0;
};

struct Candidate {
    Counts need = 0;          // per kind, in the Counts layout
    std::uint32_t index = 0;  // the same in the memo's mixed-radix numbering
    GroupType kind = GroupType::None;
    int points = 0;
    int ceiling = 0;  // the most its cards could bring
};

class Finder {
public:
    // `keepsOne` for a search that may go on to runKeepingOne(), which replays its table's calls.
    Finder(const CardList& hand, bool keepsOne) : keepsOne_(keepsOne) {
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

    // The best plan of the whole hand.
    SpreadPlan run(int threshold) {
        collectRuns();
        collectTrios();
        byLowest_.resize(kinds_.size());
        for (const auto& e : groups_.slots())
            if (isCandidate(e)) byLowest_[lowestKind(e.need)].push_back(candidate(e));
        best_.assign(states_, kUnsolved);
        return pack(allCards(), byLowest_, kNoCard, threshold, nullptr);
    }

    // After run(), on a finder that keeps one: the plan findBestSpreads gives the hand less one
    // card, for the first card whose loss costs least. Every such hand is a part of this one, so
    // this search's points serve it; only the order in which that hand's own search would meet
    // its groups is its own, and that order settles ties between equal plans.
    SpreadPlan runKeepingOne(int threshold) {
        const Counts all = allCards();
        size_t kept = 0;
        size_t kind = 0;
        int top = kNoPoints;
        const int ceilingAll = ceiling(all);
        for (size_t k = 0; k < kinds_.size(); ++k) {
            // Copies of one kind leave the same cards: the first in the hand stands for them.
            const size_t first = kinds_[k].cards.front();
            const int most = ceilingAll - cardCeiling(k);
            if (most < top || (most == top && first > kept)) continue;
            const int points = solve(all - one(k), states_ - 1 - radix_[k], most);
            if (points > top || (points == top && first < kept)) {
                top = points;
                kept = first;
                kind = k;
            }
        }
        // Only where two ways reach the same points on the way does the order of that hand's
        // own search decide; mostly one way leads all along and any order finds it.
        bool tied = false;
        SpreadPlan plan = pack(all - one(kind), byLowest_, kept, threshold, &tied);
        if (tied) plan = pack(all - one(kind), candidatesWithout(kind), kept, threshold, nullptr);
        return plan;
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
            bound = runPointsBound(naturals, size);
            // Peeling the top three off first usually settles it.
            for (int taken = size - 3; taken >= 3 && (cut == kNoPoints || cut < bound); --taken) {
                const Counts lower = w.prefix[taken - 1];
                const auto* a = groups_.find(lower);
                const auto* b = groups_.find(need - lower);
                if (a && b && a->reach() != kNoPoints && b->reach() != kNoPoints)
                    cut = std::max(cut, a->reach() + b->reach());
            }
        }
        auto& entry = group(need);
        entry.cut = static_cast<std::int16_t>(std::max<int>(entry.cut, cut));
        if (entry.kind != GroupEntry::kUnjudged) return;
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
                if (size >= 3) judge(group(need));
                if (size <= 3 && jokerLimit_ > 0) judge(group(need + one(joker_)));
            }
        }
    }

    GroupEntry& group(Counts need) {
        if (keepsOne_) calls_.push_back(need);
        return groups_.at(need);
    }

    // A group enters the search only when worth more than every cut of it: a long run that
    // shorter ones match is never needed.
    static bool isCandidate(const GroupEntry& e) { return e.valid() && e.points > e.cut; }

    Candidate candidate(const GroupEntry& e) const {
        Candidate cand{e.need, 0, static_cast<GroupType>(e.kind), e.points, 0};
        for (size_t k = 0; k < kinds_.size(); ++k) {
            cand.index += static_cast<std::uint32_t>(count(e.need, k)) * radix_[k];
            cand.ceiling += count(e.need, k) * cardCeiling(k);
        }
        return cand;
    }

    // The most a card of `kind` brings to any spread: a joker or an ace may count 10.
    int cardCeiling(size_t kind) const {
        const Kind& k = kinds_[kind];
        return k.joker || k.value == 1 ? 10 : std::min(k.value, 10);
    }

    // The most the cards `c` could bring, laid every one.
    int ceiling(Counts c) const {
        int most = 0;
        for (size_t k = 0; k < kinds_.size(); ++k) most += count(c, k) * cardCeiling(k);
        return most;
    }

    // The candidates of the hand less one card of `kind`, in the order its own search lists
    // them. That search walks the same windows and trios as this one, minus the groups it cannot
    // fill, and every group it can fill comes out as it does here; so replaying this table's
    // calls that it can fill, in its own layout, lays out its table slot for slot.
    std::vector<std::vector<Candidate>> candidatesWithout(size_t kind) const {
        const Counts left = allCards() - one(kind);
        const bool vanishes = kinds_[kind].cards.size() == 1;
        CountsTable<GroupPlace> table;
        for (Counts need : calls_)
            if (fits(need, left)) table.at(vanishes ? dropKind(need, kind) : need);
        auto slotOf = [&](const Candidate& c) {
            return table.find(vanishes ? dropKind(c.need, kind) : c.need) - table.slots().data();
        };
        std::vector<std::vector<Candidate>> byLowest(kinds_.size());
        for (size_t low = 0; low < kinds_.size(); ++low) {
            for (const Candidate& c : byLowest_[low])
                if (fits(c.need, left)) byLowest[low].push_back(c);
            std::sort(byLowest[low].begin(), byLowest[low].end(),
                      [&](const Candidate& a, const Candidate& b) { return slotOf(a) < slotOf(b); });
        }
        return byLowest;
    }

    // Judges a group of kinds as the table does, on fresh copies of the first cards of each kind.
    void judge(GroupEntry& entry) {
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
        entry.points = static_cast<std::int16_t>(kind == GroupType::None ? 0 : spreadPoints(group_));
    }

    Counts allCards() const {
        Counts all = 0;
        for (size_t k = 0; k < kinds_.size(); ++k) all += Counts(kinds_[k].cards.size()) << (kBits * k);
        return all;
    }

    bool fits(Counts need, Counts left) const { return (((left | guards_) - need) & guards_) == guards_; }

    struct Choice {
        int points = 0;
        int picked = -1;    // the candidate laid with the lowest card left, or -1 to keep that card
        bool alone = true;  // no other way reaches these points
    };

    // The best of keeping the lowest card left or laying it in one of `cands` (the candidates
    // whose lowest kind it is), the first of equals in the order given. `most` is the ceiling of
    // the cards left: a spread that cannot reach the best so far even if the rest all counted
    // fully is passed over, which changes neither the points nor which way is first.
    Choice choose(Counts left, std::uint32_t index, int most, const std::vector<Candidate>& cands) {
        const size_t low = lowestKind(left);
        Choice best{solve(left - one(low), index - radix_[low], most - cardCeiling(low)), -1, true};
        for (size_t c = 0; c < cands.size(); ++c) {
            const Candidate& cand = cands[c];
            if (!fits(cand.need, left)) continue;
            const int rest = most - cand.ceiling;
            if (cand.points + rest < best.points) continue;
            const int total = cand.points + solve(left - cand.need, index - cand.index, rest);
            if (total > best.points) best = {total, static_cast<int>(c), true};
            else if (total == best.points) best.alone = false;
        }
        return best;
    }

    // The most points from the cards left (`left` per kind, `index` its memo number, `most` its
    // ceiling).
    int solve(Counts left, std::uint32_t index, int most) {
        if (left == 0) return 0;
        if (best_[index] == kUnsolved)
            best_[index] = static_cast<std::uint8_t>(choose(left, index, most, byLowest_[lowestKind(left)]).points);
        return best_[index];
    }

    static constexpr size_t kNoCard = ~size_t{0};

    // The plan for the cards `left`, ties broken by the order of `byLowest`, handing out the
    // copies of each kind in hand order past the card `kept` (kNoCard for none). Sets `tied`,
    // when given, if a tie was broken.
    SpreadPlan pack(Counts left, const std::vector<std::vector<Candidate>>& byLowest, size_t kept, int threshold,
                    bool* tied) {
        std::uint32_t index = 0;
        for (size_t k = 0; k < kinds_.size(); ++k) index += static_cast<std::uint32_t>(count(left, k)) * radix_[k];
        SpreadPlan plan;
        int most = ceiling(left);
        plan.points = solve(left, index, most);
        std::vector<size_t> nextCopy(kinds_.size(), 0);
        auto take = [&](size_t k) {
            if (kinds_[k].cards[nextCopy[k]] == kept) ++nextCopy[k];
            return kinds_[k].cards[nextCopy[k]++];
        };
        while (left != 0) {
            const size_t low = lowestKind(left);
            const Choice choice = choose(left, index, most, byLowest[low]);
            if (tied && !choice.alone) *tied = true;
            const int c = choice.picked;
            if (c < 0) {
                take(low);
                left -= one(low);
                index -= radix_[low];
                most -= cardCeiling(low);
                continue;
            }
            const Candidate& cand = byLowest[low][c];
            FoundSpread spread{{}, cand.kind, cand.points};
            for (size_t k = 0; k < kinds_.size(); ++k)
                for (int i = 0; i < count(cand.need, k); ++i) spread.cards.push_back(take(k));
            std::sort(spread.cards.begin(), spread.cards.end());
            plan.spreads.push_back(std::move(spread));
            left -= cand.need;
            index -= cand.index;
            most -= cand.ceiling;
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
    CountsTable<GroupEntry> groups_;
    bool keepsOne_ = false;
    std::vector<Counts> calls_;  // every group(), in order: how a table of fewer cards is laid out
    std::vector<std::vector<Candidate>> byLowest_;
    // No plan reaches 151 points (15 cards of 10), so a byte holds any and the memo stays
    // within 32 kB (fifteen cards, none alike), small enough to stay in cache.
    static constexpr std::uint8_t kUnsolved = 0xFF;
    std::vector<std::uint8_t> best_;
};

bool searchable(const CardList& hand) {
    return hand.size() <= kMaxFinderHand && std::none_of(hand.begin(), hand.end(), [](const CardRef& c) { return !c; });
}

size_t laidCards(const SpreadPlan& plan) {
    size_t n = 0;
    for (const FoundSpread& s : plan.spreads) n += s.cards.size();
    return n;
}

}  // namespace

std::optional<SpreadPlan> findBestSpreads(const CardList& hand, int threshold) {
    if (!searchable(hand)) return std::nullopt;
    Finder finder(hand, false);
    if (!finder.judgeable()) return std::nullopt;
    return finder.run(threshold);
}

std::optional<SpreadPlan> findBestSpreadsKeepingOne(const CardList& hand, int threshold) {
    if (!searchable(hand)) return std::nullopt;
    Finder finder(hand, true);
    if (!finder.judgeable()) return std::nullopt;
    SpreadPlan whole = finder.run(threshold);
    if (hand.empty() || laidCards(whole) < hand.size()) return whole;
    return finder.runKeepingOne(threshold);
}

}  // namespace rules
