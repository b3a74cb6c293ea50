// The spread finder against the search it replaced (tests/rules/reference_spread_finder.*): the
// same plan for every hand tried, spreads, card positions, kept card and tie-breaks included.
// Ties are where a faster search would drift, so the hands are built to have many: hands laid
// out whole, doubles from the two decks, one or two jokers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "rules/spread_finder.h"
#include "tests/cards/card_fixture.h"
#include "tests/rules/random_groups.h"
#include "tests/rules/reference_spread_finder.h"

using testing_cards::makeCards;
using testing_cards::RandomGroups;

namespace {

std::string shown(const std::vector<std::string>& hand) {
    std::string out;
    for (const auto& card : hand) out += card + " ";
    return out;
}

std::string shown(const std::optional<rules::SpreadPlan>& plan) {
    if (!plan) return "none";
    std::string out = std::to_string(plan->points) + (plan->reachesThreshold ? " reaches:" : ":");
    for (const auto& spread : plan->spreads) {
        out += " [" + std::to_string(static_cast<int>(spread.kind)) + "/" + std::to_string(spread.points);
        for (size_t i : spread.cards) out += " " + std::to_string(i);
        out += "]";
    }
    return out;
}

// Both finders, new and old, on fresh cards each (the search judges copies, but a fault that
// wrote into the hand must not hide behind the other finder's run).
void expectSamePlans(const std::vector<std::string>& hand, int threshold) {
    EXPECT_EQ(shown(rules::findBestSpreads(makeCards(hand), threshold)),
              shown(reference::findBestSpreads(makeCards(hand), threshold)))
        << shown(hand);
    EXPECT_EQ(shown(rules::findBestSpreadsKeepingOne(makeCards(hand), threshold)),
              shown(reference::findBestSpreadsKeepingOne(makeCards(hand), threshold)))
        << shown(hand);
}

// Up to `size` cards made of whole spreads (the last one cut short when it does not fit), with
// `extra` loose cards, in a shuffled order: most such hands lay every card, so the plan that keeps
// one back has to choose which.
std::vector<std::string> spreadHand(RandomGroups& gen, std::mt19937& rng, int size, int extra) {
    std::vector<std::string> hand;
    auto fits = [&](const std::string& card) {
        if (card == "joker") return std::count(hand.begin(), hand.end(), "joker") < 2;
        return std::find(hand.begin(), hand.end(), card) == hand.end();
    };
    for (int attempt = 0; attempt < 50 && static_cast<int>(hand.size()) < size - extra; ++attempt)
        for (const auto& card : gen.spread())
            if (static_cast<int>(hand.size()) < size - extra && fits(card)) hand.push_back(card);
    for (int attempt = 0; attempt < 1000 && static_cast<int>(hand.size()) < size; ++attempt) {
        const auto card = hand.empty() || gen.chance(0.3) ? std::string("joker") : gen.hitFor(hand);
        if (fits(card)) hand.push_back(card);
    }
    std::shuffle(hand.begin(), hand.end(), rng);
    return hand;
}

// `size` cards of two suits and a few neighbouring values from both decks, with `jokers` jokers:
// runs side by side and doubles, where equal plans abound.
std::vector<std::string> crowdedHand(RandomGroups& gen, std::mt19937& rng, int size, int jokers) {
    std::vector<std::string> hand(static_cast<size_t>(jokers), "joker");
    const int low = gen.pick(1, 8);
    const std::string suits = {"lkcf"[gen.pick(0, 3)], "lkcf"[gen.pick(0, 3)]};
    for (int attempt = 0; attempt < 1000 && static_cast<int>(hand.size()) < size; ++attempt) {
        const int value = gen.chance(0.1) ? 1 : std::min(13, low + gen.pick(0, 6));
        const std::string card =
            std::to_string(gen.pick(1, 2)) + "-" + suits[gen.pick(0, 1)] + "-" + std::to_string(value);
        if (std::find(hand.begin(), hand.end(), card) == hand.end()) hand.push_back(card);
    }
    std::shuffle(hand.begin(), hand.end(), rng);
    return hand;
}

}  // namespace

