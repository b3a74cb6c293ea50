/*
 * Card groups become plain Face values, and the rules are then tried on those values, so no card
 * is written to. The group checks set the jokers aside, test the naturals' suits, and accept a run
 * when the distance from its lowest to its highest value fits the number of cards. Aces are tried
 * at both 1 and 14. Order within the list is ignored except in extendsRun, which reads each
 * position as one step of the run.
 */
#include "tests/rules/meld_oracle.h"

#include <algorithm>
#include <set>

#include "cards/card_name.h"

namespace oracle {

Face faceOf(const CARD& card) {
    // A joker that stands in carries a name such as 1-c-6, so this test must come before the name
    // is parsed.
    if (card.isJoker()) return Face{true, CardType::j, 0, card.setNumber};
    auto parts = cards::parseCardName(card.card_name);
    // A name that does not parse yields a non-joker of rank 0, so it is not counted among the
    // jokers.
    if (!parts) return Face{false, CardType::j, 0, card.setNumber};
    return Face{false, parts->suit, parts->rank, parts->setNumber};
}

std::vector<Face> facesOf(const CardList& cards) {
    std::vector<Face> faces;
    for (const auto& c : cards) faces.push_back(faceOf(*c));
    return faces;
}

namespace {

int countJokers(const std::vector<Face>& g) {
    return static_cast<int>(std::count_if(g.begin(), g.end(), [](const Face& f) { return f.joker; }));
}

std::vector<Face> naturalsOf(const std::vector<Face>& g) {
    std::vector<Face> out;
    for (const auto& f : g)
        if (!f.joker) out.push_back(f);
    return out;
}

// An empty list gives true without touching front(), so callers that need a natural must check for
// one themselves.
bool oneSuit(const std::vector<Face>& naturals) {
    return std::all_of(naturals.begin(), naturals.end(),
                       [&](const Face& f) { return f.suit == naturals.front().suit; });
}

// Every way of reading the naturals' ranks with each ace as 1 or 14; calls `fits` on the values,
// true when one reading fits.
template <class Fits>
bool someAceReading(const std::vector<Face>& naturals, Fits fits) {
    std::vector<size_t> aces;
    for (size_t i = 0; i < naturals.size(); ++i)
        if (naturals[i].rank == 1) aces.push_back(i);
    // Each bit of the mask picks 14 for one ace. Two aces give four readings, and no ace still
    // gives one pass. Because aces are chosen separately, ace to king plus the second ace can read
    // as 1 to 14.
    for (unsigned mask = 0; mask < (1u << aces.size()); ++mask) {
        std::vector<int> values;
        for (const auto& f : naturals) values.push_back(f.rank);
        for (size_t a = 0; a < aces.size(); ++a)
            if (mask & (1u << a)) values[aces[a]] = 14;
        if (fits(values)) return true;
    }
    return false;
}

// Takes a copy because it sorts, and adjacent_find only meets equal values when they are
// neighbours.
bool distinct(std::vector<int> values) {
    std::sort(values.begin(), values.end());
    return std::adjacent_find(values.begin(), values.end()) == values.end();
}

}  // namespace

bool isPure(const std::vector<Face>& group) {
    if (group.size() < 2 || countJokers(group) > 0 || !oneSuit(group)) return false;
    return someAceReading(group, [](const std::vector<int>& v) {
        auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        // Distinct values with no slack leave no gap: 12, 13, 14 span 3 for 3 cards, while 13, 14,
        // 2 span 13.
        return distinct(v) && *hi - *lo + 1 == static_cast<int>(v.size());
    });
}

bool isImpure(const std::vector<Face>& group) {
    const int n = static_cast<int>(group.size());
    if (n < 3 || n > 13 || countJokers(group) > 2) return false;
    auto naturals = naturalsOf(group);
    if (naturals.empty() || !oneSuit(naturals)) return false;
    return someAceReading(naturals, [n](const std::vector<int>& v) {
        auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        // Jokers fill the slack: 5 and 8 span 4, which two jokers make up. Spare jokers find room
        // at an end, as n is at most 13 and there are 14 values.
        return distinct(v) && *hi - *lo + 1 <= n;
    });
}

bool isTrio(const std::vector<Face>& group) {
    if (group.size() < 3 || group.size() > 4 || countJokers(group) > 1) return false;
    auto naturals = naturalsOf(group);
    std::set<CardType> suits;
    for (const auto& f : naturals) {
        if (f.rank != naturals.front().rank) return false;
        suits.insert(f.suit);
    }
    // A repeated suit collapses in the set: l-7, 2-l-7, k-7 gives 2 suits for 3 naturals.
    return suits.size() == naturals.size();
}

bool isSpread(const std::vector<Face>& group) {
    // isPure alone accepts two cards, so the minimum of three is added here.
    return (group.size() >= 3 && isPure(group)) || isImpure(group) || isTrio(group);
}

bool extendsRun(const std::vector<Face>& spread, const Face& hit) {
    const int len = static_cast<int>(spread.size());
    if (len + 1 > 13 || countJokers(spread) + (hit.joker ? 1 : 0) > 2) return false;
    auto naturals = naturalsOf(spread);
    if (naturals.empty() || !oneSuit(naturals)) return false;
    const CardType suit = naturals.front().suit;
    auto matches = [](const Face& f, int value) { return f.joker || f.rank == value || (f.rank == 1 && value == 14); };
    // Tries each value for the first card, with the rest following in place. For joker, l-5, l-6
    // only base 4 reads, so l-3 and l-7 fit but l-4 does not.
    for (int base = 1; base + len - 1 <= 14; ++base) {
        bool reads = true;
        for (int p = 0; p < len && reads; ++p) reads = matches(spread[p], base + p);
        if (!reads) continue;
        auto fitsAt = [&](int value) {
            return value >= 1 && value <= 14 && (hit.joker || (hit.suit == suit && matches(hit, value)));
        };
        if (fitsAt(base - 1) || fitsAt(base + len)) return true;
    }
    return false;
}

bool isLegalHit(const std::vector<Face>& spread, const Face& hit) {
    std::vector<Face> withHit = spread;
    withHit.push_back(hit);
    // The pure test also admits the fourteenth card of an ace-to-ace run, which extendsRun refuses
    // for its length.
    return isPure(withHit) || (isTrio(withHit) && !hit.joker) || extendsRun(spread, hit);
}

}  // namespace oracle
