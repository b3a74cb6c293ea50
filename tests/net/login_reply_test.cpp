/*
 * Feeds made-up "GL" replies straight into the dispatcher, with no socket, and checks what the
 * login case does with them. A reply passes from the dispatcher to the case registered by
 * addLoginReplyCase(), which fills the player, writes the preferences, ends a pending reconnection
 * and picks the screen. Screen hooks are replaced by recorders, and outgoing requests are read
 * from `envelopes`, so each test compares recorded effects.
 */
#include "net/login_reply.h"

#include <gtest/gtest.h>

#include "engine/preferences.h"
#include "net/client_link.h"
#include "net/dispatcher.h"
#include "net/reconnection.h"
#include "tests/state/gs_world.h"

namespace {

using nlohmann::json;

class LoginReplyTest : public ::testing::Test, public statetest::GsWorld {
protected:
    void SetUp() override {
        buildGs();
        dispatcher = net::addDispatcher(*gs);
        // The case works on the fixture's own Reconnection, which lets the tests set its state
        // beforehand and read it after the reply.
        net::addLoginReplyCase(*dispatcher, *gs, reconnection, *gs);
        GS::OnOpenUI.add(this, [this](const std::string& s) { opened.push_back(s); });
        gs->screens.dashboardDataUI = [this] { ++dashboardRefreshed; };
        gs->screens.clearResetTable = [this](bool b) { cleared.push_back(b); };
        gs->screens.showInterstial = [this] { ++interstitials; };
        gs->screens.enablePreloader = [this](float s) { preloader.push_back(s); };
    }
    // The event is static, so a recorder left behind would be called with a destroyed fixture by
    // later tests.
    void TearDown() override { GS::OnOpenUI.remove(this); }

    void reply(json data) {
        // The status is "success" for every reply; the tests vary only the data.
        dispatcher->SocketHandler_OnSocketResponse({{"en", "GL"}, {"status", "success"}, {"data", data}});
    }
    // Dropped, reconnected and the re-login sent: what a reply ends.
    void reLoginSent() {
        // The steps follow the order of a real reconnection and leave the loss, the started
        // reconnection and the pending re-login set.
        reconnection.dropped();
        reconnection.reconnecting();
        reconnection.reloginSent();
    }

    std::vector<std::string> sentCodes() const {
        std::vector<std::string> out;
        // An envelope without a code gives an empty string instead of being skipped, so an
        // unexpected message still shows up in the comparison.
        for (const auto& e : envelopes) out.push_back(e.value("en", ""));
        return out;
    }

