// The bot's choices, the same for the client's --bot and tonk-server's bots: the open card taken
// only for a gain that outlives the discard, spreads laid once they reach the threshold with one
// card kept back, hits only where the server takes them and only while the spreads allow, the
// discard never the card just taken, and the cheapest gift it can pay.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "rules/bot_strategy.h"
#include "tests/cards/card_fixture.h"

using testing_cards::CardState;
using testing_cards::makeCard;
using testing_cards::makeCards;
using testing_cards::stateOf;

namespace {

using Names = std::vector<std::string>;
using Kind = rules::bot::Move::Kind;

constexpr int kThreshold = 51;

std::vector<CardState> statesOf(const CardList& cards) {
    std::vector<CardState> out;
    for (const auto& c : cards) out.push_back(stateOf(*c));
    return out;
}

Names namesAt(const CardList& hand, const std::vector<size_t>& positions) {
    Names out;
    for (size_t i : positions) out.push_back(hand.at(i)->card_name);
    return out;
}

TEST(BotStrategy, ItTakesTheOpenCardOnlyForAGainThatOutlivesItsDiscard) {
    struct Case {
        const char* what;
        Names hand;
        std::optional<std::string> top;
        bool takes;
    };
    Names fifteen = {"1-l-1",  "1-l-2", "1-l-3", "1-k-5", "1-k-6", "1-k-7",  "1-c-9", "1-c-10",
                     "1-c-11", "1-f-2", "1-f-4", "1-f-8", "2-l-9", "2-k-12", "2-c-3"};
    // clang-format off
    const Case cases[] = {
        {"the king to its queen and jack", {"1-c-11", "1-c-12", "2-f-9", "1-k-3"}, "1-c-13", true},
        {"a card no spread wants", {"1-c-11", "1-c-12", "2-f-9", "1-k-3"}, "2-l-5", false},
        // Three aces make a trio, but one of them would go with the discard: two bots holding two
        // aces each passed a third between them for ever.
        {"a third ace to a hand of two", {"1-c-1", "2-f-1"}, "2-k-1", false},
        {"the twin of a card it would throw", {"2-f-6", "2-f-5", "2-f-7", "1-f-4", "1-l-3", "1-f-3", "2-f-3", "2-f-8",
                                               "2-c-3", "2-k-3"}, "1-k-3", false},
        {"no open card", {"1-c-11", "1-c-12"}, std::nullopt, false},
        {"a hand too large for the finder", fifteen, "1-c-12", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        const CardList hand = makeCards(c.hand);
        const CardRef top = c.top ? makeCard(*c.top) : nullptr;
        const auto before = statesOf(hand);
        EXPECT_EQ(rules::bot::drawsOpenCard(hand, top, kThreshold), c.takes) << c.what;
        EXPECT_EQ(statesOf(hand), before) << c.what << ": the cards are left as they were";
    }
}

TEST(BotStrategy, EachMoveOfTheTurnAfterTheDraw) {
    struct Case {
        const char* what;
        Names hand;
        std::vector<Names> spreads;
        int laid = 0;
        bool passed = false;
        std::optional<size_t> taken;
        bool mayMeld = true;
        Kind kind;
        Names cards;  // the spread laid, the card hit or the card discarded
        size_t spread = 0;
    };
    const Names spadesFourToSix = {"1-l-4", "1-l-5", "1-l-6"};
    const Names jacks = {"1-l-11", "1-k-11", "1-f-11"};
    // clang-format off
    const Case cases[] = {
        // Laying. Eight to king is worth no more than eight to ten and jack to king: the lower goes first.
        {"a run past the threshold", {"1-c-8", "2-f-9", "1-c-9", "1-c-10", "1-c-11", "1-c-12", "1-c-13", "1-k-3"}, {},
         0, false, {}, true, Kind::Lay, {"1-c-8", "1-c-9", "1-c-10"}},
        {"30 points do not reach 51", {"1-c-11", "1-c-12", "1-c-13", "2-f-9", "1-k-3"}, {}, 0, false, {}, true,
         Kind::Discard, {"2-f-9"}},
        {"30 more reach 51 with 30 laid", {"1-c-11", "1-c-12", "1-c-13", "2-f-9", "1-k-3"}, {}, 30, false, {}, true,
         Kind::Lay, {"1-c-11", "1-c-12", "1-c-13"}},
        {"past the threshold any spread goes", {"1-c-2", "1-c-3", "1-c-4", "2-f-9"}, {}, 60, true, {}, true, Kind::Lay,
         {"1-c-2", "1-c-3", "1-c-4"}},
        // Keeping the eight loses less than keeping the king.
        {"the whole hand a run: one card stays back", {"1-c-8", "1-c-9", "1-c-10", "1-c-11", "1-c-12", "1-c-13"}, {},
         60, true, {}, true, Kind::Lay, {"1-c-9", "1-c-10", "1-c-11", "1-c-12", "1-c-13"}},
        // Hitting.
        {"the seven onto four to six", {"2-l-7", "1-k-13", "1-c-2"}, {spadesFourToSix}, 0, false, {}, true, Kind::Hit,
         {"2-l-7"}, 0},
        {"the hit onto the second spread", {"1-k-13", "2-l-7", "1-c-2"}, {jacks, spadesFourToSix}, 0, false, {}, true,
         Kind::Hit, {"2-l-7"}, 1},
        {"spreads below the threshold take no hits", {"2-l-7", "1-k-13", "1-c-2"}, {spadesFourToSix}, 20, false, {},
         true, Kind::Discard, {"1-k-13"}},
        {"past the threshold hits go on", {"2-l-7", "1-k-13", "1-c-2"}, {spadesFourToSix}, 60, true, {}, true,
         Kind::Hit, {"2-l-7"}, 0},
        {"the last card stays for the discard", {"2-l-7"}, {spadesFourToSix}, 0, false, {}, true, Kind::Discard,
         {"2-l-7"}},
        // The server judges each joker as itself: no nine of diamonds onto two jokers, a king and an ace.
        {"only what the server would take", {"2-f-9", "2-c-4", "1-l-6"}, {{"joker", "joker", "2-f-13", "2-f-1"}}, 0,
         false, {}, true, Kind::Discard, {"2-f-9"}},
        {"after a refusal it only discards", {"2-l-7", "1-k-13", "1-c-2", "1-c-3", "1-c-4"}, {spadesFourToSix}, 60,
         true, {}, false, Kind::Discard, {"1-k-13"}},
        // Discarding.
        {"the highest loose card", {"1-k-13", "2-c-9", "1-f-3"}, {}, 0, false, {}, true, Kind::Discard, {"1-k-13"}},
        {"the taken card is the highest", {"1-k-13", "2-c-9", "1-f-3"}, {}, 0, false, 0, true, Kind::Discard,
         {"2-c-9"}},
        {"the taken card ties the highest", {"1-k-12", "2-c-12", "1-f-3"}, {}, 0, false, 0, true, Kind::Discard,
         {"2-c-12"}},
        {"the taken card is not the highest", {"1-f-4", "2-c-11", "1-k-2"}, {}, 0, false, 0, true, Kind::Discard,
         {"2-c-11"}},
        {"the highest card belongs to a run", {"1-c-11", "1-c-12", "1-c-13", "2-f-9", "1-k-3"}, {}, 0, false, {}, true,
         Kind::Discard, {"2-f-9"}},
        {"the taken card is the only one outside the run", {"1-c-11", "1-c-12", "1-c-13", "2-f-9"}, {}, 0, false, 3,
         true, Kind::Discard, {"1-c-13"}},
        {"the taken card is the last card left", {"1-k-13"}, {}, 0, false, 0, true, Kind::Discard, {"1-k-13"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        rules::bot::Turn turn;
        turn.hand = makeCards(c.hand);
        for (const Names& s : c.spreads) turn.spreads.push_back(makeCards(s));
        turn.threshold = kThreshold;
        turn.laid = c.laid;
        turn.passed = c.passed;
        turn.taken = c.taken;
        turn.mayMeld = c.mayMeld;
        const auto handBefore = statesOf(turn.hand);
        std::vector<std::vector<CardState>> spreadsBefore;
        for (const auto& s : turn.spreads) spreadsBefore.push_back(statesOf(s));

        const rules::bot::Move move = rules::bot::nextMove(turn);
        EXPECT_EQ(move.kind, c.kind) << c.what;
        const Names got = namesAt(turn.hand, move.cards);
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), std::set<std::string>(c.cards.begin(), c.cards.end()))
            << c.what;
        if (c.kind == Kind::Hit) {
            EXPECT_EQ(move.spread, c.spread) << c.what;
        }
        EXPECT_EQ(statesOf(turn.hand), handBefore) << c.what << ": the hand is left as it was";
        for (size_t s = 0; s < turn.spreads.size(); ++s)
            EXPECT_EQ(statesOf(turn.spreads[s]), spreadsBefore[s]) << c.what << ": the spreads are left as they were";
    }
}

TEST(BotStrategy, ItChoosesTheCheapestGiftItCanPay) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> prices;
        std::int64_t chips;
        std::optional<size_t> gift;
    };
    const Case cases[] = {
        {"the cheapest of three", {80, 40, 900}, 500, 1},
        {"the first of equal prices", {50, 20, 20}, 500, 1},
        {"a price of the whole wallet", {90, 60}, 60, 1},
        {"none it can pay", {80, 40}, 30, std::nullopt},
        {"no gifts", {}, 500, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(rules::bot::giftChoice(c.prices, c.chips), c.gift) << c.what;
}

}  // namespace
