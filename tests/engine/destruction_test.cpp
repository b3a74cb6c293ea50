/*
 * Checks how nodes leave a scene: at the end of a frame, at once, or by losing their last owner.
 * Probe nodes record their callbacks in a log and in counters, while Ref handles tell whether a
 * node still counts as alive even when a shared pointer keeps its memory. A deferred destroy() is
 * settled only when a frame runs, so checks before and after frames() expect different states. The
 * scheduler's counts show whether timers were removed along with their node.
 */
#include <gtest/gtest.h>

#include "engine/tween.h"
#include "engine_test.h"

namespace engine::test {
namespace {

using DestructionTest = EngineTest;

// Never ends by itself, so a routine count of 0 can only come from its owner's end. The counter
// must outlive the routine.
Routine countForever(int* counter) {
    for (;;) {
        co_await NextFrame{};
        ++*counter;
    }
}

TEST_F(DestructionTest, DestroyWaitsForTheEndOfTheFrame) {
    auto p = scene.root()->addChild<Probe>("p", &log);
    Ref<Probe> ref(p);
    frames(1);
    p->destroy();
    EXPECT_TRUE(p->isPendingDestroy());
    EXPECT_EQ(scene.root()->findChild("p"), p);  // still there for the rest of this frame
    EXPECT_TRUE(ref);
    frames(1);
    EXPECT_EQ(scene.root()->findChild("p"), nullptr);
    EXPECT_TRUE(p->isDestroyed());
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.lock(), nullptr);  // null although `p` still holds the object
    EXPECT_EQ(p->destroys, 1);
    EXPECT_EQ(p->updates, 1);  // the frame after destroy() did not update it
}

TEST_F(DestructionTest, DestroyImmediateFreesAtOnceAndOnDestroyRunsOnce) {
    auto parent = scene.root()->addChild<Probe>("parent", &log);
    auto child = parent->addChild<Probe>("child", &log);
    Ref<Node> weakChild(child);
    // Drops the test's own pointer. Otherwise the use count below could not reach 0.
    child.reset();
    log.clear();
    parent->destroyImmediate();
    parent->destroyImmediate();
    // The repeated calls must add nothing to the log, whichever kind of destroy comes second.
    parent->destroy();
    EXPECT_EQ(scene.root()->childCount(), 0u);
    EXPECT_FALSE(weakChild);
    EXPECT_EQ(weakChild.weak().use_count(), 0);  // the child is freed, not just flagged
    EXPECT_EQ(log, (std::vector<std::string>{"parent:disable", "parent:destroy", "child:disable", "child:destroy"}));
}

TEST_F(DestructionTest, TweensRoutinesAndInvokesOfADestroyedNodeNeverFire) {
    for (bool immediate : {true, false}) {
        auto n = scene.root()->addChild("n");
        bool tweenDone = false, invoked = false;
        int routineSteps = 0, tweenUpdates = 0;
        Tween::value(n, 0, 1, 0.05f, [&](float) { ++tweenUpdates; })->onComplete([&] { tweenDone = true; });
        n->invoke("Later", 0.01f, [&] { invoked = true; });
        n->startRoutine(countForever(&routineSteps));
        if (immediate) n->destroyImmediate();
        else n->destroy();  // pending for the rest of the frame already counts as gone
        frames(10);
        EXPECT_FALSE(tweenDone);
        EXPECT_EQ(tweenUpdates, 0);
        EXPECT_FALSE(invoked);
        EXPECT_EQ(routineSteps, 0);
        // Zero entries means they were removed, not merely kept from firing.
        EXPECT_EQ(scene.scheduler().tweenCount(), 0u);
        EXPECT_EQ(scene.scheduler().routineCount(), 0u);
    }
}

TEST_F(DestructionTest, DroppedDetachedNodeTakesItsTimersAlong) {
    int steps = 0;
    bool invoked = false;
    {
        // Without a parent, the node is owned by this pointer alone and is freed at the closing
        // brace. The scheduler must not keep it alive.
        auto loose = Node::create("loose");
        loose->startRoutine(countForever(&steps));
        loose->invoke("x", 0, [&] { invoked = true; });
    }
    frames(3);
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(invoked);
    EXPECT_EQ(scene.scheduler().routineCount(), 0u);
}

class SelfDestroyer : public Node {
public:
    Routine run() {
        co_await NextFrame{};
        destroyImmediate();  // nothing of this node may be touched after this line
        // This suspension hands control back to the scheduler, which must drop the routine here
        // and not resume it.
        co_await NextFrame{};
        ADD_FAILURE() << "resumed after its owner was destroyed";
    }
};

TEST_F(DestructionTest, RoutineDestroyingItsOwnNodeEndsCleanly) {
    auto n = scene.root()->addChild<SelfDestroyer>("self");
    auto handle = n->startRoutine(n->run());
    Ref<Node> ref(n);
    // Leaves the scene as the node's owner, so the routine really does remove its node while it is
    // still running.
    n.reset();
    frames(3);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(scene.scheduler().routineCount(), 0u);
}

TEST_F(DestructionTest, DestroyInsideOnDestroyChainsSettle) {
    struct Chain : Node {
        Ref<Node> next;
        void onDestroy() override {
            // Requests another destroy while one is being carried out. One frame has to settle the
            // whole chain from a through b to c.
            if (auto n = next.lock()) n->destroy();
        }
    };
    auto a = scene.root()->addChild<Chain>("a");
    auto b = scene.root()->addChild<Chain>("b");
    auto c = scene.root()->addChild("c");
    a->next = b;
    b->next = c;
    a->destroy();
    frames(1);
    EXPECT_TRUE(c->isDestroyed());
    EXPECT_EQ(scene.root()->childCount(), 0u);
}

}  // namespace
}  // namespace engine::test
