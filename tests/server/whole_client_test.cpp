// The whole client (the scene tonk-client builds, headless) against tonk-server on loopback: a
// returning player logs in by itself, asks for a free table, bots take the empty seats, and the
// client is dealt a named hand and plays its turns through the table's own deck and pile.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/preferences.h"
#include "state/gs.h"
#include "table/play_ui.h"
#include "tests/server/local_server.h"
#include "tests/support/headless_app.h"

namespace server {
namespace {

using nlohmann::json;

class WholeClientTest : public testing::Test {
protected:
    WholeClientTest()
        : server([](ServerSettings& s) {
              s.botWaitSeconds = 0.3;
              s.botMoveSeconds = 0.2;
              s.choiceSeconds = 1;
              s.dealCardSeconds = 0.05;
              s.economy.spinPrizes.clear();  // no daily wheel over the dashboard: this test goes to a table
              s.config["RST"] = 1;
              s.config["STT"] = 20;
          }) {
        support::HeadlessApp::Options o = server.clientOptions();
        o.settings["isDirect"] = false;
        o.settings["EncKeyString"] = server.settings().EncKeyString;
        o.settings["EncIvString"] = server.settings().EncIvString;
        client = std::make_unique<support::HeadlessApp>(std::move(o));
    }
    ~WholeClientTest() override { client.reset(); }

    // Frames of the client's clock with real time between them for the network and the server.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            client->frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return done();
    }
    PlayUI& play() { return *PlayUI::Inst; }
    std::vector<std::shared_ptr<CardCell>> hand() {
        std::vector<std::shared_ptr<CardCell>> cells;
        for (auto& ref : play().hand->UserCards)
            if (auto c = ref.lock()) cells.push_back(c);
        return cells;
    }
    engine::Vec2 screenOf(const engine::Ref<engine::Node>& ref) {
        auto node = ref.lock();
        return node ? client->screenCentre(*node) : engine::Vec2{};
    }

    test::LocalServer server;
    std::unique_ptr<support::HeadlessApp> client;
};

TEST_F(WholeClientTest, SeatedWithBotsItIsDealtAHandAndPlaysItsTurns) {
    auto& prefs = engine::Preferences::instance();
    prefs.setString("_un", "Ann");
    prefs.setString("_email", "ann@example.com");
    prefs.setString("_fid", "fb-ann");
    GS::Inst->player.session = GameSession::FB;
    ASSERT_TRUE(runUntil([] { return GS::Inst->player.currentState == UIState::Dashboard; }, 30));

    ASSERT_TRUE(client->tap("FreePlayBtn"));
    runUntil([] { return false; }, 0.5);
    ASSERT_TRUE(client->tap("Bet0"));
    ASSERT_TRUE(runUntil([&] { return PlayUI::Inst && hand().size() >= 14 && !play().hand->isDealing; }, 30))
        << "bots filled the table and the server dealt";
    for (const auto& cell : hand()) {
        ASSERT_TRUE(cell->_card);
        EXPECT_NE(cell->_card->card_name, "hidden") << "the own hand is named";
    }

    for (int turn = 0; turn < 2; ++turn) {
        ASSERT_TRUE(runUntil([&] { return play().hand->userTurn; }, 40)) << "turn " << turn;
        if (hand().size() == 14) {
            client->tap(screenOf(play().deckCardRef[0]));
            ASSERT_TRUE(runUntil([&] { return play().hand->cardTaken && hand().size() == 15; }, 10))
                << "the server's card from the closed deck reached the hand";
        }
        runUntil([] { return false; }, 1.2);  // the drawn card settles into its slot
        auto card = hand()[0];
        const std::string name = card->_card->card_name;
        client->drag(client->screenCentre(*card), screenOf(play().deckCardRef[1]));
        ASSERT_TRUE(runUntil(
            [&] {
                return !play().hand->userTurn && !play().openDeckCard.empty() && play().openDeckCard.back().lock() &&
                       play().openDeckCard.back().lock()->_card->card_name == name;
            },
            10))
            << "the discard went through the server onto the pile";
        EXPECT_EQ(hand().size(), 14u);
    }
}

}  // namespace
}  // namespace server
