// GS's deck: built from the faces GS holds, with the joker face of ExtraCard when it has one.
#include "state/gs.h"

#include <gtest/gtest.h>

#include "tests/state/gs_world.h"

namespace {

using statetest::GsWorld;

// There is no SetUp here, so each test has to call buildGs() before it touches gs, which is null
// until then.
class GsDeckTest : public ::testing::Test, public GsWorld {};

// The tests tell pictures apart by pointer; the name matters only where the deck looks for a j in
// it.
engine::SpritePtr picture(std::string name) {
    return std::make_shared<const engine::Sprite>(engine::Sprite{std::move(name), nullptr});
}

TEST_F(GsDeckTest, JokersTakeTheJokerFaceOnlyWhenExtraCardHasOne) {
    const auto back = picture("back");
    const auto joker = picture("joker");
    struct Case {
        const char* label;
        std::vector<engine::SpritePtr> extra;
        const engine::Sprite* jokerFace;  // null: the jokers have no picture
    };
    // The joker face is the second entry of ExtraCard, and it counts only if it is not null and
    // its name contains a j. The last row puts "back" there, so the jokers stay without a picture.
    const Case cases[] = {
        {"back and joker", {back, joker}, joker.get()},
        {"no extra pictures", {}, nullptr},
        {"only the back", {back}, nullptr},
        {"a null second entry", {back, nullptr}, nullptr},
        {"a second picture without a j", {back, back}, nullptr},
    };
    buildGs();
    for (const auto& c : cases) {
        // Both picture lists have to be in place before ShuffleCardAssign, which builds the deck
        // from them.
        gs->assets.ExtraCard = c.extra;
        gs->assets.OriginalCard = cards::namedFacePictures();
        gs->ShuffleCardAssign();
        ASSERT_EQ(gs->assets.totalCards.size(), 106u) << c.label;
        const auto j1 = cards::findCardByName(gs->assets.totalCards, "1-j-1");
        const auto j2 = cards::findCardByName(gs->assets.totalCards, "2-j-2");
        // Stops the test before the lines below follow a null pointer.
        ASSERT_TRUE(j1 && j2) << c.label;
        EXPECT_TRUE(j1->isJoker() && j2->isJoker()) << c.label;
        EXPECT_EQ(j1->card_sprite.image.get(), c.jokerFace) << c.label;
        EXPECT_EQ(j2->card_sprite.image.get(), c.jokerFace) << c.label;
    }
}

TEST_F(GsDeckTest, PermanentListHoldsTheSameCardsAndShrinksNever) {
    buildGs();
    gs->assets.OriginalCard = cards::namedFacePictures();
    gs->ShuffleCardAssign();
    ASSERT_EQ(gs->assets.totalParmanentCards.size(), 106u);
    // The entries are pointers, so equality means that both lists share the same card objects in
    // the same order.
    for (size_t i = 0; i < gs->assets.totalCards.size(); ++i)
        EXPECT_EQ(gs->assets.totalCards[i], gs->assets.totalParmanentCards[i]);
    // Taking a card shortens only the playing list, from 106 to 105, so the permanent one must be
    // a list of its own.
    cards::takeCardByName(gs->assets.totalCards, "1-l-7");
    EXPECT_EQ(gs->assets.totalCards.size(), 105u);
    EXPECT_EQ(gs->assets.totalParmanentCards.size(), 106u);
}

TEST_F(GsDeckTest, SameNumbersGiveTheSameOrder) {
    buildGs();
    auto order = [&](uint64_t seed) {
        // The generator is replaced before each shuffle. The second run with 7 starts from an
        // already shuffled deck and must still match, so the order may depend on the seed alone
        // and not on the previous deck.
        gs->assets.cardRandom = cards::seededRandom(seed);
        gs->assets.OriginalCard = cards::namedFacePictures();
        gs->ShuffleCardAssign();
        std::vector<std::string> names;
        for (const auto& c : gs->assets.totalCards) names.push_back(c->card_name);
        return names;
    };
    const auto first = order(7);
    EXPECT_EQ(order(7), first);
    EXPECT_NE(order(8), first);
}

}  // namespace
