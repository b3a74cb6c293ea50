// Keyboard play at the table: the focus through the hand and its frame, picking, carrying and
// dropping a card, the draw keys, spread mode and backing out, each only when the matching tap
// would act; a text field keeps its letters.
#include "table/table_keyboard.h"

#include "engine/ui/input_field.h"
#include "lobby/chat_ui.h"
#include "table_fixture.h"

namespace tabletest {
namespace {

class KeyboardTest : public TableTest {
protected:
    void press(engine::Key k) {
        app.key(k);
        app.advance(0.3);
    }
    void letter(const char* c) {
        app.type(c);
        app.advance(0.3);
    }
    TableKeyboard& keys() { return *app.find<TableKeyboard>("TableKeyboard"); }
    engine::NodePtr frame() { return app.find("KeyFocus"); }
};

TEST_F(KeyboardTest, ArrowsMoveAFocusFrameThroughTheHandAndStopAtItsEnds) {
    dealTwo();
    ASSERT_TRUE(app.find("TableKeyboard"));
    EXPECT_EQ(keys().focusIndex(), -1);
    EXPECT_FALSE(frame()->activeInHierarchy());  // nothing drawn for a player who never types

    press(engine::Key::Right);
    EXPECT_EQ(keys().focusIndex(), 0);
    ASSERT_TRUE(frame()->activeInHierarchy());
    EXPECT_EQ(frame()->position().xy(), hand()[0]->position().xy());
    for (int i = 0; i < 3; ++i) press(engine::Key::Right);
    EXPECT_EQ(keys().focusIndex(), 3);
    EXPECT_EQ(frame()->position().xy(), hand()[3]->position().xy());
    // The frame is wider than the card it marks, on every side.
    EXPECT_GT(frame()->findDescendant("Top")->size().x, hand()[3]->size().x);
    for (int i = 0; i < 20; ++i) app.key(engine::Key::Right);
    app.frame();
    EXPECT_EQ(keys().focusIndex(), 13);
    for (int i = 0; i < 20; ++i) app.key(engine::Key::Left);
    app.frame();
    EXPECT_EQ(keys().focusIndex(), 0);
}

TEST_F(KeyboardTest, DAndOAskForTheirDrawOnlyWhenATapWould) {
    dealTwo();
    letter("d");
    letter("o");
    EXPECT_TRUE(app.server().requests("PPC").empty());  // not the player's turn
    EXPECT_TRUE(app.server().requests("PTC").empty());

    myTurn();
    letter("D");
    EXPECT_EQ(app.server().requests("PPC").size(), 1u);
    send("PPC", {{"si", 0}, {"c", "2-l-9"}});
    app.advance(1.2);
    letter("d");  // one draw a turn
    EXPECT_EQ(app.server().requests("PPC").size(), 1u);
}

TEST_F(KeyboardTest, EnterPicksArrowsCarryAndEnterDropsIntoTheHandOrOnThePile) {
    dealTwo();
    const auto before = handNames();
    press(engine::Key::Right);
    press(engine::Key::Right);  // the second card
    press(engine::Key::Enter);
    EXPECT_TRUE(keys().holding());
    EXPECT_GT(hand()[1]->position().y, play().hand->userCardRef[1]->position().y);  // lifted
    press(engine::Key::Right);
    press(engine::Key::Right);
    EXPECT_EQ(keys().focusIndex(), 3);
    press(engine::Key::Enter);  // not the turn: back into the hand, two places on
    app.advance(0.5);
    EXPECT_FALSE(keys().holding());
    std::vector<std::string> expected = before;
    std::rotate(expected.begin() + 1, expected.begin() + 2, expected.begin() + 4);
    EXPECT_EQ(handNames(), expected);
    for (size_t i = 0; i < hand().size(); ++i)
        EXPECT_EQ(hand()[i]->position().xy(), play().hand->userCardRef[i]->position().xy()) << i;
    EXPECT_TRUE(app.server().requests("TCD").empty());

    // In the turn, after the draw, the drop is the discard.
    myTurn();
    letter("d");
    send("PPC", {{"si", 0}, {"c", "2-l-9"}});
    app.advance(1.2);
    const std::string name = hand()[3]->_card->card_name;
    press(engine::Key::Enter);
    press(engine::Key::Enter);
    EXPECT_EQ(app.server().requests("TCD"), (std::vector<json>{{{"c", name}}}));
    EXPECT_FALSE(play().hand->userTurn);
}

TEST_F(KeyboardTest, SOpensSpreadModeEnterPicksIntoTheGroupAndEscBacksOut) {
    dealTwo();
    myTurn();
    letter("s");  // before the draw the spread button cannot be pressed
    EXPECT_FALSE(play().hand->isSpreadCard);
    letter("d");
    send("PPC", {{"si", 0}, {"c", "2-l-9"}});
    app.advance(1.2);
    ASSERT_TRUE(play()._tableSpreadBtn->interactable());
    letter("s");
    ASSERT_TRUE(play().hand->isSpreadCard);
    press(engine::Key::Right);
    press(engine::Key::Enter);
    EXPECT_EQ(play().hand->_tmpGrpList.size(), 1u);
    EXPECT_FALSE(keys().holding());

    app.back();  // Esc
    app.advance(0.5);
    EXPECT_FALSE(play().hand->isSpreadCard);
    EXPECT_TRUE(play().hand->_tmpGrpList.empty());
    EXPECT_EQ(hand().size(), 15u);

    // A held card is put back on its slot by Esc, even after the draw: no discard.
    press(engine::Key::Enter);
    ASSERT_TRUE(keys().holding());
    app.back();
    app.advance(0.5);
    EXPECT_FALSE(keys().holding());
    for (size_t i = 0; i < hand().size(); ++i)
        EXPECT_EQ(hand()[i]->position().xy(), play().hand->userCardRef[i]->position().xy()) << i;
    EXPECT_TRUE(app.server().requests("TCD").empty());
}

TEST_F(KeyboardTest, ATextFieldKeepsItsLettersAndTheTableTakesTheKeysBackAfter) {
    dealTwo();
    myTurn();
    auto chat = ChatUI::Inst.lock();
    ASSERT_TRUE(chat);
    chat->InitUI();
    app.advance(0.6);
    auto field = chat->chatInputField.lock();
    app.tap(app.screenCentre(*field));
    letter("d");
    EXPECT_EQ(field->text(), "d");
    EXPECT_TRUE(app.server().requests("PPC").empty());

    chat->CloseUI();
    app.advance(0.6);
    app.tap({640, 420});  // the felt: the field lets go of the keys
    app.advance(0.1);
    letter("d");
    EXPECT_EQ(app.server().requests("PPC").size(), 1u);
}

}  // namespace
}  // namespace tabletest
