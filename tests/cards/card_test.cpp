// CARD: construction, completion from a picture, identity changes of jokers.
#include <gtest/gtest.h>

#include "cards/card.h"
#include "tests/cards/card_fixture.h"

using testing_cards::makeFace;
using testing_cards::makeJoker;

// The second constructor argument goes into both _jokerNo and card_value, so CARD(2, 2) starts
// with value 2. A blank card already has type j, which means the type alone can't tell a joker
// from a blank card; isJoker() can.
TEST(CardTest, ConstructorSetsOnlyDeckJokerNumberAndValue) {
    CARD blank(0, 0);
    EXPECT_EQ(blank.card_name, "");
    EXPECT_EQ(blank.card_sprite.name, "");
    EXPECT_EQ(blank.card_type, CardType::j);
    EXPECT_EQ(blank.card_rank, 0);
    EXPECT_EQ(blank.card_value, 0);
    EXPECT_EQ(blank.setNumber, 0);
    EXPECT_EQ(blank.GROUP_N0, 0);
    EXPECT_EQ(blank._jokerNo, 0);
    EXPECT_FALSE(blank.isJoker());

    CARD joker(2, 2);
    EXPECT_EQ(joker.setNumber, 2);
    EXPECT_EQ(joker._jokerNo, 2);
    EXPECT_EQ(joker.card_value, 2);
    EXPECT_FALSE(joker.isJoker());  // only setCardDetail makes it a joker
}

// The picture name, deck and joker number go in; the remaining fields are what setCardDetail must
// leave in the card.
struct DetailCase {
    const char* picture;
    int setNumber;
    int jokerNo;
    const char* name;
    CardType type;
    int rank;
    int value;
    bool joker;
};

class CardDetailTest : public ::testing::TestWithParam<DetailCase> {};

TEST_P(CardDetailTest, PictureGivesNameSuitRankAndValue) {
    const DetailCase& c = GetParam();
    CARD card(c.setNumber, c.jokerNo);
    card.card_sprite = CardSprite{c.picture, {}};
    card.setCardDetail();
    EXPECT_EQ(card.card_name, c.name);
    EXPECT_EQ(card.card_type, c.type);
    EXPECT_EQ(card.card_rank, c.rank);
    EXPECT_EQ(card.card_value, c.value);
    // Deadwood counts the plain card value, so a king costs 13 and a queen 12, with no cap at 10.
    EXPECT_EQ(card.deadwoodValue(), c.value);
    EXPECT_EQ(card.isJoker(), c.joker);
}

// The joker rows show two things: the value 1 or 2 left by the constructor is reset to 0, and the
// type is j even though the picture name contains a k. The empty picture leaves only the deck
// prefix as the name and falls through to suit l.
INSTANTIATE_TEST_SUITE_P(Pictures, CardDetailTest,
                         ::testing::Values(DetailCase{"k-12", 2, 0, "2-k-12", CardType::k, 12, 12, false},
                                           DetailCase{"l-1", 1, 0, "1-l-1", CardType::l, 1, 1, false},
                                           DetailCase{"c-10", 1, 0, "1-c-10", CardType::c, 10, 10, false},
                                           DetailCase{"f-13", 2, 0, "2-f-13", CardType::f, 13, 13, false},
                                           DetailCase{"joker", 1, 1, "1-j-1", CardType::j, 0, 0, true},
                                           DetailCase{"joker", 2, 2, "2-j-2", CardType::j, 0, 0, true},
                                           // A damaged picture name yields rank 0 instead of stopping the game.
                                           DetailCase{"l-x", 1, 0, "1-l-x", CardType::l, 0, 0, false},
                                           DetailCase{"", 1, 0, "1-", CardType::l, 0, 0, false}));

TEST(CardTest, JokerTakesTheIdentityOfTheCardItStandsFor) {
    auto joker = makeJoker(2);
    // The caller writes the name without a deck prefix. InitDetail puts the joker's own deck
    // number in front, so l-5 becomes 2-l-5, and then derives suit, rank and value from it.
    joker->card_name = "l-5";
    joker->InitDetail();
    EXPECT_EQ(joker->card_name, "2-l-5");
    EXPECT_EQ(joker->card_type, CardType::l);
    EXPECT_EQ(joker->card_rank, 5);
    EXPECT_EQ(joker->card_value, 5);
    EXPECT_EQ(joker->deadwoodValue(), 5);
    // Taking on another card's identity doesn't end its being a joker, so rules can still
    // recognise it and restore it later.
    EXPECT_TRUE(joker->isJoker());
}

TEST(CardTest, DefaultDetailRestoresTheJokerButKeepsItsLastRank) {
    auto joker = makeJoker(1);
    joker->card_name = "c-7";
    joker->InitDetail();
    // Makes sure the joker really was a c-7 first; otherwise the restored name and type below
    // would prove nothing.
    ASSERT_EQ(joker->card_name, "1-c-7");
    joker->setJokerDefaultDetail();
    EXPECT_EQ(joker->card_name, "1-j-1");
    EXPECT_EQ(joker->card_type, CardType::j);
    EXPECT_EQ(joker->card_value, 0);
    // The rank stays at 7 while name, type and value return to the joker's own. Code that reads
    // card_rank of a restored joker therefore sees the last card it stood for, not 0.
    EXPECT_EQ(joker->card_rank, 7);
    EXPECT_TRUE(joker->isJoker());
}

// These faces hold one suit letter each, so the cases pin the mapping from letter to suit.
TEST(CardTest, SuitIsTheFirstMatchingLetterOfTheNewName) {
    // "f" is looked for first, then "k", then "c"; anything else is suit l.
    EXPECT_EQ(makeFace("f-2", 1)->card_type, CardType::f);
    EXPECT_EQ(makeFace("k-2", 1)->card_type, CardType::k);
    EXPECT_EQ(makeFace("c-2", 1)->card_type, CardType::c);
    EXPECT_EQ(makeFace("l-2", 1)->card_type, CardType::l);
}
