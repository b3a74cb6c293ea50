// Building the deck, the shuffle, lookups by name.
#include <gtest/gtest.h>

#include <deque>
#include <numeric>
#include <set>

#include "cards/card_name.h"
#include "cards/deck.h"

namespace {

// Keeps the pictures next to the two card lists because the build shuffles the pictures
// themselves; afterwards the tests can compare the cards with the order in faces. A second build
// starts from the order the first one left.
struct Deck {
    std::vector<CardSprite> faces = cards::namedFacePictures();
    CardList totalCards;
    CardList totalParmanentCards;
    void build(std::uint64_t seed) {
        cards::ShuffleCardAssign(faces, cards::namedJokerPicture(), cards::seededRandom(seed), totalCards,
                                 totalParmanentCards);
    }
};

// A generator that plays back a list of numbers.
cards::UniformRandom playback(std::vector<double> numbers) {
    // The lambda captures a shared pointer, so copies of it go on reading from one queue instead
    // of each starting over. The list needs a number for every draw, since front() on an empty
    // deque is undefined.
    auto queue = std::make_shared<std::deque<double>>(numbers.begin(), numbers.end());
    return [queue] {
        double u = queue->front();
        queue->pop_front();
        return u;
    };
}

}  // namespace

TEST(DeckTest, FreshDeckHoldsBothDecksAndTwoJokers) {
    Deck deck;
    deck.build(42);
    // Two decks of 4 suits with 13 ranks make 104 cards, and two jokers make 106. The assertion
    // also guards the fixed indexes 104 and 105 below.
    ASSERT_EQ(deck.totalCards.size(), 106u);
    // A set drops duplicates, so 106 cards whose names equal the 106 expected ones means that each
    // name occurs exactly once.
    std::set<std::string> names;
    for (const auto& c : deck.totalCards) names.insert(c->card_name);
    std::set<std::string> expected{"1-j-1", "2-j-2"};
    for (int set = 1; set <= 2; ++set)
        for (CardType s : {CardType::l, CardType::k, CardType::c, CardType::f})
            for (int r = 1; r <= 13; ++r) expected.insert(cards::formatCardName(set, s, r));
    EXPECT_EQ(names, expected);
    // The jokers are appended after the faces and take no part in the shuffle, so their places are
    // fixed.
    EXPECT_EQ(deck.totalCards[104]->card_name, "1-j-1");
    EXPECT_EQ(deck.totalCards[105]->card_name, "2-j-2");
    EXPECT_TRUE(deck.totalCards[105]->isJoker());
    for (const auto& c : deck.totalCards) EXPECT_EQ(c->GROUP_N0, 0);
}

// The shuffle orders pictures, not cards: picture i yields the deck 1 card at 2i and the deck 2
// card at 2i + 1. The last picture, 51, fills 102 and 103, just before the jokers.
TEST(DeckTest, PairsOfEqualCardsFollowTheShuffledPictures) {
    Deck deck;
    deck.build(7);
    for (size_t i = 0; i < 52; ++i) {
        const auto& first = deck.totalCards[2 * i];
        const auto& second = deck.totalCards[2 * i + 1];
        EXPECT_EQ(first->card_name, "1-" + deck.faces[i].name);
        EXPECT_EQ(second->card_name, "2-" + deck.faces[i].name);
        EXPECT_EQ(first->card_sprite.name, deck.faces[i].name);
    }
}

TEST(DeckTest, PermanentListSharesTheSameObjectsAndARebuildMakesNewOnes) {
    Deck deck;
    deck.build(3);
    ASSERT_EQ(deck.totalParmanentCards.size(), deck.totalCards.size());
    for (size_t i = 0; i < deck.totalCards.size(); ++i)
        EXPECT_EQ(deck.totalCards[i].get(), deck.totalParmanentCards[i].get());
    // Holding this reference keeps the old card alive during the rebuild, so its address can't be
    // handed to a new card and make the comparison below fail by chance. The loop also shows that
    // the rebuild drops the old cards instead of adding to them.
    CardRef before = deck.totalCards.front();
    deck.build(3);
    for (const auto& c : deck.totalCards) EXPECT_NE(c.get(), before.get());
}

