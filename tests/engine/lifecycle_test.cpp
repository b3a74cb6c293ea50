#include <gtest/gtest.h>

#include <algorithm>

#include "engine_test.h"

namespace engine::test {
namespace {

using LifecycleTest = EngineTest;

int countOf(const std::vector<std::string>& log, const std::string& entry) {
    return int(std::count(log.begin(), log.end(), entry));
}

TEST_F(LifecycleTest, CreatedEnabledStartedThenUpdatedEveryFrame) {
    auto p = scene.root()->addChild<Probe>("p", &log);
    EXPECT_EQ(log, (std::vector<std::string>{"p:awake", "p:enable"}));
    log.clear();
    frames(1, 0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"p:start", "p:update"}));
    log.clear();
    frames(3, 0.01);
    EXPECT_EQ(countOf(log, "p:update"), 3);
    EXPECT_EQ(countOf(log, "p:start"), 0);
}

TEST_F(LifecycleTest, DisableAndEnableFollowTheHierarchyAndStartRunsOnce) {
    auto parent = scene.root()->addChild("parent");
    auto p = parent->addChild<Probe>("p", &log);
    frames(1, 0.005);
    log.clear();
    parent->setActive(false);
    p->setActive(false);   // no change in the hierarchy: no callback
    p->setActive(true);
    parent->setActive(true);
    frames(1, 0.005);
    EXPECT_EQ(log, (std::vector<std::string>{"p:disable", "p:enable", "p:update"}));
}

TEST_F(LifecycleTest, DetachedNodeStartsWhenItJoinsTheScene) {
    auto p = Node::create<Probe>("p", &log);
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"p:awake", "p:enable"}));
    p->setParent(scene.root());
    frames(1);
    EXPECT_EQ(log.back(), "p:update");
    EXPECT_EQ(countOf(log, "p:start"), 1);
}

TEST_F(LifecycleTest, NodeAddedDuringUpdateStartsBeforeItsFirstUpdateNextFrame) {
    struct Spawner : Node {
        std::vector<std::string>* log;
        bool spawned = false;
        explicit Spawner(std::vector<std::string>* l) : log(l) {}
        void update() override {
            if (!spawned) parent()->addChild<Probe>("late", log);
            spawned = true;
        }
    };
    scene.root()->addChild<Spawner>("spawner", &log);
    frames(1, 0.005);
    EXPECT_EQ(log, (std::vector<std::string>{"late:awake", "late:enable"}));
    frames(1, 0.005);
    EXPECT_EQ(log, (std::vector<std::string>{"late:awake", "late:enable", "late:start", "late:update"}));
}

struct FixedCase {
    float timeScale;
    std::vector<double> deltas;
    int expectedSteps;
};

TEST_F(LifecycleTest, FixedUpdateEveryFiftiethOfGameTime) {
    const FixedCase cases[] = {
        {1, {0.02}, 1},
        {1, {0.01, 0.01}, 1},
        {1, {0.1}, 5},                      // one long frame, several steps
        {1, std::vector<double>(60, 1.0 / 60), 50},
        {0.5, {0.1}, 2},                    // game time, not real time
        {0, {0.1, 0.5}, 0},                 // frozen
    };
    for (const auto& c : cases) {
        Scene fresh;
        auto p = fresh.root()->addChild<Probe>("p", nullptr);
        Time::setTimeScale(c.timeScale);
        for (double d : c.deltas) fresh.tick(d);
        EXPECT_EQ(p->fixedUpdates, c.expectedSteps) << "time scale " << c.timeScale << ", " << c.deltas.size() << " frames";
    }
}

TEST_F(LifecycleTest, PauseResumeAndQuitReachActiveNodes) {
    scene.root()->addChild<Probe>("on", &log);
    auto off = scene.root()->addChild<Probe>("off", &log);
    off->setActive(false);
    log.clear();
    scene.pause();
    scene.resume();
    scene.quit();
    EXPECT_EQ(log, (std::vector<std::string>{"on:pause", "on:resume", "on:quit"}));
}

}  // namespace
}  // namespace engine::test
