/*
 * Connects the game to the ad layer. At start it picks one set of ids, hooks the ad callbacks and
 * requests an interstitial and a rewarded video. A reward passes through several steps: the show
 * call records its kind, the started, rewarded and closed callbacks work on a shared flag and
 * amount, and RewardAlert, half a second after the closing, claims it and sets the time before
 * which no further video starts. Without an ad object the calls do nothing, and showing an
 * interstitial or a video also needs a connection.
 */
#include "economy/admob_managar.h"

#include <cmath>

#include "engine/log.h"
#include "engine/time.h"
#include "lobby/dashboard_ui.h"
#include "protocol/event_codes.h"
#include "state/gs.h"

namespace {

// A missing key, a null or a value of another type reads as an empty string, where
// get<std::string>() on a non-string would throw.
std::string text(const nlohmann::json& obj, const char* key) {
    auto it = obj.is_object() ? obj.find(key) : obj.end();
    return obj.is_object() && it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

AdmobManagar::AdmobManagar(std::shared_ptr<platform::Ads> ads, const nlohmann::json& settings) : ads_(std::move(ads)) {
    if (settings.is_object()) {
        auto testing = settings.find("adTesting");
        // Only a JSON boolean true turns testing on; the string "true" or the number 1 leaves the
        // live ids in use.
        isTesting = testing != settings.end() && testing->is_boolean() && testing->get<bool>();
        if (auto t = settings.find("adTestIds"); t != settings.end()) testIds_ = *t;
    }
    AN_appid = text(settings, "adAppId");
    AN_bannerid = text(settings, "adBannerUnitId");
    AN_interstialid = text(settings, "adInterstitialUnitId");
    AN_rewadid = text(settings, "adRewardUnitId");
}

// The hooks look Inst up when called instead of capturing this, so a hook that outlives this node
// finds null and does nothing.
void AdmobManagar::onAwake() {
    Inst = this;
    // The dashboard's "freepoints" and the login's interstitial go through this object.
    if (GS::Inst)
        GS::Inst->screens.showInterstial = [] {
            if (Inst) Inst->ShowInterstial();
        };
    if (DashboardUI::Inst) {
        DashboardUI::Inst->isRewardAvailable = [] { return Inst && Inst->isRewardAvailable(); };
        DashboardUI::Inst->showRewardBasedVideo = [] {
            if (Inst) Inst->ShowRewardBasedVideo(RewardKind::Chips);
        };
    }
}

void AdmobManagar::onDestroy() {
    // The ad object is shared and may outlive this node, and several callbacks capture this, so
    // they are removed here.
    if (ads_) {
        ads_->onBannerLoaded = nullptr;
        ads_->onBannerFailed = nullptr;
        ads_->onInterstitialLoaded = nullptr;
        ads_->onInterstitialFailed = nullptr;
        ads_->onInterstitialOpening = nullptr;
        ads_->onInterstitialClosed = nullptr;
        ads_->onRewardedLoaded = nullptr;
        ads_->onRewardedFailed = nullptr;
        ads_->onRewardedOpening = nullptr;
        ads_->onRewardedStarted = nullptr;
        ads_->onRewarded = nullptr;
        ads_->onRewardedClosed = nullptr;
        ads_->onLeavingApplication = nullptr;
    }
    if (GS::Inst) GS::Inst->screens.showInterstial = nullptr;
    if (Inst == this) Inst = nullptr;
}

void AdmobManagar::onStart() {
    if (isTesting) {
        appId = text(testIds_, "appId");
        bannerUnitId = text(testIds_, "banner");
        interstialUnitId = text(testIds_, "interstitial");
        rewardUnitId = text(testIds_, "reward");
    } else {
        appId = AN_appid;
        bannerUnitId = AN_bannerid;
        interstialUnitId = AN_interstialid;
        rewardUnitId = AN_rewadid;
    }
    if (!ads_) return;
    // The callbacks go in before the two requests at the end, so an early load result already has
    // its handler.
    ads_->initialize(appId);
    ads_->onBannerLoaded = [] { engine::Log::info("ads: banner loaded"); };
    ads_->onBannerFailed = [](const std::string& m) { engine::Log::info("ads: banner failed to load: ", m); };
    ads_->onInterstitialLoaded = [] { engine::Log::info("ads: interstitial loaded"); };
    ads_->onInterstitialFailed = [](const std::string& m) {
        engine::Log::info("ads: interstitial failed to load: ", m);
    };
    ads_->onInterstitialOpening = [] { engine::Log::info("ads: interstitial opening"); };
    // An interstitial is used up once shown, so closing it loads the next. Without a connection
    // this is skipped, and ShowInterstial requests one later.
    ads_->onInterstitialClosed = [this] {
        engine::Log::info("ads: interstitial closed");
        if (internetAvail()) RequestInterstitial();
    };
    ads_->onRewardedLoaded = [] { engine::Log::info("ads: rewarded video loaded"); };
    ads_->onRewardedFailed = [](const std::string& m) { engine::Log::info("ads: rewarded video failed to load: ", m); };
    ads_->onRewardedOpening = [] { engine::Log::info("ads: rewarded video opening"); };
    // Clears the flag so that a reward left over from an earlier video cannot count for this one.
    ads_->onRewardedStarted = [this] {
        engine::Log::info("ads: rewarded video started");
        isRewarddd = false;
    };
    ads_->onRewarded = [this](double amount) {
        engine::Log::info("ads: rewarded video rewarded ", amount);
        rewardAmount = amount;
        isRewarddd = true;
    };
    ads_->onRewardedClosed = [this] {
        engine::Log::info("ads: rewarded video closed");
        if (isRewarddd) {
            // One reward per video, however often the SDK reports the closing.
            isRewarddd = false;
            invoke("RewardAlert", 0.5f, [this] { RewardAlert(); });
        }
        // The next video is loaded whether or not this one was watched to its reward.
        RequestRewardBasedVideo();
    };
    ads_->onLeavingApplication = [] { engine::Log::info("ads: leaving the application"); };
    RequestInterstitial();
    RequestRewardBasedVideo();
}

bool AdmobManagar::internetAvail() const { return GS::Inst && GS::Inst->internetAvail(); }

bool AdmobManagar::isRewardAvailable() const { return ads_ && ads_->rewardedVideoLoaded(); }

void AdmobManagar::RequestInterstitial() {
    if (!ads_) return;
    ads_->destroyInterstitial();
    ads_->loadInterstitial(interstialUnitId);
}

void AdmobManagar::RequestRewardBasedVideo() {
    if (ads_) ads_->loadRewardedVideo(rewardUnitId);
}

void AdmobManagar::RequestBanner(platform::BannerPosition _pos, bool isSmart) {
    if (!ads_) return;
    if (hasBanner_) ads_->destroyBanner();
    ads_->loadBanner(bannerUnitId, _pos, isSmart);
    // Means a banner was requested, not that it has loaded; a failed load leaves it set.
    hasBanner_ = true;
}

void AdmobManagar::ShowBanner(platform::BannerPosition _position, bool isSmart) {
    if (internetAvail()) RequestBanner(_position, isSmart);
}

void AdmobManagar::ShowHideBanner(bool isShow) {
    if (ads_ && hasBanner_) ads_->showBanner(isShow);
}

void AdmobManagar::DestroyBanner() {
    if (!ads_ || !hasBanner_) return;
    ads_->destroyBanner();
    hasBanner_ = false;
}

void AdmobManagar::ShowInterstial() {
    if (!ads_ || !internetAvail()) return;
    // With nothing loaded this call only starts a load; the interstitial is not shown when that
    // load finishes.
    if (ads_->interstitialLoaded()) ads_->showInterstitial();
    else RequestInterstitial();
}

// Rounds up, so 0.2 seconds left gives 1 and the result is 0 only once the time has passed.
int AdmobManagar::secondsToNextReward() const {
    const double left = nextRewardAt_ - engine::Time::realtimeSinceStartup();
    return left > 0 ? static_cast<int>(std::ceil(left)) : 0;
}

void AdmobManagar::ShowRewardBasedVideo(RewardKind kind) {
    if (!ads_ || !internetAvail() || !ads_->rewardedVideoLoaded()) return;
    if (const int wait = secondsToNextReward(); wait > 0) {
        GS::ShowToastMsg("Your next video reward is ready in " + CountOf(wait, "second") + ".", 2);
        return;
    }
    // The reward arrives later through callbacks that don't carry the kind, so it is stored before
    // the video starts.
    rewardKind_ = kind;
    ads_->showRewardedVideo();
}

void AdmobManagar::RewardAlert() {
    // An amount of zero or less still pays 1; for chips a fraction is rounded to the nearest whole
    // number, 2.6 to 3.
    if (rewardAmount <= 0) rewardAmount = 1;
    if (!GS::Inst) return;
    nextRewardAt_ = engine::Time::realtimeSinceStartup() + GS::Inst->connection._config.videoRewardSpacingSeconds;
    if (rewardKind_ == RewardKind::Diamonds) startRoutine(diamondReward());
    else GS::Inst->GetRewardBonus(static_cast<int64_t>(std::llround(rewardAmount)));
}

// As GS::GetRewardBonus waits for the connection before it sends, so does the diamond reward.
engine::Routine AdmobManagar::diamondReward() {
    co_await engine::WaitRealSeconds{1};
    while (GS::Inst && !GS::Inst->readyToSend()) co_await engine::WaitRealSeconds{0.1f};
    // GS is looked up again because it may have gone during the waits. The message is empty: the
    // video's amount is not sent for diamonds.
    if (GS::Inst) GS::Inst->SocketHandler_OnSocketEmit(transport::en::VB, nlohmann::json::object());
}
