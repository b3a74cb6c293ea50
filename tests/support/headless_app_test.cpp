/*
 * Tests the headless client itself, so that the tests built on it can rely on it. They cover the
 * virtual clock, finding and tapping nodes, a clean start for each app, and plain GETs ending in
 * the scripted web. Each test builds its own app and moves time with advance().
 */
#include "engine/time.h"
#include "engine/ui/button.h"
#include "tests/support/headless_app.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadlessApp, AdvanceRunsWholeFramesOfASixtiethOfASecond) {
    struct Case {
        double seconds;
        long long frames;
    };
    for (auto c : {Case{0, 0}, Case{1.0 / 60, 1}, Case{0.5, 30}, Case{1, 60}, Case{0.01, 1}, Case{2.5, 150}}) {
        support::HeadlessApp app;
        // The engine's counter is compared as a difference, so its value after construction
        // doesn't matter.
        long long before = engine::Time::frameCount();
        app.advance(c.seconds);
        EXPECT_EQ(app.frames(), c.frames) << c.seconds;
        EXPECT_EQ(engine::Time::frameCount() - before, c.frames) << c.seconds;
    }
}

TEST(HeadlessApp, GameTimeFollowsTheVirtualClock) {
    support::HeadlessApp app;
    double start = engine::Time::time();
    app.advance(2);
    EXPECT_NEAR(engine::Time::time() - start, 2.0, 1e-3);
}

TEST(HeadlessApp, FindsNodesByPathAndByNameAndTapsThem) {
    support::HeadlessApp app;
    auto panel = app.scene().root()->addChild<engine::Node>("Panel");
    auto button = panel->addChild<engine::Button>("Ok");
    button->setSize(100, 40);
    button->setLocalPosition(200, -100);
    std::string pressed;
    button->onClick = [&](const std::string& command) { pressed = command; };
    button->setCommand("ok");
    app.advance(0.1);

    EXPECT_EQ(app.find("Panel/Ok"), button);
    EXPECT_EQ(app.find("Ok"), button);
    EXPECT_EQ(app.find<engine::Button>("Ok"), button);
    EXPECT_EQ(app.find("Nothing"), nullptr);
    auto centre = app.screenCentre(*button);
    // The canvas is 1280x720 with the root at its middle, (640, 360). Node y grows upwards and
    // screen y downwards, so a local y of -100 lands at 460.
    EXPECT_FLOAT_EQ(centre.x, 640 + 200);
    EXPECT_FLOAT_EQ(centre.y, 360 + 100);

    EXPECT_TRUE(app.tap("Ok"));
    EXPECT_EQ(pressed, "ok");
    EXPECT_EQ(app.audio().played(), std::vector<int>{0});

    // Only the parent is switched off, so the button must count as hidden through its ancestors.
    panel->setActive(false);
    EXPECT_FALSE(app.isVisible("Ok"));
    EXPECT_FALSE(app.tap("Ok"));
    EXPECT_FALSE(app.tap("Nothing"));
}

TEST(HeadlessApp, EachAppStartsWithFreshFakesAndPreferences) {
    std::filesystem::path first;
    {
        support::HeadlessApp app;
        first = app.prefsDir();
        EXPECT_TRUE(std::filesystem::exists(first));
        // The toast goes through the global services and is then looked for in the app's own fake,
        // which shows that the two are the same.
        platform::Services::current().toast->show("one", 2);
        EXPECT_EQ(app.platform().toast->shown.size(), 1u);
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    // Built only after the inner scope has ended, because both apps use the same process-wide
    // services and preferences.
    support::HeadlessApp again;
    EXPECT_NE(again.prefsDir(), first);
    EXPECT_TRUE(again.platform().toast->shown.empty());
}

TEST(HeadlessApp, PlainGetsGoToTheScriptedWebWhichServesTheProbe) {
    auto settings = support::HeadlessApp::defaultSettings();
    settings["_internetCheckUrl"] = "http://127.0.0.1:9/probe";
    support::HeadlessApp::Options options;
    options.settings = settings;
    support::HeadlessApp app(options);
    app.advance(2);
    EXPECT_GE(app.web().requestCount("http://127.0.0.1:9/probe"), 1);
    // rfind with position 0 matches only at the start, so this is a prefix check.
    for (const auto& url : app.web().requested()) EXPECT_EQ(url.rfind("http://127.0.0.1", 0), 0u) << url;
}

}  // namespace
