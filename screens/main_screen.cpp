/*
 * Shows and hides a full-size screen through its own scale and the alpha of its fade group.
 * Derived screens call addFadeGroup first, since showScreen and hideIfShown do nothing without the
 * group; scale 0 is what isShown reads as hidden.
 */
#include "screens/main_screen.h"

#include "engine/tween.h"
#include "state/gs.h"

namespace screens {

engine::Node& MainScreen::addFadeGroup() {
    setSize(1280, 720);
    setLocalScale(0);
    auto ui = addChild<engine::Node>("UI");
    ui->setSize(1280, 720);
    ui->setAlpha(0);
    ui->setActive(false);
    UI_ = ui;
    return *ui;
}

void MainScreen::onEnable() {
    GS::OnOpenUI.add(this, [this](const std::string& s) { OpenUI(s); });
}

void MainScreen::onDisable() { GS::OnOpenUI.remove(this); }

void MainScreen::onDestroy() { GS::OnOpenUI.remove(this); }

void MainScreen::showScreen(float fadeSeconds, float delay) {
    auto ui = UI_.lock();
    if (!ui) return;
    setLocalScale(1);
    ui->setActive(true);
    // A fade-out still running would write the same alpha as the new fade.
    cancelTweens();
    engine::Tween::value(shared_from_this(), 0, 1, fadeSeconds, [this](float v) { OnAlphaUpdate(v); })
        ->setDelay(delay)
        ->setEasing(engine::Trans::Expo, engine::Ease::Out);
}

void MainScreen::hideIfShown() {
    auto ui = UI_.lock();
    if (!ui || !isShown()) return;
    cancelTweens();
    // Starts from the current alpha, so hiding a half-faded screen does not jump. The scale stays
    // 1 until DisableScreen, so isShown remains true during the fade.
    engine::Tween::value(shared_from_this(), ui->alpha(), 0, 0.3f, [this](float v) { OnAlphaUpdate(v); })
        ->setEasing(engine::Trans::Expo, engine::Ease::In)
        ->onComplete([this] { DisableScreen(); });
}

void MainScreen::OnAlphaUpdate(float val) {
    if (auto ui = UI_.lock()) ui->setAlpha(val);
}

void MainScreen::DisableScreen() {
    setLocalScale(0);
    // A screen scaled to nothing must not catch taps meant for the one shown.
    if (auto ui = UI_.lock()) ui->setActive(false);
}

}  // namespace screens