TEST(DeckTest, TakingANameTwiceGivesTheBlankCardTheSecondTime) {
    Deck deck;
    deck.build(11);
    CardRef first = cards::takeCardByName(deck.totalCards, "2-k-12");
    EXPECT_EQ(first->card_name, "2-k-12");
    EXPECT_EQ(deck.totalCards.size(), 105u);
    // A miss returns a blank card, not a null pointer, and leaves the list at 105. Callers have to
    // look at the empty name to notice it, whereas findCardByName reports a miss with nullptr.
    CardRef second = cards::takeCardByName(deck.totalCards, "2-k-12");
    EXPECT_EQ(second->card_name, "");
    EXPECT_EQ(second->setNumber, 0);
    EXPECT_EQ(second->card_type, CardType::j);
    EXPECT_EQ(second->card_value, 0);
    EXPECT_FALSE(second->isJoker());
    EXPECT_EQ(deck.totalCards.size(), 105u);
    // The permanent list still knows the card.
    EXPECT_EQ(cards::findCardByName(deck.totalParmanentCards, "2-k-12").get(), first.get());
    EXPECT_EQ(cards::findCardByName(deck.totalParmanentCards, "3-k-12"), nullptr);
}

TEST(DeckTest, ShuffleDrawsEachSwapPartnerFromTheRemainingPositions) {
    struct Case {
        std::vector<double> numbers;
        std::vector<int> result;
    };
    // In the third case each draw is held to the last index, 3: 0123 becomes 3120, then 3021, then
    // 3012. In the fourth, -0.5 is held to position 0 and 7.0 to position 3, which swaps 1 and 3.
    const std::vector<Case> cases = {
        {{0.0, 0.0, 0.0, 0.0}, {0, 1, 2, 3}},
        // i=0: j = 0 + floor(0.99*4) = 3; i=1: j = 1 + floor(0.5*3) = 2; i=2: j = 2 + 0; i=3: 3.
        {{0.99, 0.5, 0.1, 0.7}, {3, 2, 1, 0}},
        // A generator that rounds up to 1.0, or strays outside [0, 1), stays inside the array.
        {{1.0, 1.0, 1.0, 1.0}, {3, 0, 1, 2}},
        {{-0.5, 7.0, 0.0, 0.0}, {0, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        std::vector<int> a{0, 1, 2, 3};
        // Each case gets its own playback, so numbers left over from one can't leak into the next.
        cards::ShuffleArray(a, playback(c.numbers));
        EXPECT_EQ(a, c.result);
    }
}

TEST(DeckTest, ShuffleOfOneOrNoElementChangesNothing) {
    std::vector<int> one{5};
    cards::ShuffleArray(one, cards::seededRandom(1));
    EXPECT_EQ(one, std::vector<int>{5});
    std::vector<int> none;
    cards::ShuffleArray(none, cards::seededRandom(1));
    EXPECT_TRUE(none.empty());
}

// Sorting a copy and comparing it with 0 to 51 shows that nothing was lost or doubled. The last
// check needs the unsorted result, which is why the copy is made.
TEST(DeckTest, ShuffleKeepsEveryElement) {
    std::vector<int> a(52);
    std::iota(a.begin(), a.end(), 0);
    cards::ShuffleArray(a, cards::seededRandom(99));
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(52);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(sorted, expected);
    EXPECT_NE(a, expected);
}

TEST(DeckTest, MissingFacePicturesGiveASmallerDeckNotACrash) {
    std::vector<CardSprite> faces{CardSprite{"l-1", {}}, CardSprite{"k-2", {}}};
    CardList pool;
    CardList permanent;
    cards::ShuffleCardAssign(faces, cards::namedJokerPicture(), cards::seededRandom(5), pool, permanent);
    // Two pictures in two decks give 4 cards, and the two jokers are still added.
    EXPECT_EQ(pool.size(), 6u);
}
