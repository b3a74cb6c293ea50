// The lobby inside the whole client as tonk-client assembles it, on the test app's virtual clock
// with its scripted server: first start, sign-in through the desktop panel, dashboard, a free
// table.
#include <gtest/gtest.h>

#include "engine/resources.h"
#include "engine/ui/image.h"
#include "lobby/dashboard_ui.h"
#include "lobby/login_ui.h"
#include "lobby/sign_in_panel.h"
#include "protocol/cipher.h"
#include "screens/alert_ui.h"
#include "screens/preloader.h"
#include "state/gs.h"
#include "tests/support/headless_app.h"

namespace {

// Drives the assembled client by taps and scripted replies, then checks the requests it sent and
// the screens it shows. Each test builds its own HeadlessApp and moves time only with advance(),
// so timeouts and animations run without real waiting. Two tests start directly on the scripted
// server; the other two use the default settings, one of them with an encrypted configuration
// document served before time first moves. A reply given with respond() is followed by an
// advance() before its effect is checked.
TEST(LobbyInTheClient, FirstStartToAFreeTable) {
    support::HeadlessApp app(support::HeadlessApp::directToScriptedServer());
    app.advance(5);
    ASSERT_TRUE(app.server().clientConnected());
    EXPECT_FALSE(Preloader::Inst->isShowing());
    EXPECT_TRUE(app.server().requests("GL").empty());
    EXPECT_TRUE(app.isVisible("Login"));

    // The button alone sends no login: it opens the panel that stands in for the social network,
    // and GL goes out only after a name is typed and submitted.
    ASSERT_TRUE(app.tap("LoginUI/UI/Login/FacebookBtn"));
    ASSERT_TRUE(app.find("SignInPanel"));
    ASSERT_TRUE(app.tap("SignInPanel/Box/Name"));
    app.type("Newcomer");
    ASSERT_TRUE(app.tap("SignInPanel/Box/Submit"));
    app.advance(0.1);
    auto gl = app.server().requests("GL");
    ASSERT_EQ(gl.size(), 1u);
    EXPECT_EQ(gl[0]["un"], "Newcomer");
    EXPECT_EQ(gl[0]["ult"], "FB");
    EXPECT_EQ(gl[0]["DeviceId"], gl[0]["SerialNumber"]);

    app.server().respond("GL", {{"_id", "p1"}, {"un", "Newcomer"}, {"Chips", 5000}, {"pp", "2"}});
    app.advance(1);
    EXPECT_EQ(GS::Inst->player.currentState, UIState::Dashboard);
    EXPECT_EQ(DashboardUI::Inst->userChip->text(), "5,000");

    ASSERT_TRUE(app.tap("DashboardUI/UI/FreePlayBtn"));
    app.advance(0.5);
    ASSERT_TRUE(app.tap("Bet3"));
    auto staj = app.server().requests("STAJ");
    ASSERT_EQ(staj.size(), 1u);
    // Comparing the whole object also catches extra or missing fields: the Bet3 tap must yield bv
    // 100 with the free-play defaults and nothing else.
    EXPECT_EQ(
        staj[0],
        (nlohmann::json{
            {"bv", 100}, {"ms", 2}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"}, {"isdrink", 0}}));
    EXPECT_TRUE(Preloader::Inst->isShowing());

    // A refusal comes back as the error alert over the dashboard.
    app.server().respond("STAJ", {}, "error", "Not enough chips for this table.");
    app.advance(1);
    EXPECT_FALSE(Preloader::Inst->isShowing());
    ASSERT_TRUE(app.find("AlertUI"));
    EXPECT_EQ(app.find("AlertUI")->parent(), DashboardUI::Inst);
    EXPECT_TRUE(app.isVisible("DashboardUI/AlertUI/Rect/Button2"));
}

TEST(LobbyInTheClient, TheOverlayLiftsAfterTenSecondsWithoutAnAnswer) {
    support::HeadlessApp app(support::HeadlessApp::directToScriptedServer());
    app.advance(5);
    // The handler is called directly and its request is left unanswered. The two steps bracket the
    // limit: still covered at 9.9 s, lifted by 10.1 s.
    DashboardUI::Inst->OnDashboardBtnClick("profile");
    EXPECT_TRUE(Preloader::Inst->isShowing());
    app.advance(9.9);
    EXPECT_TRUE(Preloader::Inst->isShowing());
    app.advance(0.2);
    EXPECT_FALSE(Preloader::Inst->isShowing());
}

// The configuration asks for a newer app: the player sees why and can reach the store; nothing
// is connected.
TEST(LobbyInTheClient, AnAppOlderThanTheServerAllowsOffersTheStorePage) {
    support::HeadlessApp app;
    const nlohmann::json settings = support::HeadlessApp::defaultSettings();
    const nlohmann::json doc{
        {"host", "127.0.0.1"}, {"port", 47600}, {"proto", "http"}, {"config", {{"AV", "99"}, {"IV", "0"}}}};
    // Must be in place before the first advance(), because the client fetches its configuration as
    // soon as time runs. Address, key and IV all come from the same default settings, so the
    // client can decrypt what is served here.
    app.web().serve(settings["chooseServer"][0].get<std::string>(), 200,
                    transport::aesEncrypt(doc.dump(), settings["EncKeyString"].get<std::string>(),
                                          settings["EncIvString"].get<std::string>())
                        .value());
    app.advance(5);
    EXPECT_FALSE(app.server().clientConnected());
    EXPECT_TRUE(Preloader::Inst->isSplashShowing());
    ASSERT_TRUE(app.isVisible("Preloader/AlertUI/Rect/Button6"));
    EXPECT_TRUE(app.isVisible("Preloader/AlertUI/Rect/Button4"));

    ASSERT_TRUE(app.tap("Preloader/AlertUI/Rect/Button6"));
    app.advance(0.5);
    EXPECT_EQ(app.platform().browser->opened, (std::vector<std::string>{GS::Inst->deployment.androidAppLink}));
    EXPECT_FALSE(app.find("AlertUI"));
    // Closing the alert must not let the start-up carry on: three more seconds still bring no
    // connection, and the splash stays.
    app.advance(3);
    EXPECT_FALSE(app.server().clientConnected());
    EXPECT_TRUE(Preloader::Inst->isSplashShowing());
}

TEST(LobbyInTheClient, TheLoadingSpinnerIsAPartOfTheRingTurningOverItsTrack) {
    support::HeadlessApp app;
    app.advance(0.5);
    auto arc = app.find<engine::Image>("Preloader/LoaderBG/Spinner/Arc");
    auto track = app.find<engine::Image>("Preloader/LoaderBG/Spinner/Track");
    ASSERT_TRUE(arc && track);
    const auto ring = engine::Resources::sprite("UI/", "ring");
    ASSERT_TRUE(ring);
    EXPECT_EQ(arc->sprite(), ring);
    EXPECT_EQ(track->sprite(), ring);
    EXPECT_EQ(arc->fillMethod(), engine::FillMethod::Radial360);
    // Arc and track share one sprite and differ only in fill. The arc has to stay below a full
    // circle, since a complete ring would show no visible turning.
    EXPECT_LT(arc->fillAmount(), 1);
    EXPECT_EQ(track->fillMethod(), engine::FillMethod::None);
    EXPECT_TRUE(app.isVisible("Preloader/LoaderBG/Spinner/Arc"));

    const float before = arc->localEulerAngles().z;
    app.advance(0.25);
    EXPECT_NE(arc->localEulerAngles().z, before);
    EXPECT_EQ(track->localEulerAngles().z, 0);
}

}  // namespace
