/*
 * Offers a rewarded video in a pop-up that rises from below. onAwake builds the window and keeps
 * the group and the moving part, which onStart raises and "close" lowers again. update keeps the
 * button's caption in step with the time AdmobManagar reports until the next reward. A press on
 * "watch" starts a video if one is ready and otherwise shows a toast; nothing is added to the
 * wallet here.
 */
#include "economy/freechip_ui.h"

#include "economy/admob_managar.h"
#include "screens/popup_shell.h"
#include "state/gs.h"

std::shared_ptr<engine::Node> FreechipUI::Create(engine::Node& parent) {
    return parent.addChild<FreechipUI>("FreechipUI");
}

void FreechipUI::onAwake() {
    Inst = this;
    setSize(1280, 720);
    auto click = [self = ref<FreechipUI>()](const std::string& c) {
        if (auto s = self.lock()) s->OnUIClick(c);
    };
    auto shell = screens::addPopup(*this, {.group = "BlurBG",
                                           .dim = screens::kStoreDim,
                                           .rises = true,
                                           .panel = "Window",
                                           .title = "Free diamonds",
                                           .w = 640,
                                           .h = 400,
                                           .look = screens::storeLook(screens::palette::gold),
                                           .onClose = click});
    // Both parts are kept because riseIn and sinkOut animate them separately: the group fades
    // while the part moves.
    _blurBG = shell.group;
    _Obj = shell.part;
    auto window = shell.panel;
    screens::addIcon(*window, "Diamond", "diamond", 0, 60, 110, 110);
    screens::addLabel(*window, "Line", "Watch a short video and get free diamonds!", 0, -40, 580, 50, 26);
    auto watch = screens::addButton(*window, "WatchBtn", "watch", "Watch video", 0, -130, 280, 64,
                                    screens::palette::green, click);
    // Kept so that update can rewrite the caption.
    watchTxt = screens::buttonLabel(*watch);
}

void FreechipUI::onStart() { screens::riseIn(*this, _blurBG, _Obj); }

void FreechipUI::update() {
    // Without an AdmobManagar the wait counts as 0 and the plain caption stays. A wait of 12 gives
    // "Next video in 12 s". The button itself is not disabled, so a press during the wait still
    // reaches OnUIClick.
    const int wait = AdmobManagar::Inst ? AdmobManagar::Inst->secondsToNextReward() : 0;
    if (auto t = watchTxt.lock()) t->setText(wait > 0 ? "Next video in " + std::to_string(wait) + " s" : "Watch video");
}

void FreechipUI::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

void FreechipUI::OnUIClick(const std::string& str) {
    // Once "close" has been pressed, further presses are ignored while the window sinks, so no
    // video starts from a closing screen and the closing runs once.
    if (closing_) return;
    if (str == "watch") {
        // Diamonds only for a video actually watched: without one ready there is nothing to ask for.
        if (AdmobManagar::Inst && AdmobManagar::Inst->isRewardAvailable()) {
            AdmobManagar::Inst->ShowRewardBasedVideo(AdmobManagar::RewardKind::Diamonds);
        } else {
            GS::ShowToastMsg("No reward video is available right now. Please try again later.", 2);
        }
    } else if (str == "close") {
        closing_ = true;
        // The node must outlive the animation it runs, so it is destroyed in the callback, when
        // the window is out of sight.
        screens::sinkOut(*this, _blurBG, _Obj, [this] { destroy(); });
    }
}
