// The social side against the real local server on loopback, with two players: Ann on the whole
// headless client (taps and typing), Bea on a bare socket client. A buddy request accepted on
// its card, both on the buddy list and the leaderboard, an invitation accepted into the same
// private table, and a chat line from each seen by both.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/ui/input_field.h"
#include "lobby/buddies_ui.h"
#include "lobby/chat_ui.h"
#include "lobby/dashboard_ui.h"
#include "lobby/leaderboard_ui.h"
#include "net/socket_handler.h"
#include "platform/social_login_fake.h"
#include "screens/preloader.h"
#include "server/server_app.h"
#include "server/settings.h"
#include "state/gs.h"
#include "table/play_ui.h"
#include "tests/server/socket_player.h"
#include "tests/server/local_server.h"
#include "tests/support/headless_app.h"

namespace {

using nlohmann::json;

class SocialEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        support::HeadlessApp::Options o = server.clientOptions();
        social = std::make_shared<platform::FakeSocialLogin>();
        social->graphAnswer = R"({"id":"e2e-ann","name":"Ann","email":"ann@example.com"})";
        o.socialLogin = social;
        client = std::make_unique<support::HeadlessApp>(o);
    }
    void TearDown() override {
        bea.reset();
        client.reset();
    }

    // Frames of the client with a little real time between them for the network, and Bea's
    // queue drained, until the condition holds (at most `seconds` of client time).
    bool runUntil(const std::function<bool()>& done, double seconds = 15) {
        for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
            if (done()) return true;
            client->frame();
            beaQueue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return done();
    }
    void settle(double seconds) {
        runUntil([] { return false; }, seconds);
    }
    // Whether Bea received a message of that code whose data passes the test.
    bool beaSaw(const std::string& en, const std::function<bool(const json&)>& test = nullptr) const {
        for (const json& m : bea->seen)
            if (m.value("en", "") == en && m.value("status", "") != "error" && (!test || test(m["data"]))) return true;
        return false;
    }
    bool tapWhenShown(const std::string& name) {
        if (!runUntil([&] { return client->isVisible(name); }, 5)) return false;
        settle(0.6);  // past the opening animation
        return client->tap(name);
    }
    // A node by name inside the first node of another name.
    engine::NodePtr inside(const std::string& outer, const std::string& name) const {
        auto o = client->find(outer);
        return o ? o->findDescendant(name) : nullptr;
    }
    std::string textInside(const std::string& outer, const std::string& name) const {
        auto t = std::dynamic_pointer_cast<engine::Text>(inside(outer, name));
        return t ? t->text() : "<missing " + outer + "/" + name + ">";
    }
    // Whether some text of that name below `root` reads `text`.
    static bool anyTextReads(const engine::Node& root, const std::string& name, const std::string& text) {
        for (const auto& c : root.children()) {
            if (auto t = std::dynamic_pointer_cast<engine::Text>(c); t && c->name() == name && t->text() == text)
                return true;
            if (anyTextReads(*c, name, text)) return true;
        }
        return false;
    }

    server::test::LocalServer server{
        [](server::ServerSettings& s) { s.economy.spinPrizes.clear(); }};  // no daily wheel
    std::shared_ptr<platform::FakeSocialLogin> social;
    std::unique_ptr<support::HeadlessApp> client;
    engine::MainQueue beaQueue;
    std::unique_ptr<server::test::SocketPlayer> bea;
};

