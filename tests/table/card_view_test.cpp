// The card view and its owner: a card's touches and its discard go to whoever adopted it, so a
// card no hand adopted only shows itself, and dropping it on the open pile asks the server nothing.
#include "table_fixture.h"

namespace tabletest {
namespace {

TEST_F(TableTest, OnlyACardTheHandAdoptedIsDiscardedWhenDroppedOnThePile) {
    struct Case {
        const char* what;
        bool adopted;
        size_t discards;
    };
    const Case cases[] = {{"a card no hand adopted", false, 0}, {"a card of the hand", true, 1}};
    for (const auto& c : cases) {
        dealTwo();
        myTurn(true);  // the first turn: the card is drawn, a discard is due
        ASSERT_TRUE(play().hand->cardTaken) << c.what;
        auto card = CardCell::Create(*play().TempCardParent.lock());
        card->setCard(play().getCard("1-c-5"));
        card->ShowFace();
        card->setPosition(engine::Vec3{0, 40, 0});
        if (c.adopted) play().hand->adopt(*card);
        const engine::Vec3 before = card->position();

        app.drag(screenOf(*card), screenOf(*play().deckCardRef[1].lock()));
        app.frame();
        EXPECT_EQ(app.server().requests("TCD").size(), c.discards) << c.what;
        // The drag reached the card in both cases; only the adopted one followed the pointer.
        EXPECT_EQ(card->position() == before, !c.adopted) << c.what;
        if (!c.adopted) {
            // Nor do its discard and its button, which ask through the owner too.
            card->ThrowCard();
            card->OnCardButtonClick();
            EXPECT_TRUE(app.server().requests("TCD").empty());
            EXPECT_TRUE(app.server().requests("PTC").empty());
        }
        card->destroyImmediate();
        play().ClearResetTable(true);
    }
}

}  // namespace
}  // namespace tabletest
