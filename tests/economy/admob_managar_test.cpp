// The advertising object over the ads fake: what it loads at start, the interstitial, the banner,
// and the rewarded video whose reward reaches the server once, only when the video was watched.
#include "economy/admob_managar.h"
#include "economy/diamond_ui.h"
#include "economy/freechip_ui.h"
#include "tests/economy/economy_fixture.h"

namespace {

using nlohmann::json;

// Starts every test on the open dashboard, with the login answered. By then two interstitial loads
// and one video load are already recorded, so the counts in the tests build on those.
class AdsTest : public EconomyTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, because start() builds the scene from what the
        // fixtures prepare.
        EconomyTest::SetUp();
        start();
    }
    AdmobManagar& admob() { return *AdmobManagar::Inst; }
};

TEST_F(AdsTest, StartLoadsOneInterstitialAndOneVideoForTheConfiguredUnits) {
    EXPECT_EQ(videoAds->initializedWith, "app-id");
    // One at start; the login after the splash asks to show one, and with none loaded yet
    // fetches another instead.
    EXPECT_EQ(videoAds->interstitialLoads, (std::vector<std::string>{"interstitial-unit", "interstitial-unit"}));
    EXPECT_EQ(videoAds->interstitialsShown, 0);
    EXPECT_EQ(videoAds->rewardedLoads, (std::vector<std::string>{"reward-unit"}));
    EXPECT_FALSE(admob().isTesting);
}

// The load count tells the story: 2 after the start, 3 when a show finds nothing loaded, 4 when
// the shown one closes, and 5 when a show follows a failed load.
TEST_F(AdsTest, AnInterstitialIsShownWhenLoadedAndReplacedWhenClosed) {
    admob().ShowInterstial();  // nothing loaded yet: one is asked for instead
    EXPECT_EQ(videoAds->interstitialsShown, 0);
    EXPECT_EQ(videoAds->interstitialLoads.size(), 3u);
    videoAds->interstitialLoadedNow();
    admob().ShowInterstial();
    EXPECT_EQ(videoAds->interstitialsShown, 1);
    videoAds->closeInterstitial();
    EXPECT_EQ(videoAds->interstitialLoads.size(), 4u);

    // Offline, even a loaded interstitial isn't shown and closing fetches no replacement, so both
    // counts stay where they were.
    fakes.reachability->online = false;
    videoAds->interstitialLoadedNow();
    admob().ShowInterstial();
    videoAds->closeInterstitial();
    EXPECT_EQ(videoAds->interstitialsShown, 1);
    EXPECT_EQ(videoAds->interstitialLoads.size(), 4u);
    // A failed load is only logged; the next show asks again.
    fakes.reachability->online = true;
    videoAds->interstitialFailedNow();
    admob().ShowInterstial();
    EXPECT_EQ(videoAds->interstitialLoads.size(), 5u);
}

TEST_F(AdsTest, TheBannerIsRequestedOnlyOnlineAndCanBeHiddenAndDestroyed) {
    fakes.reachability->online = false;
    admob().ShowBanner(platform::BannerPosition::Bottom, true);
    EXPECT_TRUE(videoAds->bannerLoads.empty());
    admob().ShowHideBanner(false);
    EXPECT_TRUE(videoAds->bannerShown);  // no banner to hide

    fakes.reachability->online = true;
    admob().ShowBanner(platform::BannerPosition::Bottom, true);
    EXPECT_EQ(videoAds->bannerLoads, (std::vector<std::string>{"banner-unit"}));
    EXPECT_EQ(videoAds->bannerPosition, platform::BannerPosition::Bottom);
    EXPECT_TRUE(videoAds->bannerSmart);
    // Asking for a banner while one exists destroys the old one before loading the new one, so two
    // never overlap.
    admob().ShowBanner(platform::BannerPosition::Top, false);  // the old one goes first
    EXPECT_EQ(videoAds->bannersDestroyed, 1);
    admob().ShowHideBanner(false);
    EXPECT_FALSE(videoAds->bannerShown);
    admob().DestroyBanner();
    // The second call finds no banner and does nothing: one destroyed by the replacement and one
    // here make 2.
    admob().DestroyBanner();
    EXPECT_EQ(videoAds->bannersDestroyed, 2);
}