    std::shared_ptr<Dispatcher> dispatcher;
    net::Reconnection reconnection;
    std::vector<std::string> opened;
    std::vector<bool> cleared;
    std::vector<float> preloader;
    int dashboardRefreshed = 0, interstitials = 0;
};

TEST_F(LoginReplyTest, StoresThePlayer) {
    // The values mix types on purpose: Chips does not fit in 32 bits, and Coins is a number sent
    // as a string that must still end up as 40.
    reply({{"_id", "u1"},
           {"fid", "f9"},
           {"un", "Ann"},
           {"Chips", 12345678901LL},
           {"Coins", "40"},
           {"lvc", 3},
           {"ulp", 20},
           {"tlp", 50},
           {"tonkcount", 2},
           {"pp", "http://pic"},
           {"hw", 3},
           {"thp", 7},
           {"dsbc", 1},
           {"spinOut", 4}});
    const auto& me = gs->player.myProfile;
    EXPECT_EQ(me._id, "u1");
    EXPECT_EQ(me.fb_id, "f9");
    EXPECT_EQ(me.username, "Ann");
    EXPECT_EQ(me.userchips, 12345678901LL);
    EXPECT_EQ(me.userdiamonds, 40);
    EXPECT_EQ(me.LevelInfo.levelNumber, 3);
    EXPECT_EQ(me.LevelInfo.ulplvlNumber, 20);
    EXPECT_EQ(me.LevelInfo.tlplvlNumber, 50);
    EXPECT_EQ(me.tonkcount, 2);
    EXPECT_EQ(me.profileUrl, "http://pic");
    // Three wins in seven games are 42.857 percent; the fraction is cut off, not rounded up to 43.
    EXPECT_EQ(me.getWinPercentage(), "42");
    EXPECT_TRUE(gs->player.isDailyBonus);
    EXPECT_EQ(gs->player.dailySpinBonus, 4);
    EXPECT_EQ(gs->player.session, GameSession::FB);
    EXPECT_EQ(dashboardRefreshed, 1);
    EXPECT_EQ(opened, std::vector<std::string>{"Dashboard"});

    // The identity is on disk for the next start.
    engine::Preferences::instance().open(prefsDir);
    auto& prefs = engine::Preferences::instance();
    // GameSession::FB is stored as 2.
    EXPECT_EQ(prefs.getInt("session"), 2);
    EXPECT_EQ(prefs.getString("_un"), "Ann");
    EXPECT_EQ(prefs.getString("_fid"), "f9");
}

TEST_F(LoginReplyTest, DefaultsForAbsentFields) {
    reply({{"_id", "u1"}});
    const auto& me = gs->player.myProfile;
    // A missing name and picture get placeholders, not empty strings, while missing chips count as
    // 0.
    EXPECT_EQ(me.username, "guest");
    EXPECT_EQ(me.profileUrl, "1");
    EXPECT_EQ(me.userchips, 0);
    EXPECT_FALSE(gs->player.isDailyBonus);
}

TEST_F(LoginReplyTest, WithoutIdNothingChanges) {
    reLoginSent();
    // The id is absent, empty, or the data is null altogether. The loop shares one fixture, which
    // works because a rejected reply must leave everything as it was, including the lost link set
    // up above.
    for (const json& data : {json{{"un", "Ann"}, {"Chips", 5}}, json{{"_id", ""}, {"un", "Ann"}}, json()}) {
        reply(data);
        EXPECT_EQ(gs->player.myProfile.username, "") << data.dump();
        EXPECT_TRUE(opened.empty()) << data.dump();
        EXPECT_TRUE(reconnection.linkLost()) << data.dump();
        // Without this key the next start does not find a session made from a useless reply.
        EXPECT_FALSE(engine::Preferences::instance().hasKey("session")) << data.dump();
    }
}

TEST_F(LoginReplyTest, ClearsTheReconnectionFlags) {
    reLoginSent();
    reply({{"_id", "u1"}});
    EXPECT_FALSE(reconnection.linkLost());
    EXPECT_FALSE(reconnection.reconnectionStarted());
    EXPECT_FALSE(reconnection.reloginPending());
}

// One row holds the state before the reply, the table id in it, and the expected effects.
struct TableCase {
    const char* name;
    UIState state;
    json tbid;  // null: absent
    bool fromSplash;
    std::vector<std::string> opened;
    std::vector<std::string> sent;
    int interstitials;
    bool clearsTable;
};

TEST_F(LoginReplyTest, ScreensAndRejoinTable) {
    // An absent tbid and an empty one differ at the table: absent leaves the player there, while
    // empty, plain or as two quote characters, clears the table and opens the dashboard. A real id
    // sends "RJT", and opens the dashboard first only when the player is not already at the table.
    // The interstitial is shown only after the splash and without a table to rejoin.
    const TableCase cases[] = {
        {"dashboard after splash", UIState::Login, nullptr, true, {"Dashboard"}, {}, 1, false},
        {"dashboard later", UIState::Dashboard, nullptr, false, {"Dashboard"}, {}, 0, false},
        {"table stays", UIState::Play, nullptr, false, {}, {}, 0, false},
        {"table, empty tbid", UIState::Play, "", false, {"Dashboard"}, {}, 0, true},
        {"quoted empty tbid", UIState::Play, "\"\"", false, {"Dashboard"}, {}, 0, true},
        {"rejoin after splash", UIState::Login, "t42", true, {"Dashboard"}, {"RJT"}, 0, false},
        {"rejoin at the table", UIState::Play, "t42", false, {}, {"RJT"}, 0, false},
    };
    for (const auto& c : cases) {
        // All rows run on one fixture, so the recorders are emptied and the starting state is set
        // before each reply.
        opened.clear();
        envelopes.clear();
        cleared.clear();
        preloader.clear();
        interstitials = 0;
        gs->player.currentState = c.state;
        gs->player.isFromSplash = c.fromSplash;
        json data{{"_id", "u1"}};
        // A null in the row means that the key is left out, not sent as null.
        if (!c.tbid.is_null()) data["tbid"] = c.tbid;
        reply(data);
        EXPECT_EQ(opened, c.opened) << c.name;
        EXPECT_EQ(sentCodes(), c.sent) << c.name;
        EXPECT_EQ(interstitials, c.interstitials) << c.name;
        EXPECT_EQ(cleared, c.clearsTable ? std::vector<bool>{true} : std::vector<bool>{}) << c.name;
        // The splash mark is used up by the first reply, so a later login does not count as a
        // start.
        EXPECT_FALSE(gs->player.isFromSplash) << c.name;
        if (!c.sent.empty()) {
            // Every row that expects a request uses "t42", so the id can be fixed here.
            EXPECT_EQ(envelopes[0]["data"], (json{{"_id", "u1"}, {"tbid", "t42"}})) << c.name;
            EXPECT_EQ(preloader, std::vector<float>{10}) << c.name;
        }
    }
}

TEST_F(LoginReplyTest, KeepsTheStoredIdentityWhenTheReplyLacksIt) {
    auto& prefs = engine::Preferences::instance();
    prefs.setString("_email", "ann@example.com");
    prefs.setString("_fid", "f9");
    reply({{"_id", "u1"}, {"un", "Ann"}});  // an automatic login: no e-mail known, no fid echoed
    EXPECT_EQ(prefs.getString("_email"), "ann@example.com");
    EXPECT_EQ(prefs.getString("_fid"), "f9");
    // The e-mail is taken from the profile, as the reply below does not carry one, whereas the new
    // fid comes from the reply. Known values replace the stored ones; only missing ones leave them
    // alone.
    gs->player.myProfile.useremail = "new@example.com";
    reply({{"_id", "u1"}, {"fid", "f10"}});
    EXPECT_EQ(prefs.getString("_email"), "new@example.com");
    EXPECT_EQ(prefs.getString("_fid"), "f10");
}

}  // namespace
