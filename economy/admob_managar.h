#pragma once
// AdmobManagar: the one advertising object of the run. It keeps an interstitial and a rewarded
// video loaded ahead of time, shows the interstitial once after the first login of a run and
// the video when the player asks for one, and hands a granted reward to the server once.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/node.h"
#include "platform/ads.h"

class AdmobManagar : public engine::Node {
public:
    static inline AdmobManagar* Inst = nullptr;
    // What the video pays: chips through GS::GetRewardBonus ("videoBonus"), or diamonds ("VB").
    enum class RewardKind { Chips, Diamonds };

    // The ids of the deployment settings: "adTesting", "adAppId", "adBannerUnitId",
    // "adInterstitialUnitId", "adRewardUnitId", and "adTestIds" {"appId", "banner",
    // "interstitial", "reward"} used while testing.
    AdmobManagar(std::shared_ptr<platform::Ads> ads, const nlohmann::json& settings);

    bool isTesting = false;
    std::string AN_appid, AN_bannerid, AN_interstialid, AN_rewadid;
    std::string appId, bannerUnitId, interstialUnitId, rewardUnitId;
    bool isRewarddd = false;
    double rewardAmount = 0;

    void ShowBanner(platform::BannerPosition _position, bool isSmart);
    void ShowHideBanner(bool isShow);
    void DestroyBanner();
    void ShowInterstial();
    void ShowRewardBasedVideo(RewardKind kind = RewardKind::Chips);
    bool isRewardAvailable() const;
    // Seconds before the server takes another video reward (0: now). A video is not started
    // before then: one that played and then earned nothing would cheat the player.
    int secondsToNextReward() const;
    bool internetAvail() const;

    void RequestInterstitial();
    void RequestRewardBasedVideo();
    void RequestBanner(platform::BannerPosition _pos, bool isSmart);
    void RewardAlert();

    void onAwake() override;
    void onStart() override;
    void onDestroy() override;

private:
    engine::Routine diamondReward();
    std::shared_ptr<platform::Ads> ads_;
    nlohmann::json testIds_;
    RewardKind rewardKind_ = RewardKind::Chips;  // of the video being shown
    bool hasBanner_ = false;
    double nextRewardAt_ = 0;  // real time
};