TEST_F(AdsTest, AWatchedVideoSendsItsRewardOnceAfterASecondAndAHalf) {
    // With no video loaded, the click must answer with a toast instead of doing nothing visible.
    DashboardUI::Inst->OnDashboardBtnClick("freepoints");
    EXPECT_EQ(videoAds->rewardedShown, 0);
    EXPECT_EQ(toasts().back(), "No reward video is available right now. Please try again later.");

    videoAds->rewardedLoadedNow();
    DashboardUI::Inst->OnDashboardBtnClick("freepoints");
    ASSERT_EQ(videoAds->rewardedShown, 1);
    videoAds->watchRewarded(10);
    // The repeated closing must not queue a second reward; the single videoBonus counted further
    // down depends on that.
    if (videoAds->onRewardedClosed) videoAds->onRewardedClosed();  // an SDK that reports the closing twice
    EXPECT_EQ(videoAds->rewardedLoads.size(), 3u);                 // the next video is on its way
    // The two steps straddle the delay of 1.5 seconds: nothing is sent at 1.4, and the request has
    // gone out by 1.6.
    advance(1.4);
    EXPECT_TRUE(sentWith("videoBonus").empty());
    advance(0.2);
    auto bonus = sentWith("videoBonus");
    ASSERT_EQ(bonus.size(), 1u);
    EXPECT_EQ(bonus[0], (json{{"reward", 10}}));
    // Counted before the wait so that a toast shown too early, on sending instead of on the
    // server's answer, would be noticed.
    const size_t shown = toasts().size();
    advance(3);
    EXPECT_EQ(sentWith("videoBonus").size(), 1u);
    EXPECT_EQ(toasts().size(), shown) << "nothing is said before the server answers";
    // The login gave 12,500 chips, so the bonus of 1,000 brings the label to 13,500. Label and
    // toast change only with this answer.
    answer("videoBonus", {{"Chips", 1000}, {"totalChips", 13500}});
    EXPECT_EQ(DashboardUI::Inst->userChip->text(), "13,500");
    EXPECT_EQ(toasts().back(), "1,000 added to your account.");
    // An error answer carries its text in the message and appears as an alert, not as a toast.
    answer("videoBonus", json::object(), "error", "No more video rewards today. Come back tomorrow!");
    EXPECT_EQ(lastAlertText(), "No more video rewards today. Come back tomorrow!");
}

