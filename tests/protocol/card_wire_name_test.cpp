#include "protocol/card_wire_name.h"

#include <gtest/gtest.h>

#include <set>

namespace transport {
namespace {

// Every name of the double deck comes back from its record unchanged, so a card the server deals
// is the card the client reports.
TEST(CardWireName, EveryNameOfTheDoubleDeckRoundTrips) {
    const std::vector<std::string> names = doubleDeckNames();
    ASSERT_EQ(names.size(), 106u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 106u) << "no name twice";
    for (const std::string& name : names) {
        ASSERT_TRUE(isCardName(name)) << name;
        EXPECT_EQ(wireName(*cardFromWireName(name)), name);
    }
}

// A joker placed in a meld stands for another card on the table, but travels as itself.
TEST(CardWireName, AJokerStandingInForACardGoesOutAsItself) {
    for (const char* joker : {kFirstJokerName, kSecondJokerName}) {
        CardRef card = cardFromWireName(joker);
        card->card_name = "l-5";
        card->InitDetail();
        ASSERT_TRUE(card->isJoker());
        EXPECT_EQ(wireName(*card), joker);
    }
}

TEST(CardWireName, MalformedNamesGiveABlankRecord) {
    for (const char* name : {"", "3-l-1", "1-x-5", "1-l-14", "1-l-0", "1-j-3", "1-l-5 ", "l-5"}) {
        EXPECT_FALSE(isCardName(name)) << name;
        EXPECT_EQ(cardFromWireName(name)->setNumber, 0) << name;
    }
}

}  // namespace
}  // namespace transport
