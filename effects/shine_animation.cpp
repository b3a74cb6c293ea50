/*
 * Runs a loop of pause and sweep. scheduleStart waits a random time, StartAnim activates the
 * hidden band, and the band's onEnable starts its movement and fade. When the movement completes,
 * ShineAnimComplet deactivates the band and schedules the next round. The band's active flag
 * doubles as the playing state.
 */
#include "effects/shine_animation.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/tween.h"
#include "engine/ui/image.h"

namespace {

constexpr float kSweepSeconds = 0.6f;

std::mt19937& randomSource() {
    static std::mt19937 source{std::random_device{}()};
    return source;
}

// The band of light: from the left edge of the object to the right, brightest half way.
class ShineSweep : public engine::Image {
public:
    ShineAnimation* owner = nullptr;

    void onEnable() override {
        auto* object = owner ? owner->parent() : nullptr;
        if (!object) return;
        // A slanted streak, short enough to stay inside the object's box while it leans.
        const engine::Vec2 box = object->size();
        // A 200 by 100 object gets a band 20 wide and 80 high, moving from x = -80 to 80.
        const float band = std::max(6.0f, box.x * 0.1f);
        setSize(band, box.y * 0.8f);
        setCornerRadius(band / 2);
        setLocalEulerAngles({0, 0, -18});
        setLocalPosition(-box.x / 2 + band, 0);
        setAlpha(0);
        auto self = shared_from_this();
        engine::Tween::localMove(self, {box.x / 2 - band, 0, 0}, kSweepSeconds)
            ->setEasing(engine::Trans::Sine, engine::Ease::InOut)
            ->onComplete([o = owner->ref<ShineAnimation>()] {
                if (auto s = o.lock()) s->ShineAnimComplet();
            });
        // Alpha rises from 0 to 0.45 at t = 0.5 and falls back to 0; linear time puts that peak
        // where the eased movement crosses the middle.
        engine::Tween::value(self, 0, 1, kSweepSeconds, [this](float t) {
            setAlpha(0.45f * (1 - std::abs(2 * t - 1)));
        })->setTrans(engine::Trans::Linear);
    }
    // Tweens left running would compete with those the next onEnable starts.
    void onDisable() override { cancelTweens(); }
};

}  // namespace

void ShineAnimation::onAwake() {
    auto sweep = addChild<ShineSweep>("Shine");
    // Until owner is set, onEnable returns early, so an enable during addChild starts no sweep.
    sweep->owner = this;
    sweep->setColor(engine::Color::white());
    sweep->setRaycastTarget(false);
    sweep->setActive(false);
    _animator = sweep;
}

void ShineAnimation::onStart() {
    if (isSpeed) scheduleStart(0.3f, 0.8f);
    else scheduleStart(2, 5);
}

void ShineAnimation::StartAnim() {
    // Returning here schedules nothing further, so clearing stopShine later does not resume the
    // loop by itself; StartAnim has to be called again.
    if (stopShine) return;
    if (auto a = _animator.lock()) a->setActive(true);
}

void ShineAnimation::ShineAnimComplet() {
    if (auto a = _animator.lock()) a->setActive(false);
    if (isSpeed) scheduleStart(0.3f, 0.8f);
    else scheduleStart(3, 5);
}

bool ShineAnimation::isPlaying() const {
    auto a = _animator.lock();
    return a && a->activeSelf();
}

void ShineAnimation::scheduleStart(float low, float high) {
    std::uniform_real_distribution<float> pause(low, high);
    invoke("StartAnim", pause(randomSource()), [this] { StartAnim(); });
}
