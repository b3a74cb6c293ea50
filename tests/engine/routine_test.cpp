/*
 * Checks coroutines that run on scene nodes: what each kind of wait resumes on, and what ends a
 * routine early. The small routines at the top report through pointers to the test's locals, and
 * the tests start them on a node, move time on with frames, advance or tick, and compare.
 * startRoutine runs a routine up to its first wait, and from then on it moves only as the scene
 * ticks.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/tween.h"
#include "engine_test.h"

namespace engine::test {
namespace {

using RoutineTest = EngineTest;

// `reached` is 0 before the start, 1 while waiting and 2 after the wait, so a test can tell a
// routine that never ran from one still suspended.
struct Steps {
    int reached = 0;
    double at = -1;  // game time when the wait ended
};

Routine gameWait(Steps* s, float seconds) {
    s->reached = 1;
    co_await WaitSeconds{seconds};
    s->at = Time::time();
    s->reached = 2;
}

Routine realWait(Steps* s, float seconds) {
    s->reached = 1;
    co_await WaitRealSeconds{seconds};
    s->at = Time::realtimeSinceStartup();
    s->reached = 2;
}

// Waits before it counts, so the count stays 0 at the start and then equals the frames passed, up
// to `limit`.
Routine frameCounter(int* n, int limit) {
    for (int i = 0; i < limit; ++i) {
        co_await NextFrame{};
        ++*n;
    }
}

// Has no end of its own: it runs until it is stopped, which the tests of stopping a waited-for
// routine rely on.
Routine physicsCounter(int* n) {
    for (;;) {
        co_await NextPhysicsStep{};
        ++*n;
    }
}

Routine tweenWaiter(TweenPtr t, bool* done) {
    co_await WaitTween{t};
    *done = true;
}

// The everyday form: the tween made inside the co_await expression itself.
Routine flyThenMark(std::shared_ptr<Node> n, bool* done) {
    // The node comes in by value, so the coroutine's frame holds it across the waits; a reference
    // could dangle once the caller's expression ends.
    co_await WaitTween{Tween::localMove(n, {50, 0, 0}, 0.2f)};
    co_await WaitTween{Tween::scale(n, 2, 0.2f)->setDelay(0.1f)};
    *done = true;
}

// A sub-routine started and awaited in one expression.
Routine parentOfSub(std::shared_ptr<Node> n, int* count, bool* done) {
    co_await WaitRoutine{n->startRoutine(frameCounter(count, 3))};
    *done = true;
}

Routine routineWaiter(RoutineHandle other, bool* done) {
    co_await WaitRoutine{other};
    *done = true;
}

Routine thrower(int* reached) {
    // The wait puts the throw into a later frame's resume, outside the startRoutine call.
    co_await NextFrame{};
    *reached = 1;
    throw std::runtime_error("broken");
}

TEST_F(RoutineTest, StartRunsToTheFirstWait) {
    auto n = scene.root()->addChild("n");
    Steps s;
    auto h = n->startRoutine(gameWait(&s, 1));
    EXPECT_EQ(s.reached, 1);
    EXPECT_TRUE(h.running());
}

TEST_F(RoutineTest, WaitSecondsUsesGameTime) {
    auto n = scene.root()->addChild("n");
    Steps s;
    n->startRoutine(gameWait(&s, 1));
    advance(0.95);
    EXPECT_EQ(s.reached, 1);
    advance(0.1);
    EXPECT_EQ(s.reached, 2);
    // The wait ends on the first frame at or past one second, so it may be late by up to one
    // frame.
    EXPECT_NEAR(s.at, 1.0, 1.0 / 60 + 1e-6);
}

TEST_F(RoutineTest, WaitRealSecondsIgnoresTheTimeScale) {
    auto n = scene.root()->addChild("n");
    Steps s;
    // At a quarter speed, 1.05 real seconds are only about 0.26 of game time, so a wait on the
    // game clock would still be pending at the end.
    Time::setTimeScale(0.25f);
    n->startRoutine(realWait(&s, 1));
    advance(0.95);
    EXPECT_EQ(s.reached, 1);
    advance(0.1);
    EXPECT_EQ(s.reached, 2);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    auto n = scene.root()->addChild("n");
    int count = 0;
    auto h = n->startRoutine(frameCounter(&count, 3));
    EXPECT_EQ(count, 0);
    frames(1);
    EXPECT_EQ(count, 1);
    frames(5);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, NextPhysicsStepFollowsFixedSteps) {
    auto n = scene.root()->addChild("n");
    int count = 0;
    n->startRoutine(physicsCounter(&count));
    // Two ticks of 0.01 make up one fixed step of 0.02: the first only adds to the remainder, and
    // the second completes the step.
    scene.tick(0.01);
    EXPECT_EQ(count, 0);
    scene.tick(0.01);
    EXPECT_EQ(count, 1);
    scene.tick(0.06);  // three steps in one frame
    EXPECT_EQ(count, 4);
    // A time scale of 0 brings no fixed steps, so the routine stays suspended however long the
    // tick.
    Time::setTimeScale(0);
    scene.tick(0.1);
    EXPECT_EQ(count, 4);
}

TEST_F(RoutineTest, WaitTweenEndsWhenTheTweenCompletesOrIsKilled) {
    auto n = scene.root()->addChild("n");
    bool completed = false, killed = false;
    auto t1 = Tween::localMove(n, {10, 0, 0}, 0.5f);
    // Five seconds long, so it cannot complete within the 0.6 seconds played here and only the
    // kill ends its wait.
    auto t2 = Tween::scale(n, 2, 5);
    n->startRoutine(tweenWaiter(t1, &completed));
    n->startRoutine(tweenWaiter(t2, &killed));
    advance(0.3);
    EXPECT_FALSE(completed);
    advance(0.3);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(killed);
    t2->kill();
    frames(1);
    EXPECT_TRUE(killed);
}

TEST_F(RoutineTest, WaitTweenOnATemporaryTween) {
    auto n = scene.root()->addChild("n");
    bool done = false;
    n->startRoutine(flyThenMark(n, &done));
    // The move takes 0.2 seconds and is over, while the scaling has just begun. With its delay
    // that needs 0.1 + 0.2 more, ending near 0.5, well inside the 0.65 played in total.
    advance(0.25);
    EXPECT_EQ(n->localPosition().x, 50);
    EXPECT_FALSE(done);
    advance(0.4);
    EXPECT_TRUE(done);
    EXPECT_EQ(n->localScale().x, 2);
}

TEST_F(RoutineTest, WaitRoutineEndsWhenTheOtherFinishesOrStops) {
    auto n = scene.root()->addChild("n");
    int count = 0;
    bool afterFinish = false, afterStop = false;
    auto finite = n->startRoutine(frameCounter(&count, 2));
    n->startRoutine(routineWaiter(finite, &afterFinish));
    int endless = 0;
    auto forever = n->startRoutine(physicsCounter(&endless));
    n->startRoutine(routineWaiter(forever, &afterStop));
    frames(4);
    EXPECT_TRUE(afterFinish);
    EXPECT_FALSE(afterStop);
    n->stopRoutine(forever);
    // A waiter notices the stop when the scene next ticks, so one more frame is needed.
    frames(1);
    EXPECT_TRUE(afterStop);
}

TEST_F(RoutineTest, WaitRoutineOnARoutineStartedInPlace) {
    auto n = scene.root()->addChild("n");
    int count = 0;
    bool done = false;
    n->startRoutine(parentOfSub(n, &count, &done));
    // The inner routine needs three frames, so after two the parent must still be waiting.
    frames(2);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(done);
    frames(2);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, StopByHandleAndStopAll) {
    auto n = scene.root()->addChild("n");
    int a = 0, b = 0, c = 0;
    auto ha = n->startRoutine(frameCounter(&a, 100));
    auto hb = n->startRoutine(frameCounter(&b, 100));
    auto other = scene.root()->addChild("other");
    other->startRoutine(frameCounter(&c, 100));
    frames(2);
    n->stopRoutine(ha);
    EXPECT_FALSE(ha.running());
    EXPECT_TRUE(hb.running());
    frames(2);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 4);
    n->stopAllRoutines();
    frames(2);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(c, 6);  // another node's routines are untouched
    // A handle that was never given a routine reads as not running, and stopping it does nothing.
    RoutineHandle empty;
    EXPECT_FALSE(empty.running());
    empty.stop();
}

TEST_F(RoutineTest, DeactivationStopsRoutinesAndInactiveNodesStartNone) {
    auto n = scene.root()->addChild("n");
    int count = 0;
    auto h = n->startRoutine(frameCounter(&count, 100));
    frames(1);
    n->setActive(false);
    EXPECT_FALSE(h.running());
    // Reactivating does not revive the stopped routine: the count stays at the 1 reached before.
    n->setActive(true);
    frames(3);
    EXPECT_EQ(count, 1);
    n->setActive(false);
    // The refusal shows as a handle that is not running plus a warning, not as an exception.
    auto refused = n->startRoutine(frameCounter(&count, 100));
    EXPECT_FALSE(refused.running());
    EXPECT_FALSE(warnings.empty());
}

TEST_F(RoutineTest, AnEscapingExceptionEndsOnlyThatRoutine) {
    auto n = scene.root()->addChild("n");
    int reached = 0, count = 0;
    auto h = n->startRoutine(thrower(&reached));
    // Shares the node with the throwing routine, to show that its neighbour runs on to its full
    // count of 3.
    n->startRoutine(frameCounter(&count, 3));
    frames(3);
    EXPECT_EQ(reached, 1);
    EXPECT_FALSE(h.running());
    EXPECT_EQ(count, 3);
    ASSERT_FALSE(warnings.empty());
    // The exception's own text must reach the warning.
    EXPECT_NE(warnings.back().find("broken"), std::string::npos);
}

}  // namespace
}  // namespace engine::test
