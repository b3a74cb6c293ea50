// The moves of a turn judged on hand-made table states: every refusal leaves the state as it was,
// and spreads, hits, the threshold and releases change exactly what they should.
#include <gtest/gtest.h>

#include "server/game/request_fields.h"
#include "server/game/table_snapshot.h"
#include "server/game/turn_judge.h"
#include "tests/server/turn_state.h"

namespace server::game {
namespace {

using nlohmann::json;
using Names = std::vector<std::string>;

// Plays single moves on small table states and checks both results of a move: the changed
// GameState and the messages collected in Effects. Most tests build a state with turnState, adjust
// it, and hand it with an Effects to a TurnJudge, which works on those very objects, so the test
// reads the outcome from them afterwards. Messages pile up across moves of one judge, which is why
// tests look at the last one or search by name. Two tests call the meld and hit rules directly.
// This threshold is the number of points a seat has to lay, so 30 points leave 21 missing.
constexpr int kThreshold = 51;

// Returns the first match, or null. The default -1 finds messages that are not addressed to a
// single seat. The pointer leads into fx.messages, so use it before another move adds to them.
const GameMessage* find(const Effects& fx, const std::string& en, int onlySeat = -1) {
    for (const GameMessage& m : fx.messages)
        if (m.en == en && m.onlySeat == onlySeat) return &m;
    return nullptr;
}

TEST(TurnJudge, RefusalsNameTheFaultAndChangeNothing) {
    // setUp bends a fresh state into the situation, move makes the one call that must be refused,
    // and message is a fragment of the expected error text.
    struct Case {
        const char* what;
        std::function<void(GameState&)> setUp;
        std::function<void(TurnJudge&)> move;
        const char* message;
    };
    // The three l cards form a run worth 30. The other two cards fit no meld with them, so they
    // serve as discards and as the odd card of a false meld.
    const Names hand = {"1-l-10", "1-l-11", "1-l-12", "1-k-5", "1-c-2"};
    auto drawn = [](GameState& s) { s.seats[0].drawn = true; };
    auto none = [](GameState&) {};
    // clang-format off
    const Case cases[] = {
        {"draw out of turn", none, [](TurnJudge& j) { j.draw(1, true); }, "not your turn"},
        {"second draw", drawn, [](TurnJudge& j) { j.draw(0, true); }, "already drawn"},
        {"draw on a first turn", [](GameState& s) { s.seats[0].drawn = s.firstTurn = true; },
         [](TurnJudge& j) { j.draw(0, false); }, "no draw"},
        {"empty pile", [](GameState& s) { s.openPile.clear(); },
         [](TurnJudge& j) { j.draw(0, false); }, "open pile is empty"},
        {"no round", [](GameState& s) { s.phase = Phase::CheckPlay; },
         [](TurnJudge& j) { j.draw(0, true); }, "No round"},
        {"discard before the draw", none, [](TurnJudge& j) { j.discard(0, "1-k-5"); }, "Draw a card first"},
        {"discard of a card not held", drawn, [](TurnJudge& j) { j.discard(0, "2-k-5"); }, "not in your hand"},
        {"spread before the draw", none,
         [](TurnJudge& j) { j.spread(0, {"1-l-10", "1-l-11", "1-l-12"}, 30); }, "Draw a card first"},
        {"spread of a card not held", drawn,
         [](TurnJudge& j) { j.spread(0, {"1-l-10", "1-l-11", "2-l-12"}, 30); }, "not in your hand"},
        {"spread of two cards", drawn, [](TurnJudge& j) { j.spread(0, {"1-l-10", "1-l-11"}, 20); },
         "at least three"},
        {"the same card twice", drawn,
         [](TurnJudge& j) { j.spread(0, {"1-l-10", "1-l-11", "1-l-11"}, 30); }, "twice"},
        {"no meld", drawn, [](TurnJudge& j) { j.spread(0, {"1-l-10", "1-l-11", "1-k-5"}, 25); },
         "do not form"},
        {"wrong points", drawn,
         [](TurnJudge& j) { j.spread(0, {"1-l-10", "1-l-11", "1-l-12"}, 33); },
         "worth 30 points, not 33"},
        {"spread of the whole hand",
         [](GameState& s) { s.seats[0].drawn = true; s.seats[0].hand = {"1-l-10", "1-l-11", "1-l-12"}; },
         [](TurnJudge& j) { j.spread(0, {"1-l-10", "1-l-11", "1-l-12"}, 30); }, "must stay"},
        {"hit on a missing spread", drawn, [](TurnJudge& j) { j.hit(0, "1-k-5", 0); }, "no spread number 0"},
        {"hit that does not fit",
         [](GameState& s) {
             s.seats[0].drawn = true;
             // Becomes spread number 0, so the hit gets past the check for a missing spread and
             // fails on the card itself.
             s.spreads.push_back(Spread{1, {"2-c-7", "2-c-8", "2-c-9"}, 24, false});
         },
         [](TurnJudge& j) { j.hit(0, "1-k-5", 0); }, "does not fit"},
        {"hit below the threshold",
         [](GameState& s) {
             s.seats[0].drawn = true;
             // 51 - 30 leaves the 21 points named in the error. The 1-k-5 would fit in front of
             // the 2-k-6, so the missing points are the sole obstacle.
             s.seats[0].manna = 30;
             s.spreads.push_back(Spread{1, {"2-k-6", "2-k-7", "2-k-8"}, 21, false});
         },
         [](TurnJudge& j) { j.hit(0, "1-k-5", 0); }, "Lay another 21 points"},
        {"going out below the threshold",
         [](GameState& s) {
             s.seats[0].drawn = true;
             // With a single card in hand the discard would end the round, and 30 points are too
             // few for that.
             s.seats[0].hand = {"1-k-5"};
             s.seats[0].manna = 30;
             s.spreads.push_back(Spread{0, {"1-l-10", "1-l-11", "1-l-12"}, 30, true});
         },
         [](TurnJudge& j) { j.discard(0, "1-k-5"); }, "before you go out"},
        {"taking spreads back after the threshold",
         [](GameState& s) { s.seats[0].passed = true; s.seats[0].manna = 60; },
         [](TurnJudge& j) { j.cancelLayoff(0); }, "stay on the table"},
    };
    // clang-format on
    for (const Case& c : cases) {
        GameState state = turnState(hand);
        c.setUp(state);
        // Taken after setUp, so that only changes made by the refused move show up in the
        // comparison.
        const json before = toJson(state);
        Effects fx;
        TurnJudge judge(state, kThreshold, false, fx);
        try {
            c.move(judge);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const RequestError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
        // Comparing the saved form covers every part of the state that toJson writes, including a
        // half-done move such as a card taken from the hand before the refusal.
        EXPECT_EQ(toJson(state), before) << c.what;
        EXPECT_TRUE(fx.messages.empty()) << c.what;
    }
}

TEST(TurnJudge, ACardFromTheClosedDeckIsNamedOnlyToTheDrawer) {
    GameState state = turnState({"1-k-5"});
    Effects fx;
    TurnJudge(state, kThreshold, false, fx).draw(0, true);
    ASSERT_NE(find(fx, "PPC", 0), nullptr);
    // Cards leave the closed deck from the back: of 1-c-9 and 2-k-13 the latter is drawn, and one
    // card remains.
    EXPECT_EQ(find(fx, "PPC", 0)->data, json({{"si", 0}, {"c", "2-k-13"}, {"deckCount", 1}}));
    // The second message carries the same draw to the other seats, with the hidden card in place
    // of the name.
    const GameMessage& others = fx.messages.at(1);
    EXPECT_EQ(others.exceptSeat, 0);
    EXPECT_EQ(others.data["c"], kHiddenCard);
    EXPECT_EQ(state.seats[0].hand, (Names{"1-k-5", "2-k-13"}));

    GameState open = turnState({"1-k-5"});
    Effects fx2;
    TurnJudge(open, kThreshold, false, fx2).draw(0, false);
    // Message 1 is again the one for the others, but here it may name the card.
    EXPECT_EQ(fx2.messages.at(1).data["c"], "1-f-8") << "the open pile's card was seen by all";
    EXPECT_TRUE(open.openPile.empty());
}

// A caller may name the card by the hand's own entry, which the move takes out of that hand: the
// card named is the one that moves, and the card behind it stays.
TEST(TurnJudge, AMoveOfACardNamedByItsPlaceInTheHandMovesThatCard) {
    GameState state = turnState({"2-l-7", "1-k-13", "1-c-2", "1-f-5"});
    state.seats[0].drawn = true;
    // Nothing here sets manna or passed, and the hit below is expected to succeed. The refusal for
    // missing points is tested with manna at 30.
    state.spreads.push_back(Spread{1, {"1-l-4", "1-l-5", "1-l-6"}, 15, false});
    const Names hand = state.seats[0].hand;
    Effects fx;
    TurnJudge judge(state, kThreshold, false, fx);

    // After the hit slot 0 holds 1-k-13. A move that read the name through this reference after
    // taking the card out would put the wrong card on the spread or in the message.
    judge.hit(0, state.seats[0].hand[0], 0);
    EXPECT_EQ(state.spreads[0]->cards, (Names{"1-l-4", "1-l-5", "1-l-6", "2-l-7"}));
    EXPECT_EQ(fx.messages.back().data["c"], "2-l-7");
    EXPECT_EQ(state.seats[0].hand, (Names{"1-k-13", "1-c-2", "1-f-5"}));

    // Goes, not Won, because two cards remain in the hand.
    EXPECT_EQ(judge.discard(0, state.seats[0].hand[0]), TurnEnd::Goes);
    EXPECT_EQ(state.openPile.back(), "1-k-13");
    EXPECT_EQ(fx.messages.back().data["c"], "1-k-13");
    EXPECT_EQ(state.seats[0].hand, (Names{"1-c-2", "1-f-5"}));
}

// The bot must know which card its draw took from the open pile, also after a restart, until its
// turn ends.
TEST(TurnJudge, TheCardTakenFromTheOpenPileIsKnownUntilTheTurnEnds) {
    GameState state = turnState({"1-k-5", "2-c-9"});
    Effects fx;
    TurnJudge judge(state, kThreshold, false, fx);
    judge.draw(0, false);
    EXPECT_EQ(state.seats[0].takenFromPile, "1-f-8");
    // The value must survive saving and loading, since a restart in the middle of a turn rebuilds
    // the state from this form.
    EXPECT_EQ(gameStateFromJson(toJson(state)).seats[0].takenFromPile, "1-f-8") << "saved with the table";
    judge.discard(0, "2-c-9");
    EXPECT_EQ(state.seats[0].takenFromPile, "");

    // Seat 0 can draw again straight away: the discard has cleared its drawn mark, and moving the
    // turn on is left to the judge's caller. This time the card taken is the 2-c-9 just discarded.
    judge.draw(0, false);
    judge.timeOut();
    EXPECT_EQ(state.seats[0].takenFromPile, "") << "a time-out ends the turn too";
    state.seats[0].takenFromPile = "2-c-9";  // left by a round that ended in the middle of a turn
    judge.draw(0, true);
    EXPECT_EQ(state.seats[0].takenFromPile, "") << "a card from the closed deck";

    json saved = toJson(state);
    // Removing the field imitates an older save. Loading has to fall back to an empty name instead
    // of failing on the absent key.
    saved["seats"][0].erase("takenFromPile");
    EXPECT_EQ(gameStateFromJson(saved).seats[0].takenFromPile, "") << "a table saved before the record";
}

TEST(TurnJudge, SpreadsBelowTheThresholdComeBackWhenTheTurnEnds) {
    GameState state = turnState({"1-l-10", "1-l-11", "1-l-12", "1-k-5", "1-c-2"});
    state.seats[0].drawn = true;
    Effects fx;
    TurnJudge judge(state, kThreshold, false, fx);
    // The cards are named out of order on purpose, to show that the judge sorts the run before it
    // is stored and sent.
    judge.spread(0, {"1-l-12", "1-l-10", "1-l-11"}, 30);
    const GameMessage* laid = find(fx, "SPRD");
    ASSERT_NE(laid, nullptr);
    EXPECT_EQ(laid->data["meld"], json({"1-l-10", "1-l-11", "1-l-12"})) << "a run lies lowest first";
    EXPECT_EQ(laid->data["hitIndex"], 0);
    EXPECT_EQ(laid->data["manna_points"], 30);
    // 30 of the 51 points are laid, so 21 are missing and the spread is still provisional.
    EXPECT_EQ(judge.missingPoints(0), 21);

    EXPECT_EQ(judge.discard(0, "1-k-5"), TurnEnd::Goes);
    const GameMessage* released = find(fx, "CANCEL_LAYOFF");
    ASSERT_NE(released, nullptr);
    EXPECT_EQ(released->data["release_layoff"], json::array({json({"1-l-10", "1-l-11", "1-l-12"})}));
    // The spread left 1-k-5 and 1-c-2, the discard took the first, and the three released cards
    // were added behind the other.
    EXPECT_EQ(state.seats[0].hand, (Names{"1-c-2", "1-l-10", "1-l-11", "1-l-12"}));
    EXPECT_EQ(state.seats[0].manna, 0);
    EXPECT_TRUE(state.spreads.empty());
    EXPECT_EQ(state.openPile.back(), "1-k-5");
}

TEST(TurnJudge, ReachingTheThresholdKeepsTheSpreadsAndOpensHits) {
    GameState state = turnState({"1-l-10", "1-l-11", "1-l-12", "1-k-10", "1-c-10", "1-f-10", "1-l-9", "1-c-3"});
    state.seats[0].drawn = true;
    Effects fx;
    TurnJudge judge(state, kThreshold, false, fx);
    judge.spread(0, {"1-l-10", "1-l-11", "1-l-12"}, 30);
    // The 1-l-9 fits in front of the 1-l-10, so the refusal comes from the threshold. It must
    // leave the card in the hand, as the same hit is repeated below.
    EXPECT_THROW(judge.hit(0, "1-l-9", 0), RequestError) << "21 points still missing";
    // 30 + 30 = 60 reaches 51, which marks the seat as passed and makes its spreads permanent.
    judge.spread(0, {"1-k-10", "1-c-10", "1-f-10"}, 30);
    EXPECT_TRUE(state.seats[0].passed);
    EXPECT_EQ(judge.missingPoints(0), 0);
    judge.hit(0, "1-l-9", 0);
    const GameMessage& hit = fx.messages.back();
    EXPECT_EQ(hit.en, "HIT");
    EXPECT_EQ(hit.data["hitcards"], json({"1-l-9", "1-l-10", "1-l-11", "1-l-12"})) << "in front";
    EXPECT_THROW(judge.cancelLayoff(0), RequestError);
    // Eight cards less two spreads of three and one hit leave just the 1-c-3, so this discard
    // empties the hand and wins.
    EXPECT_EQ(judge.discard(0, "1-c-3"), TurnEnd::Won) << "the last card goes out";
}

TEST(TurnJudge, SpreadNumbersFollowTheHighestOnTheTable) {
    GameState state = turnState({"1-l-2", "1-l-3", "1-l-4", "1-k-9"});
    state.seats[0].drawn = true;
    state.spreads.push_back(Spread{1, {"2-c-7", "2-c-8", "2-c-9"}, 24, false});
    // An empty entry holds the place of number 1, so the spread behind it keeps number 2. Closing
    // the gap would make later hits land on another spread.
    state.spreads.emplace_back();  // released earlier
    state.spreads.push_back(Spread{1, {"2-f-7", "2-k-7", "2-l-7"}, 21, false});
    Effects fx;
    TurnJudge judge(state, kThreshold, false, fx);
    judge.spread(0, {"1-l-2", "1-l-3", "1-l-4"}, 9);
    // The new spread takes number 3, after the highest, although number 1 is empty.
    EXPECT_EQ(fx.messages.back().data["hitIndex"], 3);
    EXPECT_EQ(hitCardsJson(state), json::array({json({"2-c-7", "2-c-8", "2-c-9"}), json::array(),
                                                json({"2-f-7", "2-k-7", "2-l-7"}), json({"1-l-2", "1-l-3", "1-l-4"})}));
    judge.cancelLayoff(0);
    // Only the entry at the end is dropped. The empty number 1 stays, because number 2 is still in
    // use behind it.
    EXPECT_EQ(state.spreads.size(), 3u) << "the released top number is free again";
    EXPECT_EQ(hitCardsJson(state).size(), 3u);
}

TEST(TurnJudge, HitsGoToTheEndTheRulesGive) {
    struct Case {
        Names spread;
        std::string card;
        // True puts the card in front, false at the end, and no value means that it does not fit.
        std::optional<bool> front;
    };
    // The leading deck number need not match: 2-l-3 extends a run of 1-l cards. A joker before 5
    // and 6 stands for the 4, so a 3 goes in front of it, and a 1 may follow a 13.
    const Case cases[] = {
        {{"1-l-4", "1-l-5", "1-l-6"}, "2-l-3", true},
        {{"1-l-4", "1-l-5", "1-l-6"}, "2-l-7", false},
        {{"1-l-4", "1-l-5", "1-l-6"}, "2-l-6", std::nullopt},
        {{"1-l-4", "1-l-5", "1-l-6"}, "1-k-7", std::nullopt},
        {{"1-l-7", "1-k-7", "1-c-7"}, "1-f-7", false},
        {{"1-j-1", "1-l-5", "1-l-6"}, "1-l-3", true},
        {{"1-k-11", "1-k-12", "1-k-13"}, "2-k-1", false},
        {{"1-k-11", "1-k-12", "1-k-13"}, "not-a-card", std::nullopt},
        // Jokers count as themselves, not as the jack and queen they stand for in the run.
        {{"1-j-1", "2-j-2", "2-f-13", "2-f-1"}, "1-f-10", true},
        {{"1-j-1", "2-j-2", "2-f-13", "2-f-1"}, "2-f-9", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(judgeHit(c.spread, c.card), c.front) << c.card;
}

TEST(TurnJudge, ATimeOutDiscardsTheHighestCardOnlyAfterADraw) {
    GameState before = turnState({"1-l-2", "1-k-13", "1-c-9"});
    Effects fx;
    TurnJudge(before, kThreshold, false, fx).timeOut();
    // Without a draw nothing is discarded: the card name is empty and the hand keeps its three
    // cards.
    EXPECT_EQ(fx.messages.at(0).data, json({{"si", 0}, {"ctth", ""}}));
    EXPECT_EQ(before.seats[0].hand.size(), 3u);

    GameState after = turnState({"1-l-2", "1-k-13", "1-c-9"});
    after.seats[0].drawn = true;
    Effects fx2;
    TurnJudge(after, kThreshold, false, fx2).timeOut();
    // After a draw the hand holds one card too many, so the highest goes: 13 beats 9 and 2.
    EXPECT_EQ(fx2.messages.at(0).data, json({{"si", 0}, {"ctth", "1-k-13"}}));
    EXPECT_EQ(after.openPile.back(), "1-k-13");

    // Discarding the one card left would make the seat go out by doing nothing, so the time-out
    // passes without a discard.
    GameState single = turnState({"1-l-2"});
    single.seats[0].drawn = true;
    Effects fx3;
    TurnJudge(single, kThreshold, false, fx3).timeOut();
    EXPECT_EQ(fx3.messages.at(0).data["ctth"], "") << "a time-out never empties the hand";
}

TEST(TurnJudge, MeldsAreJudgedAndCountedLikeTheTable) {
    struct Case {
        Names cards;
        // No value means the cards are no meld, and ordered is then not looked at.
        std::optional<int> points;
        Names ordered;
    };
    // Cards 10 to 13 count 10 each. A 1 counts 1 in 1-2-3 (6 in all) but 10 after a 13 (30). In a
    // run a joker counts as the card it replaces, 5 + 6 + 7 = 18, while in a group of equal ranks
    // it adds nothing, 7 + 7 = 14. Two cards of the same letter and rank spoil such a group.
    const Case cases[] = {
        {{"1-l-10", "1-l-11", "1-l-12"}, 30, {"1-l-10", "1-l-11", "1-l-12"}},
        {{"1-l-3", "1-l-1", "1-l-2"}, 6, {"1-l-1", "1-l-2", "1-l-3"}},
        {{"1-l-5", "1-j-1", "1-l-7"}, 18, {"1-l-5", "1-j-1", "1-l-7"}},
        {{"1-k-1", "1-k-13", "1-k-12"}, 30, {"1-k-12", "1-k-13", "1-k-1"}},
        {{"1-l-7", "1-k-7", "2-j-2"}, 14, {"1-l-7", "1-k-7", "2-j-2"}},
        {{"1-l-7", "2-l-7", "1-k-7"}, std::nullopt, {}},
        {{"1-l-7", "1-l-8"}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto meld = judgeMeld(c.cards);
        // Fatal on a mismatch, because the lines below read both optionals and may do so only when
        // both hold a value.
        ASSERT_EQ(meld.has_value(), c.points.has_value()) << c.cards[0];
        if (!meld) continue;
        EXPECT_EQ(meld->points, *c.points) << c.cards[0];
        EXPECT_EQ(meld->ordered, c.ordered) << c.cards[0];
    }
}

}  // namespace
}  // namespace server::game
