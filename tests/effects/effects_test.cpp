// The four visual effects on a bare scene: each is added under the object it works on.
#include "effects/custome_fish.h"
#include "effects/fish_eye_view.h"
#include "effects/rotate.h"
#include "effects/shine_animation.h"
#include "tests/engine/engine_test.h"

namespace {

using engine::test::EngineTest;

class EffectsTest : public EngineTest {
protected:
    // Each item hangs directly under the root, so its local position is also its distance from the
    // middle that the fish-eye works with.
    std::shared_ptr<engine::Node> item(float x, float y = 0) {
        auto n = scene.root()->addChild<engine::Node>("Item");
        n->setPosition(engine::Vec3{x, y, 0});
        n->setSize(100, 40);
        return n;
    }
    // The times (seconds since the start) at which the shine's player was switched on.
    std::vector<double> shineStarts(ShineAnimation& shine, double seconds) {
        // Counts only changes from off to on. A shine already playing at the call is therefore not
        // reported, and the times run from the call, not from the creation of the shine.
        std::vector<double> starts;
        bool was = shine.isPlaying();
        const long frames = std::lround(seconds * 60);
        for (long i = 1; i <= frames; ++i) {
            scene.tick(1.0 / 60);
            if (shine.isPlaying() && !was) starts.push_back(i / 60.0);
            was = shine.isPlaying();
        }
        return starts;
    }
};

TEST_F(EffectsTest, TheFishEyeShrinksItemsAwayFromTheMiddleOnEveryPhysicsStep) {
    // The scale falls in a straight line from 1 to 0.6 over 70 units on either side: 1 - 0.4 * 35
    // / 70 = 0.8. Beyond 70 the distance is capped, so 200 gives the same 0.6.
    const std::pair<float, float> cases[] = {{0, 1}, {-35, 0.8f}, {35, 0.8f}, {70, 0.6f}, {200, 0.6f}, {-200, 0.6f}};
    for (auto [x, expected] : cases) {
        auto n = item(x);
        auto eye = n->addChild<fishEyeView>("FishEye");
        frames(2);
        EXPECT_NEAR(n->localScale().x, expected, 1e-4f) << "x = " << x;
        EXPECT_NEAR(n->localScale().y, expected, 1e-4f) << "x = " << x;
        EXPECT_NEAR(eye->dist, std::min(std::fabs(x), 70.0f), 1e-4f);
        // The item goes at once, so the next case starts without it.
        n->destroyImmediate();
    }
    // An item scrolled to the middle grows back.
    auto n = item(200);
    n->addChild<fishEyeView>("FishEye");
    frames(2);
    n->setPosition(engine::Vec3{0, 0, 0});
    frames(2);
    EXPECT_FLOAT_EQ(n->localScale().x, 1);
}

TEST_F(EffectsTest, TheDistanceScalingFallsFromTheCentreToItsLimit) {
    auto centre = item(10, 10);
    // With the default limits each unit of distance costs 0.15, down to 0.7 at two units: one unit
    // gives 0.85, and (40, 40) stays at 0.7.
    const std::pair<engine::Vec2, float> cases[] = {
        {{10, 10}, 1},
        {{11, 10}, 0.85f},
        {{10, 9}, 0.85f},
        {{12, 10}, 0.7f},
        {{40, 40}, 0.7f},
        // The distance is read to hundredths: 0.004 counts as none, 0.996 as one.
        {{10.004f, 10}, 1},
        {{10.996f, 10}, 0.85f}};
    for (auto [at, expected] : cases) {
        auto n = item(at.x, at.y);
        auto fish = n->addChild<CustomeFish>("Fish");
        // The centre is assigned before the first frame runs, since that one frame is all the
        // effect gets to set the scale.
        fish->center = centre;
        frames(1);
        EXPECT_NEAR(n->localScale().x, expected, 1e-4f) << at.x << ", " << at.y;
        n->destroyImmediate();
    }
    // Limits of its own: larger at the centre, a wider reach.
    auto n = item(110, 10);
    auto fish = n->addChild<CustomeFish>("Fish");
    fish->center = centre;
    fish->_divident = 400;
    fish->_minLimit = 0.5f;
    fish->_maxLimit = 1.2f;
    frames(1);
    // The item is 100 units from the centre, a quarter of the reach of 400. The range is 1.2 - 0.5
    // = 0.7, so the scale is 1.2 - 0.175 = 1.025.
    EXPECT_NEAR(n->localScale().x, 1.2f - 0.7f * 0.25f, 1e-4f);
}

TEST_F(EffectsTest, TheSpinTurnsAHundredDegreesASecondOnEachChosenAxis) {
    auto n = item(0);
    n->setLocalEulerAngles({0, 0, 30});
    n->addChild<Rotate>("Spin");
    advance(0.5);
    // By default only the Y axis turns: 100 degrees a second for 0.5 s gives 50.
    EXPECT_NEAR(n->localEulerAngles().y, 50, 0.5f);
    EXPECT_NEAR(n->localEulerAngles().x, 0, 1e-4f);
    EXPECT_NEAR(n->localEulerAngles().z, 30, 1e-4f) << "the angles it started with are kept";

    auto m = item(0);
    auto spin = m->addChild<Rotate>("Spin");
    spin->isXAxis = true;
    spin->isYAxis = false;
    spin->isZAxis = true;
    spin->speed = 2;
    advance(0.5);
    // The speed multiplies the rate: 100 * 2 * 0.5 s = 100 degrees, on X and Z alike.
    EXPECT_NEAR(m->localEulerAngles().x, 100, 1);
    EXPECT_NEAR(m->localEulerAngles().y, 0, 1e-4f);
    EXPECT_NEAR(m->localEulerAngles().z, 100, 1);

    // Game time: a stopped clock stops the spin.
    engine::Time::setTimeScale(0);
    const float before = m->localEulerAngles().x;
    advance(0.5);
    EXPECT_FLOAT_EQ(m->localEulerAngles().x, before);
    // The time scale is set by a static call and not on this scene, so it is put back before the
    // test ends.
    engine::Time::setTimeScale(1);
}

TEST_F(EffectsTest, TheShineReplaysAfterRandomPausesAndEndsEachTimeOnItsOwn) {
    for (int run = 0; run < 4; ++run) {
        auto n = item(0);
        auto shine = n->addChild<ShineAnimation>("Shine");
        EXPECT_FALSE(shine->isPlaying()) << "the player is off from the start";
        auto starts = shineStarts(*shine, 14);
        // Even the slowest run fits two starts into 14 s: the first by 5.05 s and the next at most
        // 5.75 s later, at 10.8 s.
        ASSERT_GE(starts.size(), 2u);
        EXPECT_GE(starts[0], 2.0);
        // The extra 0.05 s is three frames, because a start is only noticed on a frame.
        EXPECT_LT(starts[0], 5.0 + 0.05);
        for (size_t i = 1; i < starts.size(); ++i) {
            // Each shine lasts a little over half a second, then 3 to 5 s of pause.
            const double gap = starts[i] - starts[i - 1];
            EXPECT_GE(gap, 3.0 + 0.5) << "shine " << i;
            EXPECT_LT(gap, 5.0 + 0.75) << "shine " << i;
        }
        n->destroyImmediate();
    }
}

TEST_F(EffectsTest, AQuickShineComesBackWithinAFractionOfASecond) {
    auto n = item(0);
    auto shine = n->addChild<ShineAnimation>("Shine");
    shine->isSpeed = true;
    auto starts = shineStarts(*shine, 6);
    // At the slowest, the third start comes at 0.85 + 1.55 + 1.55 = 3.95 s, well inside the 6 s
    // watched.
    ASSERT_GE(starts.size(), 3u);
    EXPECT_GE(starts[0], 0.3);
    EXPECT_LT(starts[0], 0.8 + 0.05);
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_LT(starts[i] - starts[i - 1], 0.8 + 0.75);
}

TEST_F(EffectsTest, AStoppedShineNeverPlaysAndARunningOneEndsWithoutAnother) {
    auto n = item(0);
    auto shine = n->addChild<ShineAnimation>("Shine");
    shine->stopShine = true;
    // Twelve seconds is far past the longest first pause of 5 s, so an empty list means the shine
    // is really held back.
    EXPECT_TRUE(shineStarts(*shine, 12).empty());

    auto m = item(0);
    auto other = m->addChild<ShineAnimation>("Shine");
    other->isSpeed = true;
    // The loop is bounded so that a shine that never starts fails the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 120 && !other->isPlaying(); ++i) frames(1);
    ASSERT_TRUE(other->isPlaying());
    // Set in the middle of a shine, the flag does not have to cut it short; it must only prevent
    // the next one.
    other->stopShine = true;
    advance(1);
    EXPECT_FALSE(other->isPlaying()) << "the shine under way ends";
    EXPECT_TRUE(shineStarts(*other, 5).empty());
}

TEST_F(EffectsTest, TheShineCrossesTheObjectInsideItsBox) {
    auto n = item(0);
    n->setSize(200, 60);
    auto shine = n->addChild<ShineAnimation>("Shine");
    shine->isSpeed = true;
    for (int i = 0; i < 120 && !shine->isPlaying(); ++i) frames(1);
    auto band = shine->_animator.lock();
    ASSERT_TRUE(band);
    // The starting values lie outside any real position, so the first frame measured replaces
    // them.
    float left = 1e9f, right = -1e9f, brightest = 0;
    while (shine->isPlaying()) {
        frames(1);
        left = std::min(left, band->localPosition().x - band->size().x / 2);
        right = std::max(right, band->localPosition().x + band->size().x / 2);
        brightest = std::max(brightest, band->alpha());
    }
    // Leaning, its corners still keep inside the box.
    EXPECT_NEAR(left, -100, 12);
    EXPECT_NEAR(right, 100, 12);
    // Together with the tolerance of 12 above, this puts the left edge between -100 and -88: the
    // band comes close to the side of the 200-wide box but never leaves it.
    EXPECT_GE(left, -100);
    EXPECT_LE(right, 100);
    EXPECT_LE(band->size().y, 60);
    EXPECT_GT(brightest, 0.4f);
}

}  // namespace
