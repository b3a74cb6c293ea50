/*
 * Runs the daily bonus screen from the spin to the collected prize. onAwake builds everything,
 * with the prize panel parked off screen, and onStart records where the wheel and that panel start
 * and end. When the wheel stops, OnSpinComplete slides both into place, and the end of the panel's
 * slide starts the coins and the counter together. Later can close the screen until the wheel has
 * stopped; after that the collect button closes it. collected_ blocks further clicks once either
 * has been accepted.
 */
#include "economy/roulete_ui.h"

#include <cmath>

#include "economy/spin_wheel.h"
#include "engine/tween.h"
#include "lobby/dashboard_ui.h"
#include "protocol/event_codes.h"
#include "screens/escape_closes.h"
#include "screens/popup_shell.h"
#include "screens/preloader.h"
#include "state/gs.h"

namespace {

// The prize panel is 500 wide, so centred at 900 it begins at 650, just past the canvas edge at
// 640.
constexpr float kWheelTargetX = -300, kCollectStartX = 900, kCollectTargetX = 330;
// Where the dashboard's header lies (its centre; 100 high across the canvas).
constexpr float kTitleBarY = 310;

// The point a share of the way along a polyline, measured by its points.
engine::Vec3 alongPath(const std::vector<engine::Vec3>& path, float t) {
    if (path.empty()) return {};
    if (path.size() == 1 || t <= 0) return path.front();
    if (t >= 1) return path.back();
    // Each stretch between two points gets an equal share of t, whatever its length. With 5
    // points, t = 0.6 gives f = 2.4, so the result lies 0.4 of the way from point 2 to point 3.
    const float f = t * static_cast<float>(path.size() - 1);
    const size_t i = static_cast<size_t>(f);
    const float u = f - static_cast<float>(i);
    const engine::Vec3 a = path[i], b = path[std::min(i + 1, path.size() - 1)];
    return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u};
}

}  // namespace

std::shared_ptr<engine::Node> RouleteUI::Create(engine::Node& parent) {
    return parent.addChild<RouleteUI>("RouleteUI");
}

void RouleteUI::OpenOverDashboard() {
    // Inst is set in onAwake and cleared in onDestroy, so a second call while the wheel is open
    // does nothing.
    if (Inst || !DashboardUI::Inst) return;
    Create(*DashboardUI::Inst);
}

void RouleteUI::onAwake() {
    Inst = this;
    setSize(1280, 720);
    auto bg = screens::addPopup(*this, {.group = "BG", .dim = screens::kStoreDim}).group;
    _BG = bg;
    // The wheel has no panel of its own: its title and Later sit on a bar of their own over the
    // dashboard's header, so the dimmed names and buttons of that header do not show through.
    screens::addPanel(*bg, "TitleBar", 0, kTitleBarY, 1280, 100, screens::palette::panel, 0);
    screens::addLabel(*bg, "Title", "Daily Bonus", 0, kTitleBarY, 600, 60, 42, screens::palette::gold)->setBold(true);
    // Putting the spin off keeps it due: the server offers it again at the next sign-in.
    auto later = screens::addButton(*bg, "LaterBtn", "later", "Later", 540, kTitleBarY, 160, 56, screens::palette::grey,
                                    [self = ref<RouleteUI>()](const std::string&) {
                                        if (auto r = self.lock()) r->PutOff();
                                    });
    later->addChild<screens::EscapeCloses>("EscapeCloses");
    laterBtn_ = later;

    auto wheelGroup = bg->addChild<engine::Node>("WheelObj");
    wheelGroup->setLocalPosition(0, -20);
    _wheelObj = wheelGroup;
    auto wheel = wheelGroup->addChild<SpinWheel>("SpinWheel");
    wheel->onSpinComplete = [self = ref<RouleteUI>()](int32_t p) {
        if (auto r = self.lock()) r->OnSpinComplete(p);
    };
    // An empty node that only marks where the wheel slides to; onStart reads its position, and the
    // coins start from it.
    auto wheelRef = bg->addChild<engine::Node>("WheelObjRef");
    wheelRef->setLocalPosition(kWheelTargetX, -20);
    _wheelObjRef = wheelRef;

    auto collect = screens::addPanel(*bg, "CollectObj", kCollectStartX, -20, 500, 520, screens::palette::panel, 26);
    _collectObj = collect;
    screens::addPanel(*collect, "Bar", 0, 220, 500, 80, screens::palette::purple, 26);
    screens::addLabel(*collect, "Won", "You won", 0, 220, 460, 60, 34)->setBold(true);
    screens::addIcon(*collect, "Coins", "coins", 0, 110, 150, 120);
    auto bonus = screens::addLabel(*collect, "SpinBonusTxt", "0", 0, 10, 460, 70, 58, screens::palette::gold);
    bonus->setBold(true);
    spinBonusTxt = bonus;
    screens::addLabel(*collect, "TotalLabel", "Bonus", -80, -60, 220, 40, 24, screens::palette::textDim);
    totalSpinTxt = screens::addLabel(*collect, "TotalSpinTxt", "0", 110, -60, 200, 40, 28, screens::palette::text);
    auto click = [self = ref<RouleteUI>()](const std::string& c) {
        if (auto r = self.lock()) r->OnCollectBonusBtnClick(c);
    };
    auto share =
        screens::addButton(*collect, "ShareBtn", "share", "Share", -115, -170, 200, 64, screens::palette::blue, click);
    shareTxt = screens::buttonLabel(*share);
    screens::addButton(*collect, "CollectBtn", "collect", "Collect", 115, -170, 200, 64, screens::palette::green,
                       click);
    auto collectRef = bg->addChild<engine::Node>("CollectObjRef");
    collectRef->setLocalPosition(kCollectTargetX, -20);
    _collectObjRef = collectRef;

    // The coin path: from the wheel's place, up over the middle, down onto the counter.
    for (engine::Vec3 p : {engine::Vec3{kWheelTargetX, -20, 0}, engine::Vec3{-120, 260, 0}, engine::Vec3{180, 260, 0},
                           engine::Vec3{kCollectTargetX, -10, 0}}) {
        // The number comes from the list's size before the push, so the points are named CurveRef0
        // to CurveRef3 in path order.
        auto point = bg->addChild<engine::Node>("CurveRef" + std::to_string(_curvespinRef.size()));
        point->setLocalPosition(p);
        _curvespinRef.push_back(point);
    }
    // Added last so the coins draw over the wheel and the panel. flyingCoins counts this node's
    // children, so nothing but coins belongs in it.
    coinLayer_ = bg->addChild<engine::Node>("Coins");
}

