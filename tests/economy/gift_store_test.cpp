// The table's gift store: its countdown, tabs, choices, the empty notice, and that only one store
// is ever open.
#include <gtest/gtest.h>

#include "economy/gift_store.h"
#include "tests/support/screen_world.h"

namespace {

using nlohmann::json;

// The bitmap is a blank 4 by 4 and only the name matters: the tests tell which picture a cell
// wears by comparing sprite names.
engine::SpritePtr picture(const std::string& name) {
    return std::make_shared<engine::Sprite>(engine::Sprite{name, std::make_shared<engine::Bitmap>(4, 4)});
}

// Id and name are derived from type and index, so gift("drink", 2, 250) becomes "drink-id-2". The
// index also picks the picture, which is why two gifts of one type need different indexes to be
// told apart.
json gift(const std::string& type, int index, int price) {
    return {{"_id", type + "-id-" + std::to_string(index)},
            {"name", type + std::to_string(index)},
            {"image", ""},
            {"type", type},
            {"price", price},
            {"index", index}};
}

class GiftStoreTest : public support::ScreenWorld {
protected:
    // The base set-up runs first because the lines after it already use the state and the scene.
    void SetUp() override {
        ScreenWorld::SetUp();
        for (int i = 0; i < 3; ++i) {
            gs->assets.carSprits.push_back(picture("car_" + std::to_string(i)));
            gs->assets.drinkSprits.push_back(picture("drink_" + std::to_string(i)));
            gs->assets.foodSprits.push_back(picture("food_" + std::to_string(i)));
        }
        // The drinks skip index 1 on purpose. The second drink must wear drink_2; a lookup by
        // position in the list would give it drink_1 and fail the tabs test.
        gs->table.GiftList = json::array({gift("drink", 0, 100), gift("drink", 2, 250), gift("car", 1, 5000),
                                          gift("food", 0, 40), gift("food", 1, 60), gift("food", 2, 80)});
        table = scene->root()->addChild<engine::Node>("Table");
    }

    // Opens the store the way the server's timed choice does: with a countdown and no close
    // button. The tick of zero seconds runs a frame without using up any of the countdown, so the
    // first message still shows the full time.
    std::shared_ptr<GiftStore> openTimed(int seconds) {
        auto s = GiftStore::Open(*table, seconds, false);
        scene->tick(0);
        return s;
    }

    std::string message(const GiftStore& s) const { return s.msgText.lock()->text(); }
    // Keeps the order of the cells, so a comparison checks the order on screen as well as the
    // contents.
    std::vector<std::string> listedIds(const GiftStore& s) const {
        std::vector<std::string> ids;
        for (auto& c : s.cells()) ids.push_back(c->_detail._id);
        return ids;
    }
    // The test's own shared_ptr keeps the object in memory after the scene has dropped it, so a
    // non-null pointer proves nothing and the node itself has to be asked.
    bool alive(const std::shared_ptr<GiftStore>& s) const { return s->isInScene() && !s->isDestroyed(); }

