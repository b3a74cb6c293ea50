// From the app's start to the dashboard: the splash, both login panels, the social sign-in and
// the login request.
#include "lobby_fixture.h"
#include "lobby/my_facebook_init.h"
#include "net/login_reply.h"

namespace {

// Follows the player from the splash through either login panel to the dashboard, and through the
// ways this can fail. start() builds the lobby, adds the handling of the GL reply and opens the
// login screen; stored preferences have to be written before it, as they decide which panel
// appears. Setting connected plays the part of the socket coming up, sent captures what the game
// asks for, and push() delivers a server message. The fake social network answers within the call,
// so a tap can end in a sent login without time moving.
const nlohmann::json kLoginReply = {
    {"en", "GL"},
    {"status", "success"},
    {"data", {{"_id", "u1"}, {"un", "Ada"}, {"Chips", 12500}, {"pp", "3"}}},
};

class LoginTest : public LobbyTest {
protected:
    void start() {
        build();
        // build() does not register the GL reply case; without this line a pushed login reply
        // would not take the player to the dashboard.
        net::addLoginReplyCase(*dispatcher, *gs, reconnection, *gs);
        gs->OpenScreenUI("LoginUI");
    }
    float alphaOf(const char* panel) { return node(panel)->alpha(); }
    // Once connected, the overlay lifts over the first-login panel (faded in meanwhile) and
    // nothing is sent before the tap.
    void expectFirstLoginOnceConnected() {
        connected = true;
        advance(2.1);
        EXPECT_FALSE(Preloader::Inst->isShowing());
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(gs->player.currentState, UIState::Login);
        // Login is the first-login panel and Login1 the one for returning players; exactly one of
        // the two may be visible.
        EXPECT_FLOAT_EQ(alphaOf("UI"), 1);
        EXPECT_FLOAT_EQ(alphaOf("Login"), 1);
        EXPECT_FLOAT_EQ(alphaOf("Login1"), 0);
    }
};

TEST_F(LoginTest, FirstStartWaitsForTheConnectionThenForTheTap) {
    start();
    const auto& strings = Preloader::Inst->loadindStr;
    for (int second = 0; second < 4; ++second) {
        advance(1);
        EXPECT_TRUE(Preloader::Inst->isSplashShowing()) << second;
        const std::string text = Preloader::Inst->loadTxt->text();
        // Either loading text is accepted, since the test does not fix which one shows at a given
        // second.
        EXPECT_TRUE(text == strings[0] || text == strings[1]) << text;
    }
    expectFirstLoginOnceConnected();
    EXPECT_TRUE(gs->player.isFromSplash);
}

// A server that never answers (not started, its port taken) is named on the splash; the wait
// goes on, and the game starts as soon as the server answers after all.
TEST_F(LoginTest, ASilentServerIsNamedOnTheSplashAndTheWaitGoesOn) {
    start();
    advance(10);
    EXPECT_TRUE(Preloader::Inst->isSplashShowing());
    EXPECT_EQ(Preloader::Inst->loadTxt->text(), Preloader::kNoAnswerText);
    expectFirstLoginOnceConnected();
}

// A returning player is one with a stored login (the session a login reply stores), not one with
// a stored name: after a log-out the name and the social id stay, and the first-login panel
// waits for the tap.
TEST_F(LoginTest, AStoredNameWithoutASessionWaitsForTheTap) {
    storeReturningPlayer();
    engine::Preferences::instance().setInt("session", 0);
    start();
    expectFirstLoginOnceConnected();
}

TEST_F(LoginTest, AReturningPlayerIsLoggedInWithoutATapAndTheOverlayWaitsForTheReply) {
    storeReturningPlayer();
    start();
    connected = true;
    advance(2.1);
    auto gl = sentWith("GL");
    ASSERT_EQ(gl.size(), 1u);
    EXPECT_EQ(gl[0]["un"], "Ada");
    EXPECT_EQ(gl[0]["email"], "ada@example.org");
    EXPECT_EQ(gl[0]["fid"], "123456789012345");
    EXPECT_TRUE(Preloader::Inst->isShowing());
    // Still inside the ten-second limit, so only the reply can lift the overlay here.
    advance(5);
    EXPECT_TRUE(Preloader::Inst->isShowing());
    EXPECT_FLOAT_EQ(alphaOf("Login1"), 1);
    EXPECT_FLOAT_EQ(alphaOf("Login"), 0);

    push(kLoginReply);
    EXPECT_FALSE(Preloader::Inst->isShowing());
    advance(1);
    EXPECT_EQ(gs->player.currentState, UIState::Dashboard);
    EXPECT_EQ(DashboardUI::Inst->userChip->text(), "12,500");
    EXPECT_EQ(DashboardUI::Inst->userName->text(), "Ada");
    EXPECT_EQ(LoginUI::Inst->localScale().x, 0);
    // Still one: neither the wait nor the reply may trigger a second login.
    EXPECT_EQ(sentWith("GL").size(), 1u);
    // The one interstitial after the splash: none is loaded on a fresh start, so one is fetched.
    EXPECT_EQ(ads->interstitialLoads, (std::vector<std::string>{"interstitial-unit"}));
    EXPECT_EQ(ads->interstitialsShown, 0);
}

TEST_F(LoginTest, AnUnansweredAutomaticLoginLiftsTheOverlayAfterTenSeconds) {
    storeReturningPlayer();
    start();
    connected = true;
    advance(2.1);
    ASSERT_EQ(sentWith("GL").size(), 1u);
    // The limit runs from the request, not from the start. With the login sent about 2 s in, it
    // ends near 12 s: at 2.1 + 9.8 = 11.9 s the overlay is still up, at 12.2 s it is gone.
    advance(9.8);
    EXPECT_TRUE(Preloader::Inst->isShowing());
    advance(0.3);
    EXPECT_FALSE(Preloader::Inst->isShowing());
    // With the overlay gone, the returning player can still sign in by hand from this panel.
    EXPECT_TRUE(LoginUI::Inst->Login1->findDescendant<engine::Button>("FacebookBtn")->activeInHierarchy());
}

TEST_F(LoginTest, TheLoginRequestCarriesTheStoredIdentityDeviceAndVersion) {
    fakes.device->id = "feedfacefeedfacefeedfacefeedface";
    fakes.device->version = "2.4.1";
    struct Case {
        bool stored;
        std::string un, email, fid;
    };
    const Case cases[] = {{false, "", "", ""}, {true, "Ada", "ada@example.org", "123456789012345"}};
    for (const auto& c : cases) {
        // Clears what the previous case stored. LoginPayload() is static and reads the preferences
        // and the device, so no screen has to be built.
        engine::Preferences::instance().deleteAll();
        if (c.stored) storeReturningPlayer();
        const auto p = LoginUI::LoginPayload();
        EXPECT_EQ(p["un"], c.un);
        EXPECT_EQ(p["email"], c.email);
        EXPECT_EQ(p["fid"], c.fid);
        EXPECT_EQ(p["ult"], "FB");
        EXPECT_EQ(p["det"], "android");
        EXPECT_EQ(p["DeviceId"], "feedfacefeedfacefeedfacefeedface");
        EXPECT_EQ(p["SerialNumber"], p["DeviceId"]);
        EXPECT_EQ(p["av"], "2.4.1");
        EXPECT_EQ(p["iv"], "2.4.1");
        // Nine keys are checked above; the count makes any additional field fail the test.
        EXPECT_EQ(p.size(), 9u);
    }
}

TEST_F(LoginTest, TheSocialSignInStoresTheProfileAndSendsTheLogin) {
    start();
    connected = true;
    advance(2.5);
    // Both login panels contain a button of this name, so the search has to start from the visible
    // panel.
    tap("FacebookBtn", LoginUI::Inst->Login.get());
    EXPECT_EQ(social->loginCalls, 1);
    EXPECT_EQ(social->lastPermissions, (std::vector<std::string>{"public_profile", "email"}));
    EXPECT_EQ(social->graphPaths, (std::vector<std::string>{"me?fields=id,name,email"}));
    auto gl = sentWith("GL");
    ASSERT_EQ(gl.size(), 1u);
    EXPECT_EQ(gl[0]["un"], "Test Player");
    EXPECT_EQ(gl[0]["email"], "test@example.com");
    EXPECT_EQ(gl[0]["fid"], "100200300");
    EXPECT_EQ(engine::Preferences::instance().getString("_fid"), "100200300");
    EXPECT_TRUE(Preloader::Inst->isShowing());
    EXPECT_EQ(audio.played(), (std::vector<int>{0}));
}

TEST_F(LoginTest, ACancelledOrRefusedSignInToastsAndLiftsTheOverlay) {
    for (auto outcome : {platform::FakeSocialLogin::Outcome::Cancel, platform::FakeSocialLogin::Outcome::Fail}) {
        fakes.toast->shown.clear();
        sent.clear();
        // Only the first pass builds the scene; the second reuses it, which is why the toasts and
        // sent requests are cleared at the top of the loop.
        if (!gs) start();
        connected = true;
        advance(2.5);
        social->loginOutcome = outcome;
        MyFacebookInit::Inst->FacebookLoginCall();
        // A cancelled or failed sign-in lifts the overlay at once, with no time advanced, so the
        // player need not sit out the ten-second limit.
        EXPECT_FALSE(Preloader::Inst->isShowing());
        ASSERT_EQ(fakes.toast->shown.size(), 1u);
        EXPECT_EQ(fakes.toast->shown[0].text, "Sign-in was cancelled.");
        EXPECT_EQ(fakes.toast->shown[0].durationCode, 2);
        EXPECT_TRUE(sent.empty());
    }
}

TEST_F(LoginTest, AProfileWithoutIdOrNameEndsTheAttemptAndTheOverlayLiftsAtItsLimit) {
    start();
    connected = true;
    advance(2.5);
    // The answers lack an id, lack a name, or are not JSON. Unlike a cancelled sign-in, these
    // leave the overlay up until its limit, so each pass advances 10.1 s and the next one starts
    // uncovered.
    for (const std::string answer : {R"({"name":"No Id"})", R"({"id":"5"})", "not json"}) {
        social->graphAnswer = answer;
        MyFacebookInit::Inst->FacebookLoginCall();
        EXPECT_TRUE(sentWith("GL").empty()) << answer;
        EXPECT_TRUE(Preloader::Inst->isShowing()) << answer;
        advance(10.1);
        EXPECT_FALSE(Preloader::Inst->isShowing()) << answer;
    }
}

TEST_F(LoginTest, AnEmptyProfileAnswerStartsTheLoginAgainButNotForever) {
    start();
    social->graphAnswer = "";
    MyFacebookInit::Inst->FacebookLoginCall();
    EXPECT_GT(social->loginCalls, 1);
    // The fake returns the empty answer every time, so an unlimited retry would never return from
    // the call above. One to two repeats are accepted, two or three logins in all.
    EXPECT_LE(social->loginCalls, 3);
    EXPECT_FALSE(Preloader::Inst->isShowing());
    EXPECT_TRUE(sent.empty());
}

TEST_F(LoginTest, TheNetworkWindowStopsGameTimeWhileItCoversTheGame) {
    start();
    social->coverGame(true);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    social->coverGame(false);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    // Covering and uncovering the game must not initialise or activate the network a second time.
    EXPECT_EQ(social->initCalls, 1);
    EXPECT_EQ(social->activateCalls, 1);
}

TEST_F(LoginTest, OpeningAnotherScreenFadesTheLoginScreenOut) {
    start();
    advance(2.5);
    gs->OpenScreenUI("Dashboard");
    // Looks in mid-fade: after 0.1 s the screen still has its size, and after 0.4 s it is scaled
    // to zero, which is how a hidden screen is recognised.
    advance(0.1);
    EXPECT_GT(LoginUI::Inst->localScale().x, 0);
    advance(0.3);
    EXPECT_EQ(LoginUI::Inst->localScale().x, 0);
    EXPECT_EQ(gs->player.currentState, UIState::Dashboard);
}

// The dashboard is still hidden at this point: the alert must go where the player is looking.
TEST_F(LoginTest, ARefusedStoredLoginIsShownOverTheLoginScreen) {
    storeReturningPlayer();
    start();
    connected = true;
    advance(2.1);
    ASSERT_EQ(sentWith("GL").size(), 1u);
    push({{"en", "GL"}, {"status", "error"}, {"message", "This account is blocked."}});
    // Gives the alert time to finish growing; its box is expected at full scale below.
    advance(1);
    auto boxes = alerts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->parent(), LoginUI::Inst);
    EXPECT_TRUE(LoginUI::Inst->isShown());
    EXPECT_EQ(boxes[0]->Msg->text(), "This account is blocked.");
    EXPECT_FLOAT_EQ(boxes[0]->_rect->localScale().x, 1);
    // Closing the alert leaves the player on the login screen, where another attempt is possible.
    tap(boxes[0]->ButtonObjs[2].lock());
    advance(0.5);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(gs->player.currentState, UIState::Login);
}

TEST_F(LoginTest, AReturningPlayersNameIsShownLiterally) {
    storeReturningPlayer("<color=red>Eve</color>");
    start();
    advance(3);
    auto welcome = LoginUI::Inst->Login1->findDescendant<engine::Text>("Welcome");
    // If the name were parsed as markup, its tags would be missing from the plain text and only
    // "Eve" would remain.
    EXPECT_EQ(welcome->plainText(), "Welcome back, <color=red>Eve</color>!");
}

}  // namespace

namespace {

TEST_F(LoginTest, AutomatedRunsSignInByThemselvesOnceConnected) {
    start();
    LoginUI::Inst->autoSignIn = true;
    advance(3);
    // Three seconds without a connection must not start the sign-in; it happens once, without a
    // tap, after the link is up.
    EXPECT_EQ(social->loginCalls, 0);
    connected = true;
    advance(2.1);
    EXPECT_EQ(social->loginCalls, 1);
    EXPECT_EQ(sentWith("GL").size(), 1u);
}

}  // namespace
