// Looks for the hands on which the plan that keeps one card back takes longest: a climb from a
// few crowded starting hands, swapping one card at a time and keeping the swap when the hand gets
// slower. Prints the slowest hands found, as bench_rules lists them. Run it on a release build,
// pinned to one core:  taskset -c 2 build/release/bin/find_slow_hands [steps per start]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/rules/card_pool.h"
#include "rules/spread_finder.h"

namespace {

using Hand = std::vector<std::string>;

std::vector<std::string> everyName() {
    std::vector<std::string> names = {"1-j-1", "2-j-2"};
    for (int deck = 1; deck <= 2; ++deck)
        for (char suit : std::string("lkcf"))
            for (int value = 1; value <= 13; ++value)
                names.push_back(std::to_string(deck) + "-" + suit + "-" + std::to_string(value));
    return names;
}

// The fastest of a few runs, in microseconds: the least disturbed by the machine.
double cost(const CardPool& pool, const Hand& names) {
    const CardList hand = pool.get(names);
    double fastest = 1e30;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        auto plan = rules::findBestSpreadsKeepingOne(hand, 51);
        const auto stop = std::chrono::steady_clock::now();
        if (!plan) std::abort();
        fastest = std::min(fastest, std::chrono::duration<double, std::micro>(stop - start).count());
    }
    return fastest;
}

Hand suitRun(char suit) {
    Hand hand = {"1-j-1", "2-j-2"};
    for (int value = 1; value <= 13; ++value) hand.push_back("1-" + std::string(1, suit) + "-" + std::to_string(value));
    return hand;
}

Hand randomHand(std::mt19937& rng, const std::vector<std::string>& names) {
    Hand pool = names;
    std::shuffle(pool.begin(), pool.end(), rng);
    return Hand(pool.begin(), pool.begin() + 15);
}

// A card near one already held (the next value of its suit or its other copy) or any card, in
// place of a random card of the hand.
void swapOne(std::mt19937& rng, const std::vector<std::string>& names, Hand& hand) {
    for (;;) {
        std::string card = names[rng() % names.size()];
        const std::string& anchor = hand[rng() % hand.size()];
        if (rng() % 2 && anchor[2] != 'j') {
            const int value = std::stoi(anchor.substr(4));
            card = rng() % 3 == 0 ? std::string(anchor[0] == '1' ? "2" : "1") + anchor.substr(1)
                                  : anchor.substr(0, 4) + std::to_string(1 + (value + (rng() % 2 ? 0 : 11)) % 13);
        }
        if (std::find(hand.begin(), hand.end(), card) != hand.end()) continue;
        hand[rng() % hand.size()] = card;
        return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 400;
    const CardPool pool;
    const auto names = everyName();
    std::mt19937 rng(25);
    std::vector<Hand> starts = {suitRun('l'), suitRun('k')};
    for (int i = 0; i < 6; ++i) starts.push_back(randomHand(rng, names));

    std::vector<std::pair<double, Hand>> found;
    for (Hand hand : starts) {
        double slowest = cost(pool, hand);
        for (int step = 0; step < steps; ++step) {
            Hand next = hand;
            swapOne(rng, names, next);
            const double t = cost(pool, next);
            if (t > slowest) {
                slowest = t;
                hand = next;
            }
        }
        // Measured again, away from the climb's luck.
        found.emplace_back(cost(pool, hand), hand);
    }
    std::sort(found.rbegin(), found.rend());
    for (const auto& [us, hand] : found) {
        std::printf("%8.1f us  {", us);
        for (size_t i = 0; i < hand.size(); ++i) std::printf("%s\"%s\"", i ? ", " : "", hand[i].c_str());
        std::printf("}\n");
    }
}