    std::shared_ptr<engine::Node> table;
};

TEST_F(GiftStoreTest, TimedStoreCountsDownFromItsTimeAndClosesAtZero) {
    auto store = openTimed(13);
    EXPECT_EQ(message(*store), "The store closes in 13 seconds.");
    EXPECT_FALSE(store->btnClose.lock()->activeSelf());
    advance(0.6);
    EXPECT_FLOAT_EQ(store->_blurBG.lock()->alpha(), 1);
    // 0.6 + 0.45 makes 1.05 seconds, just past the first whole second: 13 becomes 12. The spare
    // 0.05 keeps the later checks clear of the boundary too, at 12.05 and 13.05 seconds.
    advance(0.45);
    EXPECT_EQ(message(*store), "The store closes in 12 seconds.");
    advance(11);
    EXPECT_EQ(message(*store), "The store closes in 1 second.");
    EXPECT_TRUE(store->_isEnable);
    advance(1);
    EXPECT_EQ(message(*store), "The store closes in 0 seconds.");
    EXPECT_FALSE(store->_isEnable);
    EXPECT_TRUE(store->isClosing());
    // A store that is fading out no longer counts as the open one, although it stays in the scene
    // until the fade ends.
    EXPECT_EQ(GiftStore::openStore(), nullptr);
    advance(0.6);
    EXPECT_FALSE(alive(store));
}

TEST_F(GiftStoreTest, TabsListTheirKindWithPriceAndPictureWithoutTouchingTheCountdown) {
    auto store = openTimed(13);
    EXPECT_EQ(listedIds(*store), (std::vector<std::string>{"drink-id-0", "drink-id-2"}));
    auto first = store->cells().front();
    EXPECT_EQ(first->price.lock()->text(), "100");
    EXPECT_EQ(first->giftImage.lock()->sprite()->name, "drink_0");
    EXPECT_EQ(store->cells()[1]->giftImage.lock()->sprite()->name, "drink_2");

    // Three whole seconds have passed after 3.5, so the message has to read 10 once the tab has
    // changed. A restarted countdown would read 13.
    advance(3.5);
    tap(store->findDescendant("Tab_car"));
    EXPECT_EQ(store->currentStatus, "car");
    EXPECT_EQ(listedIds(*store), (std::vector<std::string>{"car-id-1"}));
    EXPECT_EQ(store->cells().front()->giftImage.lock()->sprite()->name, "car_1");
    EXPECT_EQ(message(*store), "The store closes in 10 seconds.");
    tap(store->findDescendant("Tab_food"));
    ASSERT_EQ(listedIds(*store).size(), 3u);
    // Laid out as one centred row, whatever the previous tab held.
    auto food = store->cells();
    EXPECT_FLOAT_EQ(food[0]->localPosition().x, -food[2]->localPosition().x);
    EXPECT_FLOAT_EQ(food[1]->localPosition().x, 0);
    // The selected tab wears the first tab picture, the others the second.
    EXPECT_EQ(store->optionsImgs[2].lock()->sprite(), store->activeTabs[0]);
    EXPECT_EQ(store->optionsImgs[0].lock()->sprite(), store->activeTabs[1]);

    // 3.5 + 9.4 is 12.9 seconds, just short of the end, and the next 0.2 crosses it at 13.1.
    advance(9.4);
    EXPECT_TRUE(store->_isEnable);
    advance(0.2);
    EXPECT_FALSE(store->_isEnable) << "switching tabs must not restart the 13-second countdown";
}

TEST_F(GiftStoreTest, APressSendsTheGiftAndTheStoreStaysOpenForAnotherChoice) {
    auto store = openTimed(13);
    // Waits out the fade-in before pressing.
    advance(0.7);
    // The second cell of the drinks tab is the gift with index 2, so the id sent must be that of
    // the gift and not the position of the cell.
    tap(store->cells()[1]->findDescendant("Buy"));
    ASSERT_EQ(sentWith("selectDrink").size(), 1u);
    EXPECT_EQ(sentWith("selectDrink")[0], (json{{"_id", "drink-id-2"}}));
    EXPECT_TRUE(store->cells()[1]->frame.lock()->activeSelf());
    EXPECT_TRUE(alive(store));
    tap(store->cells()[0]->findDescendant("Buy"));
    ASSERT_EQ(sentWith("selectDrink").size(), 2u);
    EXPECT_EQ(sentWith("selectDrink")[1]["_id"], "drink-id-0");
    // The frame marks the latest choice only: pressing the first cell takes it off the second.
    EXPECT_FALSE(store->cells()[1]->frame.lock()->activeSelf());
}

TEST_F(GiftStoreTest, AGiftPressedWhileTheStoreFadesOutSendsNothing) {
    auto store = openTimed(13);
    advance(0.7);
    store->OpenScreen(false);
    advance(0.1);
    // Calls the handler directly instead of tapping, so the refusal must come from the cell or the
    // store and not from a tap that failed to land.
    store->cells()[0]->OnBuy();
    EXPECT_TRUE(sentWith("selectDrink").empty());
    advance(0.5);
    EXPECT_FALSE(alive(store));
}

TEST_F(GiftStoreTest, NoGiftOfTheKindShowsTheNotice) {
    struct Case {
        const char* what;
        json list;
    };
    // The last list mixes a valid gift of another kind with a number, a string and a null. Such
    // entries must be skipped without an exception, and the cars must not hide the notice, since
    // the store opens on drinks.
    const Case cases[] = {
        {"empty list", json::array()},
        {"not an array", json{{"drink", 1}}},
        {"only cars and broken entries", json::array({gift("car", 0, 10), 7, "drink", nullptr})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gs->table.GiftList = c.list;
        auto store = openTimed(13);
        EXPECT_TRUE(store->cells().empty());
        EXPECT_TRUE(store->noDataObj.lock()->activeSelf());
        EXPECT_EQ(message(*store), "This gift is not available.");
        // Each round has to close its store and wait for the fade. Otherwise the next opening
        // would take over the same store instead of building one from the new list.
        store->OpenScreen(false);
        advance(0.6);
    }
}

TEST_F(GiftStoreTest, AGiftWhosePictureIsMissingShowsItsPriceWithoutAPicture) {
    // Three drink pictures are loaded, so index 9 lies past the end and -1 before the start.
    // Neither may be used to read the picture list, yet both gifts stay on sale.
    gs->table.GiftList = json::array({gift("drink", 9, 70), gift("drink", -1, 80)});
    auto store = openTimed(13);
    ASSERT_EQ(store->cells().size(), 2u);
    for (auto& c : store->cells()) EXPECT_FALSE(c->giftImage.lock()->activeSelf());
    EXPECT_EQ(store->cells()[0]->price.lock()->text(), "70");
}

TEST_F(GiftStoreTest, OpenedFromASeatItHasACloseButtonAndNoCountdown) {
    auto store = GiftStore::Open(*table, 0, true);
    scene->tick(0);
    EXPECT_TRUE(store->btnClose.lock()->activeSelf());
    EXPECT_FALSE(store->msgText.lock()->activeSelf());
    // Longer than the 13 seconds used elsewhere, so a countdown started by mistake would have
    // closed the store by now.
    advance(20);
    EXPECT_TRUE(store->_isEnable) << "a store opened from a seat has no countdown";
    tap(store->btnClose.lock());
    EXPECT_TRUE(store->isClosing());
    advance(0.6);
    EXPECT_FALSE(alive(store));
}

TEST_F(GiftStoreTest, OnlyOneStoreIsEverOpen) {
    auto fromSeat = GiftStore::Open(*table, 0, true);
    scene->tick(0);
    // A second press on a seat leaves the open store as it is.
    EXPECT_EQ(GiftStore::Open(*table, 0, true), fromSeat);
    // The server's timed choice takes the open store over: countdown on, close button off.
    auto timed = openTimed(13);
    // The same object is handed back with its mode changed, so pointers held from the first
    // opening stay valid.
    EXPECT_EQ(timed, fromSeat);
    EXPECT_FALSE(timed->btnClose.lock()->activeSelf());
    EXPECT_EQ(message(*timed), "The store closes in 13 seconds.");
    // A repeated announcement restarts the one countdown instead of running two.
    advance(5);
    EXPECT_EQ(openTimed(13), fromSeat);
    // Counted from the restart, 12.2 seconds leave 1 on the display. Had the first countdown kept
    // running beside the new one, it would have closed the store 8 seconds after the restart.
    advance(12.2);
    EXPECT_TRUE(timed->_isEnable);
    EXPECT_EQ(message(*timed), "The store closes in 1 second.");
    advance(1);
    EXPECT_FALSE(timed->_isEnable);
    // The store began closing about 0.2 seconds ago and is still a child of the table, so a second
    // one left over from the repeated openings would show up in this count.
    int stores = 0;
    for (auto& c : table->children())
        if (std::dynamic_pointer_cast<GiftStore>(c)) ++stores;
    EXPECT_EQ(stores, 1);
    // Once it is closing, a new opening makes a fresh store.
    auto next = openTimed(5);
    // The old store is still fading out here, so taking it over would put the new countdown on a
    // node about to be removed.
    EXPECT_NE(next, fromSeat);
    EXPECT_FALSE(next->isClosing());
    EXPECT_EQ(message(*next), "The store closes in 5 seconds.");
}

}  // namespace
