// The seat view: the turn ring and its timer across a pause, gifts, chat, chips, the loser tag,
// the fan of other seats' cards; the play-or-check choice; rebuilding a running round.
#include "table_fixture.h"

#include "engine/time.h"

namespace tabletest {
namespace {

class SeatTest : public TableTest {
protected:
    void TearDown() override { HUDPlayer::wallClock = nullptr; }
    float ring(int si) { return seatAt(si)->Filledimg->fillAmount(); }
};

TEST_F(SeatTest, TheRingFillsOverTheTurnAndStartsPartFullForTheTimeAlreadyGone) {
    seat(2, 0, {1});
    send("UTS", {{"nt", 1}, {"ap", 2}});
    app.advance(15);
    EXPECT_NEAR(ring(1), 0.5f, 0.02f);
    EXPECT_TRUE(seatAt(1)->glow->activeSelf());
    EXPECT_EQ(ring(0), 0);
    app.advance(10);
    // Past 0.7 the ring swings between green and red.
    EXPECT_GT(seatAt(1)->Filledimg->color().r, 0.0f);
    app.advance(5.1);
    EXPECT_EQ(ring(1), 0);
    EXPECT_FALSE(seatAt(1)->glow->activeSelf());
    EXPECT_FALSE(seatAt(1)->turnTimerRunning());

    // 10 of 30 seconds left: two thirds full at once.
    seatAt(1)->isTurn = true;
    seatAt(1)->StartTurnTimer(10, false);
    app.frame();
    EXPECT_NEAR(ring(1), 2.0f / 3, 0.01f);
    // The next turn clears it.
    send("UTS", {{"nt", 0}, {"ap", 2}});
    app.frame();
    EXPECT_EQ(ring(1), 0);
    EXPECT_FALSE(seatAt(1)->turnTimerRunning());
}

TEST_F(SeatTest, APauseOfTwelveSecondsMovesTheRingOnByTwelveSeconds) {
    double clock = 1000;
    HUDPlayer::wallClock = [&clock] { return clock; };
    seat(2, 0, {1});
    send("UTS", {{"nt", 1}, {"ap", 2}});
    app.advance(3);
    const float before = ring(1);
    app.scene().pause();
    app.advance(2);  // the desktop keeps drawing while minimised; those frames count at the resume
    clock += 12;
    app.scene().resume();
    app.frame();
    EXPECT_NEAR(ring(1) - before, 0.4f, 0.01f);
}

TEST_F(SeatTest, ANewTurnOfTheSameSeatStopsTheOldTimer) {
    seat(2, 0, {1});
    send("UTS", {{"nt", 0}, {"isFirstTurn", 1}, {"ap", 2}});
    app.advance(20);
    ASSERT_TRUE(play().hand->userTurn);
    send("UTS", {{"nt", 0}, {"isFirstTurn", 1}, {"ap", 2}});
    app.advance(15);  // the first timer would have ended the turn at 30 s
    EXPECT_TRUE(play().hand->userTurn);
    EXPECT_NEAR(ring(0), 0.5f, 0.02f);
    app.advance(16);
    EXPECT_FALSE(play().hand->userTurn);  // the local turn's controls end with its own timer
}

TEST_F(SeatTest, TheCheckOrPlayChoiceUsesItsOwnTime) {
    seat(2, 0, {1});
    send("CPT", {{"nt", 0}});
    EXPECT_TRUE(play().isCheckPopup);
    EXPECT_TRUE(play().PlayerSelectionsPopup->activeSelf());
    app.advance(7.5);
    EXPECT_NEAR(ring(0), 0.5f, 0.02f);  // out of 15 seconds
    ASSERT_TRUE(app.tap("CheckBtn"));
    app.frame();
    EXPECT_EQ(app.server().requests("selectPlayCheck"), (std::vector<json>{{{"status", "check"}}}));
    EXPECT_FALSE(play().PlayerSelectionsPopup->activeSelf());
    send("selectPlayCheck", {{"si", 0}, {"playCheckStatus", "check"}});
    EXPECT_TRUE(seatAt(0)->isCheck);
    EXPECT_FALSE(seatAt(0)->isTurn);
    send("UTS", {{"nt", 1}, {"ap", 2}});
    EXPECT_FALSE(play().isCheckPopup);
}

TEST_F(SeatTest, GiftsChatChipsAndTheLoserTag) {
    seat(4, 0, {1, 2});
    auto across = seatAt(2);
    across->ShowGift("food3");
    EXPECT_TRUE(across->giftImage->activeSelf());
    EXPECT_EQ(across->giftImage->sprite(), gs().assets.foodSprits[3]);
    across->ShowGift("car0");
    EXPECT_EQ(across->giftImage->sprite(), gs().assets.carSprits[0]);
    across->ShowGift("");
    EXPECT_FALSE(across->giftImage->activeSelf());
    across->ShowGift("drink99");
    EXPECT_FALSE(across->giftImage->activeSelf());

    // Across the table the bubble is mirrored and its text turned back.
    EXPECT_EQ(across->chatRectObj->parent()->localScale().x, -1);
    EXPECT_EQ(across->chatMsg->localScale().x, -1);
    send("COR", {{"si", 2}});
    EXPECT_EQ(across->chatMsg->text(), "Nice game");
    app.advance(0.4);
    EXPECT_EQ(across->chatRectObj->localScale().x, 1);
    app.advance(5.4);
    EXPECT_EQ(across->chatRectObj->localScale().x, 0);

    // Chips show at premium tables; a new balance reaches the local seat.
    EXPECT_EQ(seatAt(0)->userChips->text(), "1,000");
    EXPECT_TRUE(seatAt(0)->userChips->activeSelf());
    send("UC", {{"Chips", 4321}});
    EXPECT_EQ(gs().player.myProfile.userchips, 4321);
    EXPECT_EQ(seatAt(0)->userChips->text(), "4,321");

    seatAt(1)->showLoserTag(true);
    EXPECT_TRUE(seatAt(1)->LoserTag->activeSelf());
    EXPECT_EQ(seatAt(1)->_playerBG->alpha(), 0.5f);
    seatAt(1)->ClearPlayer();
    EXPECT_EQ(seatAt(1)->_playerBG->alpha(), 0.5f);  // the tag stays until the winner's event
}

TEST_F(SeatTest, EverySeatsChatBubbleOpensOnTheScreen) {
    seat(4, 0, {1, 2, 3});
    for (int si = 0; si < 4; ++si) send("COR", {{"si", si}, {"text", "Well played"}});
    app.advance(0.4);
    for (int si = 0; si < 4; ++si) {
        auto bubble = seatAt(si)->chatRectObj.lock();
        ASSERT_TRUE(bubble);
        const engine::Vec2 centre = screenOf(*bubble);
        const float half = bubble->size().x / 2;
        EXPECT_GE(centre.x - half, 0) << "seat " << si;
        EXPECT_LE(centre.x + half, 1280) << "seat " << si;
        EXPECT_GE(centre.y - bubble->size().y / 2, 0) << "seat " << si;
    }
}

TEST_F(SeatTest, TheProfileTapAsksForThePlayer) {
    seat(2, 0, {1});
    auto button = seatAt(1)->findDescendant("ProfileBtn");
    ASSERT_TRUE(button);
    app.tap(screenOf(*button));
    app.frame();
    EXPECT_EQ(app.server().requests("MP"), (std::vector<json>{{{"uid", "p1"}}}));
}

TEST_F(SeatTest, OtherSeatsFanTheirCardsCentredOnFourteenPlaces) {
    seat(2, 0, {1});
    send("SDC", {{"s",
                  {dealEntry(1, {"1-l-1", "1-l-2", "1-l-3", "1-l-4", "1-l-5", "1-l-6", "1-l-7", "1-l-8", "1-l-9",
                                 "1-l-10"})}}});
    app.advance(3);
    auto other = seatAt(1);
    other->ResetUserCards();
    EXPECT_EQ(other->_Posx, 2 * other->_factor);
    app.advance(0.3);
    auto cards = other->playerCardList();
    ASSERT_EQ(cards.size(), 10u);
    EXPECT_EQ(cards[0]->localPosition().x, 2 * other->_factor);
    EXPECT_EQ(cards[0]->localScale().x, 0.4f);
    EXPECT_FALSE(cards[0]->showsFace());
}

TEST_F(SeatTest, TheDeadwoodBadgeAddsTheCardValues) {
    seat(2, 0, {1});
    send("SDC", {{"s", {dealEntry(0, {"1-l-1", "1-k-13", "1-j-1"})}}});
    app.advance(4);
    EXPECT_EQ(seatAt(0)->userDeadwood->text(), "14");
}

// A snapshot of a running round rebuilds the hands, the pile and whose turn it is.
TEST_F(SeatTest, TheSnapshotRebuildsARunningRound) {
    struct Case {
        std::string state;
        bool checkChoice;
    };
    for (const Case& c : {Case{"RoundStarted", false}, Case{"StartDealingCard", false}, Case{"CheckPlay", true}}) {
        SCOPED_TRACE(c.state);
        json gt = snapshot(2, 1, {0}, {{"tst", c.state}, {"tos", 1}, {"Timer", 10}, {"thc", {"1-f-9", "2-c-3"}}});
        gt["pi"][0].update({{"s", "p"}, {"si", 1}, {"cards", fifteen()}, {"manna_points", 0}});
        gt["pi"][1].update({{"s", "p"}, {"si", 0}, {"cards", fourteen()}});
        send("GT", gt);
        app.advance(1);
        EXPECT_EQ(hand().size(), 15u);
        for (auto& card : hand()) EXPECT_TRUE(card->showsFace());
        EXPECT_EQ(seatAt(0)->playerCardList().size(), 14u);
        EXPECT_EQ(play().openDeckCard.size(), 2u);
        EXPECT_EQ(play().openDeckCard.back()->_card->card_name, "2-c-3");
        EXPECT_TRUE(play().openDeckCard.back()->buttonEnabled());
        EXPECT_EQ(deckCount(), 106 - 15 - 14 - 2);
        EXPECT_TRUE(seatAt(1)->isTurn);
        EXPECT_NEAR(ring(1), 1 - 9.0f / (c.checkChoice ? 15 : 30), 0.02f);  // one second later
        EXPECT_EQ(play().isCheckPopup, c.checkChoice);
        EXPECT_EQ(play().PlayerSelectionsPopup->activeSelf(), c.checkChoice);
        EXPECT_EQ(play().hand->userTurn, !c.checkChoice);
        EXPECT_EQ(play().hand->cardTaken, !c.checkChoice);  // 15 cards: a first turn
        EXPECT_FALSE(waitingShown());
    }
}

}  // namespace
}  // namespace tabletest
