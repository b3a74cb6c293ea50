// tonk-server's bot on hand-made table states, its moves applied through the judge: the card it
// hits is the card that joins the spread, and it never throws back the card it took from the open
// pile. The choices themselves are tested in tests/rules/bot_strategy_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>

#include "server/game/bot_player.h"
#include "tests/server/turn_state.h"

namespace server::game {
namespace {

using Names = std::vector<std::string>;

constexpr int kThreshold = 51;

Names sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

const Spread kSpadesFourToSix{1, {"1-l-4", "1-l-5", "1-l-6"}, 15, false};

// The hittable seven comes first in the hand, a king behind it: the hit once laid the king and
// lost the seven, leaving 4 5 6 K on the table and the king in the hand as well.
TEST(BotPlayer, ItsHitLaysTheCardThatWasJudged) {
    GameState state = turnState({"2-l-7", "1-k-13", "1-c-2"});
    state.seats[0].drawn = true;
    state.spreads.push_back(kSpadesFourToSix);
    const Names before = sorted(state.allCards());
    Effects fx;
    TurnJudge judge(state, kThreshold, false, fx);
    EXPECT_EQ(finishBotTurn(judge, state, 0, kThreshold), TurnEnd::Goes);
    EXPECT_EQ(state.spreads[0]->cards, (Names{"1-l-4", "1-l-5", "1-l-6", "2-l-7"}));
    EXPECT_TRUE(judgeMeld(state.spreads[0]->cards)) << "the spread is still a run";
    EXPECT_EQ(state.seats[0].hand, Names{"1-c-2"});
    EXPECT_EQ(state.openPile.back(), "1-k-13");
    EXPECT_EQ(sorted(state.allCards()), before) << "every card is where one card can be";
}

TEST(BotPlayer, ItDiscardsItsHighestLooseCardButNeverTheOneItJustTook) {
    struct Case {
        const char* what;
        Names hand;
        std::string taken;  // from the open pile this turn; "" for a card from the deck
        bool spreadOnTable;
        std::string discard;
        TurnEnd end;
    };
    // clang-format off
    const Case cases[] = {
        {"the taken card is the highest", {"1-k-13", "2-c-9", "1-f-3"}, "1-k-13", false, "2-c-9", TurnEnd::Goes},
        {"the taken card ties the highest", {"1-k-12", "2-c-12", "1-f-3"}, "1-k-12", false, "2-c-12", TurnEnd::Goes},
        {"the taken card is not the highest", {"1-f-4", "2-c-11", "1-k-2"}, "1-f-4", false, "2-c-11", TurnEnd::Goes},
        {"a card from the deck", {"1-k-13", "2-c-9", "1-f-3"}, "", false, "1-k-13", TurnEnd::Goes},
        // 33 points do not reach the threshold: the run stays in the hand, its king too.
        {"the highest card belongs to a run", {"1-c-11", "1-c-12", "1-c-13", "2-f-9", "1-k-3"}, "", false, "2-f-9",
         TurnEnd::Goes},
        {"the taken card is the only one outside the run", {"1-c-11", "1-c-12", "1-c-13", "2-f-9"}, "2-f-9", false,
         "1-c-13", TurnEnd::Goes},
        // The seven goes onto the spread; the taken king is all that is left, and it goes out.
        {"the taken card is the last card left", {"2-l-7", "1-k-13"}, "1-k-13", true, "1-k-13", TurnEnd::Won},
    };
    // clang-format on
    for (const Case& c : cases) {
        GameState state = turnState(c.hand);
        state.seats[0].drawn = true;
        state.seats[0].takenFromPile = c.taken;
        if (c.spreadOnTable) state.spreads.push_back(kSpadesFourToSix);
        Effects fx;
        TurnJudge judge(state, kThreshold, false, fx);
        EXPECT_EQ(finishBotTurn(judge, state, 0, kThreshold), c.end) << c.what;
        EXPECT_EQ(state.openPile.back(), c.discard) << c.what;
    }
}

// The strategy is asked about the top of the pile, the card a draw from it would take.
TEST(BotPlayer, ItWeighsTheTopOfTheOpenPile) {
    struct Case {
        const char* what;
        Names openPile;
        bool takes;
    };
    const Case cases[] = {
        {"the king on top", {"2-l-5", "1-c-13"}, true},
        {"the king under a card no spread wants", {"1-c-13", "2-l-5"}, false},
        {"an empty pile", {}, false},
    };
    for (const Case& c : cases) {
        GameState state = turnState({"1-c-11", "1-c-12", "2-f-9", "1-k-3"});
        state.openPile = c.openPile;
        EXPECT_EQ(botTakesOpenCard(state, 0, kThreshold), c.takes) << c.what;
    }
}

}  // namespace
}  // namespace server::game
