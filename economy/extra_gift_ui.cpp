/*
 * Shows a gift box that the player taps open, then swaps it for a result page with a collect
 * button. onAwake builds both pages under one dimmed group with the result page inactive, and
 * onStart fades the group in. The tap on the box leads through OnUIClick to a delayed
 * CollectObjOpen, which exchanges the pages, and "collect" destroys the popup. The dashboard's
 * event handling is switched off for as long as the popup lives, so onAwake and onDestroy must
 * stay paired.
 */
#include "economy/extra_gift_ui.h"

#include "economy/economy_style.h"
#include "engine/tween.h"
#include "lobby/dashboard_ui.h"
#include "state/gs.h"

std::shared_ptr<engine::Node> ExtraGiftUI::Create(engine::Node& parent) { return parent.addChild<ExtraGiftUI>("ExtraGiftUI"); }

void ExtraGiftUI::onAwake() {
    Inst = this;
    setSize(1280, 720);
    auto obj = economy::addDimmedGroup(*this, "Obj");
    _Obj = obj;
    // Both buttons share this handler; the weak reference keeps a button from owning the popup
    // that owns it.
    auto click = [self = ref<ExtraGiftUI>()](const std::string& c) {
        if (auto s = self.lock()) s->OnUIClick(c);
    };
    auto window = lobby::addPanel(*obj, "Window", 0, 0, 720, 480, lobby::palette::panel, 26);
    lobby::addPanel(*window, "Bar", 0, 200, 720, 80, lobby::palette::purple, 26);
    lobby::addLabel(*window, "Title", "Extra gift!", 0, 200, 600, 64, 38, lobby::palette::gold)->setBold(true);

    auto gift = window->addChild<engine::Node>("GiftObj");
    giftObj = gift;
    auto box = lobby::addButton(*gift, "GiftBtn", "gift", "", 0, -10, 200, 170, lobby::palette::red, click);
    box->setCornerRadius(16);
    GiftBtn = box;
    lobby::addPanel(*box, "Ribbon", 0, 0, 36, 170, lobby::palette::gold, 0)->setRaycastTarget(false);
    auto lid = lobby::addPanel(*gift, "Lid", 0, 90, 230, 50, engine::Color::rgba8(170, 40, 40), 14);
    // The lid overlaps the top of the box by 10 units and is drawn over it, so it must let taps
    // through to the button.
    lid->setRaycastTarget(false);
    lobby::addPanel(*lid, "Bow", 0, 30, 80, 34, lobby::palette::gold, 17)->setRaycastTarget(false);
    GiftAnimator = lid;
    lobby::addLabel(*gift, "Hint", "Tap the gift to open it", 0, -150, 600, 40, 26, lobby::palette::textDim);

    auto collect = window->addChild<engine::Node>("CollectObj");
    collect->setActive(false);
    collectObj = collect;
    economy::addIcon(*collect, "Coins", "coins", 0, 80, 150, 120);
    auto main = lobby::addLabel(*collect, "MainTxt", "", 0, -20, 660, 70, 26);
    // Rich text is off so that markup characters in the text are shown as written.
    main->setRichText(false);
    _mainGiftText = main;
    auto extra = lobby::addLabel(*collect, "ExtraTxt", "", 0, -80, 660, 40, 24, lobby::palette::gold);
    extra->setRichText(false);
    _extraGiftText = extra;
    lobby::addButton(*collect, "CollectBtn", "collect", "Collect", 0, -165, 240, 64, lobby::palette::green, click);
    // onDestroy undoes this with true; another way out that skips it would leave the dashboard
    // switched off.
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(false);
}

void ExtraGiftUI::onStart() {
    engine::Tween::value(shared_from_this(), 0, 1, 0.5f, [this](float v) {
        if (auto o = _Obj.lock()) o->setAlpha(v);
    });
}

void ExtraGiftUI::onDestroy() {
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(true);
    // Cleared only if it still points here, so a popup created later keeps its own registration.
    if (Inst == this) Inst = nullptr;
}

void ExtraGiftUI::OnUIClick(const std::string& str) {
    if (str == "gift") {
        auto btn = GiftBtn.lock();
        // The button's interactable flag doubles as the "already opened" mark: a second tap stops
        // here and cannot schedule CollectObjOpen again.
        if (!btn || !btn->interactable()) return;
        btn->setInteractable(false);
        if (auto lid = GiftAnimator.lock()) {
            engine::Tween::localMove(lid, {60, 190, 0}, 0.6f)->setEasing(engine::Trans::Back, engine::Ease::Out);
            engine::Tween::rotate(lid, {0, 0, -25}, 0.6f);
        }
        // The lid's flight takes 0.6 s, so the one-second delay leaves it 0.4 s at rest before the
        // pages change.
        invoke("CollectObjOpen", 1, [this] { CollectObjOpen(); });
    } else if (str == "collect") {
        destroy();
    }
}

void ExtraGiftUI::CollectObjOpen() {
    if (GS::Inst) GS::Inst->PlaySFX(2);
    if (auto g = giftObj.lock()) g->setActive(false);
    if (auto c = collectObj.lock()) c->setActive(true);
}