void RouleteUI::onStart() {
    auto pos = [](const engine::Ref<engine::Node>& r) { return r.lock() ? r.lock()->localPosition() : engine::Vec3{}; };
    // Entry 0 is the start and entry 1 the target. They must be read before anything moves, and
    // OnSpinComplete skips the slides until both are there.
    wheelObjs = {pos(_wheelObj), pos(_wheelObjRef)};
    collectObjs = {pos(_collectObj), pos(_collectObjRef)};
    // onDestroy makes the opposite call, so however the screen closes the dashboard gets its
    // setting back.
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(false);
    engine::Tween::value(shared_from_this(), 0, 1, 1.0f, [this](float v) {
        if (auto bg = _BG.lock()) bg->setAlpha(v);
    });
}

void RouleteUI::onDestroy() {
    if (DashboardUI::Inst) DashboardUI::Inst->ManageUIEventSys(true);
    // A newer screen may have taken Inst over, and closing this one must not clear it.
    if (Inst == this) Inst = nullptr;
}

std::shared_ptr<SpinWheel> RouleteUI::wheel() const {
    auto w = _wheelObj.lock();
    return w ? w->findChild<SpinWheel>("SpinWheel") : nullptr;
}

void RouleteUI::PutOff() {
    // spun_ turns true only when the wheel stops, so putting off still works before that and is
    // refused once a prize is shown.
    if (collected_ || spun_) return;
    collected_ = true;
    destroy();
}

void RouleteUI::OnSpinComplete(int32_t PrizeValue) {
    // The amount counted up is the server's bonus when it is above 0, otherwise the value of the
    // segment. A bonus of 1150 stops the wheel on 1200, yet the counter runs to 1150.
    spun_ = true;
    if (auto b = laterBtn_.lock()) b->setActive(false);  // a prize won is collected, not put off
    // What the server pays is its own choice; the wheel shows the segment nearest to it.
    _prize = GS::Inst && GS::Inst->player.dailySpinBonus > 0 ? GS::Inst->player.dailySpinBonus : PrizeValue;
    if (auto w = _wheelObj.lock(); w && wheelObjs.size() == 2)
        engine::Tween::localMove(w, wheelObjs[1], 0.5f)->setEasing(engine::Trans::Expo, engine::Ease::Out);
    // The coins wait for this slide to end, so that they fly to a counter that is already in
    // place.
    if (auto c = _collectObj.lock(); c && collectObjs.size() == 2)
        engine::Tween::localMove(c, collectObjs[1], 0.5f)
            ->setEasing(engine::Trans::Expo, engine::Ease::Out)
            ->onComplete([self = ref<RouleteUI>()] {
                if (auto r = self.lock()) r->GenerateSpinPath();
            });
}

void RouleteUI::GenerateSpinPath() {
    // The scene is flat and drawn by one camera: the reference points' world positions are
    // already on this screen's plane.
    std::vector<engine::Vec3> points;
    // Points that no longer exist are left out, and the curve is built from the rest in their
    // order.
    for (const auto& r : _curvespinRef)
        if (auto p = r.lock()) points.push_back(p->position());
    _spinpath = GS::AddCurve(points, 20);
    // The routine takes its own copy of the path and runs alongside the two-second count below.
    startRoutine(CoinCollectAnimation(_spinpath));
    engine::Tween::value(shared_from_this(), 0, static_cast<float>(_prize), 2.0f, [this](float v) {
        CollectValueUpdate(v);
    })->setTrans(engine::Trans::Linear);
}

