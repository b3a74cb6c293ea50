/*
 * Plays the opening of a gift box in a pop-up and then shows what it held. onAwake builds both
 * states at once, the closed box in giftObj and the hidden result in collectObj, and onStart fades
 * the group in. A tap on the box throws the lid off and, a second later, CollectObjOpen swaps the
 * two states; "collect" then destroys the pop-up. The dashboard gets ManageUIEventSys(false) for
 * the pop-up's whole life and true in onDestroy.
 */
#include "economy/extra_gift_ui.h"

#include "engine/tween.h"
#include "lobby/dashboard_ui.h"
#include "screens/popup_shell.h"
#include "state/gs.h"

std::shared_ptr<engine::Node> ExtraGiftUI::Create(engine::Node& parent) {
    return parent.addChild<ExtraGiftUI>("ExtraGiftUI");
}

void ExtraGiftUI::onAwake() {
    Inst = this;
    setSize(1280, 720);
    auto obj = screens::addPopup(*this, {.group = "Obj", .dim = screens::kStoreDim}).group;
    _Obj = obj;
    // The buttons hold a weak reference, so a press that arrives after the pop-up is gone does
    // nothing.
    auto click = [self = ref<ExtraGiftUI>()](const std::string& c) {
        if (auto s = self.lock()) s->OnUIClick(c);
    };
    auto window = screens::addPanel(*obj, "Window", 0, 0, 720, 480, screens::palette::panel, 26);
    screens::addPanel(*window, "Bar", 0, 200, 720, 80, screens::palette::purple, 26);
    screens::addLabel(*window, "Title", "Extra gift!", 0, 200, 600, 64, 38, screens::palette::gold)->setBold(true);

    auto gift = window->addChild<engine::Node>("GiftObj");
    giftObj = gift;
    auto box = screens::addButton(*gift, "GiftBtn", "gift", "", 0, -10, 200, 170, screens::palette::red, click);
    box->setCornerRadius(16);
    GiftBtn = box;
    // The ribbon covers the middle of the button; without this setting it would catch the taps
    // meant for the box.
    screens::addPanel(*box, "Ribbon", 0, 0, 36, 170, screens::palette::gold, 0)->setRaycastTarget(false);
    // The lid is a sibling of the box so that it can fly off alone. The box reaches up to y 75 and
    // the lid down to y 65, so they overlap by 10 and the lid must let taps through too. The bow
    // is the lid's child and moves with it.
    auto lid = screens::addPanel(*gift, "Lid", 0, 90, 230, 50, engine::Color::rgba8(170, 40, 40), 14);
    lid->setRaycastTarget(false);
    screens::addPanel(*lid, "Bow", 0, 30, 80, 34, screens::palette::gold, 17)->setRaycastTarget(false);
    GiftAnimator = lid;
    screens::addLabel(*gift, "Hint", "Tap the gift to open it", 0, -150, 600, 40, 26, screens::palette::textDim);

    auto collect = window->addChild<engine::Node>("CollectObj");
    // Hidden but fully built, so the two result texts can be written through their references
    // before the gift is opened.
    collect->setActive(false);
    collectObj = collect;
    screens::addIcon(*collect, "Coins", "coins", 0, 80, 150, 120);
    auto main = screens::addLabel(*collect, "MainTxt", "", 0, -20, 660, 70, 26);
    main->setRichText(false);
    _mainGiftText = main;
    auto extra = screens::addLabel(*collect, "ExtraTxt", "", 0, -80, 660, 40, 24, screens::palette::gold);
    extra->setRichText(false);
    _extraGiftText = extra;
    screens::addButton(*collect, "CollectBtn", "collect", "Collect", 0, -165, 240, 64, screens::palette::green, click);
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(false);
}

void ExtraGiftUI::onStart() {
    engine::Tween::value(shared_from_this(), 0, 1, 0.5f, [this](float v) {
        if (auto o = _Obj.lock()) o->setAlpha(v);
    });
}

void ExtraGiftUI::onDestroy() {
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(true);
    if (Inst == this) Inst = nullptr;
}

void ExtraGiftUI::OnUIClick(const std::string& str) {
    if (str == "gift") {
        auto btn = GiftBtn.lock();
        // The interactable flag also records that the gift has been opened: a second tap returns
        // here and cannot start the lid or the timer again.
        if (!btn || !btn->interactable()) return;
        btn->setInteractable(false);
        if (auto lid = GiftAnimator.lock()) {
            engine::Tween::localMove(lid, {60, 190, 0}, 0.6f)->setEasing(engine::Trans::Back, engine::Ease::Out);
            engine::Tween::rotate(lid, {0, 0, -25}, 0.6f);
        }
        // One second leaves the 0.6 s lid movement time to finish, with 0.4 s of rest before the
        // swap.
        invoke("CollectObjOpen", 1, [this] { CollectObjOpen(); });
    } else if (str == "collect") {
        // No further clean-up is needed here, as onDestroy gives the dashboard its input back and
        // clears Inst.
        destroy();
    }
}

// Reached through the timer set by the "gift" press. Both parts are switched together, so the box
// and the result are not shown at the same time.
void ExtraGiftUI::CollectObjOpen() {
    if (GS::Inst) GS::Inst->PlaySFX(2);
    if (auto g = giftObj.lock()) g->setActive(false);
    if (auto c = collectObj.lock()) c->setActive(true);
}
