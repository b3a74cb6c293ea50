// Settings, the rules pager, the maintenance screen and the rating pop-up.
#include <fstream>

#include "engine/preferences.h"
#include "engine/ui/button.h"
#include "lobby/help_ui.h"
#include "lobby/lobby_script.h"
#include "lobby/maintenance_ui.h"
#include "lobby/rate_us.h"
#include "lobby/setting_ui.h"
#include "social_fixture.h"

namespace {

using nlohmann::json;
using namespace std::chrono;

class SettingsTest : public SocialLobbyTest {
protected:
    std::shared_ptr<SettingUI> settings() const { return node<SettingUI>("SettingUI"); }
    // What the preference file on disk holds now.
    json savedPrefs() const {
        // Reads the file and not the live preferences, so a value that was set but never written
        // fails the test. With exceptions off, a missing or broken file parses to a discarded
        // value; calling value() on that throws, since it is no object.
        std::ifstream in(prefsDir / "prefs.json");
        return json::parse(in, nullptr, false);
    }
};

TEST_F(SettingsTest, SwitchesFlipTheirMarksAndAreWrittenAtOnce) {
    tap("settingBtn", DashboardUI::Inst);
    auto s = settings();
    ASSERT_TRUE(s);
    advance(0.6);
    EXPECT_EQ(textOf("VersionNumber"), "Version " + platform::Services::current().device->appVersion());
    EXPECT_TRUE(s->SoundOnOff->activeSelf());
    tap("soundBtn", s.get());
    EXPECT_FALSE(gs->player.isSoundOn);
    EXPECT_FALSE(s->SoundOnOff->activeSelf());
    // The fallback of -1 is neither on nor off, so a key missing from the file can't pass for a
    // switch that was saved.
    EXPECT_EQ(savedPrefs().value("sound", -1), 0) << "written without waiting for a pause";
    EXPECT_FALSE(engine::Button::clickSoundOn()) << "the switch silences button clicks too";
    tap("soundBtn", s.get());
    EXPECT_TRUE(gs->player.isSoundOn);
    EXPECT_TRUE(engine::Button::clickSoundOn());
    EXPECT_TRUE(s->SoundOnOff->activeSelf());
    tap("vibrateBtn", s.get());
    EXPECT_EQ(savedPrefs().value("vibrate", -1), 0);
    EXPECT_FALSE(s->VibrateOnOff->activeSelf());
}

TEST_F(SettingsTest, TheFourColourDeckIsSavedAndAppliedToTheCards) {
    std::vector<bool> applied;
    // The hook stands in for the cards and records each call, so the test sees both the value
    // passed and how often it was passed.
    SettingUI::applyDeckColours = [&](bool four) { applied.push_back(four); };
    DashboardUI::Inst->OnDashboardBtnClick("setting");
    auto s = settings();
    advance(0.6);
    EXPECT_FALSE(s->FourColourOnOff->activeSelf());
    tap("fourcolourBtn", s.get());
    EXPECT_EQ(applied, std::vector<bool>{true});
    EXPECT_TRUE(s->FourColourOnOff->activeSelf());
    EXPECT_EQ(savedPrefs().value(SettingUI::kFourColourKey, -1), 1);
    tap("fourcolourBtn", s.get());
    EXPECT_EQ(applied, (std::vector<bool>{true, false}));
    // The hook is static and refers to the local vector above. Left in place, it would write into
    // a dead object the next time a deck colour is applied.
    SettingUI::applyDeckColours = nullptr;
}

TEST_F(SettingsTest, LogOutReturnsToTheLoginScreenAndCloses) {
    DashboardUI::Inst->OnDashboardBtnClick("setting");
    advance(0.6);
    tap("LogoutBtn", settings().get());
    // Logging out has to clear the session in memory, in the file and at the social login. If the
    // file kept the old session, the next start would still find it there.
    EXPECT_EQ(gs->player.session, GameSession::None);
    EXPECT_EQ(savedPrefs().value("session", -1), 0);
    EXPECT_FALSE(social->isLoggedIn());
    EXPECT_EQ(gs->player.currentState, UIState::Login);
    advance(1.6);
    EXPECT_FALSE(settings());
}

class HelpTest : public SettingsTest {
protected:
    // The base class has to run first, since it provides the dashboard that opens the help screen.
    // The wait takes the screen past its opening animation before any test touches it.
    void SetUp() override {
        SettingsTest::SetUp();
        DashboardUI::Inst->OnDashboardBtnClick("rules");
        help = node<HelpUI>("HelpUI");
        advance(0.6);
    }
    // A negative dx moves the finger to the left and turns forward, a positive one turns back. The
    // touch handlers are called directly, and the pause lets the page finish sliding.
    void swipe(float dx) {
        help->TouchDown({640, 360});
        help->TouchUp({640 + dx, 360});
        advance(0.3);
    }
    // Gives the index of the dot in the lit colour, or -1 if there is none. If several were lit it
    // would give the highest, so a dot left alight behind the current page is not noticed here.
    int litDot() const {
        int lit = -1;
        for (size_t i = 0; i < help->Rounds.size(); ++i)
            if (help->Rounds[i].lock()->color() == help->roundClr[1]) lit = static_cast<int>(i);
        return lit;
    }
    // This pointer keeps the object alive after the screen has left the tree, so closing has to be
    // checked with node() and not with this member.
    std::shared_ptr<HelpUI> help;
};

TEST_F(HelpTest, SwipesAndButtonsTurnTenPages) {
    ASSERT_TRUE(help);
    EXPECT_EQ(HelpUI::Pages().size(), 10u);
    swipe(-150);
    EXPECT_EQ(help->page, 0) << "exactly 150 is not a swipe";
    swipe(-151);
    EXPECT_EQ(help->page, 1);
    // The bar runs from 0 to 1 over ten pages, which makes nine steps: page 1 stands at 1/9 and
    // page 9 at 1.
    EXPECT_FLOAT_EQ(help->sb->value(), 1.0f / 9);
    EXPECT_EQ(litDot(), 1);
    swipe(151);
    EXPECT_EQ(help->page, 0);
    swipe(151);
    EXPECT_EQ(help->page, 0);
    // Nine calls reach the last page from page 0 and the tenth has nowhere to go. No frames run
    // between them, so each call must count even while an earlier turn is still moving.
    for (int i = 0; i < 10; ++i) help->OnHelpBtnClick("next");
    advance(0.3);
    EXPECT_EQ(help->page, 9) << "next on the last page stays there";
    EXPECT_FLOAT_EQ(help->sb->value(), 1);
    EXPECT_EQ(litDot(), 9);
    help->OnHelpBtnClick("back");
    advance(0.3);
    EXPECT_EQ(help->page, 8);
}

TEST_F(HelpTest, ArrowKeysTurnThePagesAndTheLastOneListsTheKeys) {
    scene->keyDown(engine::Key::Right);
    advance(0.3);
    EXPECT_EQ(help->page, 1);
    scene->keyDown(engine::Key::Left);
    advance(0.3);
    EXPECT_EQ(help->page, 0);
    const std::string keys = HelpUI::Pages().back().second;
    for (const char* key : {"Left and Right", "Enter", "D draws", "O takes", "S starts", "Escape"})
        EXPECT_NE(keys.find(key), std::string::npos) << key;
}

TEST_F(HelpTest, APageWithoutADotLightsNoneAndBackCloses) {
    // Sets a page outside 0 to 9 by hand. Colouring must then put out the dot that was lit and
    // must not index the list of dots with 12.
    help->page = 12;
    help->ColourDots();
    EXPECT_EQ(litDot(), -1);
    scene->backKey();
    advance(0.5);
    EXPECT_FALSE(node("HelpUI"));
}

class MaintenanceTest : public SocialLobbyTest {
protected:
    // Writes the end of the window straight into the configuration, with no server message. It
    // must be called before Create(), so that the screen finds the new end.
    void endIn(seconds s) {
        gs->connection._config.MMED = time_point_cast<milliseconds>(system_clock::now() + s);
        gs->connection._config.MMMSG = "Back soon";
    }
    std::shared_ptr<MaintenanceUI> screen() const { return node<MaintenanceUI>("MaintenanceUI"); }
};

TEST_F(MaintenanceTest, TheCountdownShowsDaysAndRunsToTheEnd) {
    // 93784 is 86400 + 2 * 3600 + 3 * 60 + 4. One day is written in the singular, two in the
    // plural, and 3599.5 shows that fractions are cut off: rounding would give 01:00:00.
    EXPECT_EQ(GS::countdownText(93784), "1 day 02:03:04");
    EXPECT_EQ(GS::countdownText(2 * 86400 + 59), "2 days 00:00:59");
    EXPECT_EQ(GS::countdownText(3599.5), "00:59:59");

    endIn(seconds(3));
    MaintenanceUI::Create(*scene->root());
    scene->tick(1.0 / 60);
    ASSERT_TRUE(screen());
    EXPECT_EQ(textOf("MsgTxt"), "Back soon");
    // A little of the three seconds has passed by the first frame, and what is left, such as 2.98,
    // is cut to 2.
    EXPECT_EQ(textOf("TimeTxt"), "00:00:02");
    // Less than one second is left now, so the text reads zero while the window is still open. The
    // screen goes only after the next wait.
    advance(2.05);
    EXPECT_EQ(textOf("TimeTxt"), "00:00:00");
    advance(1.1);
    EXPECT_FALSE(screen()) << "the window is over";
}

TEST_F(MaintenanceTest, AnEndAlreadyPastLeavesNoScreenAndASecondWindowReusesTheOpenOne) {
    endIn(seconds(-5));
    MaintenanceUI::Create(*scene->root());
    advance(0.1);
    EXPECT_FALSE(screen());
    // An end that could not be read is the year 1, farther back than the clock's nanoseconds go.
    gs->connection._config.MMED = Config::minDateTime();
    // Nanoseconds in 64 bits reach about 292 years either way. A distance of some two thousand
    // years would overflow in them and could pass for an end still to come.
    MaintenanceUI::Create(*scene->root());
    advance(0.1);
    EXPECT_FALSE(screen());

    endIn(seconds(100));
    auto first = MaintenanceUI::Create(*scene->root());
    advance(0.1);
    endIn(seconds(7200));
    // The open screen must pick up the new end. Just under 7200 seconds reads 01:59:59, while the
    // old end of 100 seconds would begin with "00".
    auto second = MaintenanceUI::Create(*scene->root());
    advance(0.1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(textOf("TimeTxt").substr(0, 2), "01");
}

TEST_F(MaintenanceTest, EveryWindowChangeKeepsOneCountdown) {
    std::vector<std::string> lines;
    gs->screens.dashboardMaintenanceText = [&](const std::string& t) { lines.push_back(t); };
    gs->connection._config.MMSFLAG = true;
    // Gives the moment s seconds from now as UTC text in the form the server message carries, cut
    // to whole seconds.
    const auto start = [](int s) {
        char text[40];
        const std::time_t t = system_clock::to_time_t(system_clock::now() + seconds(s));
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
        return std::string(text);
    };
    // The same window is announced twice. Each message must replace the running countdown; a
    // second one beside it would write two lines a second.
    reply("MMOF", {{"MMSD", start(90000)}, {"MMED", start(93600)}});
    reply("MMOF", {{"MMSD", start(90000)}, {"MMED", start(93600)}});
    lines.clear();
    advance(1.02);
    EXPECT_EQ(lines.size(), 1u) << "one countdown, not one per message";
    ASSERT_FALSE(lines.empty());
    // The start is 90000 seconds away, which is 1 day and 1 hour, so a second later the text is in
    // 00:59. Counting to the end of the window instead would show 01:59.
    EXPECT_NE(lines[0].find("1 day 00:59:"), std::string::npos) << lines[0];
    reply("MMOF", {{"MMSFLAG", false}});
    EXPECT_EQ(lines.back(), "");
    lines.clear();
    advance(2);
    EXPECT_TRUE(lines.empty()) << "a called-off window stops the countdown";
}

TEST_F(SettingsTest, StarsSubmitAndTheRatingIsForgottenAfterAWeek) {
    auto rate = std::static_pointer_cast<RateUs>(RateUs::Create(*DashboardUI::Inst));
    scene->tick(1.0 / 60);
    // Stars count from 0, so this is a rating of three: stars 0 to 2 take the first colour and
    // show their shadow, 3 and 4 do neither.
    rate->OnStarClick(2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rate->star[i].lock()->color(), rate->_clr[i <= 2 ? 0 : 1]) << i;
        EXPECT_EQ(rate->starShadow[i].lock()->activeSelf(), i <= 2) << i;
    }
    tap("SubmitBtn", rate.get());
    EXPECT_EQ(fakes.browser->opened, std::vector<std::string>{"https://store.example.org/tonk"});
    EXPECT_EQ(fakes.toast->shown.back().text, "Opening the store page in your browser...");
    EXPECT_EQ(savedPrefs().value("rate", 0), 1);
    const std::string stored = savedPrefs().value("rateDate", "");
    // The stored date must be in a form the game can parse, or its age could not be worked out
    // later.
    ASSERT_TRUE(Config::parseDateTime(stored)) << stored;
    EXPECT_TRUE(node("RateUs")) << "the pop-up stays after submit";
    RateUs::OpenStorePage("");  // no page, or no browser to show it: the player hears of it
    EXPECT_EQ(fakes.toast->shown.back().text, "No browser could be opened. Please rate the game from your store.");
    tap("CloseBtn", rate.get());
    advance(0.35);
    EXPECT_FALSE(node("RateUs"));

    auto& prefs = engine::Preferences::instance();
    // One moment serves both to write the dates and to judge them, so the ages don't shift while
    // the loop runs.
    const auto now = system_clock::now();
    struct Case {
        int daysAgo;
        bool kept;
    };
    // Seven days is the last age that is kept. The text drops fractions of a second, so that case
    // can be a hair over seven days old and must still pass. The mark and its date are forgotten
    // together.
    for (const Case c : {Case{7, true}, Case{8, false}, Case{30, false}}) {
        prefs.setInt("rate", 1);
        const std::time_t then = system_clock::to_time_t(now - hours(24 * c.daysAgo));
        char text[40];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&then));
        prefs.setString("rateDate", text);
        RateUs::ForgetOldRating(now);
        EXPECT_EQ(prefs.getInt("rate", 0), c.kept ? 1 : 0) << c.daysAgo;
        EXPECT_EQ(prefs.getString("rateDate", "").empty(), !c.kept) << c.daysAgo;
    }
}

