/*
 * Shows notices through the toast service in a headless app and checks the overlay that draws
 * them: how long it stays, where it sits, and that it leaves markup and the pointer alone. Time
 * moves only through advance(), so the durations are tested without real waiting.
 */
#include "app/toast_overlay.h"
#include "engine/time.h"
#include "engine/ui/text.h"
#include "platform/services.h"
#include "tests/support/headless_app.h"

#include <gtest/gtest.h>

namespace {

support::HeadlessApp::Options withOverlay() {
    support::HeadlessApp::Options o;
    o.toastOverlay = true;
    return o;
}

TEST(ToastOverlay, ShowsTheNoticeAtTheBottomForItsDuration) {
    struct Case {
        int code;
        double seconds;
    };
    // Code 1 gives the long notice and the other two the short one.
    for (auto c : {Case{1, 3.5}, Case{2, 2.0}, Case{3, 2.0}}) {
        support::HeadlessApp app(withOverlay());
        platform::Services::current().toast->show("Copy success.", c.code);
        app.advance(0.5);
        EXPECT_TRUE(app.isVisible("ToastOverlay")) << c.code;
        EXPECT_EQ(app.drawnText("ToastText"), "Copy success.");
        auto box = app.find("ToastBox");
        // y grows downwards, so the centre must lie below 540 of 720.
        EXPECT_GT(app.screenCentre(*box).y, 720 * 0.75f);
        // Stops 0.1 s before the end, and the next step passes it by 0.1 s: for code 1, visible at
        // 3.4 s and gone at 3.6 s.
        app.advance(c.seconds - 0.5 - 0.1);
        EXPECT_TRUE(app.isVisible("ToastOverlay")) << c.code;
        app.advance(0.2);
        EXPECT_FALSE(app.isVisible("ToastOverlay")) << c.code;
    }
}

TEST(ToastOverlay, RunsOnRealTimeWhileTheGameIsPaused) {
    support::HeadlessApp app(withOverlay());
    engine::Time::setTimeScale(0);
    platform::Services::current().toast->show("paused", 2);
    app.advance(0.5);
    EXPECT_TRUE(app.isVisible("ToastOverlay"));
    app.advance(2);
    EXPECT_FALSE(app.isVisible("ToastOverlay"));
    // The time scale is global, so leaving it at 0 would stop scaled time in later tests.
    engine::Time::setTimeScale(1);
}

TEST(ToastOverlay, TextFromOutsideIsShownAsItIsWithoutMarkup) {
    support::HeadlessApp app(withOverlay());
    platform::Services::current().toast->show("<color=red>x</color>", 2);
    app.advance(0.5);
    EXPECT_EQ(app.drawnText("ToastText"), "<color=red>x</color>");
}

TEST(ToastOverlay, StaysAboveNodesAddedLater) {
    support::HeadlessApp app(withOverlay());
    app.scene().root()->addChild<engine::Node>("LateScreen");
    // The late node was added behind the overlay in the list; this step gives the overlay the
    // chance to become last again.
    app.advance(0.1);
    auto& root = *app.scene().root();
    EXPECT_EQ(root.children().back()->name(), "ToastOverlay");
}

TEST(ToastOverlay, DoesNotCatchThePointer) {
    support::HeadlessApp app(withOverlay());
    platform::Services::current().toast->show("in the way?", 1);
    app.advance(0.5);
    auto box = app.find("ToastBox");
    auto hit = app.scene().eventSystem().hitTest(app.screenCentre(*box));
    // Hitting nothing is fine, and so is hitting a node that is not part of the overlay.
    EXPECT_TRUE(!hit || !hit->isChildOf(app.find("ToastOverlay").get()));
}

}  // namespace
