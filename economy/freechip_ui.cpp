#include "economy/freechip_ui.h"

#include "economy/admob_managar.h"
#include "economy/economy_style.h"
#include "engine/tween.h"
#include "state/gs.h"

std::shared_ptr<engine::Node> FreechipUI::Create(engine::Node& parent) { return parent.addChild<FreechipUI>("FreechipUI"); }

void FreechipUI::onAwake() {
    Inst = this;
    setSize(1280, 720);
    auto bg = economy::addDimmedGroup(*this, "BlurBG");
    _blurBG = bg;
    auto obj = bg->addChild<engine::Node>("Obj");
    obj->setLocalPosition(0, -450);
    _Obj = obj;
    auto click = [self = ref<FreechipUI>()](const std::string& c) {
        if (auto s = self.lock()) s->OnUIClick(c);
    };
    auto window = economy::addWindow(*obj, "Window", "Free diamonds", 640, 400, lobby::palette::gold, click);
    economy::addIcon(*window, "Diamond", "diamond", 0, 60, 110, 110);
    lobby::addLabel(*window, "Line", "Watch a short video and get free diamonds!", 0, -40, 580, 50, 26);
    lobby::addButton(*window, "WatchBtn", "watch", "Watch video", 0, -130, 280, 64, lobby::palette::green, click);
}

void FreechipUI::onStart() {
    if (auto o = _Obj.lock()) engine::Tween::localMove(o, {0, 0, 0}, 0.5f)->setEasing(engine::Trans::Bounce, engine::Ease::Out);
    engine::Tween::value(shared_from_this(), 0, 1, 0.5f, [this](float v) {
        if (auto bg = _blurBG.lock()) bg->setAlpha(v);
    });
}

void FreechipUI::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

void FreechipUI::OnUIClick(const std::string& str) {
    if (closing_) return;
    if (str == "watch") {
        // Diamonds only for a video actually watched: without one ready there is nothing to ask for.
        if (AdmobManagar::Inst && AdmobManagar::Inst->isRewardAvailable()) {
            AdmobManagar::Inst->ShowRewardBasedVideo(AdmobManagar::RewardKind::Diamonds);
        } else {
            GS::ShowToastMsg("Reward based video not available.Try again later.", 2);
        }
    } else if (str == "close") {
        closing_ = true;
        if (auto o = _Obj.lock()) engine::Tween::localMove(o, {0, -450, 0}, 0.3f)->setEasing(engine::Trans::Expo, engine::Ease::Out);
        engine::Tween::value(shared_from_this(), 1, 0, 0.4f, [this](float v) {
            if (auto bg = _blurBG.lock()) bg->setAlpha(v);
        });
        invoke("Close", 0.3f, [this] { destroy(); });
    }
}
