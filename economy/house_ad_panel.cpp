/*
 * Builds a full-screen advert panel on demand and drives it with one coroutine that starts in
 * onStart. The panel passes its progress to a single report callback: Opened once it is built,
 * Started when the coroutine begins, Rewarded for the rewarded kind, and Closed when it is
 * dismissed. The Close button and the end of an interstitial share one exit, OnAdBtnClick, which
 * gives the callback up, so Closed is reported at most once.
 */
#include "economy/house_ad_panel.h"

#include <cmath>

#include "engine/tween.h"
#include "screens/style.h"

// The fields are filled before build(), which reads rewardedKind_ to choose the caption. Opened is
// reported last, when the panel is complete.
std::shared_ptr<HouseAdPanel> HouseAdPanel::Open(engine::Node& root, bool rewarded, float seconds, Report report) {
    auto panel = root.addChild<HouseAdPanel>("HouseAdPanel");
    panel->rewardedKind_ = rewarded;
    panel->seconds_ = seconds;
    panel->report_ = std::move(report);
    panel->setAsLastSibling();
    panel->build();
    if (panel->report_) panel->report_(platform::HouseAdEvent::Opened);
    return panel;
}

platform::DesktopAds::Prompt HouseAdPanel::PromptUnder(engine::Ref<engine::Node> root, float seconds) {
    return [root, seconds](bool rewarded, std::function<void(platform::HouseAdEvent)> report) {
        auto r = root.lock();
        // With the root gone there is nowhere to show the advert, so Closed is reported at once
        // and the caller is not left waiting for an end.
        if (!r) {
            report(platform::HouseAdEvent::Closed);
            return;
        }
        Open(*r, rewarded, seconds, std::move(report));
    };
}

void HouseAdPanel::build() {
    setSize(1280, 720);
    auto bg = screens::addPanel(*this, "Backdrop", 0, 0, 1280, 720, screens::palette::feltDark, 0);
    screens::addPanel(*bg, "Frame", 0, 0, 1180, 620, screens::palette::felt, 36);
    screens::addLabel(*bg, "Kind", rewardedKind_ ? "Rewarded video" : "Advertisement", -430, 280, 260, 36, 20,
                      screens::palette::textDim, engine::TextAlign::MiddleLeft);
    auto title = screens::addLabel(*bg, "Headline", "Tonk Table", 0, 150, 900, 110, 86, screens::palette::gold);
    title->setBold(true);
    screens::addLabel(*bg, "Line", "Bring three friends to a private table tonight!", 0, 50, 1000, 60, 34);
    screens::addLabel(*bg, "Hint", "Create a table, share its code, deal the first hand.", 0, 0, 1000, 44, 24,
                      screens::palette::textDim);
    screens::addIcon(*bg, "Chips", "coins", -200, -130, 160, 130);
    screens::addIcon(*bg, "Chip", "chip", 0, -130, 110, 110);
    screens::addIcon(*bg, "Diamond", "diamond", 200, -130, 120, 120);
    auto count = screens::addLabel(*bg, "Count", "", 430, 280, 260, 36, 22, screens::palette::text,
                                   engine::TextAlign::MiddleRight);
    count->setRichText(false);
    countTxt_ = count;
    // The handler holds a weak reference, because the button belongs to the panel and a strong one
    // would keep the panel alive through its own child.
    auto close = screens::addButton(*bg, "CloseAdBtn", "close", "Close", 480, -270, 180, 60, screens::palette::grey,
                                    [self = ref<HouseAdPanel>()](const std::string& c) {
                                        if (auto s = self.lock()) s->OnAdBtnClick(c);
                                    });
    close->setActive(false);
    closeBtn_ = close;
}

void HouseAdPanel::onStart() { startRoutine(play()); }

engine::Routine HouseAdPanel::play() {
    if (report_) report_(platform::HouseAdEvent::Started);
    // An interstitial may be closed after a moment; a rewarded advert only once it has paid.
    const float closable = rewardedKind_ ? seconds_ : std::min(1.0f, seconds_);
    float left = seconds_;
    bool closeShown = false;
    while (left > 0) {
        // Rounding up keeps the text from reaching 0 while time remains: 4.9 left still reads "5
        // s".
        if (auto t = countTxt_.lock())
            t->setText((rewardedKind_ ? "Reward in " : "") + std::to_string(static_cast<int>(std::ceil(left))) + " s");
        if (!closeShown && seconds_ - left >= closable) {
            closeShown = true;
            if (auto b = closeBtn_.lock()) b->setActive(true);
        }
        co_await engine::WaitRealSeconds{0.1f};
        left -= 0.1f;
    }
    if (rewardedKind_) {
        // Set before the report, so a listener that asks rewardGranted() already gets true.
        rewarded_ = true;
        if (report_) report_(platform::HouseAdEvent::Rewarded);
        if (auto t = countTxt_.lock()) t->setText("Reward granted");
        if (auto b = closeBtn_.lock()) b->setActive(true);
    } else {
        // Our own advert does not hold the player once it has been shown.
        OnAdBtnClick("close");
    }
}

void HouseAdPanel::OnAdBtnClick(const std::string& command) {
    if (command != "close") return;
    // The callback is moved out first because onDestroy clears report_. Closed is then sent from
    // the local copy after destroy().
    auto report = std::move(report_);
    report_ = nullptr;
    destroy();
    if (report) report(platform::HouseAdEvent::Closed);
}

void HouseAdPanel::onDestroy() {
    // Taken down with the scene: the SDK hears of no closing the player did not do.
    report_ = nullptr;
}
