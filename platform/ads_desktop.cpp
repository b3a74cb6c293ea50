/*
 * Turns a load into a flag and a show into one call of the prompt. A load answers its listener
 * before it returns, and fails until both a prompt is set and initialize has run. A show uses up
 * its flag, so each further advert needs a new load, and it holds off both kinds of advert until
 * the prompt reports Closed.
 */
#include "platform/ads_desktop.h"

#include <memory>

namespace platform {

void DesktopAds::loadInterstitial(const std::string&) {
    if (!prompt_ || !initialized_) {
        if (onInterstitialFailed) onInterstitialFailed(initialized_ ? "no advert can be shown" : "ads are not set up");
        return;
    }
    interstitialLoaded_ = true;
    if (onInterstitialLoaded) onInterstitialLoaded();
}

void DesktopAds::loadRewardedVideo(const std::string&) {
    if (!prompt_ || !initialized_) {
        if (onRewardedFailed) onRewardedFailed(initialized_ ? "no advert can be shown" : "ads are not set up");
        return;
    }
    rewardedLoaded_ = true;
    if (onRewardedLoaded) onRewardedLoaded();
}

void DesktopAds::showInterstitial() {
    if (!interstitialLoaded_ || showing_) return;
    interstitialLoaded_ = false;
    show(false);
}

void DesktopAds::showRewardedVideo() {
    if (!rewardedLoaded_ || showing_) return;
    rewardedLoaded_ = false;
    show(true);
}

void DesktopAds::show(bool rewarded) {
    showing_ = true;
    // Each event is passed on at most once, and none after Closed.
    auto seen = std::make_shared<unsigned>(0);
    prompt_(rewarded, [this, rewarded, seen](HouseAdEvent e) {
        // The event's number picks a bit: Opened 1, Started 2, Rewarded 4, Closed 8. After Opened
        // and Closed the mask is 9, so a late Rewarded finds the 8 set and is dropped.
        const unsigned bit = 1u << static_cast<unsigned>(e);
        if ((*seen & bit) || (*seen & (1u << static_cast<unsigned>(HouseAdEvent::Closed)))) return;
        *seen |= bit;
        switch (e) {
            case HouseAdEvent::Opened:
                if (rewarded ? onRewardedOpening : onInterstitialOpening)
                    (rewarded ? onRewardedOpening : onInterstitialOpening)();
                break;
            case HouseAdEvent::Started:
                if (rewarded && onRewardedStarted) onRewardedStarted();
                break;
            case HouseAdEvent::Rewarded:
                if (rewarded && onRewarded) onRewarded(rewardAmount_);
                break;
            case HouseAdEvent::Closed:
                // Cleared before the listener runs, so a listener that loads and shows the next
                // advert from here is not turned away.
                showing_ = false;
                if (rewarded ? onRewardedClosed : onInterstitialClosed)
                    (rewarded ? onRewardedClosed : onInterstitialClosed)();
                break;
        }
    });
}

}  // namespace platform
