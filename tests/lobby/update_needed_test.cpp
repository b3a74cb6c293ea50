// An app older than the server allows: the splash stays with the reason, the box offers the store
// page when there is one, and nothing is connected or sent.
#include "lobby_fixture.h"

namespace {

class UpdateNeededTest : public LobbyTest {
protected:
    std::vector<int> shownEntries(const AlertUI& box) const {
        std::vector<int> out;
        for (int i = 0; i < AlertUI::kButtonCount; ++i)
            if (box.ButtonObjs[i]->activeSelf()) out.push_back(i);
        return out;
    }
};

TEST_F(UpdateNeededTest, TheBoxOffersTheStorePageOnlyWhenThereIsOne) {
    struct Case {
        std::string link;
        std::vector<int> entries;
    };
    const Case cases[] = {
        {"https://store.example.org/tonk", {4, 6}},
        {"", {2}},
        {"market:details?id=tonk", {2}},
    };
    build();
    advance(0.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        gs->deployment.androidAppLink = c.link;
        gs->screens.updateRequired(c.link);
        advance(1);
        auto boxes = alerts();
        ASSERT_EQ(boxes.size(), 1u);
        // Over the splash, which is what the player sees at this point.
        EXPECT_EQ(boxes[0]->parent(), Preloader::Inst);
        EXPECT_EQ(boxes[0]->Title->text(), "Update needed");
        EXPECT_EQ(shownEntries(*boxes[0]), c.entries);
        EXPECT_FLOAT_EQ(boxes[0]->_rect->localScale().x, 1);
        boxes[0]->CloseScreen();
        advance(0.1);
    }
}

TEST_F(UpdateNeededTest, UpdateOpensTheStorePageAndTheSplashStaysWithTheReason) {
    const std::string link = "https://store.example.org/tonk";
    build();
    advance(0.5);
    gs->deployment.androidAppLink = link;
    gs->screens.updateRequired(link);
    advance(1);
    ASSERT_EQ(alerts().size(), 1u);
    tap(alerts()[0]->ButtonObjs[6].lock());
    advance(0.5);
    EXPECT_EQ(fakes.browser->opened, (std::vector<std::string>{link}));
    EXPECT_TRUE(alerts().empty());

    // Even once the socket would count as connected, the splash does not move on.
    connected = true;
    advance(5);
    EXPECT_TRUE(Preloader::Inst->isSplashShowing());
    EXPECT_EQ(Preloader::Inst->loadTxt->text(), "Please update the game to play.");
    EXPECT_FALSE(node("Spinner")->activeInHierarchy());
    EXPECT_TRUE(sent.empty());
}

TEST_F(UpdateNeededTest, AStorePageThatCannotBeOpenedIsExplained) {
    build();
    gs->deployment.androidAppLink = "";
    auto box = AlertUI::Show(*Preloader::Inst, "Update needed", "Too old", {6});
    advance(1);
    box->OnAlertBtnClick("update");
    ASSERT_EQ(fakes.toast->shown.size(), 1u);
    EXPECT_NE(fakes.toast->shown[0].text.find("store"), std::string::npos);
    advance(0.5);
    EXPECT_TRUE(box->isDestroyed());
}

}  // namespace
