#include "screens/preloader.h"

#include <random>

#include "engine/time.h"
#include "screens/popup_shell.h"
#include "screens/style.h"
#include "screens/title_art.h"
#include "state/gs.h"

void Preloader::onAwake() {
    Inst = this;
    setSize(1280, 720);
    auto bg = addChild<engine::Node>("LoaderBG");
    bg->setSize(1280, 720);
    _loaderBG = bg;
    // Swallows every tap while something is loading.
    screens::addPopup(*bg, {.dim = 0.55f});

    auto art = bg->addChild<engine::Node>("Splash");
    art->setSize(1280, 720);
    screens::addTitleArt(*art);
    splashArt_ = art;

    auto spinner = bg->addChild<engine::Node>("Spinner");
    spinner->setSize(72, 72);
    const auto ring = screens::optionalSprite("UI/", "ring");
    auto track = spinner->addChild<engine::Image>("Track");
    track->setSprite(ring);
    track->setSize(72, 72);
    track->setColor(screens::palette::text.withAlpha(0.15f));
    auto arc = spinner->addChild<engine::Image>("Arc");
    arc->setSprite(ring);
    arc->setSize(72, 72);
    arc->setColor(screens::palette::gold);
    arc->setFillMethod(engine::FillMethod::Radial360);
    arc->setFillAmount(0.3f);
    spinner_ = arc;
    spinnerGroup_ = spinner;
    auto txt = screens::addLabel(*bg, "LoadTxt", loadindStr[0], 0, 0, 900, 60, 30);
    txt->setRichText(false);
    loadTxt = txt;
    placeIndicator(true);
}

void Preloader::onStart() { startRoutine(splash()); }

void Preloader::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

void Preloader::update() {
    if (auto s = spinner_.lock(); s && isShowing()) {
        auto e = s->localEulerAngles();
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
    endSplashArt();
    cancelInvoke("DisablePreloader");
}

void Preloader::HoldSplash(const std::string& text) {
    stopAllRoutines();
    cancelInvoke("DisablePreloader");
    if (auto bg = _loaderBG.lock()) bg->setActive(true);
    if (auto art = splashArt_.lock()) art->setActive(true);
    placeIndicator(true);
    if (auto s = spinnerGroup_.lock()) s->setActive(false);
    if (auto t = loadTxt.lock()) t->setText(text);
}

// The splash art belongs to the first wait only; later overlays only dim the screen, with the
// spinner in its middle.
void Preloader::endSplashArt() {
    auto art = splashArt_.lock();
    if (!art || !art->activeSelf()) return;
    art->setActive(false);
    placeIndicator(false);
}

void Preloader::placeIndicator(bool onSplash) {
    const float x = onSplash ? screens::kTitleColumnX : 0;
    if (auto s = spinnerGroup_.lock()) s->setLocalPosition(x, onSplash ? -120 : 30);
    if (auto t = loadTxt.lock()) {
        t->setLocalPosition(x, onSplash ? -205 : -50);
        t->setSize(onSplash ? 600 : 900, 60);
        t->setFontSize(onSplash ? 26 : 30);
    }
}

engine::Routine Preloader::splash() {
    if (auto bg = _loaderBG.lock()) {
        bg->setLocalScale(1);
        bg->setActive(true);
    }
    std::mt19937 pick{std::random_device{}()};
    // A server that never answers (not started, or another program holds its port) must not
    // leave the player before a spinner with no word of what is wrong.
    constexpr int kSecondsBeforeSayingSo = 8;
    for (int waited = 0;; ++waited) {
        const bool connected = GS::Inst && GS::Inst->wiring.socketConnected && GS::Inst->wiring.socketConnected();
        if (auto t = loadTxt.lock())
            t->setText(waited < kSecondsBeforeSayingSo ? loadindStr[pick() % 2] : kNoAnswerText);
        co_await engine::WaitRealSeconds{1};
        if (connected) break;
    }
    if (GS::Inst && GS::Inst->player.session != GameSession::None && signInStored && signInStored()) {
        // A stored login went out at once: the overlay stays up until the reply, or for the
        // usual 10 seconds when none comes, so the login screen's own button is reachable again.
        endSplashArt();
        EnablePreloader(10);
    } else {
        DisableLoader();
        if (splashEnded) splashEnded();
    }
}
