/*
 * Keeps the game's ad requests in counters and lists, and raises no event in answer to them. The
 * ready flags decide what the loaded queries return. A test moves things on through the methods
 * that play the SDK's part, which call the listeners that are set before they return. A usual
 * round is a load, the matching loaded call, a show, and then a close, watch or skip.
 */
#pragma once
// Ads for tests: the test decides what is loaded and plays the SDK's events; the fake records
// what the game asked for.
#include "platform/ads.h"

#include <vector>

namespace platform {

class FakeAds : public Ads {
public:
    void initialize(const std::string& appId) override { initializedWith = appId; }
    void loadBanner(const std::string& unitId, BannerPosition position, bool smart) override {
        bannerLoads.push_back(unitId);
        bannerPosition = position;
        bannerSmart = smart;
    }
    void showBanner(bool show) override { bannerShown = show; }
    void destroyBanner() override { ++bannersDestroyed; }
    // Only noted: the advert is not ready until interstitialLoadedNow is called or the flag is
    // set.
    void loadInterstitial(const std::string& unitId) override { interstitialLoads.push_back(unitId); }
    bool interstitialLoaded() const override { return interstitialReady; }
    void showInterstitial() override {
        // A show with nothing ready is not counted, and a ready advert is used up: two shows after
        // one load count as 1.
        if (interstitialReady) ++interstitialsShown;
        interstitialReady = false;
    }
    void destroyInterstitial() override { ++interstitialsDestroyed; }
    void loadRewardedVideo(const std::string& unitId) override { rewardedLoads.push_back(unitId); }
    bool rewardedVideoLoaded() const override { return rewardedReady; }
    void showRewardedVideo() override {
        if (rewardedReady) ++rewardedShown;
        rewardedReady = false;
    }

    // ---- the SDK's answers, played by the test
    void interstitialLoadedNow() {
        // Ready before the listener runs, so a show from inside it is counted.
        interstitialReady = true;
        if (onInterstitialLoaded) onInterstitialLoaded();
    }
    void rewardedLoadedNow() {
        rewardedReady = true;
        if (onRewardedLoaded) onRewardedLoaded();
    }
    void rewardedFailedNow() {
        rewardedReady = false;
        if (onRewardedFailed) onRewardedFailed("no fill");
    }
    void interstitialFailedNow() {
        interstitialReady = false;
        if (onInterstitialFailed) onInterstitialFailed("no fill");
    }
    // Raises Closed alone, without Opening, and does not check that an interstitial was shown.
    void closeInterstitial() {
        if (onInterstitialClosed) onInterstitialClosed();
    }
    // A shown video played to its end: opening, started, rewarded with `amount`, closed.
    void watchRewarded(double amount) {
        // The ready flag is neither read nor changed here; rewardedShown grows only through
        // showRewardedVideo.
        if (onRewardedOpening) onRewardedOpening();
        if (onRewardedStarted) onRewardedStarted();
        if (onRewarded) onRewarded(amount);
        if (onRewardedClosed) onRewardedClosed();
    }
    // A shown video closed before its reward.
    void skipRewarded() {
        if (onRewardedOpening) onRewardedOpening();
        if (onRewardedStarted) onRewardedStarted();
        if (onRewardedClosed) onRewardedClosed();
    }

    std::vector<std::string> bannerLoads;
    BannerPosition bannerPosition = BannerPosition::Top;
    bool bannerSmart = false;
    // Starts true, so showBanner(false) is the call that leaves a trace.
    bool bannerShown = true;
    int bannersDestroyed = 0;
    bool interstitialReady = false;
    bool rewardedReady = false;
    std::string initializedWith;
    std::vector<std::string> interstitialLoads;
    std::vector<std::string> rewardedLoads;
    int interstitialsShown = 0;
    int interstitialsDestroyed = 0;
    int rewardedShown = 0;
};

}  // namespace platform