// Whether a video pays depends on its being watched, not on the amount: a watched video with
// reward 0 is sent as 1, while a skipped one sends nothing.
TEST_F(AdsTest, AVideoClosedEarlyPaysNothingAndAZeroRewardPaysOne) {
    struct Case {
        const char* what;
        std::function<void()> play;
        std::vector<json> sent;
    };
    const Case cases[] = {
        {"closed early", [&] { videoAds->skipRewarded(); }, {}},
        {"zero reward", [&] { videoAds->watchRewarded(0); }, {json{{"reward", 1}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share one fixture, so the record of sent messages is emptied and the load
        // count is taken afresh; otherwise the second case would see traces of the first.
        sent.clear();
        const size_t loads = videoAds->rewardedLoads.size();
        videoAds->rewardedLoadedNow();
        admob().ShowRewardBasedVideo();
        c.play();
        advance(2);
        EXPECT_EQ(sentWith("videoBonus"), c.sent);
        // A skipped video is used up just like a watched one, so either way exactly one new load
        // follows.
        EXPECT_EQ(videoAds->rewardedLoads.size(), loads + 1);
    }
}

TEST_F(AdsTest, TheRewardWaitsForTheReconnection) {
    videoAds->rewardedLoadedNow();
    admob().ShowRewardBasedVideo();
    videoAds->watchRewarded(25);
    // The connection drops before the delay has run out, so the reward comes due while nothing can
    // be sent.
    connected = false;
    advance(3);
    EXPECT_TRUE(sentWith("videoBonus").empty());
    connected = true;
    // The reward is held, not dropped, and leaves within 0.2 seconds of the reconnection without a
    // new delay. A count of one shows that the wait didn't pile up repeats.
    advance(0.2);
    EXPECT_EQ(sentWith("videoBonus").size(), 1u);
}

TEST_F(AdsTest, FreeDiamondsComeOnlyWithAWatchedVideo) {
    // The server's DS answer opens the diamond store, and its free button leads on to the reward
    // screen. Each step gets 0.6 seconds before the next one relies on its screen.
    answer("DS", json::array());
    advance(0.6);
    DiamondUI::Inst->OnDiamondUIBtnClick("free");
    advance(0.6);
    ASSERT_TRUE(FreechipUI::Inst);
    // Without a loaded video the button only explains itself, and the reward screen stays usable
    // for the next attempts.
    FreechipUI::Inst->OnUIClick("watch");
    EXPECT_EQ(toasts().back(), "No reward video is available right now. Please try again later.");
    EXPECT_EQ(videoAds->rewardedShown, 0);

    videoAds->rewardedLoadedNow();
    FreechipUI::Inst->OnUIClick("watch");
    ASSERT_EQ(videoAds->rewardedShown, 1);
    videoAds->skipRewarded();
    advance(2);
    EXPECT_TRUE(sentWith("VB").empty());

    videoAds->rewardedLoadedNow();
    FreechipUI::Inst->OnUIClick("watch");
    videoAds->watchRewarded(1);
    advance(2);
    // The request carries no amount, although the video reported 1. The number of diamonds comes
    // from the server's answer.
    EXPECT_EQ(sentWith("VB"), (std::vector<json>{json::object()}));
    EXPECT_TRUE(sentWith("videoBonus").empty());  // diamonds, not the dashboard's chips
    // The login gave 12 diamonds, so the new total is 13.
    answer("VB", {{"rewardDiamonds", 1}, {"totalCoins", 13}});
    EXPECT_EQ(toasts().back(), "You got 1 diamond as a reward.");
    EXPECT_EQ(DashboardUI::Inst->userDiamond->text(), "13");
}

TEST_F(AdsTest, TheWaitForTheNextRewardShowsBeforeTheVideoNotAfter) {
    // Set before the reward screen opens, so the 30-second spacing already applies to the first
    // video.
    gs->connection._config.videoRewardSpacingSeconds = 30;
    answer("DS", json::array());
    advance(0.6);
    DiamondUI::Inst->OnDiamondUIBtnClick("free");
    advance(0.6);
    ASSERT_TRUE(FreechipUI::Inst);
    videoAds->rewardedLoadedNow();
    FreechipUI::Inst->OnUIClick("watch");
    videoAds->watchRewarded(1);
    advance(2);
    ASSERT_EQ(sentWith("VB").size(), 1u);
    // No VB answer has been pushed yet, so the countdown runs from the client's side and doesn't
    // wait for the server.
    EXPECT_EQ(FreechipUI::Inst->watchTxt.lock()->text(), "Next video in 29 s");

    // A video is loaded on purpose: the refusal that follows can then come only from the waiting
    // time, not from a missing video.
    videoAds->rewardedLoadedNow();
    FreechipUI::Inst->OnUIClick("watch");
    EXPECT_EQ(videoAds->rewardedShown, 1) << "no video the server would not pay for";
    EXPECT_EQ(toasts().back(), "Your next video reward is ready in 29 seconds.");
    // After these 29 seconds the wait is over and the label returns to its normal text. The video
    // loaded during the wait wasn't used up by the refused click, so the next click shows it
    // without another load.
    advance(29);
    EXPECT_EQ(FreechipUI::Inst->watchTxt.lock()->text(), "Watch video");
    FreechipUI::Inst->OnUIClick("watch");
    EXPECT_EQ(videoAds->rewardedShown, 2);
}

}  // namespace
