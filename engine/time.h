#pragma once
// Frame timing as the game sees it. The scene's tick() advances it; tests tick with explicit
// deltas (a virtual clock), the app with the wall clock.

namespace engine {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;

    // Game-time seconds of this frame (scaled); kFixedDeltaTime inside fixedUpdate.
    static float deltaTime() { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float fixedDeltaTime() { return kFixedDeltaTime; }
    // 1 is normal speed, 0 freezes game time (fixed steps, game-time tweens, waits, invokes).
    static float timeScale() { return timeScale_; }
    static void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    static double time() { return time_; }  // game time since start
    static double unscaledTime() { return realtime_; }
    static double realtimeSinceStartup() { return realtime_; }
    static long long frameCount() { return frameCount_; }

    // Used by the scene only.
    static void reset();
    // `realDelta` moves real time since start; `frameDelta` (at most `realDelta`) is the frame's
    // unscaled delta, and scaled, the game time's.
    static void beginFrame(double realDelta, double frameDelta);
    static void setInFixedStep(bool on) { inFixedStep_ = on; }

private:
    static inline float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1;
    static inline double time_ = 0, realtime_ = 0;
    static inline long long frameCount_ = 0;
    static inline bool inFixedStep_ = false;
};

}  // namespace engine
