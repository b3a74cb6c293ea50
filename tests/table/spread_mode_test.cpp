// Spread mode as the local player uses it: picking a group, its points and verdict, the spread
// request, the threshold, hits offered and sent, taking the spreads back.
#include "round_fixture.h"

namespace tabletest {
namespace {

TEST_F(RoundTest, AGroupIsSentOnlyOnceItIsAMeldOfThree) {
    dealAndStart(spreadHand());
    ASSERT_TRUE(play()._tableSpreadBtn->interactable()) << "the first turn may spread at once";
    play().OnGamesOptions("spread");
    EXPECT_TRUE(play().hand->isSpreadCard);
    EXPECT_FALSE(play()._tableSpreadBtn->activeSelf());
    EXPECT_TRUE(play().btnCancel->activeSelf());
    pick({"1-l-10", "1-l-11"});
    EXPECT_EQ(groupNames().size(), 2u);
    EXPECT_EQ(hand().size(), 13u);
    EXPECT_FALSE(finishEnabled());
    pick({"1-l-12"});
    EXPECT_TRUE(finishEnabled());
    EXPECT_EQ(play().hand->countPoints, 30);
    // The group lies on its own slots above the hand, centred.
    const int offset = LocalHand::HandSlotOffset(2);
    EXPECT_NEAR(cardNamed("1-l-10")->position().x, play().hand->spreadCardRef[offset]->position().x, 1);
}

TEST_F(RoundTest, PointsAndVerdictOfPickedGroups) {
    struct Case {
        std::vector<const char*> cards;
        int points;
        bool sendable;
    };
    // clang-format off
    const Case cases[] = {
        {{"1-l-10", "1-l-11", "1-l-12"}, 30, true},
        {{"2-l-1", "2-l-2", "2-l-3"}, 6, true},
        {{"1-k-5", "1-j-1", "1-k-7"}, 18, true},   // the joker counts as the six
        {{"1-k-7", "1-c-7", "2-f-7"}, 21, true},   // a trio
        {{"1-f-2", "2-c-9", "1-f-13"}, 21, false},  // no meld: counted, not sendable
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cards.front());
        dealAndStart(spreadHand());
        play().OnGamesOptions("spread");
        for (const char* n : c.cards) tapCard(n);
        EXPECT_EQ(play().hand->countPoints, c.points);
        EXPECT_EQ(finishEnabled(), c.sendable);
    }
}

TEST_F(RoundTest, FinishSendsTheSpreadWithTheJokerUnderItsOwnName) {
    dealAndStart(spreadHand());
    play().OnGamesOptions("spread");
    pick({"1-k-7", "1-j-1", "1-k-5"});
    ASSERT_TRUE(finishEnabled());
    EXPECT_EQ(groupNames(), (std::vector<std::string>{"1-k-5", "1-j-1", "1-k-7"})) << "a run lies in order";
    play().OnGamesOptions("finish");
    const auto sent = emitted("SPRD");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (json{{"meld", {"1-k-5", "1-j-1", "1-k-7"}}, {"points", 18}}));
    EXPECT_FALSE(play().hand->isSpreadCard);
    EXPECT_TRUE(play()._tableSpreadBtn->activeSelf());
    EXPECT_EQ(play().manna_points, 0) << "nothing counts before the server takes the spread";
    EXPECT_EQ(groupNames().size(), 3u) << "the group waits on its slots for the server";
}

TEST_F(RoundTest, TheThresholdCountsWhatTheServerTook) {
    dealAndStart(spreadHand());
    laySpread({"1-l-10", "1-l-11", "1-l-12"}, 30);
    EXPECT_EQ(play().manna_points, 30);
    EXPECT_TRUE(play().layoffPopup->activeSelf());
    EXPECT_EQ(play().layoffText->text(), "You need 21 more points to lay off");
    app.advance(1);
    ASSERT_EQ(spreads().size(), 1u);
    EXPECT_TRUE(groupNames().empty());
    EXPECT_EQ(hand().size(), 12u);

    // "Lay more" goes back into spread mode; a second spread of 21 or more closes the gap.
    play().OnGamesOptions("layoff");
    EXPECT_FALSE(play().layoffPopup->activeSelf());
    pick({"1-k-7", "1-c-7", "2-f-7"});
    play().OnGamesOptions("finish");
    send("SPRD",
         {{"si", 0}, {"meld", {"1-k-7", "1-c-7", "2-f-7"}}, {"points", 21}, {"hitIndex", 1}, {"manna_points", 51}});
    EXPECT_EQ(play().manna_points, 51);
    EXPECT_FALSE(play().layoffPopup->activeSelf());
}

