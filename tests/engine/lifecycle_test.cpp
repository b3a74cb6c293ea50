/*
 * Checks when a node's callbacks run, in what order and how often, as it is created, switched,
 * moved, destroyed and ticked. Probes write each callback to the fixture's log or just count them.
 * A tick starts new nodes, then runs as many fixed steps as the game time allows, then the
 * updates. One fixed step is 0.02 s, so tests that compare the whole log keep their total time
 * below that to have no fixed entries in it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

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
    // These frames bring the total to 0.04 s, enough for fixed steps, so entries are counted here
    // instead of comparing the whole log.
    frames(3, 0.01);
    EXPECT_EQ(countOf(log, "p:update"), 3);
    EXPECT_EQ(countOf(log, "p:start"), 0);
}

// Callbacks follow the effective state, which includes the parents. The child's own flag flips
// while its parent is off and changes nothing, so the log shows one disable and one enable, and no
// second start.
TEST_F(LifecycleTest, DisableAndEnableFollowTheHierarchyAndStartRunsOnce) {
    auto parent = scene.root()->addChild("parent");
    auto p = parent->addChild<Probe>("p", &log);
    frames(1, 0.005);
    log.clear();
    parent->setActive(false);
    p->setActive(false);  // no change in the hierarchy: no callback
    p->setActive(true);
    parent->setActive(true);
    frames(1, 0.005);
    EXPECT_EQ(log, (std::vector<std::string>{"p:disable", "p:enable", "p:update"}));
}

// Awake and enable come with creation, even outside a scene, but start waits for a scene. The last
// frame may also run fixed steps, which come before the update, so only the final entry and the
// number of starts are checked.
TEST_F(LifecycleTest, DetachedNodeStartsWhenItJoinsTheScene) {
    auto p = Node::create<Probe>("p", &log);
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"p:awake", "p:enable"}));
    p->setParent(scene.root());
    frames(1);
    EXPECT_EQ(log.back(), "p:update");
    EXPECT_EQ(countOf(log, "p:start"), 1);
}

// The new node is added behind the spawner under the same parent, where a plain walk over the
// children would still reach it in this frame. It must wait for the next one, so that start always
// comes before update.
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

// Steps are cut from accumulated game time: two frames of 0.01 s make one step, and 0.1 s at half
// speed is 0.05 s, which gives two steps with 0.01 s left over. Sixty frames of 1/60 s must give
// all 50, although the fractions do not add up exactly in binary.
TEST_F(LifecycleTest, FixedUpdateEveryFiftiethOfGameTime) {
    const FixedCase cases[] = {
        {1, {0.02}, 1},
        {1, {0.01, 0.01}, 1},
        {1, {0.1}, 5},  // one long frame, several steps
        {1, std::vector<double>(60, 1.0 / 60), 50},
        {0.5, {0.1}, 2},     // game time, not real time
        {0, {0.1, 0.5}, 0},  // frozen
    };
    for (const auto& c : cases) {
        // Each case gets its own scene, so no time left over from the case before can add a step.
        Scene fresh;
        auto p = fresh.root()->addChild<Probe>("p", nullptr);
        Time::setTimeScale(c.timeScale);
        for (double d : c.deltas) fresh.tick(d);
        EXPECT_EQ(p->fixedUpdates, c.expectedSteps)
            << "time scale " << c.timeScale << ", " << c.deltas.size() << " frames";
    }
}

// What one node does to another in the middle of a frame holds for the rest of that frame: the
// actor (first in the tree) changes the target in its fixed steps of one 0.1 s frame (five steps),
// and the target gets exactly the later callbacks its state allows.
struct MidFrameCase {
    const char* what;
    // Keyed by the actor's fixed step, counted from 1. The actor runs before the target, so a
    // change at step 2 leaves the target one step, and off at 1 with on at 3 leaves it steps 3, 4
    // and 5.
    std::map<int, std::function<void(Node& target, Node& holder, Node& shelf)>> atStep;
    int fixedSteps;  // of the target's five
    int updates;     // of the target's one
};

TEST_F(LifecycleTest, ChangesMadeMidFrameHoldForTheRestOfThatFrame) {
    struct Actor : Node {
        std::map<int, std::function<void(Node&, Node&, Node&)>> atStep;
        Node* target = nullptr;
        Node* holder = nullptr;
        Node* shelf = nullptr;
        int step = 0;
        void fixedUpdate() override {
            if (auto it = atStep.find(++step); it != atStep.end()) it->second(*target, *holder, *shelf);
        }
    };
    auto off = [](Node& t, Node&, Node&) { t.setActive(false); };
    auto on = [](Node& t, Node&, Node&) { t.setActive(true); };
    // clang-format off
    const MidFrameCase cases[] = {
        {"switched off", {{1, off}}, 0, 0},
        {"switched off, then on again", {{1, off}, {3, on}}, 3, 1},
        {"its parent switched off", {{2, [](Node&, Node& h, Node&) { h.setActive(false); }}}, 1, 0},
        {"taken out of the scene", {{1, [](Node& t, Node&, Node&) { t.setParent(nullptr); }}}, 0, 0},
        {"moved under a switched-off node and back",
         {{1, [](Node& t, Node&, Node& s) { t.setParent(&s); }}, {4, [](Node& t, Node& h, Node&) { t.setParent(&h); }}},
         2, 1},
        {"marked for destruction", {{2, [](Node& t, Node&, Node&) { t.destroy(); }}}, 1, 0},
        {"destroyed at once", {{3, [](Node& t, Node&, Node&) { t.destroyImmediate(); }}}, 2, 0},
        {"left alone", {}, 5, 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        Scene fresh;
        auto actor = fresh.root()->addChild<Actor>("actor");
        auto holder = fresh.root()->addChild("holder");
        // This shared pointer keeps the target alive after it is detached or destroyed, so its
        // counters can still be read and the actor's raw pointer stays valid through the tick.
        auto target = holder->addChild<Probe>("target", nullptr);
        auto shelf = fresh.root()->addChild("shelf");
        shelf->setActive(false);
        actor->atStep = c.atStep;
        actor->target = target.get();
        actor->holder = holder.get();
        actor->shelf = shelf.get();
        fresh.tick(0.1);
        EXPECT_EQ(target->fixedUpdates, c.fixedSteps) << c.what;
        EXPECT_EQ(target->updates, c.updates) << c.what;
    }
}

// A node counts as taking fixed steps until its first ones show that it has no work there; then it
// drops out. The probe must stay in: two frames of 0.1 s give it 5 + 5 steps.
TEST_F(LifecycleTest, OnlyNodesWithFixedStepWorkKeepTakingFixedSteps) {
    auto plain = scene.root()->addChild("plain");
    auto probe = scene.root()->addChild<Probe>("probe", nullptr);
    EXPECT_TRUE(plain->takesFixedSteps());
    frames(1, 0.1);
    EXPECT_FALSE(plain->takesFixedSteps());
    EXPECT_TRUE(probe->takesFixedSteps());
    frames(1, 0.1);
    EXPECT_EQ(probe->fixedUpdates, 10);
}

TEST_F(LifecycleTest, PauseResumeAndQuitReachActiveNodes) {
    scene.root()->addChild<Probe>("on", &log);
    auto off = scene.root()->addChild<Probe>("off", &log);
    off->setActive(false);
    // Clears the callbacks from setup, among them the disable of the second probe, so only the
    // three scene-wide calls remain.
    log.clear();
    scene.pause();
    scene.resume();
    scene.quit();
    EXPECT_EQ(log, (std::vector<std::string>{"on:pause", "on:resume", "on:quit"}));
}

}  // namespace
}  // namespace engine::test
