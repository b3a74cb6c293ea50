// Boots into the pot, the deal, opening and sorting the hand, and the hand's slots.
#include "table_fixture.h"

#include "cards/card_sort.h"
#include "effects/shine_animation.h"

namespace tabletest {
namespace {

TEST(HandSlotOffset, CentresARowOnFifteenSlots) {
    const std::pair<int, int> rows[] = {{15, 0}, {14, 0}, {13, 1}, {12, 1}, {11, 2}, {10, 2}, {9, 3}, {8, 3},
                                        {7, 4},  {6, 4},  {5, 5},  {4, 5},  {3, 6},  {2, 6},  {1, 7}, {0, 7}};
    for (auto [cards, first] : rows) EXPECT_EQ(LocalHand::HandSlotOffset(cards), first) << cards << " cards";
    EXPECT_EQ(LocalHand::HandSlotOffset(16), 0);
}

TEST_F(TableTest, BootsGoIntoThePotForEverySeatAtTheTable) {
    seat(4, 0, {1, 2, 3});
    send("CBV", {{"s", {0, 2, "3"}}});  // a quoted seat number matches no seat
    EXPECT_EQ(play().potAmountTxt->text(), "80");
    EXPECT_EQ(seatAt(0)->_player.userchips, 980);
    EXPECT_EQ(seatAt(2)->_player.userchips, 980);
    EXPECT_EQ(seatAt(3)->_player.userchips, 1000);
    EXPECT_TRUE(seatAt(2)->isActive);
    EXPECT_EQ(seatAt(0)->userChips->text(), "980");
    auto token = app.find("CoinCollectCell");
    ASSERT_TRUE(token);
    // On its way the token grows towards the pot.
    app.advance(0.1);
    const float early = token->localScale().x;
    app.advance(1.2);
    EXPECT_GT(token->localScale().x, early + 0.1f);
    app.advance(0.3);
    EXPECT_FALSE(app.find("CoinCollectCell"));
}

TEST_F(TableTest, ThePotsChipTurnsAndAShineCrossesThePot) {
    seat(4, 0, {1, 2, 3});
    auto chip = app.find("PotChip");
    ASSERT_TRUE(chip);
    const float before = chip->localEulerAngles().y;
    app.advance(0.5);
    EXPECT_NEAR(chip->localEulerAngles().y - before, 50, 2);
    auto pot = app.find("PotAmount");
    ASSERT_TRUE(pot);
    auto shine = std::dynamic_pointer_cast<ShineAnimation>(pot->findDescendant("Shine"));
    ASSERT_TRUE(shine);
    bool shone = false;
    for (int i = 0; i < 6 * 60 && !shone; ++i) {
        app.frame();
        shone = shine->isPlaying();
    }
    EXPECT_TRUE(shone);
}

TEST_F(TableTest, TheDealGoesRoundCardByCardThenOpensAndSortsTheHand) {
    seat(2, 0, {1});
    const int before = deckCount();
    EXPECT_EQ(before, 106);
    send("SDC", {{"s", {dealEntry(1, fifteen()), dealEntry(0, fourteen()), dealEntry(3, fourteen())}}});
    EXPECT_TRUE(play().hand->isDealing);
    app.advance(0.3);
    EXPECT_FALSE(play().hand->userCardRef[14]->activeSelf());  // 14 cards for the local hand
    // 29 cards 0.12 s apart, then one second: the absent seat 3 costs no time and no cards.
    app.advance(3.48 + 1 - 0.3 - 0.1);
    EXPECT_TRUE(play().hand->isDealing);
    EXPECT_EQ(hand().size(), 14u);
    EXPECT_EQ(seatAt(1)->playerCardList().size(), 15u);
    EXPECT_EQ(deckCount(), before - 29);
    for (auto& c : hand()) EXPECT_FALSE(c->showsFace()) << c->_card->card_name;
    app.advance(0.15);
    EXPECT_FALSE(play().hand->isDealing);
    EXPECT_TRUE(play().backBtn->interactable());

    // Then the hand turns face up one card per physics step, the buttons show, and it is sorted.
    app.advance(1.5);
    EXPECT_TRUE(play()._gameOption->activeSelf());
    for (auto& c : hand()) EXPECT_TRUE(c->showsFace()) << c->_card->card_name;
    for (auto& c : seatAt(1)->playerCardList()) EXPECT_FALSE(c->showsFace()) << c->_card->card_name;
    CardList sorted;
    for (auto& c : hand()) sorted.push_back(c->_card);
    CardList expected = sorted;
    cards::SortCardTypeValue(expected);
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(handNames().front(), "1-j-1");
    // 14 cards lie on slots 0..13, in hand order and in child order alike.
    for (size_t i = 0; i < hand().size(); ++i) {
        EXPECT_EQ(hand()[i]->position().xy(), play().hand->userCardRef[i]->position().xy());
        EXPECT_EQ(hand()[i]->siblingIndex(), static_cast<int>(i));
    }
    EXPECT_EQ(seatAt(0)->userDeadwood->text(), std::to_string(seatAt(0)->playerDeadwood()));
    EXPECT_EQ(seatAt(0)->deadwoodObj->localScale().x, 1);
}

TEST_F(TableTest, AFifteenCardHandUsesTheFifteenthSlot) {
    seat(2, 1, {0});
    send("SDC", {{"s", {dealEntry(1, fifteen()), dealEntry(0, fourteen())}}});
    app.frame();
    EXPECT_TRUE(play().hand->userCardRef[14]->activeSelf());
    app.advance(6);
    EXPECT_EQ(hand().size(), 15u);
    EXPECT_EQ(hand().back()->position().xy(), play().hand->userCardRef[14]->position().xy());
}

TEST_F(TableTest, TheSortPlacesOneCardPerFrameWithoutTweens) {
    seat(2, 0, {1});
    send("SDC", {{"s", {dealEntry(0, fourteen()), dealEntry(1, fifteen())}}});
    app.advance(7);
    // Reverse the hand, then sort: after k frames the first k cards stand on their slots.
    auto cards = hand();
    for (size_t i = 0; i < cards.size(); ++i) cards[i]->setSiblingIndex(0);
    play().hand->ClearReassign();
    ASSERT_NE(handNames().front(), "1-j-1");
    play().OnGamesOptions("sort");
    CardList expected;
    for (auto& c : hand()) expected.push_back(c->_card);
    cards::SortCardTypeValue(expected);
    // The first card is placed as the sort starts, then one more every frame.
    std::shared_ptr<engine::Node> parent = play().hand;
    for (size_t placed = 1; placed <= 3; ++placed) {
        for (size_t i = 0; i < placed; ++i) {
            auto c = std::dynamic_pointer_cast<CardCell>(parent->child(i));
            EXPECT_EQ(c->_card, expected[i]) << placed;
            EXPECT_EQ(c->position().xy(), play().hand->userCardRef[i]->position().xy()) << placed;
        }
        auto next = std::dynamic_pointer_cast<CardCell>(parent->child(placed));
        EXPECT_NE(next->_card, expected[placed]) << placed;
        app.frame();
    }
    app.advance(0.5);
    std::vector<std::string> names;
    for (auto& c : expected) names.push_back(c->card_name);
    EXPECT_EQ(handNames(), names);
}

TEST_F(TableTest, ACardTheDeckDoesNotHoldIsDealtBlankAndCostsTheDeckNothing) {
    seat(2, 0, {1});
    send("SDC", {{"s", {dealEntry(0, {"1-l-2", "9-x-99", "1-l-2"}), dealEntry(1, {"2-k-5"})}}});
    app.advance(6);
    ASSERT_EQ(hand().size(), 3u);
    EXPECT_EQ(deckCount(), 106 - 2);
    int blanks = 0;
    for (auto& c : hand()) blanks += c->_card->card_name.empty() ? 1 : 0;
    EXPECT_EQ(blanks, 2);  // the unknown name and the second copy of a card already dealt
}

TEST_F(TableTest, AResetDuringTheDealLetsTheNextHandTakeTouches) {
    seat(2, 0, {1});
    send("SDC", {{"s", {dealEntry(0, fourteen()), dealEntry(1, fifteen())}}});
    app.advance(1);
    ASSERT_TRUE(play().hand->isDealing);
    send("RTS", json::object());
    play().ClearResetTable(true);
    EXPECT_FALSE(play().hand->isDealing);
    EXPECT_TRUE(hand().empty());
    EXPECT_EQ(deckCount(), 106);
}

}  // namespace
}  // namespace tabletest
