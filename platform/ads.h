#pragma once
// The mobile-ads SDK: a full-screen interstitial and a rewarded video, each loaded ahead of time
// and shown on request. Events arrive on the main thread through the listener members.
#include <functional>
#include <string>

namespace platform {

class Ads {
public:
    virtual ~Ads() = default;

    virtual void initialize(const std::string& appId) = 0;

    virtual void loadInterstitial(const std::string& unitId) = 0;
    virtual bool interstitialLoaded() const = 0;
    virtual void showInterstitial() = 0;

    virtual void loadRewardedVideo(const std::string& unitId) = 0;
    virtual bool rewardedVideoLoaded() const = 0;
    virtual void showRewardedVideo() = 0;

    // Listeners; any may stay empty.
    std::function<void()> onInterstitialLoaded;
    std::function<void(const std::string& message)> onInterstitialFailed;
    std::function<void()> onInterstitialClosed;
    std::function<void()> onRewardedLoaded;
    std::function<void(const std::string& message)> onRewardedFailed;
    std::function<void()> onRewardedStarted;
    std::function<void(double amount)> onRewarded;
    std::function<void()> onRewardedClosed;
};

// The desktop has no ad network: nothing ever loads, so nothing is ever shown.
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
