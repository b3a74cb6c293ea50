#pragma once
// Random groups and spreads for the property tests, as lists of card texts for makeCards(): a
// fixed seed gives a fixed set. Mixes plain random picks with near-runs and near-trios so that
// valid and almost-valid groups both come up often.
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace testing_cards {

class RandomGroups {
public:
    explicit RandomGroups(unsigned seed) : rng_(seed) {}

    // A group of the double deck, 0 to 3 jokers (a third joker is a second copy of 1-j-1).
    std::vector<std::string> group() {
        switch (pick(0, 2)) {
            case 0: return randomGroup();
            case 1: return nearRun();
            default: return nearTrio();
        }
    }

    // A spread as the table shows it: a run lowest first with jokers in the places they fill, or a
    // trio in picking order.
    std::vector<std::string> spread() { return chance(0.7) ? runSpread() : trioSpread(); }

    // A card to hit onto `spread`, often one that nearly fits; never a card already in it.
    std::string hitFor(const std::vector<std::string>& spread) {
        std::set<std::string> used(spread.begin(), spread.end());
        const int jokersUsed = static_cast<int>(std::count(spread.begin(), spread.end(), "joker"));
        for (int attempt = 0; attempt < 1000; ++attempt) {
            if (chance(0.15) && jokersUsed < 2) return "joker";
            std::string card;
            if (chance(0.6)) {
                const std::string& anchor = spread[pick(0, static_cast<int>(spread.size()) - 1)];
                if (anchor == "joker") continue;
                const char suit = chance(0.8) ? anchor[2] : suitLetter();
                const int rank = std::clamp(std::stoi(anchor.substr(4)) + pick(-3, 3), 1, 13);
                card = name(pick(1, 2), suit, rank);
            } else {
                card = name(pick(1, 2), suitLetter(), pick(1, 13));
            }
            if (!used.count(card)) return card;
        }
        // A spread never holds all 104 naturals, so a free one is always found here.
        for (int deck = 1; deck <= 2; ++deck)
            for (char suit : std::string("lkcf"))
                for (int rank = 1; rank <= 13; ++rank)
                    if (!used.count(name(deck, suit, rank))) return name(deck, suit, rank);
        return "joker";
    }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

private:
    static std::string name(int deck, char suit, int rank) {
        return std::to_string(deck) + "-" + suit + "-" + std::to_string(rank == 14 ? 1 : rank);
    }
    char suitLetter() { return "lkcf"[pick(0, 3)]; }

    void addJokers(std::vector<std::string>& g, int count) {
        for (int i = 0; i < count; ++i) g.push_back("joker");
    }

    // Distinct physical cards: a name never repeats within a group.
    static bool fresh(const std::vector<std::string>& g, const std::string& card) {
        return std::find(g.begin(), g.end(), card) == g.end();
    }

    std::vector<std::string> randomGroup() {
        std::vector<std::string> g;
        const int size = pick(2, 8);
        for (int attempt = 0; attempt < 1000 && static_cast<int>(g.size()) < size; ++attempt) {
            auto card = name(pick(1, 2), suitLetter(), pick(1, 13));
            if (fresh(g, card)) g.push_back(card);
        }
        addJokers(g, pick(0, 3));
        std::shuffle(g.begin(), g.end(), rng_);
        return g;
    }

    std::vector<std::string> nearRun() {
        const char suit = suitLetter();
        const int length = pick(2, 13);
        const int start = pick(1, 14 - length + 1);
        std::vector<std::string> g;
        for (int v = start; v < start + length; ++v) g.push_back(name(pick(1, 2), suit, v));
        const int holes = pick(0, 3);
        for (int i = 0; i < holes; ++i) g[pick(0, static_cast<int>(g.size()) - 1)] = "joker";
        if (chance(0.3)) addJokers(g, 1);
        if (chance(0.25)) {
            const size_t at = static_cast<size_t>(pick(0, static_cast<int>(g.size()) - 1));
            if (g[at] != "joker") {
                const int rank = std::stoi(g[at].substr(4));
                auto other = chance(0.5) ? name(g[at][0] == '1' ? 2 : 1, suit, rank)
                                         : name(pick(1, 2), suitLetter(), std::clamp(rank + pick(-1, 1), 1, 13));
                if (fresh(g, other)) {
                    if (chance(0.5)) g[at] = other;
                    else g.push_back(other);
                }
            }
        }
        std::shuffle(g.begin(), g.end(), rng_);
        return g;
    }

    std::vector<std::string> nearTrio() {
        const int rank = pick(1, 13);
        std::vector<std::string> g;
        const int size = pick(2, 5);
        for (int attempt = 0; attempt < 1000 && static_cast<int>(g.size()) < size; ++attempt) {
            auto card = name(pick(1, 2), suitLetter(), chance(0.9) ? rank : pick(1, 13));
            if (fresh(g, card)) g.push_back(card);
        }
        addJokers(g, pick(0, 2));
        std::shuffle(g.begin(), g.end(), rng_);
        return g;
    }

    std::vector<std::string> runSpread() {
        const char suit = suitLetter();
        const int length = pick(3, 13);
        const int start = pick(1, 14 - length + 1);
        std::vector<std::string> g;
        for (int v = start; v < start + length; ++v) g.push_back(name(pick(1, 2), suit, v));
        const int jokers = pick(0, 2);
        for (int i = 0; i < jokers; ++i) g[pick(0, length - 1)] = "joker";
        if (std::count(g.begin(), g.end(), "joker") == length) g[0] = name(1, suit, start);
        return g;
    }

    std::vector<std::string> trioSpread() {
        const int rank = pick(1, 13);
        std::string suits = "lkcf";
        std::shuffle(suits.begin(), suits.end(), rng_);
        const int size = pick(3, 4);
        std::vector<std::string> g;
        for (int i = 0; i < size; ++i) g.push_back(name(pick(1, 2), suits[i], rank));
        if (chance(0.3)) g[pick(0, size - 1)] = "joker";
        return g;
    }

    std::mt19937 rng_;
};

}  // namespace testing_cards
