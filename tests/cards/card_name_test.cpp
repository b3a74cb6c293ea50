// The wire form of a card name: parsing, formatting, suit letters.
#include <gtest/gtest.h>

#include "cards/card_name.h"
#include "cards/deck.h"

using cards::CardNameParts;
using cards::parseCardName;

// One spelling of a card name and the parse it must give. An empty optional in parts means the
// text has to be refused.
struct NameCase {
    const char* text;
    std::optional<CardNameParts> parts;
};

class CardNameTest : public ::testing::TestWithParam<NameCase> {};

// Two optionals are equal when both are empty or both hold equal parts, so this single body checks
// accepted and refused names alike. A refused text that parsed to anything at all would fail here.
TEST_P(CardNameTest, Parses) { EXPECT_EQ(parseCardName(GetParam().text), GetParam().parts); }

// The refused names each bend one rule: a joker number that differs from its deck (1-j-2), deck 3,
// ranks 0 and 14 just outside 1 to 13, a leading zero, an unknown suit letter, a trailing space,
// quotes, a wrong separator, a missing rank and a plus sign.
INSTANTIATE_TEST_SUITE_P(Names, CardNameTest,
                         ::testing::Values(NameCase{"1-l-1", CardNameParts{1, CardType::l, 1}},
                                           NameCase{"2-k-13", CardNameParts{2, CardType::k, 13}},
                                           NameCase{"2-f-10", CardNameParts{2, CardType::f, 10}},
                                           NameCase{"1-j-1", CardNameParts{1, CardType::j, 1}},
                                           NameCase{"2-j-2", CardNameParts{2, CardType::j, 2}},
                                           NameCase{"1-j-2", std::nullopt}, NameCase{"3-l-1", std::nullopt},
                                           NameCase{"1-l-0", std::nullopt}, NameCase{"1-l-14", std::nullopt},
                                           NameCase{"1-l-01", std::nullopt}, NameCase{"1-x-5", std::nullopt},
                                           NameCase{"1-l-5 ", std::nullopt}, NameCase{"\"1-l-5\"", std::nullopt},
                                           NameCase{"1_l_5", std::nullopt}, NameCase{"", std::nullopt},
                                           NameCase{"1-l-", std::nullopt}, NameCase{"1-l-+5", std::nullopt}));

TEST(CardNameTest, EveryDeckCardRoundTrips) {
    CardList pool;
    CardList permanent;
    auto faces = cards::namedFacePictures();
    cards::ShuffleCardAssign(faces, cards::namedJokerPicture(), cards::seededRandom(1), pool, permanent);
    for (const auto& card : pool) {
        auto parts = parseCardName(card->card_name);
        // ASSERT leaves the test here on a failed parse, because the lines below dereference the
        // optional.
        ASSERT_TRUE(parts) << card->card_name;
        EXPECT_EQ(parts->setNumber, card->setNumber);
        EXPECT_EQ(parts->suit, card->card_type);
        // A joker's card_rank is 0 in a fresh deck, while the last part of its name is its joker
        // number: 2-j-2 parses to rank 2, so that is compared with _jokerNo.
        const int rank = card->isJoker() ? card->_jokerNo : card->card_rank;
        EXPECT_EQ(parts->rank, rank);
        EXPECT_EQ(cards::formatCardName(parts->setNumber, parts->suit, parts->rank), card->card_name);
    }
}

TEST(CardNameTest, SuitLettersRoundTrip) {
    for (CardType t : {CardType::j, CardType::l, CardType::k, CardType::c, CardType::f})
        EXPECT_EQ(cards::suitFromLetter(cards::suitLetter(t)), t);
    // An unknown letter gives an empty optional, not a default suit.
    EXPECT_EQ(cards::suitFromLetter('x'), std::nullopt);
}
