// The table in the whole client against tonk-server on loopback, from a first start: sign-in,
// the dashboard, a free table chosen there, the server's "GT" opening the table, a bot taking the
// empty seat across, the count-down, the deal and the play-or-check choice made on its popup.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "state/gs.h"
#include "table/play_ui.h"
#include "tests/server/local_server.h"
#include "tests/support/headless_app.h"

namespace {

using nlohmann::json;

class ServerTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        support::HeadlessApp::Options o = server.clientOptions();
        o.settings["serverURL"] = {"", "", ""};
        o.settings["socialLoginProfile"] = {{"name", "Ann"}, {"email", "ann@example.org"}, {"autoSignIn", true}};
        app = std::make_unique<support::HeadlessApp>(o);
    }
    void TearDown() override { app.reset(); }

    // Frames of 1/60 s with as much real time between them, until the condition holds.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
            if (done()) return true;
            app->frame();
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        }
        return done();
    }
    PlayUI& play() { return *PlayUI::Inst; }
    int handSize() {
        int n = 0;
        for (auto& r : play().hand->UserCards) n += r.lock() ? 1 : 0;
        return n;
    }

    server::test::LocalServer server{[](server::ServerSettings& s) {
        s.botWaitSeconds = 0.5;
        s.botMoveSeconds = 0.3;
        s.config["RST"] = 2;
        s.economy.spinPrizes.clear();  // no daily wheel over the dashboard
    }};
    std::unique_ptr<support::HeadlessApp> app;
};

TEST_F(ServerTableTest, AFreeTableFromTheDashboardSeatsTheBotAndDeals) {
    ASSERT_TRUE(runUntil([] { return GS::Inst && GS::Inst->player.currentState == UIState::Dashboard; }, 20));
    runUntil([] { return false; }, 0.6);
    ASSERT_TRUE(app->tap("FreePlayBtn"));
    ASSERT_TRUE(runUntil([this] { return app->isVisible("Bet0"); }, 3));
    runUntil([] { return false; }, 0.5);
    ASSERT_TRUE(app->tap("Bet0"));

    // The server's "GT" opens the table with the player alone at it.
    ASSERT_TRUE(runUntil([] { return GS::Inst->player.currentState == UIState::Play; }, 10));
    ASSERT_TRUE(play().localSeat());
    EXPECT_EQ(play().localSeat()->_player.username, "Ann");
    EXPECT_EQ(GS::Inst->table._gameMode, GameMODE::Free);

    // A bot takes the other seat, across the table, and the count-down starts.
    ASSERT_TRUE(runUntil([this] { return play().seatCount() == 2; }, 10));
    std::shared_ptr<HUDPlayer> bot;
    for (auto& r : play().Players_)
        if (auto s = r.lock(); s && !s->isLocalUser()) bot = s;
    ASSERT_TRUE(bot);
    EXPECT_EQ(bot->posSeatIndex, 2);
    EXPECT_FALSE(bot->_player.username.empty());
    ASSERT_TRUE(runUntil([this] { return play().waitingLbl->text().rfind("The game starts in ", 0) == 0; }, 10));

    // The deal: 14 or 15 cards each, face down at the bot.
    ASSERT_TRUE(runUntil([this] { return play().hand->isDealing; }, 10));
    ASSERT_TRUE(runUntil([this] { return !play().hand->isDealing && handSize() >= 14; }, 15));
    const int mine = handSize();
    const int theirs = static_cast<int>(bot->playerCardList().size());
    EXPECT_EQ(mine + theirs, 29);
    EXPECT_EQ(std::stoi(play().totaldeckTxt->text()), 106 - 29);
    for (auto& c : bot->playerCardList()) EXPECT_FALSE(c->showsFace());

    // Play or check, in turn from the starter: the player chooses to play.
    ASSERT_TRUE(runUntil([this] { return play().PlayerSelectionsPopup->activeSelf(); }, 30));
    runUntil([] { return false; }, 1);
    for (auto& r : play().hand->UserCards) {
        if (auto c = r.lock()) {
            EXPECT_TRUE(c->showsFace()) << "the own hand is open";
        }
    }
    ASSERT_TRUE(app->tap("PlayBtn"));
    ASSERT_TRUE(runUntil([this] { return !play().PlayerSelectionsPopup->activeSelf(); }, 5));

    // The turns begin, each seat's shown as the server hands it out (the turns themselves are
    // played in tests/server/whole_client_test.cpp).
    ASSERT_TRUE(runUntil([&] { return play().hand->userTurn || bot->isTurn; }, 30));
}

}  // namespace
