// The network-lost overlay inside the whole client: it follows the lost-connection flag over
// every screen, its tower fills and empties on real time, and it goes with the login after the
// reconnection.
#include <gtest/gtest.h>

#include "engine/time.h"
#include "lobby/network_pre_loader.h"
#include "state/gs.h"
#include "tests/support/headless_app.h"

namespace {

class NetworkOverlayTest : public ::testing::Test {
protected:
    support::HeadlessApp app{support::HeadlessApp::directToScriptedServer()};

    void SetUp() override {
        app.advance(5);
        ASSERT_TRUE(app.server().clientConnected());
        app.server().respond("GL", {{"_id", "me"}, {"un", "Me"}, {"Chips", 5000}, {"pp", "1"}});
        app.advance(0.5);
        ASSERT_EQ(GS::Inst->player.currentState, UIState::Dashboard);
    }
    NetworkPreLoader& overlay() { return *NetworkPreLoader::Inst; }
    float fill() { return overlay().NwTowerIcon->fillAmount(); }
};

TEST_F(NetworkOverlayTest, ADropShowsTheOverlayWhoseTowerFillsAndEmptiesEveryThreeSeconds) {
    EXPECT_FALSE(overlay().isShown());
    app.server().acceptConnections = false;
    app.server().drop();
    app.frame();
    ASSERT_TRUE(GS::Inst->linkLost());
    app.frame();
    EXPECT_TRUE(overlay().isShown());
    // Over the dashboard: the last child of the scene, drawn above every screen.
    EXPECT_EQ(app.scene().root()->children().back().get(), &overlay());

    // Sine in and out: half way at 1.5 s, full at 3 s, back to half at 4.5 s, empty at 6 s.
    const std::pair<double, float> steps[] = {{1.5, 0.5f}, {1.5, 1.0f}, {1.5, 0.5f}, {1.5, 0.0f}, {0.75, 0.1464f}};
    for (auto [seconds, expected] : steps) {
        app.advance(seconds);
        EXPECT_NEAR(fill(), expected, 0.03f) << "after " << seconds << " s more";
    }
    // It takes the taps meant for the screen below.
    ASSERT_TRUE(app.tap("FreePlayBtn"));
    app.advance(0.5);
    EXPECT_FALSE(app.find("PlayerSelections"));
}

TEST_F(NetworkOverlayTest, TheTowerKeepsMovingWhileTheGamesTimeStands) {
    app.server().acceptConnections = false;
    app.server().drop();
    app.advance(0.05);
    engine::Time::setTimeScale(0);
    const float before = fill();
    app.advance(1.5);
    EXPECT_GT(fill(), before + 0.3f);
    engine::Time::setTimeScale(1);
}

TEST_F(NetworkOverlayTest, TheLoginAfterTheReconnectionHidesItAndTheNextDropStartsEmpty) {
    app.server().acceptConnections = false;
    app.server().drop();
    app.advance(2);
    ASSERT_TRUE(overlay().isShown());
    ASSERT_GT(fill(), 0.2f);

    app.server().acceptConnections = true;
    for (int i = 0; i < 20 && app.server().requests("GL").empty(); ++i) app.advance(1);
    ASSERT_EQ(app.server().requests("GL").size(), 1u) << "the client logs in again after reconnecting";
    EXPECT_TRUE(overlay().isShown()) << "connected is not yet logged in";
    app.server().respond("GL", {{"_id", "me"}, {"un", "Me"}, {"Chips", 5000}, {"pp", "1"}});
    app.frame();
    ASSERT_FALSE(GS::Inst->linkLost());
    app.frame();
    EXPECT_FALSE(overlay().isShown());
    EXPECT_EQ(fill(), 0);
    ASSERT_TRUE(app.tap("FreePlayBtn"));
    app.advance(0.5);
    EXPECT_TRUE(app.find("PlayerSelections")) << "the screen below takes taps again";

    app.server().acceptConnections = false;
    app.server().drop();
    app.advance(2.0 / 60);
    ASSERT_TRUE(overlay().isShown());
    EXPECT_LT(fill(), 0.01f);
}

}  // namespace
