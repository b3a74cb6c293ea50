/*
 * Tests the process-wide set of platform services that the rest of the program reaches through
 * Services::current(). Before an install the slots hold working defaults, and install() replaces
 * them with the objects it is given. The slots are shared state, so the fixture resets them after
 * each test; otherwise fakes from one test would answer in the next.
 */
#include "platform/fakes.h"
#include "platform/reachability.h"
#include "platform/services.h"

#include <gtest/gtest.h>

namespace {

class ServicesTest : public ::testing::Test {
protected:
    void TearDown() override { platform::Services::reset(); }
};

TEST_F(ServicesTest, EverySlotIsUsableBeforeAnythingIsInstalled) {
    auto& s = platform::Services::current();
    ASSERT_TRUE(s.toast && s.browser && s.clipboard && s.device && s.reachability && s.vibration && s.screenSleep);
    s.toast->show("nobody sees this", 1);
    // The address is a valid one; the default browser still answers false because it opens
    // nothing.
    EXPECT_FALSE(s.browser->open("https://example.org/"));
    s.clipboard->setText("kept");
    EXPECT_EQ(s.clipboard->text(), "kept");
    EXPECT_EQ(s.device->appVersion(), platform::buildVersion());
    s.vibration->vibrate();
    s.screenSleep->setKeepScreenOn(true);
}

TEST_F(ServicesTest, InstalledFakesAnswerAndRecord) {
    platform::FakeServices fakes;
    // The fakes and the installed slots share the same objects, so a test sets answers and reads
    // records through fakes while the calls go through current().
    fakes.reachability->online = false;
    fakes.install();
    auto& s = platform::Services::current();
    s.toast->show("Copy success.", 1);
    s.vibration->vibrate();
    s.screenSleep->setKeepScreenOn(true);
    EXPECT_FALSE(s.reachability->reachable());
    ASSERT_EQ(fakes.toast->shown.size(), 1u);
    EXPECT_EQ(fakes.toast->shown[0].text, "Copy success.");
    EXPECT_EQ(fakes.toast->shown[0].durationCode, 1);
    EXPECT_EQ(fakes.vibration->count, 1);
    EXPECT_TRUE(fakes.screenSleep->keepOn);
    EXPECT_EQ(s.device->deviceId(), fakes.device->id);
}

TEST_F(ServicesTest, PartialInstallKeepsTheOtherSlotsUsable) {
    auto toast = std::make_shared<platform::FakeToast>();
    // Only the toast slot is filled in. install() has to put something usable in the others, or
    // callers, which don't check for null, would crash.
    platform::Services partial;
    partial.toast = toast;
    platform::Services::install(partial);
    auto& s = platform::Services::current();
    ASSERT_TRUE(s.browser && s.clipboard && s.device && s.reachability && s.vibration && s.screenSleep);
    s.toast->show("hello", 2);
    EXPECT_EQ(toast->shown.size(), 1u);
}

TEST(DesktopReachability, LoopbackCountsWhenAsked) {
    // Every Linux machine has its loopback interface up, with or without a network.
    EXPECT_TRUE(platform::DesktopReachability(true).reachable());
}

}  // namespace