TEST_F(SocialEndToEndTest, BuddiesLeaderboardInvitationAndChatBetweenTwoPlayers) {
    // Ann signs in on the client; Bea is online on her own socket.
    ASSERT_TRUE(runUntil([] {
        return SocketHandler::Inst && SocketHandler::Inst->isSocketConnected() && !Preloader::Inst->isShowing();
    }));
    ASSERT_TRUE(tapWhenShown("LoginUI/UI/Login/FacebookBtn"));
    ASSERT_TRUE(runUntil([] { return GS::Inst->player.currentState == UIState::Dashboard; }));
    const std::string ann = GS::Inst->player.myProfile._id;
    ASSERT_FALSE(ann.empty());
    bea = std::make_unique<server::test::SocketPlayer>(beaQueue, server.port());
    const std::string beaId = bea->login("e2e-bea", "Bea");

    // A buddy request from Bea comes to Ann as a card; Ann accepts it there.
    ASSERT_EQ(bea->ask("addBuddy", {{"BuId", ann}})["status"], "success");
    ASSERT_TRUE(runUntil([&] { return client->isVisible("BuddyReqCell"); }));
    EXPECT_EQ(textInside("BuddyReqCell", "MsgTxt"), "Bea send you buddy request!");
    ASSERT_TRUE(tapWhenShown("AcceptBtn"));
    ASSERT_TRUE(runUntil([] { return !DashboardUI::Inst->findDescendant("BuddyReqCell"); }, 2));
    // The answer travels on Ann's connection; Bea's list shows it once the server has it.
    json beaList;
    ASSERT_TRUE(runUntil([&] { return (beaList = bea->ask("buddyList", json::object()))["data"].size() == 1; }, 3));
    EXPECT_EQ(beaList["data"][0]["_id"], ann);
    EXPECT_EQ(beaList["data"][0]["io"], 1);

    // Ann's buddies screen lists Bea as online.
    ASSERT_TRUE(tapWhenShown("DashboardUI/UI/Menu/buddiesBtn"));
    ASSERT_TRUE(runUntil([] {
        auto screen = BuddiesUI::Inst.lock();
        return screen && !screen->shownEntries().empty();
    }));
    auto buddies = BuddiesUI::Inst.lock();
    ASSERT_EQ(buddies->shownEntries().size(), 1u);
    EXPECT_EQ(buddies->shownEntries()[0].userName, "Bea");
    EXPECT_EQ(buddies->shownEntries()[0].isOnline, 1);
    buddies->onBuddieOptionCLick("close");
    ASSERT_TRUE(runUntil([] { return !BuddiesUI::Inst.lock(); }, 2));

    // The leaderboard shows both, Ann as "You".
    ASSERT_TRUE(tapWhenShown("DashboardUI/UI/Header/leaderboardBtn"));
    ASSERT_TRUE(runUntil([] { return LeaderboardUI::Inst.lock() != nullptr; }));
    settle(0.6);
    std::vector<std::string> names;
    for (const auto& row : LeaderboardUI::Inst.lock()->_leaderDetails) names.push_back(row.value("un", ""));
    EXPECT_NE(std::find(names.begin(), names.end(), "Ann"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Bea"), names.end());
    EXPECT_TRUE(anyTextReads(*LeaderboardUI::Inst.lock(), "PlayerName", "You"));
    LeaderboardUI::Inst.lock()->onCloseScreen();
    ASSERT_TRUE(runUntil([] { return !LeaderboardUI::Inst.lock(); }, 2));

    // Bea opens a private table and invites Ann, who joins it from the card.
    const json made = bea->ask(
        "MPR", {{"bv", 10}, {"ms", 2}, {"mode", "normal"}, {"manaa", 51}, {"gameType", "freePlay"}, {"isdrink", 0}},
        "GT");
    ASSERT_EQ(made["en"], "GT") << made.dump();
    const std::string tableId = made["data"]["_id"];
    ASSERT_EQ(bea->ask("invitePrivateTable", {{"gameType", "Private Table"},
                                              {"BuId", {ann}},
                                              {"tableId", tableId},
                                              {"joinCode", made["data"]["joinCode"]}})["status"],
              "success");
    ASSERT_TRUE(runUntil([&] { return client->isVisible("InviteReqCell"); }));
    EXPECT_EQ(textInside("InviteReqCell", "MsgTxt"),
              "Bea send you playing request\n<color=#FCCA52>Game type: </color>Private Table");
    settle(0.6);
    auto join = inside("InviteReqCell", "AcceptBtn");
    ASSERT_TRUE(join);
    client->tap(client->screenCentre(*join));
    ASSERT_TRUE(runUntil([] { return GS::Inst->player.currentState == UIState::Play; }));
    EXPECT_EQ(GS::Inst->table._tbid, tableId);
    ASSERT_TRUE(runUntil([&] { return beaSaw("JT", [&](const json& d) { return d.value("_id", "") == ann; }); }));

    // Ann opens the chat (the history is asked for and opens the panel) and writes a line.
    ASSERT_TRUE(tapWhenShown("ChatBtn"));
    ASSERT_TRUE(runUntil([] { return ChatUI::Inst.lock() && ChatUI::Inst.lock()->isOpen(); }));
    settle(0.6);
    auto field = ChatUI::Inst.lock()->chatInputField.lock();
    ASSERT_TRUE(field);
    client->tap(client->screenCentre(*field));
    client->type("Hello Bea");
    ASSERT_TRUE(client->tap("SendBtn"));
    ASSERT_TRUE(runUntil([&] {
        return beaSaw("sendMsg",
                      [&](const json& d) { return d.value("msg", "") == "Hello Bea" && d.value("userId", "") == ann; });
    }));
    ASSERT_TRUE(runUntil([] { return ChatUI::Inst.lock()->chatList.size() == 1; }));

    // Bea answers; Ann's list holds both lines in order and a bubble shows by Bea's seat.
    ASSERT_TRUE(bea->client().emit("req", {{"en", "sendMsg"}, {"data", {{"msg", "Hi Ann"}}}}));
    ASSERT_TRUE(runUntil([] { return ChatUI::Inst.lock()->chatList.size() == 2; }));
    const json& lines = ChatUI::Inst.lock()->chatList;
    EXPECT_EQ(lines[0]["msg"], "Hello Bea");
    EXPECT_EQ(lines[1]["msg"], "Hi Ann");
    EXPECT_EQ(lines[1]["userId"], beaId);
    bool bubbleShown = false;
    for (const auto& c : PlayUI::Inst->children())
        if (c->name() == "CloudChat" && c->activeSelf()) bubbleShown = true;
    EXPECT_TRUE(bubbleShown);
    EXPECT_TRUE(
        runUntil([&] { return beaSaw("sendMsg", [](const json& d) { return d.value("msg", "") == "Hi Ann"; }); }));
}

}  // namespace
