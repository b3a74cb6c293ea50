// The desktop's social login with its in-game panel, from the first-login button to "GL".
#include "lobby_fixture.h"
#include "lobby/sign_in_panel.h"
#include "platform/social_login_desktop.h"

namespace {

// Runs the real desktop login with its panel in place of the fake one, so the lobby is put
// together by hand here. Each test starts with the panel already open, as SetUp ends by tapping
// the login button.
class SignInPanelTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        desktop = std::make_shared<platform::DesktopSocialLogin>(prefsDir / "social_accounts.json");
        // The prompt is what puts the panel on screen, so it must be set before the login button
        // is tapped.
        desktop->setPrompt(SignInPanel::PromptUnder(scene->root()));
        social = nullptr;
        auto& root = *scene->root();
        gs = root.addChild<GS>("GS");
        // Outgoing messages are collected in `sent` and the socket claims to be connected, so the
        // login goes out without a network.
        gs->wiring.sendData = [this](const nlohmann::json& envelope) { sent.push_back(envelope); };
        gs->wiring.socketConnected = [] { return true; };
        // Never calls back, so a web request simply stays unanswered.
        gs->wiring.httpGet = [](const std::string&, std::function<void(const transport::HttpResponse&)>) {};
        dispatcher = net::addDispatcher(*gs);
        lobby::buildLobbyScreens(root, *gs, *dispatcher, lobbyOptionsFor(desktop, nullptr));
        lobby::buildLobbyOverlay(root);
        scene->tick(0);
        gs->OpenScreenUI("LoginUI");
        advance(2.5);
        tap("FacebookBtn", LoginUI::Inst->Login.get());
    }
    std::shared_ptr<SignInPanel> panel() { return node<SignInPanel>("SignInPanel"); }
    std::shared_ptr<platform::DesktopSocialLogin> desktop;
};

TEST_F(SignInPanelTest, TypingANameSignsInAndSendsTheLogin) {
    ASSERT_TRUE(panel());
    EXPECT_EQ(engine::Time::timeScale(), 0);  // the panel covers the game
    // The panel sits above the loading overlay and takes the taps.
    EXPECT_GT(panel()->siblingIndex(), Preloader::Inst->siblingIndex());
    EXPECT_TRUE(Preloader::Inst->isShowing());
    tap(panel()->nameField.lock());
    scene->textInput("Grace");
    tap(panel()->emailField.lock());
    scene->textInput("grace@example.org");
    tap("Submit", panel().get());
    EXPECT_FALSE(panel());
    // Time stands still while the panel is open; if closing did not set it back, the game would
    // stay frozen.
    EXPECT_EQ(engine::Time::timeScale(), 1);
    auto gl = sentWith("GL");
    ASSERT_EQ(gl.size(), 1u);
    EXPECT_EQ(gl[0]["un"], "Grace");
    EXPECT_EQ(gl[0]["email"], "grace@example.org");
    EXPECT_EQ(gl[0]["fid"], desktop->currentId());
    EXPECT_EQ(desktop->currentId().size(), 15u);
}

TEST_F(SignInPanelTest, AnEmptyNameIsRefusedOnThePanel) {
    // Nothing has been typed. The panel stays with its complaint, and no login may go out without
    // a name.
    tap("Submit", panel().get());
    ASSERT_TRUE(panel());
    EXPECT_EQ(panel()->errorTxt->text(), "Please enter a display name.");
    EXPECT_TRUE(sent.empty());
    tap(panel()->nameField.lock());
    scene->textInput("A");
    EXPECT_EQ(panel()->errorTxt->text(), "") << "the complaint goes once the player types";
}

TEST_F(SignInPanelTest, EnterSignsInFromEitherField) {
    // There is no tap before the typing, so the name field must have the focus from the start. The
    // email stays empty, which does not hold up the login.
    scene->textInput("Ada");
    tap(panel()->emailField.lock());
    scene->keyDown(engine::Key::Enter);
    advance(0.1);
    EXPECT_FALSE(panel());
    auto gl = sentWith("GL");
    ASSERT_EQ(gl.size(), 1u);
    EXPECT_EQ(gl[0]["un"], "Ada");
}

TEST_F(SignInPanelTest, CancelGivesTheCancelledResult) {
    tap("Cancel", panel().get());
    EXPECT_FALSE(panel());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    // Cancelling has to reach the caller as a result: it gives one toast and takes down the
    // loading overlay, which would otherwise cover the login screen.
    ASSERT_EQ(fakes.toast->shown.size(), 1u);
    EXPECT_EQ(fakes.toast->shown[0].text, "Sign-in was cancelled.");
    EXPECT_FALSE(Preloader::Inst->isShowing());
    EXPECT_TRUE(sent.empty());
}

TEST(LobbyOptions, ReadFromTheSettings) {
    // The reward id is a number where text belongs and reads as empty, without spoiling the fields
    // next to it. Settings that are a list and no object give the defaults.
    auto o = lobby::lobbyOptions(nlohmann::json::parse(R"({"adInterstitialUnitId":"i","adRewardUnitId":7,
        "socialLoginProfile":{"name":"Kiosk","autoSignIn":true}})"));
    EXPECT_EQ(o.interstitialUnitId, "i");
    EXPECT_EQ(o.rewardUnitId, "");
    EXPECT_TRUE(o.autoSignIn);
    EXPECT_FALSE(lobby::lobbyOptions(nlohmann::json::array()).autoSignIn);
}

}  // namespace
