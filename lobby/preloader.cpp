/*
 * Covers the screen while something is loading, at first with splash art and later as a plain
 * dimmed wait. onAwake builds the overlay, then onStart launches the splash routine, which checks
 * the connection about once a second and ends by signing in or uncovering the screen below.
 * EnablePreloader raises the overlay again with a time limit; DisableLoader takes it down and
 * cancels that limit.
 */
#include "lobby/preloader.h"

#include <random>

#include "engine/time.h"
#include "lobby/lobby_style.h"
#include "lobby/login_ui.h"
#include "state/gs.h"

void Preloader::onAwake() {
    Inst = this;
    setSize(1280, 720);
    auto bg = addChild<engine::Node>("LoaderBG");
    bg->setSize(1280, 720);
    _loaderBG = bg;
    // Swallows every tap while something is loading.
    lobby::addBackdrop(*bg, "Dim", 0.55f);

    auto art = bg->addChild<engine::Node>("Splash");
    art->setSize(1280, 720);
    auto felt = lobby::addPanel(*art, "Felt", 0, 0, 1280, 720, lobby::palette::felt, 0);
    lobby::addPanel(*felt, "Glow", 0, 40, 900, 420, lobby::palette::feltDark, 210);
    auto title = lobby::addLabel(*art, "Title", "Tonk Table", 0, 120, 900, 140, 96, lobby::palette::gold);
    title->setBold(true);
    lobby::addLabel(*art, "Subtitle", "Spreads, hits and layoffs for two or four players", 0, 30, 900, 50, 28,
                    lobby::palette::textDim);
    splashArt_ = art;

    // Spinner and text hang on the background, not on the splash art, so they stay when the art is
    // hidden. The 0.8 fill leaves a gap that makes the turning visible.
    auto spin = lobby::addPanel(*bg, "Spinner", 0, -150, 64, 64, lobby::palette::gold, 32);
    spin->setFillMethod(engine::FillMethod::Radial360);
    spin->setFillAmount(0.8f);
    spinner_ = spin;
    auto txt = lobby::addLabel(*bg, "LoadTxt", loadindStr[0], 0, -230, 900, 60, 30);
    txt->setRichText(false);
    loadTxt = txt;
}

void Preloader::onStart() { startRoutine(splash()); }

void Preloader::onDestroy() {
    // A newer instance may have taken Inst over; the old one must not clear it.
    if (Inst == this) Inst = nullptr;
}

void Preloader::update() {
    if (auto s = spinner_.lock(); s && isShowing()) {
        auto e = s->localEulerAngles();
        // One full turn a second in unscaled time, whatever the game's time scale: a frame of 0.05
        // s turns it by 18 degrees.
        s->setLocalEulerAngles({e.x, e.y, e.z - 360.0f * engine::Time::unscaledDeltaTime()});
    }
}

bool Preloader::isShowing() const {
    auto bg = _loaderBG.lock();
    return bg && bg->activeSelf();
}

bool Preloader::isSplashShowing() const {
    auto art = splashArt_.lock();
    return isShowing() && art && art->activeSelf();
}

void Preloader::EnablePreloader(float time) {
    if (auto bg = _loaderBG.lock()) bg->setActive(true);
    if (auto t = loadTxt.lock()) t->setText(loadindStr[0]);
    invoke("DisablePreloader", time, [this] { DisablePreloader(); });
}

void Preloader::DisableLoader() {
    if (auto bg = _loaderBG.lock()) bg->setActive(false);
    // The splash art belongs to the first wait only; later overlays only dim the screen.
    if (auto art = splashArt_.lock()) art->setActive(false);
    cancelInvoke("DisablePreloader");
}

engine::Routine Preloader::splash() {
    if (auto bg = _loaderBG.lock()) {
        bg->setLocalScale(1);
        bg->setActive(true);
    }
    std::mt19937 pick{std::random_device{}()};
    for (;;) {
        // Read before the wait, so the splash lasts at least a second, and one more second after
        // the connection is first seen.
        const bool connected = GS::Inst && GS::Inst->socketConnected && GS::Inst->socketConnected();
        if (auto t = loadTxt.lock()) t->setText(loadindStr[pick() % 2]);
        co_await engine::WaitRealSeconds{1};
        if (connected) break;
    }
    if (GS::Inst && GS::Inst->session != GameSession::None && LoginUI::Inst) {
        // A stored login: sign in at once and keep the overlay up until the reply, or for the
        // usual 10 seconds when none comes, so the login screen's own button is reachable again.
        LoginUI::Inst->LoginUser();
        if (auto art = splashArt_.lock()) art->setActive(false);
        EnablePreloader(10);
    } else {
        DisableLoader();
        if (LoginUI::Inst && LoginUI::Inst->autoSignIn) LoginUI::Inst->OnLoginBtnClick("facebook");
    }
}
