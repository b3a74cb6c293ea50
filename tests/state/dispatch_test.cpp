/*
 * Feeds parsed server messages to GS::OnReceiveData and checks which registered case runs, which
 * alert appears and that the overlays are hidden. The fixture replaces the screen hooks with
 * counters and lists, and registers a "UC" case that copies a chip count into the player.
 * Maintenance messages with the code "MMOF" take the same route: they change the window in the
 * connection's Config and, with MMSFLAG on, start a countdown. That countdown sends its text to
 * the dashboard and play hooks, clears it when time is up and opens the maintenance screen.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "state/gs.h"
#include "tests/state/gs_world.h"

namespace {

using nlohmann::json;

class DispatchTest : public ::testing::Test, public statetest::GsWorld {
protected:
    void SetUp() override {
        // GS has to exist before the hooks and the case can be set on it.
        buildGs();
        gs->screens.disablePreloader = [this] { ++hidden; };
        gs->screens.disablePlayPreloader = [this] { ++playHidden; };
        gs->screens.errorAlert = [this](const std::string& m) { alerts.push_back(m); };
        // The case leaves two traces: the chip count shows that the payload arrived, and the list
        // shows how often the case ran.
        gs->setCase("UC", [this](const Reply& r) {
            gs->player.myProfile.userchips = LONG_ParseAndGetValue(r.data, "Chips", 0);
            ran.push_back(r.en);
        });
    }
    int hidden = 0, playHidden = 0;
    std::vector<std::string> alerts, ran;
};

// An empty alert text and a null one mean different things: "" expects one alert without words,
// null expects none.
struct Case {
    const char* message;
    bool runs;
    const char* alert;  // null: no alert
};

TEST_F(DispatchTest, StatusDecidesBetweenAlertAndCase) {
    // Without a status, or with "error", the case is skipped and the message text is shown, empty
    // if there is none. Other statuses, even "ok" and "", run the case. An unknown or absent code
    // does nothing visible. An array or bare text has no status, so it ends in an empty alert.
    const Case cases[] = {
        {R"({"en":"UC","data":{"Chips":500}})", false, ""},
        {R"({"en":"UC","status":"error","message":"No chips","data":{"Chips":500}})", false, "No chips"},
        {R"({"en":"UC","status":"success","data":{"Chips":500}})", true, nullptr},
        {R"({"en":"UC","status":"ok","message":"fine","data":{"Chips":500}})", true, nullptr},
        {R"({"en":"UC","status":"","data":{"Chips":500}})", true, nullptr},
        {R"({"en":"NOPE","status":"success","data":{}})", false, nullptr},
        {R"({"status":"success"})", false, nullptr},
        {R"([1,2,3])", false, ""},
        {R"("text")", false, ""},
    };
    for (const auto& c : cases) {
        alerts.clear();
        ran.clear();
        // Cleared for each row, or the 500 left by an earlier row would hide a case that did not
        // run.
        gs->player.myProfile.userchips = 0;
        const int before = hidden;
        gs->OnReceiveData(json::parse(c.message));
        EXPECT_EQ(hidden, before + 1) << c.message;  // overlays go for every message
        EXPECT_EQ(playHidden, hidden) << c.message;
        EXPECT_EQ(ran.size(), c.runs ? 1u : 0u) << c.message;
        EXPECT_EQ(gs->player.myProfile.userchips, c.runs ? 500 : 0) << c.message;
        if (c.alert) {
            // This must be an ASSERT, since the next line would read past the end of an empty
            // list.
            ASSERT_EQ(alerts.size(), 1u) << c.message;
            EXPECT_EQ(alerts[0], c.alert) << c.message;
        } else {
            EXPECT_TRUE(alerts.empty()) << c.message;
        }
    }
}

TEST_F(DispatchTest, DisabledGsDoesNotDispatch) {
    // A message that arrives while the node is inactive is dropped, not kept: after reactivation
    // the list holds one run, not two.
    gsNode->setActive(false);
    gs->OnReceiveData(json::parse(R"({"en":"UC","status":"success","data":{"Chips":9}})"));
    EXPECT_TRUE(ran.empty());
    gsNode->setActive(true);
    gs->OnReceiveData(json::parse(R"({"en":"UC","status":"success","data":{"Chips":9}})"));
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(DispatchTest, ABrokenCaseStopsAloneAndTheNextMessageIsHandled) {
    // The data object below has no "rows" key, so at() throws. The exception must be caught inside
    // the dispatch and logged with the case's code.
    gs->setCase("LB", [](const Reply& r) { (void)r.data.at("rows").at(0); });  // throws on bad data
    gs->OnReceiveData(json::parse(R"({"en":"LB","status":"success","data":{}})"));
    EXPECT_TRUE(logged("\"LB\" could not be handled"));
    gs->OnReceiveData(json::parse(R"({"en":"UC","status":"success","data":{"Chips":3}})"));
    EXPECT_EQ(gs->player.myProfile.userchips, 3);
}

TEST_F(DispatchTest, CaseCodesNameEveryRegisteredCaseInOrder) {
    const auto before = gs->caseCodes();
    EXPECT_TRUE(std::is_sorted(before.begin(), before.end()));
    EXPECT_NE(std::find(before.begin(), before.end(), "UC"), before.end());
    EXPECT_NE(std::find(before.begin(), before.end(), "MMOF"), before.end());  // GS's own case
    gs->setCase("AAA", [](const Reply&) {});
    // Setting a null handler removes the case. One code was added and one removed, so the count at
    // the end equals the count at the start.
    gs->setCase("UC", nullptr);
    const auto after = gs->caseCodes();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), "AAA");
    EXPECT_EQ(std::find(after.begin(), after.end(), "UC"), after.end());
    EXPECT_EQ(after.size(), before.size());
}

TEST_F(DispatchTest, MaintenanceChangeMovesTheWindow) {
    // MMSFLAG is set off beforehand to show that the message moves the dates without switching
    // maintenance on.
    gs->connection._config.MMSFLAG = false;
    gs->OnReceiveData(
        {{"en", "MMOF"}, {"status", "success"},
         {"data", {{"MMSD", "2040-01-01T00:00:00Z"}, {"MMED", "2040-01-01T02:00:00Z"}, {"MMMSG", "Soon"}}}});
    EXPECT_EQ(gs->connection._config.MMMSG, "Soon");
    EXPECT_EQ(gs->connection._config.MMED - gs->connection._config.MMSD, std::chrono::hours{2});
    EXPECT_FALSE(gs->connection._config.MMSFLAG);
}

TEST(MaintenanceLabel, Table) {
    struct C {
        double s;
        const char* text;
    };
    // 90061 is 86400 + 3600 + 60 + 1, hence 1 day 01:01:01. Fractions are cut off, so 59.9 shows
    // 59 seconds. The day part appears only from one full day on, and takes a plural s above one.
    const C cases[] = {
        {90061, "Game under maintanance after : 1 day 01:01:01"},
        {93784, "Game under maintanance after : 1 day 02:03:04"},
        {3 * 86400 + 5, "Game under maintanance after : 3 days 00:00:05"},
        {59.9, "Game under maintanance after : 00:00:59"},
        {3600, "Game under maintanance after : 01:00:00"},
        {0, "Game under maintanance after : 00:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(GS::maintenanceLabel(c.s), c.text) << c.s;
}

// With a start date in the past there is nothing to count: both texts are cleared once and the
// maintenance screen appears under UIParent_ without a frame having to run.
TEST_F(DispatchTest, CountdownThenMaintenanceScreen) {
    std::vector<std::string> dash, play;
    gs->screens.dashboardMaintenanceText = [&](const std::string& t) { dash.push_back(t); };
    gs->screens.playMaintenanceText = [&](const std::string& t) { play.push_back(t); };
    auto parent = scene->root()->addChild<engine::Node>("UIParent");
    gs->templates.UIParent_ = parent;
    gs->templates.maintenancePrefeb = [](engine::Node& p) { return p.addChild<engine::Node>("MaintenanceUI"); };
    // The message cannot turn the flag on, so the test does it beforehand.
    gs->connection._config.MMSFLAG = true;
    gs->OnReceiveData({{"en", "MMOF"},
                       {"status", "success"},
                       {"data", {{"MMSD", "2000-01-01T00:00:00Z"}}}});  // already past
    EXPECT_EQ(dash, std::vector<std::string>{""});
    EXPECT_EQ(play, std::vector<std::string>{""});
    EXPECT_NE(parent->findChild("MaintenanceUI"), nullptr);
}

// Dates centuries away (an unreadable date reads as the year 1) are beyond the system clock's
// nanoseconds; the countdown still starts, or ends at once, without overflowing.
TEST_F(DispatchTest, CountdownFromFarDates) {
    // 1700-03-01 is the subtle row: it lies within 292 years of 1970, but its distance from today
    // does not fit in nanoseconds.
    const struct {
        const char* MMSD;
        bool screenAtOnce;
    } cases[] = {{"soon", true}, {"0001-01-01", true}, {"1700-03-01T00:00:00Z", true},
                 {"9999-12-31T23:59:59Z", false}, {"2300-01-01", false}};
    for (const auto& c : cases) {
        std::vector<std::string> dash;
        gs->screens.dashboardMaintenanceText = [&](const std::string& t) { dash.push_back(t); };
        auto parent = scene->root()->addChild<engine::Node>("UIParent");
        gs->templates.UIParent_ = parent;
        gs->templates.maintenancePrefeb = [](engine::Node& p) { return p.addChild<engine::Node>("MaintenanceUI"); };
        gs->connection._config.MMSFLAG = true;
        gs->OnReceiveData({{"en", "MMOF"}, {"status", "success"}, {"data", {{"MMSD", c.MMSD}}}});
        EXPECT_EQ(parent->findChild("MaintenanceUI") != nullptr, c.screenAtOnce) << c.MMSD;
        // Both kinds of row write exactly one text immediately: the cleared one if the start has
        // passed, otherwise the first label.
        ASSERT_EQ(dash.size(), 1u) << c.MMSD;
        if (!c.screenAtOnce) {
            EXPECT_NE(dash[0], "") << c.MMSD;
        }
        // Stops this row's countdown so that it does not carry over into the next one.
        gs->stopAllRoutines();
        parent->destroyImmediate();
    }
}

TEST_F(DispatchTest, CountdownTicksEverySecond) {
    std::vector<std::string> dash;
    gs->screens.dashboardMaintenanceText = [&](const std::string& t) { dash.push_back(t); };
    // The extra half second keeps each label away from a whole-second boundary, so a short delay
    // before the timer starts cannot change it.
    const auto start = std::chrono::system_clock::now() + std::chrono::milliseconds(2500);
    gs->connection._config.MMSD = std::chrono::time_point_cast<std::chrono::milliseconds>(start);
    gs->StartMaintananceTimer();
    ASSERT_EQ(dash.size(), 1u);
    EXPECT_EQ(dash[0].substr(dash[0].size() - 8), "00:00:02");
    // Virtual time moves 3.1 s here while hardly any real time passes. The labels still fall, so
    // the countdown must follow the scene's clock after its start and not read the system clock at
    // each tick.
    advance(3.1);
    ASSERT_EQ(dash.size(), 4u);  // 2.5, 1.5, 0.5 then cleared
    EXPECT_EQ(dash[2].substr(dash[2].size() - 8), "00:00:00");
    EXPECT_EQ(dash[3], "");
}

}  // namespace
