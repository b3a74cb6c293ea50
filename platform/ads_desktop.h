#pragma once
// The desktop's ads: no ad network, our own house advert instead. Loading always succeeds; a
// shown advert is drawn by the game's house-ad panel (the prompt), which reports back how it
// went, and the events reach the listeners in the SDK's order.
#include "platform/ads.h"

namespace platform {

enum class HouseAdEvent { Opened, Started, Rewarded, Closed };

class DesktopAds : public Ads {
public:
    // Shows the advert (`rewarded`: the video kind, skippable only after its reward); the panel
    // calls `report` as it goes, ending with Closed.
    using Prompt = std::function<void(bool rewarded, std::function<void(HouseAdEvent)> report)>;

    explicit DesktopAds(double rewardAmount = 1) : rewardAmount_(rewardAmount) {}
    void setPrompt(Prompt prompt) { prompt_ = std::move(prompt); }

    void initialize(const std::string&) override { initialized_ = true; }
    void loadInterstitial(const std::string& unitId) override;
    bool interstitialLoaded() const override { return interstitialLoaded_; }
    void showInterstitial() override;
    void destroyInterstitial() override { interstitialLoaded_ = false; }
    void loadRewardedVideo(const std::string& unitId) override;
    bool rewardedVideoLoaded() const override { return rewardedLoaded_; }
    void showRewardedVideo() override;

private:
    void show(bool rewarded);
    Prompt prompt_;
    double rewardAmount_;
    bool initialized_ = false;
    bool interstitialLoaded_ = false;
    bool rewardedLoaded_ = false;
    bool showing_ = false;
};

}  // namespace platform
