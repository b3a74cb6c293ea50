// The alert box and the loading overlay.
#include "lobby_fixture.h"

namespace {

// The alerts here hang on DashboardUI::Inst, so the dashboard is opened first and given a second
// to settle; the loader is off so that a test sees only the overlay it causes itself.
class AlertTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        build();
        Preloader::Inst->DisableLoader();
        gs->OpenScreenUI("Dashboard");
        advance(1);
    }
};

// The box stays at scale 0 for at least 0.15 s and is at full size by 0.85 s, so the two checks
// stand on either side of the animation.
TEST_F(AlertTest, ShowsWithItsAnimationAndClosesOnThePlainButtonWithoutARequest) {
    auto box = AlertUI::Show(*DashboardUI::Inst, "Notice", "Hello", {2});
    advance(0.15);
    EXPECT_FLOAT_EQ(box->_rect->localScale().x, 0);
    EXPECT_FLOAT_EQ(box->_blurBG->alpha(), 0);
    advance(0.7);
    EXPECT_FLOAT_EQ(box->_rect->localScale().x, 1);
    EXPECT_NEAR(box->_blurBG->alpha(), 0.7f, 1e-5);
    // The list given to Show holds button indices: {2} leaves button 2 active and the others
    // hidden.
    for (int i = 0; i < AlertUI::kButtonCount; ++i) EXPECT_EQ(box->ButtonObjs[i]->activeSelf(), i == 2) << i;

    tap(box->ButtonObjs[2].lock());
    EXPECT_EQ(audio.played(), (std::vector<int>{0}));
    // The closing ends between 0.2 and 0.4 s after the tap; the box must outlive the first step.
    advance(0.2);
    EXPECT_FALSE(box->isDestroyed());
    advance(0.2);
    EXPECT_TRUE(box->isDestroyed());
    EXPECT_TRUE(sent.empty());
}

TEST_F(AlertTest, ExitSendsLeaveOnceAndCloses) {
    auto box = AlertUI::Show(*DashboardUI::Inst, "Leave table?", "Sure?", {0, 1});
    advance(1);
    auto exitBtn = box->ButtonObjs[0].lock();
    tap(exitBtn);
    tap(exitBtn);
    // The third press calls the handler directly, so the single "LT" does not depend on how taps
    // are delivered.
    box->OnAlertBtnClick("exit");
    ASSERT_EQ(sentWith("LT").size(), 1u);
    EXPECT_EQ(sentWith("LT")[0], nlohmann::json::object());
    EXPECT_TRUE(Preloader::Inst->isShowing());
    advance(0.4);
    EXPECT_TRUE(box->isDestroyed());
}

TEST_F(AlertTest, AnErrorReplyShowsTheAlertOverTheDashboardAndEndsTheWait) {
    struct Case {
        nlohmann::json message;
        std::string text;
    };
    const Case cases[] = {
        {{{"en", "STAJ"}, {"status", "error"}, {"message", "Not enough chips"}}, "Not enough chips"},
        // No status counts as a failure, with an empty text.
        {{{"en", "UC"}, {"data", {{"Chips", 500}}}}, ""},
        // Markup in a server text is shown as written.
        {{{"en", "MP"}, {"status", "error"}, {"message", "<color=red>bad</color>"}}, "<color=red>bad</color>"},
    };
    // Each round closes its own alert before the next begins, which is why exactly one box is
    // expected every time.
    for (const auto& c : cases) {
        Preloader::Inst->EnablePreloader(10);
        const auto chipsBefore = gs->player.myProfile.userchips;
        push(c.message);
        EXPECT_FALSE(Preloader::Inst->isShowing());
        auto boxes = alerts();
        ASSERT_EQ(boxes.size(), 1u) << c.message;
        EXPECT_EQ(boxes[0]->parent(), DashboardUI::Inst);
        EXPECT_EQ(boxes[0]->Title->text(), "Alert");
        EXPECT_EQ(boxes[0]->Msg->text(), c.text);
        EXPECT_FALSE(boxes[0]->Msg->richText());
        EXPECT_TRUE(boxes[0]->ButtonObjs[2]->activeSelf());
        // The "UC" case carries 500 chips but no status, so its data must not reach the profile.
        EXPECT_EQ(gs->player.myProfile.userchips, chipsBefore);
        advance(1);
        tap(boxes[0]->ButtonObjs[2].lock());
        advance(0.5);
        EXPECT_TRUE(alerts().empty());
    }
}

TEST_F(AlertTest, SeveralAlertsMayBeOpenAtOnce) {
    auto a = AlertUI::Show(*DashboardUI::Inst, "One", "1", {2});
    auto b = AlertUI::Show(*DashboardUI::Inst, "Two", "2", {2});
    advance(1);
    EXPECT_EQ(alerts().size(), 2u);
    tap(b->ButtonObjs[2].lock());
    advance(0.5);
    ASSERT_EQ(alerts().size(), 1u);
    // Compares the box itself, since a count of one would also hold if the wrong alert had closed.
    EXPECT_EQ(alerts()[0], a);
}

class PreloaderTest : public LobbyTest {};

// The first limit falls at 10 s and the second at 15 s. The overlay is still up at 9.9 s and gone
// at 10.1 s, so showing it again does not extend the wait.
TEST_F(PreloaderTest, AnEarlierLimitStaysInForce) {
    build();
    Preloader::Inst->DisableLoader();
    Preloader::Inst->EnablePreloader(10);
    advance(5);
    Preloader::Inst->EnablePreloader(10);
    EXPECT_EQ(Preloader::Inst->loadTxt->text(), "Loading ...");
    advance(4.9);
    EXPECT_TRUE(Preloader::Inst->isShowing());
    advance(0.2);
    EXPECT_FALSE(Preloader::Inst->isShowing());
    // Hiding cancelled the second limit too.
    Preloader::Inst->EnablePreloader(10);
    // This is 15.6 s on the test's clock, past the second limit at 15 s but before the third at
    // 20.1 s.
    advance(5.5);
    EXPECT_TRUE(Preloader::Inst->isShowing());
}

TEST_F(PreloaderTest, AnyServerMessageLiftsTheOverlay) {
    build();
    // One message has an unknown code and the other is an error, so neither recognition nor
    // success is needed to hide the overlay.
    for (const nlohmann::json& m : {nlohmann::json{{"en", "nothing-known"}, {"status", "success"}},
                                    nlohmann::json{{"en", "GT"}, {"status", "error"}}}) {
        Preloader::Inst->EnablePreloader(10);
        push(m);
        EXPECT_FALSE(Preloader::Inst->isShowing()) << m;
    }
}

TEST_F(PreloaderTest, TheLimitRunsOnGameTime) {
    build();
    Preloader::Inst->DisableLoader();
    Preloader::Inst->EnablePreloader(10);
    engine::Time::setTimeScale(0);
    // Twelve seconds at time scale 0 would pass a limit of 10 s counted in real time; the full
    // limit still has to run afterwards.
    advance(12);
    EXPECT_TRUE(Preloader::Inst->isShowing());
    engine::Time::setTimeScale(1);
    advance(10.1);
    EXPECT_FALSE(Preloader::Inst->isShowing());
}

}  // namespace
