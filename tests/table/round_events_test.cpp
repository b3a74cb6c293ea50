// The table events around a round: the gift choice, the round's result and the game's winner,
// and a rejoin during the gift choice or after the round.
#include "round_fixture.h"

#include "economy/gift_store.h"
#include "results/round_screen.h"
#include "results/winner_ui.h"

namespace tabletest {
namespace {

// Two gifts of different types. In each, "name" is the type followed by the index, and the choices
// reported in the tests below use these names.
json gifts() {
    return json::array(
        {{{"_id", "g1"}, {"name", "drink1"}, {"image", ""}, {"type", "drink"}, {"price", 50}, {"index", 1}},
         {{"_id", "g2"}, {"name", "car0"}, {"image", ""}, {"type", "car"}, {"price", 900}, {"index", 0}}});
}

// Counts the gift stores among the table screen's children. One that is closing can still be a
// child for a moment, so it is left out.
int giftStores() {
    int n = 0;
    for (auto& c : PlayUI::Inst->children())
        if (auto s = std::dynamic_pointer_cast<GiftStore>(c); s && !s->isClosing()) ++n;
    return n;
}

// Follows the choice from the announcement to the local confirmation. Buying only sends a request,
// and the store closes when the server reports seat 0's choice.
TEST_F(RoundTest, TheGiftChoiceOpensOneStoreAndEveryChoiceShowsAtItsSeat) {
    seat(2, 0, {1});
    send("selectingDrink", {{"giftList", gifts()}, {"Timer", 15}});
    send("selectingDrink", {{"giftList", gifts()}, {"Timer", 15}});
    EXPECT_EQ(giftStores(), 1) << "a repeated announcement does not stack a second store";
    auto store = GiftStore::openStore();
    ASSERT_TRUE(store);
    // The store allows two seconds less than the announced time: 15 - 2 = 13. On a rejoin the
    // remaining time is shown unreduced.
    EXPECT_EQ(store->msgText.lock()->text(), "The store closes in 13 seconds.");
    EXPECT_TRUE(seatAt(0)->isGiftSelecting);
    EXPECT_TRUE(seatAt(1)->isTurn);
    app.advance(0.7);
    store->cells().front()->OnBuy();
    // The request names the gift by its "_id" alone, while the server's reply uses the gift's
    // "name".
    EXPECT_EQ(app.server().requests("selectDrink"), (std::vector<json>{{{"_id", "g1"}}}));

    send("selectDrink", {{"si", 1}, {"name", "car0"}, {"pv", 940}});
    EXPECT_FALSE(seatAt(1)->isGiftSelecting);
    EXPECT_FALSE(seatAt(1)->isTurn);
    EXPECT_EQ(seatAt(1)->_player.userchips, 0) << "no \"chips\" reads as 0";
    EXPECT_EQ(seatAt(1)->userChips->text(), "0");
    EXPECT_TRUE(seatAt(1)->giftImage->activeSelf());
    // The pot shows "pv" as the server sends it. The client does not add up the gift prices.
    EXPECT_EQ(play().potAmountTxt->text(), "940");
    EXPECT_FALSE(store->isClosing()) << "another seat's choice leaves the store open";
    send("selectDrink", {{"si", 0}, {"name", "drink1"}, {"pv", 990}, {"chips", 4950}});
    EXPECT_TRUE(store->isClosing());
    EXPECT_EQ(seatAt(0)->userChips->text(), "4,950");
}

// The two passes differ only in the local player's "isdrink". Seat 1 has already chosen in both,
// so it must not be marked as selecting.
TEST_F(RoundTest, ARejoinDuringTheGiftChoiceOpensTheStoreOnlyForAPlayerWhoHasNotChosen) {
    for (int chosen : {0, 1}) {
        SCOPED_TRACE(chosen);
        json pi = json::array();
        pi.push_back({{"ui", playerInfo("me", 0, "p")}, {"s", "p"}, {"si", 0}, {"drink", ""}, {"isdrink", chosen}});
        pi.push_back({{"ui", playerInfo("p1", 1, "p")}, {"s", "p"}, {"si", 1}, {"drink", "food2"}, {"isdrink", 1}});
        send("GT", snapshot(2, 0, {}, {{"pi", pi}, {"tst", "selectingDrink"}, {"Timer", 9}, {"giftList", gifts()}}));
        app.advance(0.1);
        EXPECT_EQ(giftStores(), chosen ? 0 : 1);
        if (!chosen) {
            EXPECT_EQ(GiftStore::openStore()->msgText.lock()->text(), "The store closes in 9 seconds.");
            EXPECT_TRUE(seatAt(0)->isGiftSelecting);
        }
        EXPECT_FALSE(seatAt(1)->isGiftSelecting);
        // Outlasts the 9-second store of the first pass, which would otherwise still be counted
        // when the second pass expects none.
        app.advance(10);
    }
}

// "roundWinner" marks who took the round and "w" who won the game, so tests of the game's end set
// "w" themselves. "cards" is not filled in, and a test adds it when the count should reveal a
// given hand.
json resultEntry(int si, const std::string& id, bool winner, json points) {
    return {{"si", si},
            {"_id", id},
            {"un", "Player " + id},
            {"inRound", "in"},
            {"roundWinner", winner},
            {"points", std::move(points)},
            {"ps", 0},
            {"w", false},
            {"winningChips", 0}};
}

TEST_F(RoundTest, TheRoundResultCountsTheLosersHandThenShowsTheSheet) {
    dealAndStart(spreadHand());
    json loser = resultEntry(1, "p1", false, {47});
    // The face values add up to 56, with the 13 counted as 13 and each ace as 1. This differs from
    // the server's 47 on purpose, so the two stages of the count can be told apart.
    loser["cards"] = {"1-c-2", "1-c-3", "1-c-13", "2-f-9", "2-f-10", "1-l-1", "2-k-1",
                      "1-k-3", "2-k-4", "2-c-1",  "2-c-2", "2-c-3",  "1-f-1", "1-f-3"};
    send("roundResult", {{"pi", {resultEntry(0, "me", true, {0}), loser}}});
    ASSERT_TRUE(RoundScreen::Inst->isOpen);
    EXPECT_FALSE(play().hand->userTurn);
    EXPECT_EQ(RoundScreen::Inst->_player.lock()->userName.lock()->text(), "You win this round");
    // Half a second of lead, 0.2 seconds for each of the 14 cards and a small margin: 3.35
    // seconds, just after the last card is added.
    app.advance(0.5 + 14 * 0.2 + 0.05);
    EXPECT_EQ(RoundScreen::Inst->_player.lock()->userDeadwood.lock()->text(), "= 56") << "the revealed cards add up";
    app.advance(0.3);
    EXPECT_EQ(RoundScreen::Inst->_player.lock()->userDeadwood.lock()->text(), "= 47") << "then the server's figure";
    app.advance(2.1);
    EXPECT_FALSE(RoundScreen::Inst->isOpen);
    EXPECT_TRUE(WinnerUI::Inst->isShown()) << "the table ends the round and opens the sheet";
    EXPECT_TRUE(hand().empty());
    // After a mere round the sheet offers no next game. The button belongs to the game's winner,
    // as the test below expects.
    EXPECT_FALSE(WinnerUI::Inst->btnNext.lock()->activeSelf());
    app.advance(5);
    EXPECT_FALSE(WinnerUI::Inst->isShown()) << "the countdown closes it";
}

// The line under the table depends on "_ip": with 1 the table waits for friends, with 0 it names
// the number of seats, which is 4 here.
TEST_F(RoundTest, TheGamesWinnerOffersToPlayAgainAndNamesWhoIsMissing) {
    struct Case {
        int ip;
        const char* line;
    };
    for (const auto& c : {Case{1, "Waiting for friends."}, Case{0, "Need at least 4 players to start a new game."}}) {
        SCOPED_TRACE(c.line);
        seat(4, 0, {1}, {{"_ip", c.ip}});
        // The tag dims the seat to half and is not removed by clearing the player, so only the
        // winner's event can bring the alpha back to 1.
        seatAt(1)->showLoserTag(true);
        json winner = resultEntry(0, "me", true, {0});
        winner["w"] = true;
        winner["winningChips"] = 120;
        // No round result is open at this point, so the sheet appears at once. The chips in its
        // title come from the winner's "winningChips".
        send("WD", {{"pi", {winner, resultEntry(1, "p1", false, {101})}}, {"pv", 120}});
        EXPECT_EQ(waitingText(), c.line);
        EXPECT_TRUE(waitingShown());
        EXPECT_TRUE(WinnerUI::Inst->isShown());
        EXPECT_TRUE(WinnerUI::Inst->btnNext.lock()->activeSelf());
        EXPECT_EQ(WinnerUI::Inst->title.lock()->text(), "You Won 120 Chips");
        for (int si : {0, 1}) {
            EXPECT_FALSE(seatAt(si)->LoserTag->activeSelf());
            EXPECT_FLOAT_EQ(seatAt(si)->_playerBG->alpha(), 1) << "the end of the game dims no seat";
        }
        WinnerUI::Inst->OnPlayingOptionClick("new");
    }
}

// When "WD" arrives during the count, the final sheet is filled in but held back until the count
// ends, and the ending round must not write its own result over it.
TEST_F(RoundTest, TheWinnerDuringTheRoundResultWaitsForTheCount) {
    dealAndStart(spreadHand());
    send("roundResult", {{"pi", {resultEntry(0, "me", true, {0}), resultEntry(1, "p1", false, {30})}}});
    json winner = resultEntry(0, "me", true, {0});
    winner["w"] = true;
    ASSERT_TRUE(RoundScreen::Inst->isOpen);
    send("WD", {{"pi", {winner, resultEntry(1, "p1", false, {101})}}});
    EXPECT_FALSE(WinnerUI::Inst->isShown()) << "the table is cleared by the count's end, not by the winner";
    // The title is already set while the sheet is still hidden, which proves the winner's data was
    // taken and not dropped.
    EXPECT_EQ(WinnerUI::Inst->title.lock()->text(), "You Won 0 Chips");
    // 0.5 + 2.8 + 0.3 + 2.2 = 5.8 seconds, enough for a full hand of 14 to be counted and the
    // result screen to close.
    app.advance(0.5 + 14 * 0.2 + 0.3 + 2.2);
    EXPECT_TRUE(WinnerUI::Inst->isShown());
    EXPECT_EQ(WinnerUI::Inst->title.lock()->text(), "You Won 0 Chips")
        << "the round does not overwrite the final sheet";
    EXPECT_TRUE(WinnerUI::Inst->btnExit.lock()->activeSelf());
}

// The server may start the next round while the last one's result is still being counted (a
// short round timer, a client running late): the count neither takes the new hand's cards nor
// clears the table under the new round when it ends.
TEST_F(RoundTest, ARoundDealtDuringTheCountKeepsItsHand) {
    dealAndStart(spreadHand());
    send("roundResult", {{"pi", {resultEntry(0, "me", false, {30}), resultEntry(1, "p1", true, {0})}}});
    ASSERT_TRUE(RoundScreen::Inst->isOpen);
    send("RTS", json::object());
    send("SDC", {{"s", {dealEntry(0, fourteen()), dealEntry(1, std::vector<std::string>(15, "hidden"))}}});
    // 6.1 seconds is longer than the old count would have run, so anything it still did to the
    // table would show in the checks below.
    app.advance(0.5 + 14 * 0.2 + 0.3 + 2.5);
    ASSERT_FALSE(play().hand->isDealing);
    EXPECT_EQ(sortedNames(handNames()), sortedNames(fourteen()));
    // Exactly 15 means the 14 cards of the old round are gone and none of the new ones was taken.
    EXPECT_EQ(seatAt(1)->playerCardList().size(), 15u);
}

TEST_F(RoundTest, TheNextRoundDuringALongCountIsNeverClearedByIt) {
    // Replaces the 12 seconds set by the fixture, so that the pause is shorter than the count of a
    // full hand.
    GS::Inst->connection._config.NRT = 5;  // the server's pause when its settings name none
    dealAndStart(spreadHand());
    json loser = resultEntry(1, "p1", false, {47});
    // Only the number of cards matters here, since each adds 0.2 seconds to the count. Their names
    // can all be the same.
    loser["cards"] = std::vector<std::string>(14, "1-c-13");
    send("roundResult", {{"pi", {resultEntry(0, "me", true, {0}), loser}}});
    // The reveal alone needs 0.5 + 14 * 0.2 = 3.3 seconds, so after 1.2 the count is well under
    // way.
    app.advance(1.2);
    ASSERT_TRUE(RoundScreen::Inst->counting()) << "a full hand takes longer than the pause";
    send("RTS", json::object());
    EXPECT_FALSE(RoundScreen::Inst->counting());
    EXPECT_FALSE(RoundScreen::Inst->isOpen);
    EXPECT_FALSE(WinnerUI::Inst->isShown()) << "the round's sheet was handed its result and closed";
    EXPECT_EQ(waitingText(), "The game starts in 5 seconds.");
    EXPECT_TRUE(waitingShown());
    // One whole second has passed on the new countdown, so the line reads 4. A line still written
    // by the old countdown would show up here.
    app.advance(1.5);
    EXPECT_EQ(waitingText(), "The game starts in 4 seconds.") << "the old countdown does not take the line";
    std::vector<std::string> hidden(14, "hidden");
    send("SDC", {{"s", {dealEntry(0, spreadHand()), dealEntry(1, hidden)}}});
    // Long enough for the deal to finish and for whatever was left of the old count and its pause
    // to run out.
    app.advance(12);
    EXPECT_EQ(hand().size(), 15u) << "the new hand stays on the table";
    EXPECT_FALSE(WinnerUI::Inst->isShown());
}

// Differs from the case above by the "WD" that came before "RTS". A round's sheet is closed when
// the next round begins, but the sheet of a finished game must still be shown.
TEST_F(RoundTest, AGamesResultStillCountingWhenTheNextGameBeginsShowsItsSheet) {
    dealAndStart(spreadHand());
    json loser = resultEntry(1, "p1", false, {47});
    loser["cards"] = std::vector<std::string>(14, "1-c-13");
    send("roundResult", {{"pi", {resultEntry(0, "me", true, {0}), loser}}});
    json winner = resultEntry(0, "me", true, {0});
    winner["w"] = true;
    send("WD", {{"pi", {winner, resultEntry(1, "p1", false, {101})}}});
    app.advance(1.2);
    ASSERT_TRUE(RoundScreen::Inst->counting());
    send("RTS", json::object());  // a client running late: the server's pause is over
    EXPECT_FALSE(RoundScreen::Inst->counting());
    EXPECT_TRUE(WinnerUI::Inst->isShown()) << "the player still sees who won the game";
    EXPECT_TRUE(WinnerUI::Inst->btnExit.lock()->activeSelf());
    // The fixture's "NRT" is 12 in this test, so the 5 seconds of the start line do not come from
    // that setting.
    EXPECT_EQ(waitingText(), "The game starts in 5 seconds.");
}

// The snapshot arrives while the result is still being counted. It replaces the table's state, so
// the result screen has to go without waiting for its count.
TEST_F(RoundTest, ANewSnapshotClearsTheLastRoundsScreens) {
    dealAndStart(spreadHand());
    send("roundResult", {{"pi", {resultEntry(0, "me", true, {0}), resultEntry(1, "p1", false, {30})}}});
    send("GT", snapshot(2, 0, {1}, {{"tst", "winnerDeclare"}, {"ap", 2}}));
    app.advance(0.5);
    EXPECT_FALSE(RoundScreen::Inst->isOpen);
    EXPECT_EQ(waitingText(), "Waiting for the next round...");
    EXPECT_TRUE(waitingShown());
}

// The other player leaves a game under way: the server ends the round and the game, then the
// leave comes. Once the result's count is over the table says who is missing.
TEST_F(RoundTest, AfterTheOtherPlayerLeavesMidGameTheTableSaysWhoIsMissing) {
    struct Case {
        int ip;
        const char* line;
    };
    // The same choice of line as at the game's end, but this table has two seats, so the number
    // named is 2 and not 4.
    for (const auto& c : {Case{1, "Waiting for friends."}, Case{0, "Need at least 2 players to start a new game."}}) {
        SCOPED_TRACE(c.line);
        dealAndStart(spreadHand(), {{"_ip", c.ip}});
        json winner = resultEntry(0, "me", true, {0});
        send("roundResult", {{"pi", {winner, resultEntry(1, "p1", false, {30})}}, {"winnerSi", 0}});
        winner["w"] = true;
        send("WD", {{"pi", {winner, resultEntry(1, "p1", false, {30})}}, {"winnerSi", 0}});
        // The leave comes last, while the result is still open. Its line may be checked only after
        // the count, which would otherwise still own the table.
        send("LT", {{"uid", "p1"}, {"ap", 1}});
        app.advance(GS::Inst->connection._config.NRT + 1);  // the result's count ("NRT") is over
        ASSERT_FALSE(RoundScreen::Inst->isOpen);
        EXPECT_EQ(waitingText(), c.line);
        EXPECT_TRUE(waitingShown());
        EXPECT_EQ(play().privateInfoObj->activeSelf(), c.ip == 1);
        WinnerUI::Inst->OnPlayingOptionClick("new");
        app.advance(1);
    }
}

// First lets the timed choice run its course so that both seats show a gift, then opens the store
// by tapping each gift. This store has no countdown, so its close button is the way out.
TEST_F(RoundTest, ASeatsGiftOpensTheGiftStoreWithItsCloseButton) {
    seat(2, 0, {1});
    send("selectingDrink", {{"giftList", gifts()}, {"Timer", 15}});
    send("selectDrink", {{"si", 1}, {"name", "drink1"}, {"pv", 50}});
    send("selectDrink", {{"si", 0}, {"name", "drink1"}, {"pv", 100}, {"chips", 4950}});
    app.advance(1);
    ASSERT_EQ(giftStores(), 0) << "the timed store closed with the local choice";
    // Covers the opponent's gift and the player's own. Each pass ends with no store open, so the
    // next tap has to open a new one.
    for (int si : {1, 0}) {
        SCOPED_TRACE(si);
        ASSERT_TRUE(seatAt(si)->giftImage->activeSelf());
        app.tap(screenOf(*seatAt(si)->giftImage.lock()));
        // Gives the store time to open before it is examined. The same wait after closing lets it
        // leave the screen.
        app.advance(0.7);
        auto store = GiftStore::openStore();
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->timed());
        EXPECT_TRUE(store->btnClose->activeSelf());
        store->onBuddieOptionCLick("close");
        app.advance(0.7);
        EXPECT_EQ(giftStores(), 0);
    }
}

}  // namespace
}  // namespace tabletest