TEST_F(RoundTest, ARefusedSpreadLeavesTheThresholdAndTheGroupReturnsOnCancel) {
    dealAndStart(spreadHand());
    play().OnGamesOptions("spread");
    pick({"1-l-10", "1-l-11", "1-l-12"});
    play().OnGamesOptions("finish");
    send("SPRD", json::object());  // refused: the error path carries no seat
    app.server().respond("SPRD", json::object(), "error", "Not a meld");
    app.frame();
    EXPECT_EQ(play().manna_points, 0);
    EXPECT_EQ(groupNames().size(), 3u);
    play().OnGamesOptions("spread");
    EXPECT_TRUE(finishEnabled()) << "the group can be sent again as it is";
    play().OnGamesOptions("cancel");
    EXPECT_EQ(emitted("CANCEL_LAYOFF").size(), 1u) << "below the threshold a cancel also takes back the spreads";
    EXPECT_TRUE(groupNames().empty());
    app.advance(0.5);
    EXPECT_EQ(hand().size(), 15u);
}

TEST_F(RoundTest, CancelBelowTheThresholdAsksForTheSpreadsBackEvenWithNothingLaid) {
    struct Case {
        const char* name;
        std::vector<const char*> picked;
        int laid;  // manna_points before the cancel
        bool asks;
    };
    const Case cases[] = {
        {"nothing picked, nothing laid", {}, 0, true},
        {"two cards picked, nothing laid", {"1-l-10", "1-l-11"}, 0, true},
        {"laid below the threshold", {"1-k-7"}, 30, true},
        {"the threshold reached", {"1-k-7"}, 51, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dealAndStart(spreadHand());
        play().manna_points = c.laid;
        app.server().clearEmitted();
        play().OnGamesOptions("spread");
        for (const char* n : c.picked) tapCard(n);
        play().OnGamesOptions("cancel");
        const auto sent = emitted("CANCEL_LAYOFF");
        ASSERT_EQ(sent.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(sent[0], json::object());
        }
        EXPECT_FALSE(play().hand->isSpreadCard);
        EXPECT_TRUE(groupNames().empty());
        app.advance(0.5);
        EXPECT_EQ(hand().size(), 15u) << "the picked cards are back";
        if (!c.asks) continue;
        // The server's answer when nothing lay on the table: an empty release.
        send("CANCEL_LAYOFF", {{"si", 0}, {"release_layoff", json::array()}, {"manna_points", 0}});
        app.advance(0.5);
        EXPECT_EQ(play().manna_points, 0);
        EXPECT_FALSE(play().hand->isSpreadCard);
        EXPECT_EQ(hand().size(), 15u);
        EXPECT_TRUE(spreads().empty());
    }
}

TEST_F(RoundTest, ADiscardGivesThePickedGroupBackToTheHandFirst) {
    dealAndStart(spreadHand());
    play().OnGamesOptions("spread");
    pick({"1-l-10", "1-l-11"});
    play().OnGamesOptions("finish");  // not a meld: nothing goes out
    EXPECT_TRUE(emitted("SPRD").empty());
    play().OnGamesOptions("cancel");
    play().OnGamesOptions("spread");
    pick({"1-l-10", "1-l-11", "1-l-12"});
    play().OnGamesOptions("finish");
    app.server().respond("SPRD", json::object(), "error", "Not now");
    app.frame();
    // Out of spread mode the player drops a card on the pile: the group must not be lost.
    auto card = cardNamed("1-f-13");
    card->ThrowCard();
    EXPECT_TRUE(play().hand->_tmpGrpList.empty());
    app.advance(0.5);
    EXPECT_EQ(hand().size(), 15u);
    EXPECT_EQ(emitted("TCD").size(), 1u);
}

TEST_F(RoundTest, ATimeOutTakesItsCardFromThePickedGroup) {
    dealAndStart(spreadHand());
    play().OnGamesOptions("spread");
    pick({"1-l-10", "1-l-11"});
    // The turn's time runs out in spread mode: the server discards a picked card.
    send("TUT", {{"si", 0}, {"ctth", "1-l-11"}});
    send("UTS", {{"nt", 1}, {"isFirstTurn", 0}, {"ap", 2}});
    app.advance(0.5);
    EXPECT_TRUE(play().hand->_tmpGrpList.empty());
    EXPECT_FALSE(cardNamed("1-l-11"));
    EXPECT_TRUE(cardNamed("1-l-10"));
    EXPECT_EQ(hand().size(), 14u);
    ASSERT_FALSE(play().openDeckCard.empty());
    auto top = play().openDeckCard.back().lock();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->_card->card_name, "1-l-11");
}

TEST_F(RoundTest, TappingAGroupCardOnlyRecentresTheGroup) {
    dealAndStart(spreadHand());
    play().OnGamesOptions("spread");
    pick({"1-l-10", "1-l-11"});
    tapCard("1-l-10");
    EXPECT_EQ(groupNames().size(), 2u);
    EXPECT_EQ(hand().size(), 13u);
    const int offset = LocalHand::HandSlotOffset(2);
    EXPECT_NEAR(cardNamed("1-l-10")->position().x, play().hand->spreadCardRef[offset]->position().x, 1);
}

