/*
 * Plays a timed level announcement that needs no input. Show creates the popup or reuses the open
 * one, onAwake builds it invisible, and onStart runs animation(), which ends by destroying the
 * node.
 */
#include "lobby/level_up.h"

#include "engine/tween.h"
#include "screens/popup_shell.h"
#include "screens/style.h"

std::shared_ptr<LevelUP> LevelUP::Show(engine::Node& parent, int level) {
    auto popup = Inst.lock();
    if (!popup || popup->isPendingDestroy()) popup = parent.addChild<LevelUP>("LevelUP");
    // On a reused popup only the text changes; the animation is not restarted, so the new level
    // shows just for the time left.
    if (auto t = popup->levelTxt.lock()) t->setText("Level " + std::to_string(level));
    return popup;
}

void LevelUP::onAwake() {
    Inst = ref<LevelUP>();
    setSize(1280, 720);
    setAlpha(0);
    screens::addPopup(*this, {.dim = 0.55f});
    auto group = addChild<engine::Node>("Burst");
    group->setLocalScale(0);
    burst = group;
    // Rays behind the badge, each a long thin bar turned around the middle.
    for (int i = 0; i < 8; ++i) {
        auto ray = screens::addPanel(*group, "Ray" + std::to_string(i), 0, 0, 520, 26,
                                     screens::palette::gold.withAlpha(0.35f), 13);
        // Each bar passes through the middle and points both ways, so eight turns from 0 to 157.5
        // degrees give sixteen evenly spaced tips.
        ray->setLocalEulerAngles({0, 0, 22.5f * static_cast<float>(i)});
    }
    screens::addPanel(*group, "Badge", 0, 0, 300, 300, screens::palette::gold, 150);
    screens::addPanel(*group, "Inner", 0, 0, 268, 268, screens::palette::panel, 134);
    screens::addLabel(*group, "Title", "LEVEL UP!", 0, 48, 260, 60, 38, screens::palette::gold)->setBold(true);
    auto level = screens::addLabel(*group, "LevelTxt", "", 0, -30, 260, 80, 52, screens::palette::text);
    level->setBold(true);
    levelTxt = level;
}

void LevelUP::onStart() { startRoutine(animation()); }

void LevelUP::onDestroy() {
    if (Inst.lock().get() == this) Inst = {};
}

engine::Routine LevelUP::animation() {
    auto self = as<engine::Node>();
    engine::Tween::alpha(self, 1, 0.2f);
    if (auto b = burst.lock())
        engine::Tween::scale(b, 1, kGrowSeconds)->setEasing(engine::Trans::Back, engine::Ease::Out);
    // Counts from the start of the growth: 0.5 + 1.8 = 2.3 seconds, then a 0.5 second fade.
    co_await engine::WaitRealSeconds{kGrowSeconds + kStaySeconds};
    engine::Tween::alpha(self, 0, kFadeSeconds)->onComplete([r = ref<LevelUP>()] {
        if (auto p = r.lock()) p->CompleteAnimation();
    });
}

void LevelUP::CompleteAnimation() { destroy(); }