void RouleteUI::CollectValueUpdate(float val) {
    // The cast drops the fraction, so 499.7 is shown as 499 on the way up.
    const std::string shown = FormatNumber(static_cast<int64_t>(val));
    if (auto t = spinBonusTxt.lock()) t->setText(shown);
    if (auto t = totalSpinTxt.lock()) t->setText(shown);
}

std::shared_ptr<engine::Node> RouleteUI::makeCoin() {
    auto layer = coinLayer_.lock();
    if (!layer) return nullptr;
    // A coin from the template must also go under the coin layer, or flyingCoins would miss it.
    if (GS::Inst && GS::Inst->templates.coincollectPrefeb) return GS::Inst->templates.coincollectPrefeb(*layer);
    return screens::addIcon(*layer, "Coin", "coin", 0, 0, 84, 84);
}

engine::Routine RouleteUI::CoinCollectAnimation(std::vector<engine::Vec3> path) {
    if (GS::Inst) GS::Inst->PlaySFX(2);
    // The first coin leaves at once and the other 13 at steps of 0.1 s, so the last starts after
    // 1.3 s and lands at about 2.8 s.
    for (int i = 0; i < 14; ++i) {
        if (i > 0) co_await engine::WaitSeconds{0.1f};
        auto coin = makeCoin();
        // Without the layer there is nowhere to put a coin, so the routine ends here.
        if (!coin) co_return;
        coin->setName("Coin");
        if (auto start = _wheelObjRef.lock()) coin->setPosition(start->position());
        // The path is copied into each tween because the coins still fly after the routine has
        // ended and its own copy is gone.
        engine::Tween::value(coin, 0, 1, 1.5f, [c = engine::Ref<engine::Node>(coin), path](float t) {
            if (auto n = c.lock()) n->setPosition(alongPath(path, t));
        })->setEasing(engine::Trans::Expo, engine::Ease::Out);
        // This tween lasts exactly as long as the flight, and its end removes the coin. Changing
        // one duration without the other would cut the flight short or leave the coin resting at
        // the counter.
        engine::Tween::scale(coin, 0.35f, 1.5f)
            ->setEasing(engine::Trans::Expo, engine::Ease::Out)
            ->onComplete([c = engine::Ref<engine::Node>(coin)] {
                if (auto n = c.lock()) n->destroy();
            });
        engine::Tween::sequence(coin)
            ->append(engine::Tween::rotate(coin, {0, 80, 0}, 0.4f)->setEasing(engine::Trans::Expo, engine::Ease::In))
            ->append(engine::Tween::rotate(coin, {0, 0, 0}, 0.8f)->setEasing(engine::Trans::Expo, engine::Ease::Out));
    }
}

int RouleteUI::flyingCoins() const {
    auto layer = coinLayer_.lock();
    if (!layer) return 0;
    int n = 0;
    // A destroyed coin can still be among the children for a while, so those already marked are
    // not counted.
    for (const auto& c : layer->children())
        if (!c->isPendingDestroy()) ++n;
    return n;
}

void RouleteUI::OnCollectBonusBtnClick(const std::string& str) {
    if (collected_) return;
    if (str == "share") {
        // The label's text is also the state: "Share" means not shared yet, and any other text
        // stops a second share.
        auto label = shareTxt.lock();
        if (!label || label->text() != "Share" || !GS::Inst || !GS::Inst->wiring.socialLogin) return;
        GS::Inst->wiring.socialLogin->shareLink(
            {GS::Inst->getShareRateUrl(), "Tonk Table", "Stunning animation and graphics: a must-try."},
            [self = ref<RouleteUI>()](const platform::SocialShareResult& r) {
                if (auto s = self.lock()) s->ShareCallback(r);
            });
    } else if (str == "collect") {
        if (!GS::Inst) return;
        // Set before sending, so a quick second click cannot send the collect event twice. Without
        // GS the method has already returned and the button stays usable.
        collected_ = true;
        auto label = shareTxt.lock();
        const bool shared = label && label->text() != "Share";
        GS::Inst->SocketHandler_OnSocketEmit(transport::en::CSB, {{"fbshare", shared}});
        GS::Inst->player.isDailyBonus = false;
        destroy();
        if (Preloader::Inst) Preloader::Inst->EnablePreloader(10);
    }
}

void RouleteUI::ShareCallback(const platform::SocialShareResult& result) {
    // An answer without a raw result counts as a failure too, and the label stays "Share" so the
    // player can try again.
    if (result.cancelled || !result.error.empty() || result.rawResult.empty()) return;
    // This text is what makes the later collect send fbshare as true.
    if (auto label = shareTxt.lock()) label->setText("100");
}
