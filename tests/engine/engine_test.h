#pragma once
// Shared fixture of the engine tests: a fresh scene on a virtual clock, captured log lines, and
// a probe node that records its callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace engine::test {

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        Log::setSink([this](LogLevel level, std::string_view m) {
            if (level != LogLevel::Info) warnings.emplace_back(m);
        });
    }
    ~EngineTest() override { Log::setSink(nullptr); }

    // Ticks at `fps` until `seconds` of real time have passed.
    void advance(double seconds, double fps = 60) {
        long frames = std::lround(seconds * fps);
        for (long i = 0; i < frames; ++i) scene.tick(1.0 / fps);
    }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) scene.tick(dt);
    }
    // Screen point of a world point.
    Vec2 screenOf(Vec2 world) { return scene.camera().worldToScreen(world); }
    void click(Vec2 screen) {
        scene.pointerDown(screen);
        scene.pointerUp(screen);
    }

    std::vector<std::string> warnings;
    std::vector<std::string> log;  // for probes; outlives the scene, whose teardown still notes
    Scene scene;
};

// Records every callback it gets as "<name>:<callback>".
class Probe : public Node {
public:
    explicit Probe(std::vector<std::string>* log) : log_(log) {}
    void onAwake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override { note("start"); }
    void update() override {
        ++updates;
        note("update");
    }
    void fixedUpdate() override {
        ++fixedUpdates;
        note("fixed");
    }
    void onPause() override { note("pause"); }
    void onResume() override { note("resume"); }
    void onQuit() override { note("quit"); }
    void onDestroy() override {
        ++destroys;
        note("destroy");
    }
    int updates = 0, fixedUpdates = 0, destroys = 0;

private:
    void note(const char* what) {
        if (log_) log_->push_back(name() + ":" + what);
    }
    std::vector<std::string>* log_;
};

}  // namespace engine::test
