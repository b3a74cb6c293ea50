#pragma once
// The desktop ads' house advert: a few seconds of our own promotion over everything, on real
// time. A rewarded advert grants its reward when its count ends and only then offers Close; an
// interstitial offers Close after a moment and closes by itself at the end. It reports each step
// to the desktop ads.
#include <functional>
#include <memory>

#include "engine/node.h"
#include "engine/ui/text.h"
#include "platform/ads_desktop.h"

class HouseAdPanel : public engine::Node {
public:
    using Report = std::function<void(platform::HouseAdEvent)>;
    static std::shared_ptr<HouseAdPanel> Open(engine::Node& root, bool rewarded, float seconds, Report report);
    // The prompt the desktop ads show through, opening the panel under `root`.
    static platform::DesktopAds::Prompt PromptUnder(engine::Ref<engine::Node> root, float seconds);

    void OnAdBtnClick(const std::string& command);
    bool rewardGranted() const { return rewarded_; }

    void onStart() override;
    void onDestroy() override;

private:
    void build();
    engine::Routine play();
    Report report_;
    bool rewardedKind_ = false;
    bool rewarded_ = false;
    float seconds_ = 5;
    engine::Ref<engine::Text> countTxt_;
    engine::Ref<engine::Node> closeBtn_;
};