TEST_F(SettingsTest, TheDashboardAsksForARatingOnceAfterAFewGames) {
    // Exactly the threshold is enough for the question. The count has to be in place before the
    // dashboard opens, as that is when it is looked at.
    gs->player.myProfile.totalPlay = RateUs::kGamesBeforeAsking;
    gs->OpenScreenUI("LoginUI");
    advance(0.5);
    gs->OpenScreenUI("Dashboard");
    advance(2);
    ASSERT_TRUE(node("RateUs"));
    // Taken away without a tap on Submit, so no rating is stored. The pop-up staying away the
    // second time is then due to the limit of once a run.
    node("RateUs")->destroyImmediate();
    gs->OpenScreenUI("LoginUI");
    advance(0.5);
    gs->OpenScreenUI("Dashboard");
    advance(2);
    EXPECT_FALSE(node("RateUs")) << "once a run";
}

}  // namespace

namespace {

// The tests here call build() themselves, because the script has to be filled in first.
class ScriptTimeoutTest : public LobbyTest {};

TEST_F(ScriptTimeoutTest, AStepWhoseScreenNeverComesIsSkippedAndTheNextOneRuns) {
    // A sign-in profile signs in by itself: the login screen's step never gets its screen.
    script = {"facebook", "setting", "sound"};
    build();
    Preloader::Inst->DisableLoader();
    gs->player.myProfile._id = "me";
    gs->OpenScreenUI("Dashboard");
    // One second short of the limit the first step is still waiting, so nothing after it may have
    // run. The next three seconds cross the limit.
    advance(LobbyScript::kStepWaitSeconds - 1);
    EXPECT_FALSE(node("SettingUI"));
    advance(3);
    EXPECT_TRUE(node("SettingUI")) << "the next step ran";
    advance(1.2);
    EXPECT_FALSE(gs->player.isSoundOn) << "the open pop-up takes the step";
}

TEST_F(ScriptTimeoutTest, StepsAnywhereTapVisibleButtonsTypeAndPressKeys) {
    // Each step leaves its own trace: a request for the leaderboard, a pop-up for the settings,
    // its absence for Esc. The wait keeps the profile tap back long enough for the test to see
    // that it has not happened yet.
    script = {"tap:leaderboardBtn", "tap:NoSuchBtn", "tap:settingBtn", "key:esc", "wait:2", "tap:profileBtn", "type:x"};
    build();
    Preloader::Inst->DisableLoader();
    gs->player.myProfile._id = "me";
    gs->OpenScreenUI("Dashboard");
    advance(2);
    EXPECT_EQ(sentWith("LB").size(), 1u) << "the header's button, pressed as a tap";
    // A button that never shows costs its wait, then the next step runs.
    advance(LobbyScript::kStepWaitSeconds + 2.5);
    EXPECT_TRUE(node("SettingUI"));
    advance(1.5);
    EXPECT_FALSE(node("SettingUI")) << "Esc closed the settings";
    EXPECT_TRUE(sentWith("MP").empty()) << "still waiting";
    advance(3);
    EXPECT_EQ(sentWith("MP").size(), 1u);
}

}  // namespace
