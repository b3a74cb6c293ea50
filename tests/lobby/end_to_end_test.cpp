// The lobby against the real local server on loopback: first start, sign-in through the desktop
// stand-in's panel, the dashboard with the server's chips, then "FreePlay" -> stake -> "STAJ"
// answered with the table "GT".
#include "lobby_fixture.h"

#include <chrono>
#include <thread>

#include "lobby/sign_in_panel.h"
#include "net/client_link.h"
#include "net/connection_settings.h"
#include "net/socket_handler.h"
#include "platform/social_login_desktop.h"
#include "tests/server/local_server.h"

namespace {

// Runs the client against a real server in the same process, so the waits poll for a condition
// instead of advancing a fixed time.
class EndToEndTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        // The account file of the desktop sign-in goes into this folder.
        std::filesystem::create_directories(prefsDir);
    }
    void TearDown() override {
        // The scene goes first, while the server, a member of this fixture, still exists; the
        // nodes that use the connection are gone before it stops.
        scene.reset();
        LobbyTest::TearDown();
    }

    // Wires the client by hand. The game state and dispatcher come first, as the later parts are
    // built on them; the test's own subscriptions come last.
    void startClient() {
        const std::string base = server.url();
        // The three server choices lead to the same local address, and the key and IV are copied
        // from the running server so that both ends agree.
        const nlohmann::json settings = {
            {"_serverType", "Local"},
            {"chooseServer", {base + "/config", base + "/config", base + "/config"}},
            {"serverURL", {"", "", ""}},
            {"EncKeyString", server.settings().EncKeyString},
            {"EncIvString", server.settings().EncIvString},
            {"_internetCheckUrl", base + "/"},
            {"androidAppLink", "https://store.example.org/tonk"},
        };
        std::string error;
        auto conn = ConnectionSettings::fromJson(settings, error);
        ASSERT_TRUE(conn) << error;
        auto& root = *scene->root();
        gs = root.addChild<GS>("GS");
        dispatcher = net::addDispatcher(*gs);
        conn->applyTo(gs->deployment);
        net::giveHttpGet(*gs);
        auto handler = root.addChild<SocketHandler>(
            "SocketHandler", transport::makeSocketClient(engine::MainQueue::instance().poster()));
        conn->applyTo(*handler);
        handler->loginUser = [] {
            // The handler can call this when no login screen exists, hence the check.
            if (LoginUI::Inst) LoginUI::Inst->LoginUser();
        };
        desktop = std::make_shared<platform::DesktopSocialLogin>(prefsDir / "social_accounts.json");
        desktop->setPrompt(SignInPanel::PromptUnder(scene->root()));
        lobby::buildLobbyScreens(root, *gs, *dispatcher, lobbyOptionsFor(desktop, nullptr));
        lobby::buildLobbyOverlay(root);
        // What came back, a refusal of any of them recorded as "error".
        for (const char* code : {"GL", "STAJ", "GT"})
            dispatcher->subscribe(
                code, *gs, [this](const Reply& r) { received.push_back(r.refused() ? "error" : r.en); },
                Dispatcher::Replies::All);
    }

    // Runs frames (virtual 1/60 s each, a little real time for the network between them) until
    // the condition holds or the bound is reached.
    bool runUntil(const std::function<bool()>& done, double seconds = 15) {
        // Fifteen seconds are 900 frames, but with a 3 ms sleep in each they may pass in about 2.7
        // s of real time. So the bound limits frames and not the time the server gets.
        for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
            if (done()) return true;
            scene->tick(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        // Checks once more, as the last frame may have met the condition.
        return done();
    }
    // Looks through everything received so far, so an answer that came before the call counts too.
    bool got(const std::string& en) const { return std::count(received.begin(), received.end(), en) > 0; }

    // Each test gets a server of its own, so the player signing in is always new to it.
    server::test::LocalServer server;
    std::shared_ptr<platform::DesktopSocialLogin> desktop;
    std::vector<std::string> received;
};

TEST_F(EndToEndTest, FirstStartSignInDashboardAndAFreeTable) {
    startClient();
    // Waits for both the connection and the end of the loading overlay, which would cover the
    // sign-in buttons.
    ASSERT_TRUE(runUntil([] {
        return Preloader::Inst && !Preloader::Inst->isShowing() && SocketHandler::Inst &&
               SocketHandler::Inst->isSocketConnected();
    }));
    EXPECT_EQ(gs->player.currentState, UIState::Login);
    // The result is not checked: this only gives the login screen time to fade in before the tap.
    runUntil([] { return LoginUI::Inst->Login->alpha() >= 1; }, 3);

    tap("FacebookBtn", LoginUI::Inst->Login.get());
    auto panel = node<SignInPanel>("SignInPanel");
    ASSERT_TRUE(panel);
    tap(panel->nameField.lock());
    scene->textInput("Newcomer");
    tap("Submit", panel.get());

    ASSERT_TRUE(runUntil([this] { return gs->player.currentState == UIState::Dashboard; }));
    EXPECT_TRUE(got("GL"));
    EXPECT_EQ(gs->player.myProfile.username, "Newcomer");
    EXPECT_EQ(gs->player.myProfile.userchips, 5000);  // the server's chips for a new player
    runUntil([] { return DashboardUI::Inst->UI_->alpha() >= 1; }, 2);
    // The label groups the digits, while the profile above holds the plain number.
    EXPECT_EQ(DashboardUI::Inst->userChip->text(), "5,000");
    EXPECT_EQ(DashboardUI::Inst->userName->text(), "Newcomer");
    EXPECT_EQ(engine::Preferences::instance().getInt("session"), 2);

    tap("FreePlayBtn", DashboardUI::Inst);
    // The condition is never true, so this simply runs 30 frames for the stake choice to open.
    runUntil([] { return false; }, 0.5);
    tap("Bet0", node("PlayerSelections").get());
    ASSERT_TRUE(runUntil([this] { return got("GT"); }));
    // A refusal of any of the three subscribed codes is recorded under this one word, so a single
    // check covers sign-in and joining.
    EXPECT_FALSE(got("error"));
    EXPECT_TRUE(alerts().empty());
}

}  // namespace
