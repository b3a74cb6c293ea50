// Turns: the local player's draw and discard by tap and drag, the other seats' draws, discards
// and time-outs, and the faults a confused server could cause.
#include <algorithm>

#include "table_fixture.h"

namespace tabletest {
namespace {

class TurnTest : public TableTest {
protected:
    engine::Vec2 deckScreen() { return screenOf(*play().deckCardRef[0].lock()); }
    engine::Vec2 pileScreen() { return screenOf(*play().deckCardRef[1].lock()); }
    void expectOnItsSlot(const std::shared_ptr<CardCell>& card) {
        auto cards = hand();
        auto it = std::find(cards.begin(), cards.end(), card);
        ASSERT_NE(it, cards.end());
        const size_t slot =
            LocalHand::HandSlotOffset(static_cast<int>(cards.size())) + static_cast<size_t>(it - cards.begin());
        EXPECT_EQ(card->position().xy(), play().hand->userCardRef[slot]->position().xy());
    }
    std::shared_ptr<CardCell> pileTop() {
        return play().openDeckCard.empty() ? nullptr : play().openDeckCard.back().lock();
    }
    void dropOnThePile(const std::shared_ptr<CardCell>& card) {
        app.drag(screenOf(*card), pileScreen());
        app.frame();
    }
    // The local player's turn with the draw done, and the seventh card dropped on the open pile:
    // the discard is sent and waits for its answer.
    std::shared_ptr<CardCell> discardTheSeventh() {
        dealTwo();
        myTurn(true);
        auto card = hand()[6];
        dropOnThePile(card);
        return card;
    }
};

TEST_F(TurnTest, TheLocalTurnAsksForADrawFromTheDeckThenADiscardOnThePile) {
    dealTwo();
    myTurn();
    EXPECT_TRUE(play().hand->userTurn);
    EXPECT_FALSE(play().hand->cardTaken);
    EXPECT_TRUE(play().handIndicator[0]->activeSelf());
    EXPECT_TRUE(play().deckInitCard->interactable());
    EXPECT_TRUE(seatAt(0)->isTurn);

    app.tap(deckScreen());
    app.frame();
    EXPECT_EQ(app.server().requests("PPC"), (std::vector<json>{json::object()}));
    send("PPC", {{"si", 0}, {"c", "2-l-9"}});
    EXPECT_TRUE(play().hand->cardTaken);
    EXPECT_FALSE(play().deckInitCard->interactable());
    EXPECT_FALSE(play().handIndicator[0]->activeSelf());
    EXPECT_EQ(deckCount(), 106 - 29 - 1);
    app.advance(1.2);
    ASSERT_EQ(hand().size(), 15u);
    EXPECT_TRUE(play().hand->userCardRef[14]->activeSelf());
    EXPECT_EQ(hand().back()->_card->card_name, "2-l-9");
    EXPECT_TRUE(hand().back()->showsFace());
    EXPECT_EQ(hand().back()->position().xy(), play().hand->userCardRef[14]->position().xy());

    // Drop the third card on the open pile: one "TCD", the turn ends at once.
    auto card = hand()[2];
    const std::string name = card->_card->card_name;
    dropOnThePile(card);
    EXPECT_EQ(app.server().requests("TCD"), (std::vector<json>{{{"c", name}}}));
    EXPECT_FALSE(play().hand->userTurn);
    send("TCD", {{"si", 0}, {"c", name}});
    app.advance(1.2);
    ASSERT_TRUE(pileTop());
    EXPECT_EQ(pileTop()->_card->card_name, name);
    EXPECT_EQ(pileTop()->size(), (engine::Vec2{75, 110}));
    EXPECT_EQ(pileTop()->position().xy(), play().deckCardRef[1]->position().xy());
    EXPECT_EQ(hand().size(), 14u);
    EXPECT_FALSE(play().hand->userCardRef[14]->activeSelf());
    EXPECT_EQ(seatAt(0)->userDeadwood->text(), std::to_string(seatAt(0)->playerDeadwood()));
}

TEST_F(TurnTest, ADropOnThePileBeforeTheDrawIsNoDiscard) {
    dealTwo();
    myTurn();
    auto card = hand()[5];
    app.drag(screenOf(*card), pileScreen());
    app.advance(0.5);
    EXPECT_TRUE(app.server().requests("TCD").empty());
    EXPECT_TRUE(play().hand->userTurn);
    // The drag may have swapped it along the way; it lies on the slot of its place in the hand.
    expectOnItsSlot(card);
}

TEST_F(TurnTest, TheFirstTurnNeedsNoDrawAndATapOnThePileAfterTheDrawDiscards) {
    seat(2, 0, {1});
    send("SDC", {{"s", {dealEntry(0, fifteen()), dealEntry(1, fourteen())}}});
    app.advance(7);
    app.server().clearEmitted();
    myTurn(true);
    EXPECT_TRUE(play().hand->cardTaken);
    EXPECT_FALSE(play().deckInitCard->interactable());
    EXPECT_FALSE(play().handIndicator[0]->activeSelf());
    EXPECT_TRUE(play()._tableSpreadBtn->interactable());
    app.tap(deckScreen());
    app.frame();
    EXPECT_TRUE(app.server().requests("PPC").empty());
    dropOnThePile(hand()[0]);
    EXPECT_EQ(app.server().requests("TCD").size(), 1u);
}

// A phone's turn: a finger taps the deck, then drags a card onto the open pile while another
// finger (the hand holding the phone) rests on a card of the hand and slides off it. The second
// finger draws nothing, sorts nothing and moves nothing.
TEST_F(TurnTest, AFingerDrawsAndDiscardsWhileASecondFingerRestsOnTheHand) {
    constexpr int kFinger = 1, kThumb = 2;
    dealTwo();
    myTurn();
    app.pointerDown(deckScreen(), kFinger);
    app.pointerDown(deckScreen(), kThumb);
    app.pointerUp(deckScreen(), kThumb);
    app.pointerUp(deckScreen(), kFinger);
    app.frame();
    EXPECT_EQ(app.server().requests("PPC").size(), 1u);
    send("PPC", {{"si", 0}, {"c", "2-l-9"}});
    app.advance(1.2);
    ASSERT_EQ(hand().size(), 15u);

    const auto before = handNames();
    auto card = hand()[2];
    auto rested = hand()[0];
    const engine::Vec2 from = screenOf(*card), to = pileScreen(), thumb = screenOf(*rested);
    const auto restedAt = rested->position();
    app.pointerDown(from, kFinger);
    app.pointerDown(thumb, kThumb);
    for (int i = 1; i <= 8; ++i) {
        const float t = float(i) / 8;
        app.pointerMove(from + (to - from) * t, kFinger);
        app.pointerMove(thumb + engine::Vec2{90 * t, -150 * t}, kThumb);
        app.frame();
    }
    app.pointerUp(thumb + engine::Vec2{90, -150}, kThumb);
    app.pointerUp(to, kFinger);
    app.frame();
    EXPECT_EQ(app.server().requests("TCD"), (std::vector<json>{{{"c", before[2]}}}));
    EXPECT_EQ(app.server().requests("PPC").size(), 1u);
    EXPECT_EQ(rested->position(), restedAt);
    // The dragged card may have swapped along its way across the hand; the others kept their order.
    auto others = [&](std::vector<std::string> names) {
        names.erase(std::find(names.begin(), names.end(), before[2]));
        return names;
    };
    EXPECT_EQ(others(handNames()), others(before));
    EXPECT_EQ(hand()[0], rested);
}

TEST_F(TurnTest, DraggingSwapsNeighboursAndKeepsHandAndChildOrderAlike) {
    dealTwo();
    const auto before = handNames();
    auto card = hand()[3];
    // Three slots to the right, staying on the hand's row.
    const engine::Vec2 from = screenOf(*card);
    app.drag(from, from + engine::Vec2{3 * 74 + 10, 0}, 12);
    app.advance(0.5);
    auto after = handNames();
    std::vector<std::string> expected = before;
    std::rotate(expected.begin() + 3, expected.begin() + 4, expected.begin() + 7);
    EXPECT_EQ(after, expected);
    for (size_t i = 0; i < hand().size(); ++i) {
        EXPECT_EQ(hand()[i]->siblingIndex(), static_cast<int>(i));
        EXPECT_EQ(hand()[i]->position().xy(), play().hand->userCardRef[i]->position().xy()) << i;
    }

    // The first card dragged left and the last dragged right swap nothing.
    const auto now = handNames();
    app.drag(screenOf(*hand().front()), screenOf(*hand().front()) - engine::Vec2{120, 0});
    app.drag(screenOf(*hand().back()), screenOf(*hand().back()) + engine::Vec2{120, 0});
    app.advance(0.5);
    EXPECT_EQ(handNames(), now);
}

TEST_F(TurnTest, TheHandTakesNoTouchWhileTheDealRuns) {
    seat(2, 0, {1});
    send("SDC", {{"s", {dealEntry(0, fourteen()), dealEntry(1, fifteen())}}});
    app.advance(2.5);
    ASSERT_TRUE(play().hand->isDealing);
    auto card = hand()[1];
    const auto pos = card->position();
    app.drag(screenOf(*card), screenOf(*card) + engine::Vec2{0, 200});
    EXPECT_EQ(card->position(), pos);
}

TEST_F(TurnTest, TakingTheOpenPilesTopCard) {
    dealTwo();
    // The other seat draws from the deck and discards: its card lands face up on the pile.
    send("UTS", {{"nt", 1}, {"ap", 2}});
    send("PPC", {{"si", 1}, {"c", "1-c-2"}});
    EXPECT_EQ(deckCount(), 106 - 29 - 1);
    app.advance(0.5);
    EXPECT_EQ(seatAt(1)->playerCardList().size(), 16u);
    send("TCD", {{"si", 1}, {"c", "2-k-9"}});
    app.advance(0.5);
    EXPECT_EQ(seatAt(1)->playerCardList().size(), 15u);
    ASSERT_TRUE(pileTop());
    EXPECT_EQ(pileTop()->_card->card_name, "2-k-9");
    EXPECT_TRUE(pileTop()->showsFace());
    EXPECT_TRUE(pileTop()->buttonEnabled());
    EXPECT_EQ(pileTop()->position().xy(), play().deckCardRef[1]->position().xy());

    // Outside the local turn a tap on it asks nothing; in the turn it asks for "PTC".
    app.tap(pileScreen());
    app.frame();
    EXPECT_TRUE(app.server().requests("PTC").empty());
    myTurn();
    app.tap(pileScreen());
    app.frame();
    EXPECT_EQ(app.server().requests("PTC").size(), 1u);
    send("PTC", {{"si", 0}, {"c", "2-k-9"}});
    app.advance(1.2);
    EXPECT_TRUE(play().openDeckCard.empty());
    EXPECT_EQ(deckCount(), 106 - 29 - 1);  // the pile's card costs the deck nothing
    EXPECT_EQ(hand().size(), 15u);
    EXPECT_EQ(handNames().back(), "2-k-9");
}

TEST_F(TurnTest, HiddenCardsOfOtherSeatsAreDealtFaceDownAndNamedWhenTheyAreShown) {
    seat(2, 0, {1});
    send("SDC", {{"s", {dealEntry(1, std::vector<std::string>(15, "hidden")), dealEntry(0, fourteen())}}});
    app.advance(7);
    EXPECT_EQ(seatAt(1)->playerCardList().size(), 15u);
    EXPECT_EQ(deckCount(), 106 - 29);
    // The starter discards a card the table has not seen: one of its face-down views shows it.
    send("UTS", {{"nt", 1}, {"isFirstTurn", 1}, {"ap", 2}});
    send("TCD", {{"si", 1}, {"c", "2-c-7"}});
    app.advance(0.5);
    ASSERT_TRUE(pileTop());
    EXPECT_EQ(pileTop()->_card->card_name, "2-c-7");
    EXPECT_TRUE(pileTop()->showsFace());
    EXPECT_EQ(seatAt(1)->playerCardList().size(), 14u);
    EXPECT_EQ(deckCount(), 106 - 29);
    // Its draw from the deck is hidden too, and still leaves the deck.
    send("UTS", {{"nt", 1}, {"ap", 2}});
    send("PPC", {{"si", 1}, {"c", "hidden"}});
    EXPECT_EQ(deckCount(), 106 - 30);
    // The local player takes the named card from the pile; the deck keeps its count.
    myTurn();
    send("PTC", {{"si", 0}, {"c", "2-c-7"}});
    app.advance(1);
    EXPECT_EQ(handNames().back(), "2-c-7");
    EXPECT_EQ(deckCount(), 106 - 30);
}

TEST_F(TurnTest, ATimeOutShowsTheLabelAndDiscardsOnlyANamedCard) {
    dealTwo();
    send("TUT", {{"si", 1}, {"ctth", ""}});
    EXPECT_TRUE(app.find("TurnLabel"));
    EXPECT_TRUE(play().openDeckCard.empty());
    app.advance(1.6);
    EXPECT_FALSE(app.find("TurnLabel"));

    myTurn(true);
    const std::string mine = handNames()[4];
    send("TUT", {{"si", 0}, {"ctth", mine}});
    app.advance(0.6);
    ASSERT_TRUE(pileTop());
    EXPECT_EQ(pileTop()->_card->card_name, mine);
    EXPECT_EQ(hand().size(), 13u);
    EXPECT_FALSE(play().hand->userTurn);

    send("TUT", {{"si", 1}, {"ctth", "1-c-4"}});
    app.advance(0.6);
    EXPECT_EQ(pileTop()->_card->card_name, "1-c-4");
    EXPECT_EQ(seatAt(1)->playerCardList().size(), 14u);
}

// A client slowed down may still be dealing when the server's turn clock runs out: the card the
// time-out names leaves the hand whether the deal has brought it yet or not, and lies face up on
// the pile, so the hand holds what the server's does.
TEST_F(TurnTest, ATimeOutDuringTheDealTakesItsCardOutOfTheHand) {
    seat(2, 0, {1});
    const std::vector<std::string> mine = fifteen();
    send("SDC", {{"s", {dealEntry(0, mine), dealEntry(1, fourteen())}}});
    app.advance(0.5);
    ASSERT_TRUE(play().hand->isDealing);
    const std::string notYetDealt = mine[14];
    const std::string dealt = mine[0];
    const std::vector<std::string> early = handNames();
    ASSERT_EQ(std::count(early.begin(), early.end(), notYetDealt), 0);
    ASSERT_EQ(std::count(early.begin(), early.end(), dealt), 1);
    for (const std::string& card : {notYetDealt, dealt}) {
        myTurn(card == notYetDealt);
        send("TUT", {{"si", 0}, {"ctth", card}});
        ASSERT_TRUE(pileTop());
        EXPECT_EQ(pileTop()->_card->card_name, card);
        EXPECT_TRUE(pileTop()->showsFace()) << card;
        send("UTS", {{"nt", 1}, {"isFirstTurn", 0}, {"ap", 2}});
        app.frame();
    }
    ASSERT_TRUE(play().hand->isDealing);
    app.advance(7);
    ASSERT_FALSE(play().hand->isDealing);
    const std::vector<std::string> held = handNames();
    EXPECT_EQ(held.size(), 13u);
    for (const std::string& card : {notYetDealt, dealt})
        EXPECT_EQ(std::count(held.begin(), held.end(), card), 0) << card << " is still in the hand";
    ASSERT_EQ(play().openDeckCard.size(), 2u);
    EXPECT_EQ(play().openDeckCard.front().lock()->_card->card_name, notYetDealt);
    EXPECT_EQ(pileTop()->_card->card_name, dealt);
    EXPECT_EQ(deckCount(), 106 - 29);
}

TEST_F(TurnTest, WhatTheTableCannotMatchIsLoggedAndSkipped) {
    dealTwo();
    send("TCD", {{"si", 1}, {"c", "1-l-1"}});     // seat 1 holds no such card
    send("TUT", {{"si", 0}, {"ctth", "2-f-1"}});  // neither does the local hand
    send("TCD", {{"si", 7}, {"c", "1-c-4"}});     // no seat 7
    send("PPC", {{"si", 1}});                     // no card named
    send("PTC", {{"si", 1}, {"c", "1-l-5"}});     // the pile is empty
    app.advance(1);
    EXPECT_TRUE(play().openDeckCard.empty());
    EXPECT_EQ(hand().size(), 14u);
    EXPECT_EQ(seatAt(1)->playerCardList().size(), 16u);  // it still holds the card it took
    // More cards than slots: the sixteenth stays where it landed, nothing breaks.
    myTurn(true);
    send("PPC", {{"si", 0}, {"c", "2-c-1"}});
    send("PPC", {{"si", 0}, {"c", "2-c-2"}});
    app.advance(1.5);
    EXPECT_EQ(hand().size(), 16u);
    EXPECT_EQ(hand()[14]->position().xy(), play().hand->userCardRef[14]->position().xy());
}

// A message whose code or status is not text (a number, a list, null) is no refused discard: the
// discard waits on for its answer (such a message used to throw out of the table's listener and
// end the client).
TEST_F(TurnTest, AMessageWhoseCodeOrStatusIsNotTextIsNoRefusedDiscard) {
    discardTheSeventh();
    ASSERT_EQ(app.server().requests("TCD").size(), 1u);
    const json odd[] = {{{"en", 5000}, {"status", "error"}},
                        {{"en", json::array({"TCD"})}, {"status", "error"}},
                        {{"en", nullptr}, {"status", "error"}},
                        {{"en", "TCD"}, {"status", json::array({"error"})}}};
    for (const json& message : odd) {
        SCOPED_TRACE(message.dump());
        app.server().push("res", message);
        app.advance(1.2);
        EXPECT_FALSE(play().hand->userTurn) << "the discard still waits for its answer";
    }
}

TEST_F(TurnTest, ARefusedDiscardGivesTheTurnAndTheCardBack) {
    auto card = discardTheSeventh();
    ASSERT_EQ(app.server().requests("TCD").size(), 1u);
    EXPECT_FALSE(play().hand->userTurn);
    app.server().respond("TCD", json::object(), "error", "Not your turn.");
    app.advance(1.2);
    EXPECT_TRUE(play().hand->userTurn);
    expectOnItsSlot(card);
    // The server's message is shown over the table; once read, the player discards again.
    ASSERT_TRUE(app.tap("PlayUI/AlertUI/Rect/Button2"));
    app.advance(1);
    dropOnThePile(card);
    EXPECT_EQ(app.server().requests("TCD").size(), 2u);
}

TEST_F(TurnTest, ARejoinWithTheDrawDoneInLowerCaseOffersNoSecondDraw) {
    json gt = snapshot(2, 0, {1}, {{"tst", "RoundStarted"}, {"tos", 0}, {"Timer", 20}, {"thc", {"1-f-9"}}});
    gt["pi"][0]["s"] = "ppc";
    gt["pi"][0]["si"] = 0;
    gt["pi"][0]["cards"] = fourteen();
    gt["pi"][1]["s"] = "p";
    gt["pi"][1]["si"] = 1;
    gt["pi"][1]["cards"] = fourteen();
    send("GT", gt);
    app.advance(1);
    EXPECT_TRUE(play().hand->userTurn);
    EXPECT_TRUE(play().hand->cardTaken);
    EXPECT_FALSE(play().deckInitCard->interactable());
    EXPECT_FALSE(play().handIndicator[0]->activeSelf());
    play().OnGamesOptions("deck");
    app.frame();
    EXPECT_TRUE(app.server().requests("PPC").empty());
}

TEST_F(TurnTest, TheDeckIsNotAskedWhileSpreadModeIsOn) {
    dealTwo();
    myTurn();
    play().hand->isSpreadCard = true;
    play().OnGamesOptions("deck");
    app.frame();
    EXPECT_TRUE(app.server().requests("PPC").empty());
}

}  // namespace
}  // namespace tabletest