TEST(SpreadFinderReferenceTest, HandsOfWholeSpreads) {
    RandomGroups gen(2501);
    std::mt19937 rng(2501);
    for (int round = 0; round < 400; ++round) {
        const int size = gen.pick(3, 15);
        expectSamePlans(spreadHand(gen, rng, size, gen.chance(0.8) ? 0 : gen.pick(1, 2)), round % 2 ? 51 : 81);
    }
}

TEST(SpreadFinderReferenceTest, CrowdedHandsWithNoneOneOrTwoJokers) {
    RandomGroups gen(2502);
    std::mt19937 rng(2502);
    for (int round = 0; round < 300; ++round) expectSamePlans(crowdedHand(gen, rng, gen.pick(8, 15), round % 3), 51);
}

TEST(SpreadFinderReferenceTest, TheSlowestHandsFound) {
    // The hands bench_rules times as the worst for the plan that keeps one card back, and the
    // crowded hands it times beside them.
    const std::vector<std::vector<std::string>> hands = {
        {"joker", "joker", "2-k-1", "1-k-2", "2-k-3", "1-k-4", "1-k-5", "2-k-6", "2-k-7", "2-k-8", "1-k-9", "1-k-10",
         "1-k-11", "1-k-12", "1-k-13"},
        {"joker", "joker", "1-k-1", "1-k-2", "1-k-3", "1-k-4", "1-k-5", "1-k-6", "2-k-7", "1-k-8", "2-k-9", "1-k-10",
         "2-k-11", "1-k-12", "1-k-13"},
        {"1-f-1", "1-f-7", "1-f-12", "1-f-2", "2-f-6", "joker", "1-f-3", "1-f-4", "2-f-5", "1-f-10", "joker", "1-f-8",
         "1-f-13", "2-f-9", "1-f-11"},
        {"2-f-6", "1-f-9", "2-f-2", "2-f-12", "joker", "1-f-11", "1-f-1", "joker", "1-f-3", "1-f-13", "2-f-5", "2-f-7",
         "1-f-10", "1-f-8", "1-f-4"},
        {"joker", "joker", "1-l-1", "1-l-2", "2-l-3", "1-l-4", "1-l-5", "1-l-6", "1-l-7", "1-l-8", "1-l-9", "1-l-10",
         "1-l-11", "1-l-12", "1-l-13"},
        {"1-l-2", "1-l-6", "1-l-4", "1-c-5", "1-c-3", "2-l-1", "1-l-7", "1-c-6", "2-l-3", "1-c-4", "2-l-5", "joker",
         "joker", "2-c-1", "1-c-2"},
        {"1-l-1", "1-l-2", "1-l-3", "1-l-4", "1-l-5", "1-l-6", "1-l-7", "1-l-8", "1-l-9", "1-l-10", "1-l-11", "1-l-12",
         "1-l-13", "joker", "joker"},
        {"1-l-4", "1-l-10", "2-l-3", "1-l-8", "2-l-13", "2-l-5", "2-l-11", "2-l-4", "2-l-12", "1-l-2", "2-l-9", "2-l-6",
         "2-l-7", "joker", "joker"},
        {"1-k-1", "1-k-2", "1-k-3", "1-k-4", "1-k-5", "1-k-6", "1-k-7", "2-k-1", "2-k-2", "2-k-3", "2-k-4", "2-k-5",
         "2-k-6", "joker", "joker"},
        {"2-l-8", "2-k-7", "1-k-11", "2-l-11", "1-k-6", "2-l-6", "2-l-7", "1-k-9", "2-k-8", "1-l-9", "1-l-7", "1-l-10",
         "2-k-10", "joker", "joker"},
        {"1-l-5", "1-k-5", "1-c-5", "1-f-5", "2-l-5", "2-k-5", "2-c-5", "2-f-5", "1-l-6", "1-k-6", "1-c-6", "1-f-6",
         "2-l-6", "joker", "joker"},
    };
    for (const auto& hand : hands) {
        expectSamePlans(hand, 51);
        // The same cards in another order: the kept card and the copies handed out follow it.
        std::vector<std::string> turned(hand.rbegin(), hand.rend());
        expectSamePlans(turned, 81);
    }
}
