/*
 * Shows a dimmed overlay with a turning ring for a limited time. Both are built hidden when the
 * node awakes; enabling shows them and schedules the lift, and disabling hides them early and
 * drops that schedule.
 */
#include "table/play_preloader.h"

#include "engine/tween.h"
#include "screens/popup_shell.h"
#include "screens/style.h"

void playPreloader::onAwake() {
    Inst = this;
    setSize(1280, 720);
    auto overlay = screens::addPopup(*this, {.backdrop = "Overlay", .dim = 0.35f}).backdrop;
    auto spin = overlay->addChild<engine::Image>("Spinner");
    spin->setSize(70, 70);
    spin->setSprite(screens::optionalSprite("UI/", "ring"));
    spin->setColor(screens::palette::gold);
    spin->setFillMethod(engine::FillMethod::Radial360);
    spin->setFillAmount(0.3f);
    spin->setRaycastTarget(false);
    spinner_ = spin;
    overlay->setActive(false);
    overlay_ = overlay;
    setLocalScale(1);
}

void playPreloader::onDestroy() {
    // The check keeps a newer overlay registered when an older one is destroyed after it.
    if (Inst == this) Inst = nullptr;
}

bool playPreloader::isShowing() const {
    auto o = overlay_.lock();
    return o && o->activeSelf();
}

void playPreloader::EnablePreloader(float time) {
    auto o = overlay_.lock();
    if (!o) return;
    // A call while the overlay is up does not restart the spin, so the ring does not jump back.
    if (!o->activeSelf()) {
        o->setActive(true);
        if (auto s = spinner_.lock()) {
            s->cancelTweens();
            s->setLocalEulerAngles({0, 0, 0});
            engine::Tween::rotate(s, {0, 0, -360}, 1)
                ->setTrans(engine::Trans::Linear)
                ->setLoop(engine::Loop::Restart)
                ->setIgnoreTimeScale();
        }
    }
    invoke("DisablePreloader", time, [this] { DisablePreloader(); });
}

void playPreloader::DisablePreloader() {
    // A timer left running could close a later showing too early.
    cancelInvoke("DisablePreloader");
    if (auto o = overlay_.lock()) o->setActive(false);
}
