#include "lobby/network_pre_loader.h"

#include "engine/log.h"
#include "screens/popup_shell.h"
#include "screens/style.h"
#include "state/gs.h"

void NetworkPreLoader::onAwake() {
    Inst = this;
    setSize(1280, 720);
    // Nothing below can be used without the server: the backdrop takes every tap.
    screens::addPopup(*this, {.dim = 0.6f});
    auto box = screens::addPanel(*this, "Box", 0, 10, 460, 300, screens::palette::panel, 26);
    const auto tower = screens::optionalSprite("UI/", "tower");
    // The whole tower faintly, and over it the part the fill has reached.
    auto track = box->addChild<engine::Image>("TowerTrack");
    track->setLocalPosition(0, 48);
    track->setSize(128, 128);
    track->setSprite(tower);
    track->setColor(screens::palette::text.withAlpha(0.18f));
    track->setRaycastTarget(false);
    auto icon = box->addChild<engine::Image>("NwTowerIcon");
    icon->setLocalPosition(0, 48);
    icon->setSize(128, 128);
    icon->setSprite(tower);
    icon->setColor(screens::palette::gold);
    icon->setFillMethod(engine::FillMethod::Vertical);
    icon->setFillOrigin(0);
    icon->setFillAmount(0);
    icon->setRaycastTarget(false);
    NwTowerIcon = icon;
    screens::addLabel(*box, "Title", "Connection lost", 0, -56, 420, 44, 32)->setBold(true);
    screens::addLabel(*box, "Hint", "Reconnecting to the server...", 0, -100, 420, 34, 22, screens::palette::textDim);
    setLocalScale(0);
}

void NetworkPreLoader::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

void NetworkPreLoader::update() {
    if (GS::Inst && GS::Inst->linkLost()) ShowNetworkError();
    else HideNetworkError();
}

void NetworkPreLoader::ShowNetworkError() {
    if (isShown()) return;
    // Each showing is logged, so that a report of the overlay coming back can be told from the log.
    engine::Log::info("network lost: the overlay is shown");
    setLocalScale(1);
    // Above whatever opened since the overlay was made (alerts, panels of other screens).
    setAsLastSibling();
    AnimateIcon(0);
    iconTween_ = engine::Tween::value(shared_from_this(), 0, 1, 3, [this](float v) { AnimateIcon(v); })
                     ->setEasing(engine::Trans::Sine, engine::Ease::InOut)
                     ->setLoop(engine::Loop::PingPong)
                     ->setIgnoreTimeScale();
}

void NetworkPreLoader::HideNetworkError() {
    if (localScale().x == 0) return;
    engine::Log::info("network back: the overlay is hidden");
    if (iconTween_) iconTween_->kill();
    iconTween_.reset();
    AnimateIcon(0);
    setLocalScale(0);
}

void NetworkPreLoader::AnimateIcon(float val) {
    if (auto icon = NwTowerIcon.lock()) icon->setFillAmount(val);
}
