/*
 * Drives the engine clock by hand and checks how game time and real time reach tweens, routines
 * and invokes. The tests set work going on nodes, move the clock with tick, frames or advance,
 * then read both the Time values and what the work did. Expectations build on the time already run
 * within a test, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include "engine/tween.h"
#include "engine_test.h"

namespace engine::test {
namespace {

using TimeTest = EngineTest;

// The flag is written only after the wait ends, so the bool behind the pointer has to outlive the
// routine.
Routine waitGame(bool* done) {
    co_await WaitSeconds{0.5f};
    *done = true;
}

Routine waitReal(bool* done) {
    co_await WaitRealSeconds{0.5f};
    *done = true;
}

TEST_F(TimeTest, ScaledAndUnscaledDelta) {
    frames(2, 0.1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    EXPECT_EQ(Time::frameCount(), 2);
    Time::setTimeScale(0.5f);
    // Two full frames and one halved frame give 0.1 + 0.1 + 0.05 = 0.25 s of game time against 0.3
    // s of real time.
    scene.tick(0.1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(Time::time(), 0.25, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.3, 1e-6);
    EXPECT_EQ(Time::frameCount(), 3);
    Time::setTimeScale(-2);  // no running backwards
    EXPECT_EQ(Time::timeScale(), 0);
    scene.tick(-1);  // a clock going backwards is a zero frame
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.3, 1e-6);
}

TEST_F(TimeTest, TimeScaleZeroFreezesGameTimeWhileRealTimeRunsOn) {
    auto n = scene.root()->addChild("n");
    auto gameTween = Tween::localMove(n, {100, 0, 0}, 0.5f);
    auto m = scene.root()->addChild("m");
    auto realTween = Tween::localMove(m, {100, 0, 0}, 0.5f)->setIgnoreTimeScale();
    bool gameWait = false, realWait = false, invoked = false;
    n->startRoutine(waitGame(&gameWait));
    n->startRoutine(waitReal(&realWait));
    n->invoke("Later", 0.5f, [&] { invoked = true; });

    Time::setTimeScale(0);
    advance(1);
    EXPECT_EQ(n->localPosition().x, 0);
    EXPECT_FALSE(gameWait);
    EXPECT_FALSE(invoked);
    EXPECT_TRUE(n->isInvoking("Later"));
    EXPECT_TRUE(realTween->isDone());
    EXPECT_EQ(m->localPosition().x, 100);
    EXPECT_TRUE(realWait);

    Time::setTimeScale(1);
    // The frozen second counted for nothing, so the game-time work still needs its whole 0.5 s;
    // 0.6 leaves room for frame rounding.
    advance(0.6);
    EXPECT_TRUE(gameTween->isDone());
    EXPECT_TRUE(gameWait);
    EXPECT_TRUE(invoked);
}

// A stalled frame moves game time by the longest frame only, real time by the whole stall: a
// real-time wait that the stall outlasted is over, a game-time wait is not.
TEST_F(TimeTest, ALongFrameIsCappedForGameTimeButNotForRealTime) {
    auto n = scene.root()->addChild("n");
    auto tween = Tween::localMove(n, {100, 0, 0}, 1)->setTrans(Trans::Linear)->setIgnoreTimeScale();
    bool gameWait = false, realWait = false;
    n->startRoutine(waitGame(&gameWait));
    n->startRoutine(waitReal(&realWait));
    // The second argument is the cap. Ignoring the time scale does not lift it: the one-second
    // linear tween gets 0.25 s and stands at 25 of 100.
    scene.tick(2, 0.25);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.25f);
    EXPECT_NEAR(Time::time(), 0.25, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2, 1e-6);
    EXPECT_TRUE(realWait);
    EXPECT_FALSE(gameWait);
    EXPECT_NEAR(n->localPosition().x, 25, 0.5) << "a tween goes on from where it was, without a jump";
    EXPECT_FALSE(tween->isDone());
    scene.tick(0.1, 0.25);  // a frame under the cap counts whole
    EXPECT_NEAR(Time::time(), 0.35, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.1, 1e-6);
}

TEST_F(TimeTest, InvokeCancelAndRepeat) {
    auto n = scene.root()->addChild("n");
    int a = 0, b = 0, r = 0;
    n->invoke("A", 0.1f, [&] { ++a; });
    n->invoke("B", 0.1f, [&] { ++b; });
    n->invokeRepeating("R", 0.1f, 0.2f, [&] { ++r; });
    EXPECT_TRUE(n->isInvoking());
    n->cancelInvoke("B");
    EXPECT_FALSE(n->isInvoking("B"));
    // Ends between the third repeat at 0.5 and the fourth at 0.7, so frame rounding cannot change
    // the count.
    advance(0.55);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(r, 3);  // 0.1, 0.3, 0.5
    EXPECT_FALSE(n->isInvoking("A"));
    // Without a name it cancels whatever is pending, here the repeat.
    n->cancelInvoke();
    advance(1);
    EXPECT_EQ(r, 3);
}

}  // namespace
}  // namespace engine::test