TEST_F(RoundTest, TheLastCardOfTheHandCannotJoinAGroup) {
    dealAndStart(spreadHand());
    play().OnGamesOptions("spread");
    for (auto& n : spreadHand()) {
        if (hand().size() == 1) break;
        tapCard(n);
    }
    ASSERT_EQ(hand().size(), 1u);
    EXPECT_EQ(groupNames().size(), 14u);
    const std::string last = handNames().front();
    tapCard(last);
    EXPECT_EQ(hand().size(), 1u);
    EXPECT_EQ(groupNames().size(), 14u);
    ASSERT_FALSE(app.platform().toast->shown.empty());
    EXPECT_EQ(app.platform().toast->shown.back().text, "You cannot discard your last card.");
}

TEST_F(RoundTest, HitsAreOfferedForOneCardWhileNothingIsLaidOrTheThresholdIsReached) {
    dealAndStart(spreadHand());
    // Another player's run of clubs 8-9-10 and a trio of queens lie on the table.
    send("SPRD", {{"si", 1}, {"meld", {"1-c-8", "1-c-9", "1-c-10"}}, {"hitIndex", 0}});
    send("SPRD", {{"si", 1}, {"meld", {"1-l-12", "1-c-12", "1-f-12"}}, {"hitIndex", 1}});
    app.advance(1);
    ASSERT_EQ(spreads().size(), 2u);
    play().OnGamesOptions("spread");
    pick({"1-j-1"});
    // A joker extends the run; onto a trio of three naturals the hit rules take it too.
    ASSERT_FALSE(play()._tmpHitList.empty());
    EXPECT_EQ(play()._tmpHitList[0].lock()->_seatIndex, 0);
    EXPECT_TRUE(spreads()[0]->_isEnable);
    play().OnGamesOptions("cancel");
    play().OnGamesOptions("spread");
    pick({"2-k-12"});
    ASSERT_EQ(play()._tmpHitList.size(), 1u);
    EXPECT_EQ(play()._tmpHitList[0].lock()->_seatIndex, 1);
    pick({"1-f-13"});
    EXPECT_TRUE(play()._tmpHitList.empty()) << "two cards are no hit";

    // With 1 to 50 points laid no hit is offered.
    play().OnGamesOptions("cancel");
    play().manna_points = 30;
    play().OnGamesOptions("spread");
    pick({"2-k-12"});
    EXPECT_TRUE(play()._tmpHitList.empty());
}

// tonk-server judges a hit on the spread's cards as named, each joker as itself; the table's
// records carry the cards its jokers stand for (the spread's faces show them). The offer follows
// the server: a ten of diamonds goes in front of joker, joker, king, ace of diamonds, a nine not.
TEST_F(RoundTest, AHitIsOfferedOnlyWhereTheServerTakesIt) {
    dealAndStart({"2-f-9", "1-f-10", "1-l-10", "1-l-11", "1-l-12", "2-l-1", "2-l-2", "2-l-3", "1-k-5", "1-k-7", "1-c-7",
                  "2-f-7", "1-f-2", "2-c-9", "2-k-12"});
    send("SPRD", {{"si", 1}, {"meld", {"1-j-1", "2-j-2", "2-f-13", "2-f-1"}}, {"hitIndex", 0}});
    app.advance(1);
    ASSERT_EQ(spreads().size(), 1u);
    play().OnGamesOptions("spread");
    pick({"2-f-9"});
    EXPECT_TRUE(play()._tmpHitList.empty()) << "the server refuses the nine";
    EXPECT_FALSE(spreads()[0]->_isEnable);
    play().OnGamesOptions("cancel");
    play().OnGamesOptions("spread");
    pick({"1-f-10"});
    ASSERT_TRUE(spreads()[0]->_isEnable);
    app.tap(screenOf(*spreads()[0]));
    const auto sent = emitted("HIT");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["hitcards"], json({"1-f-10", "1-j-1", "2-j-2", "2-f-13", "2-f-1"}))
        << "in front, as the server puts it";
}

TEST_F(RoundTest, APressOnAnOfferedSpreadSendsTheHitWithTheCardInItsPlace) {
    dealAndStart(spreadHand());
    send("SPRD", {{"si", 1}, {"meld", {"2-c-10", "1-j-1", "2-c-12"}}, {"hitIndex", 4}});
    app.advance(1);
    ASSERT_EQ(spreads().size(), 1u);
    EXPECT_EQ(spreads()[0]->_seatIndex, 4) << "the server's number for the spread";
    play().OnGamesOptions("spread");
    pick({"2-c-9"});
    ASSERT_TRUE(spreads()[0]->_isEnable);
    app.tap(screenOf(*spreads()[0]));
    const auto sent = emitted("HIT");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["c"], "2-c-9");
    EXPECT_EQ(sent[0]["hitIndex"], 4);
    EXPECT_EQ(sent[0]["hitcards"], json({"2-c-9", "2-c-10", "1-j-1", "2-c-12"})) << "the low end goes first";
    EXPECT_FALSE(play().hand->isSpreadCard);
}

}  // namespace
}  // namespace tabletest
