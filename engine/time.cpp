/*
 * Advances the shared frame clocks: real time grows by the full real delta, game time by the frame
 * delta times the time scale.
 */
#include "engine/time.h"

namespace engine {

void Time::reset() {
    deltaTime_ = unscaledDeltaTime_ = 0;
    timeScale_ = 1;
    time_ = realtime_ = 0;
    frameCount_ = 0;
    inFixedStep_ = false;
}

void Time::beginFrame(double realDelta, double frameDelta) {
    if (!(realDelta >= 0)) realDelta = 0;  // also rejects NaN from a broken clock
    // With 0.5 real, 0.1 frame and scale 2, real time gains 0.5 and game time 0.2.
    if (!(frameDelta >= 0) || frameDelta > realDelta) frameDelta = realDelta;
    unscaledDeltaTime_ = static_cast<float>(frameDelta);
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    realtime_ += realDelta;
    time_ += deltaTime_;
    ++frameCount_;
}

}  // namespace engine
