// Cost of the meld rules where the table calls them often: judging a picked group of 13, offering
// hits for one card against 30 spreads, and the spread finder on 15-card hands with two jokers,
// with and without keeping one card back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "bench/rules/card_pool.h"
#include "rules/robot_move.h"
#include "rules/spread_finder.h"

namespace {

void classify(benchmark::State& state, const std::vector<std::string>& names) {
    const CardPool pool;
    const CardList group = pool.get(names);
    RobotMove robot;
    for (auto _ : state) {
        CardList picked = group;  // the table judges a fresh list of the picked cards
        benchmark::DoNotOptimize(robot.classify(picked));
    }
}

void BM_Classify13Pure(benchmark::State& state) {
    classify(state, {"1-l-1", "1-l-2", "1-l-3", "1-l-4", "1-l-5", "1-l-6", "1-l-7", "1-l-8", "1-l-9", "1-l-10",
                     "1-l-11", "1-l-12", "1-l-13"});
}
void BM_Classify13ImpureTwoJokers(benchmark::State& state) {
    classify(state, {"1-k-2", "1-k-3", "1-j-1", "1-k-5", "1-k-6", "1-k-7", "1-k-8", "2-j-2", "1-k-10", "1-k-11",
                     "1-k-12", "1-k-13", "1-k-1"});
}
void BM_Classify13None(benchmark::State& state) {
    classify(state, {"1-l-3", "2-k-9", "1-c-1", "2-f-13", "1-l-7", "1-j-1", "2-c-5", "1-k-11", "2-l-12", "1-f-2",
                     "2-k-4", "1-c-8", "2-f-6"});
}
BENCHMARK(BM_Classify13Pure);
BENCHMARK(BM_Classify13ImpureTwoJokers);
BENCHMARK(BM_Classify13None);

// Thirty spreads of every kind, as a busy four-player table holds them.
std::vector<CardList> thirtySpreads(const CardPool& pool) {
    const std::vector<std::vector<std::string>> kinds = {
        {"1-l-4", "1-l-5", "1-l-6"},
        {"2-k-9", "2-k-10", "2-k-11", "2-k-12"},
        {"1-c-7", "1-k-7", "1-f-7"},
        {"1-j-1", "2-f-5", "2-f-6"},
        {"2-l-10", "2-l-11", "2-l-12", "2-l-13", "2-l-1"},
        {"1-c-2", "2-j-2", "1-c-4", "1-c-5"},
        {"2-c-9", "1-l-9", "1-j-1", "2-k-9"},
        {"1-f-8", "1-f-9", "1-j-1", "2-j-2"},
        {"2-k-1", "2-k-2", "2-k-3", "2-k-4", "2-k-5", "2-k-6"},
        {"1-l-13", "2-c-13", "1-f-13", "1-k-13"},
    };
    std::vector<CardList> out;
    for (int i = 0; i < 30; ++i) out.push_back(pool.get(kinds[i % kinds.size()]));
    return out;
}

void hitOffers(benchmark::State& state, const std::string& hitName) {
    const CardPool pool;
    const std::vector<CardList> spreads = thirtySpreads(pool);
    const CardRef hit = pool.get({hitName})[0];
    RobotMove robot;
    for (auto _ : state) {
        int offered = 0;
        for (const auto& spread : spreads) offered += robot.isLegalHit(spread, hit);
        benchmark::DoNotOptimize(offered);
    }
}
void BM_HitOffers30SpreadsNatural(benchmark::State& state) { hitOffers(state, "2-l-7"); }
void BM_HitOffers30SpreadsJoker(benchmark::State& state) { hitOffers(state, "2-j-2"); }
BENCHMARK(BM_HitOffers30SpreadsNatural);
BENCHMARK(BM_HitOffers30SpreadsJoker);

// A fixed set of 15-card hands with both jokers: half drawn at random, half crowded into one or
// two suits so that runs and trios abound (the expensive kind).
std::vector<CardList> fixedHands(const CardPool& pool) {
    std::mt19937 rng(15);
    CardList naturals;
    for (const auto& c : pool.all())
        if (!c->isJoker()) naturals.push_back(c);
    std::vector<CardList> hands;
    for (int h = 0; h < 64; ++h) {
        CardList hand = pool.get({"1-j-1", "2-j-2"});
        CardList source = naturals;
        if (h % 2) {
            const CardType a = static_cast<CardType>(1 + rng() % 4);
            const CardType b = static_cast<CardType>(1 + rng() % 4);
            std::erase_if(source,
                          [&](const CardRef& c) { return c->card_type != a && c->card_type != b && rng() % 4 != 0; });
        }
        std::shuffle(source.begin(), source.end(), rng);
        hand.insert(hand.end(), source.begin(), source.begin() + 13);
        hands.push_back(hand);
    }
    return hands;
}

// Hands built to be hard (each with both jokers): a whole suit, the slowest of all; a suit
// without its ace and with one card twice; one suit in pairs; two suits side by side; two ranks
// in every suit.
std::vector<CardList> crowdedHands(const CardPool& pool) {
    return {
        pool.get({"1-l-1", "1-l-2", "1-l-3", "1-l-4", "1-l-5", "1-l-6", "1-l-7", "1-l-8", "1-l-9", "1-l-10", "1-l-11",
                  "1-l-12", "1-l-13", "1-j-1", "2-j-2"}),
        pool.get({"1-l-4", "1-l-10", "2-l-3", "1-l-8", "2-l-13", "2-l-5", "2-l-11", "2-l-4", "2-l-12", "1-l-2", "2-l-9",
                  "2-l-6", "2-l-7", "1-j-1", "2-j-2"}),
        pool.get({"1-k-1", "1-k-2", "1-k-3", "1-k-4", "1-k-5", "1-k-6", "1-k-7", "2-k-1", "2-k-2", "2-k-3", "2-k-4",
                  "2-k-5", "2-k-6", "1-j-1", "2-j-2"}),
        pool.get({"2-l-8", "2-k-7", "1-k-11", "2-l-11", "1-k-6", "2-l-6", "2-l-7", "1-k-9", "2-k-8", "1-l-9", "1-l-7",
                  "1-l-10", "2-k-10", "1-j-1", "2-j-2"}),
        pool.get({"1-l-5", "1-k-5", "1-c-5", "1-f-5", "2-l-5", "2-k-5", "2-c-5", "2-f-5", "1-l-6", "1-k-6", "1-c-6",
                  "1-f-6", "2-l-6", "1-j-1", "2-j-2"}),
    };
}

using Finder = std::optional<rules::SpreadPlan> (*)(const CardList&, int);

void timeHands(benchmark::State& state, const std::vector<CardList>& hands, Finder find = rules::findBestSpreads) {
    std::vector<double> fastest(hands.size(), 1e30);
    for (auto _ : state) {
        for (size_t i = 0; i < hands.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            auto plan = find(hands[i], 51);
            const auto stop = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(plan);
            fastest[i] = std::min(fastest[i], std::chrono::duration<double, std::micro>(stop - start).count());
        }
    }
    std::vector<double> sorted = fastest;
    std::sort(sorted.begin(), sorted.end());
    state.counters["hands"] = static_cast<double>(hands.size());
    state.counters["median_us"] = sorted[sorted.size() / 2];
    state.counters["worst_us"] = sorted.back();
}

void BM_SpreadFinder15CardsTwoJokers(benchmark::State& state) {
    const CardPool pool;
    timeHands(state, fixedHands(pool));
}
void BM_SpreadFinderCrowdedHands(benchmark::State& state) {
    const CardPool pool;
    timeHands(state, crowdedHands(pool));
}
BENCHMARK(BM_SpreadFinder15CardsTwoJokers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpreadFinderCrowdedHands)->Unit(benchmark::kMillisecond);

// The slowest hands find_slow_hands found for the plan that keeps one back (a whole suit with
// both jokers, some cards from the other deck, in any order), and the slowest it reached from a
// random start.
std::vector<CardList> slowestHands(const CardPool& pool) {
    return {
        pool.get({"1-j-1", "2-j-2", "2-k-1", "1-k-2", "2-k-3", "1-k-4", "1-k-5", "2-k-6", "2-k-7", "2-k-8", "1-k-9",
                  "1-k-10", "1-k-11", "1-k-12", "1-k-13"}),
        pool.get({"1-j-1", "2-j-2", "1-k-1", "1-k-2", "1-k-3", "1-k-4", "1-k-5", "1-k-6", "2-k-7", "1-k-8", "2-k-9",
                  "1-k-10", "2-k-11", "1-k-12", "1-k-13"}),
        pool.get({"1-f-1", "1-f-7", "1-f-12", "1-f-2", "2-f-6", "1-j-1", "1-f-3", "1-f-4", "2-f-5", "1-f-10", "2-j-2",
                  "1-f-8", "1-f-13", "2-f-9", "1-f-11"}),
        pool.get({"2-f-6", "1-f-9", "2-f-2", "2-f-12", "1-j-1", "1-f-11", "1-f-1", "2-j-2", "1-f-3", "1-f-13", "2-f-5",
                  "2-f-7", "1-f-10", "1-f-8", "1-f-4"}),
        pool.get({"1-j-1", "2-j-2", "1-l-1", "1-l-2", "2-l-3", "1-l-4", "1-l-5", "1-l-6", "1-l-7", "1-l-8", "1-l-9",
                  "1-l-10", "1-l-11", "1-l-12", "1-l-13"}),
        pool.get({"1-l-2", "1-l-6", "1-l-4", "1-c-5", "1-c-3", "2-l-1", "1-l-7", "1-c-6", "2-l-3", "1-c-4", "2-l-5",
                  "2-j-2", "1-j-1", "2-c-1", "1-c-2"}),
    };
}

void BM_KeepingOne15CardsTwoJokers(benchmark::State& state) {
    const CardPool pool;
    timeHands(state, fixedHands(pool), rules::findBestSpreadsKeepingOne);
}
void BM_KeepingOneCrowdedHands(benchmark::State& state) {
    const CardPool pool;
    timeHands(state, crowdedHands(pool), rules::findBestSpreadsKeepingOne);
}
void BM_KeepingOneSlowestHands(benchmark::State& state) {
    const CardPool pool;
    timeHands(state, slowestHands(pool), rules::findBestSpreadsKeepingOne);
}
BENCHMARK(BM_KeepingOne15CardsTwoJokers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepingOneCrowdedHands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepingOneSlowestHands)->Unit(benchmark::kMillisecond);

}  // namespace
