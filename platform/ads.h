#pragma once
// The mobile-ads SDK: a banner, a full-screen interstitial and a rewarded video, the last two
// loaded ahead of time and shown on request. Events arrive on the main thread through the
// listener members, in the SDK's order: loaded (or failed), opening, started (video), rewarded
// (video, only when watched long enough), closed.
#include <functional>
#include <string>

namespace platform {

enum class BannerPosition { Top, Bottom };

class Ads {
public:
    virtual ~Ads() = default;

    virtual void initialize(const std::string& appId) = 0;

    virtual void loadBanner(const std::string& /*unitId*/, BannerPosition, bool /*smartSize*/) {}
    virtual void showBanner(bool /*show*/) {}
    virtual void destroyBanner() {}

    virtual void loadInterstitial(const std::string& unitId) = 0;
    virtual bool interstitialLoaded() const = 0;
    virtual void showInterstitial() = 0;
    virtual void destroyInterstitial() {}

    virtual void loadRewardedVideo(const std::string& unitId) = 0;
    virtual bool rewardedVideoLoaded() const = 0;
    virtual void showRewardedVideo() = 0;

    // Listeners; any may stay empty.
    std::function<void()> onBannerLoaded;
    std::function<void(const std::string& message)> onBannerFailed;
    std::function<void()> onInterstitialLoaded;
    std::function<void(const std::string& message)> onInterstitialFailed;
    std::function<void()> onInterstitialOpening;
    std::function<void()> onInterstitialClosed;
    std::function<void()> onRewardedLoaded;
    std::function<void(const std::string& message)> onRewardedFailed;
    std::function<void()> onRewardedOpening;
    std::function<void()> onRewardedStarted;
    std::function<void(double amount)> onRewarded;
    std::function<void()> onRewardedClosed;
    std::function<void()> onLeavingApplication;
};

// No ad network at all: nothing ever loads, so nothing is ever shown.
class NoAds : public Ads {
public:
    void initialize(const std::string&) override {}
    void loadInterstitial(const std::string&) override {}
    bool interstitialLoaded() const override { return false; }
    void showInterstitial() override {}
    void loadRewardedVideo(const std::string&) override {}
    bool rewardedVideoLoaded() const override { return false; }
    void showRewardedVideo() override {}
};

}  // namespace platform
