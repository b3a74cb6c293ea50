/*
 * Checks the easing curves as plain functions, then tweens running on nodes in a ticking scene. A
 * typical test starts a tween, moves the clock past chosen points of its duration and compares the
 * node's state, the callbacks and the tween's own status. Checks by advance sit clear of the exact
 * end times, while those that need an exact moment use single ticks. The later tests cover
 * lifetime: cancelling, completing early, destroying the node from a callback, and sequences.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/tween.h"
#include "engine_test.h"

namespace engine::test {
namespace {

using TweenTest = EngineTest;

// Compares without tolerance, because a curve that ended at 0.9999 would leave a node short of its
// target. Input outside 0 to 1 gives the nearer end value.
TEST(Easing, EveryCurveIsExactAtBothEnds) {
    for (Trans t : {Trans::Linear, Trans::Sine, Trans::Quad, Trans::Expo, Trans::Back, Trans::Bounce})
        for (Ease e : {Ease::In, Ease::Out, Ease::InOut}) {
            EXPECT_EQ(ease(t, e, 0), 0.0f) << int(t) << "/" << int(e);
            EXPECT_EQ(ease(t, e, 1), 1.0f) << int(t) << "/" << int(e);
            EXPECT_EQ(ease(t, e, -0.5f), 0.0f);
            EXPECT_EQ(ease(t, e, 1.5f), 1.0f);
        }
}

// One point on a curve: the eased value expected at progress t.
struct Sample {
    Trans trans;
    Ease ease;
    float t;
    float expected;
};

// Out mirrors In: Expo In at 0.5 is 2^-5 = 0.03125, so Out gives 1 - 0.03125 = 0.96875, and the
// Bounce and Back pairs add up to 1 in the same way. InOut squeezes the In curve into the first
// half: Quad at 0.25 is 2 * 0.25 * 0.25 = 0.125.
TEST(Easing, CurveShapes) {
    // clang-format off
    const Sample samples[] = {
        {Trans::Linear, Ease::In, 0.3f, 0.3f},
        {Trans::Quad, Ease::In, 0.5f, 0.25f},
        {Trans::Quad, Ease::Out, 0.5f, 0.75f},
        {Trans::Quad, Ease::InOut, 0.25f, 0.125f},
        {Trans::Sine, Ease::InOut, 0.5f, 0.5f},
        {Trans::Sine, Ease::Out, 0.5f, 0.70710677f},
        {Trans::Expo, Ease::In, 0.5f, 0.03125f},
        {Trans::Expo, Ease::Out, 0.5f, 0.96875f},
        {Trans::Bounce, Ease::Out, 0.5f, 0.765625f},
        {Trans::Bounce, Ease::In, 0.5f, 0.234375f},
        {Trans::Back, Ease::In, 0.5f, -0.0876975f},   // dips below the start
        {Trans::Back, Ease::Out, 0.5f, 1.0876975f},   // overshoots the end
    };
    // clang-format on
    for (const auto& s : samples)
        EXPECT_NEAR(ease(s.trans, s.ease, s.t), s.expected, 1e-5f)
            << int(s.trans) << "/" << int(s.ease) << " at " << s.t;
}

// Lets one loop test different tween kinds: start makes the tween, read picks the number it
// changes. A tolerance of 0 asks for exact equality at the end.
struct KindCase {
    const char* name;
    std::function<TweenPtr(const NodePtr&)> start;
    std::function<float(const Node&)> read;
    float from, to;
    float tolerance;  // world moves go through the parent's inverse transform
};

// The world move starts from 20.1, the parent's 20 plus the node's own 0.1, while the local move
// starts from 0.1. A mix-up of the two spaces would fail at the first check.
TEST_F(TweenTest, EachKindEndsExactlyOnItsTarget) {
    // clang-format off
    const KindCase cases[] = {
        {"move", [](const NodePtr& n) { return Tween::move(n, {0.3f, -7.1f, 0}, 0.5f); },
         [](const Node& n) { return n.position().x; }, 0.1f + 20, 0.3f, 1e-5f},
        {"localMove", [](const NodePtr& n) { return Tween::localMove(n, {0.3f, 0, 0}, 0.5f); },
         [](const Node& n) { return n.localPosition().x; }, 0.1f, 0.3f, 0},
        {"scale", [](const NodePtr& n) { return Tween::scale(n, 0.3f, 0.5f); },
         [](const Node& n) { return n.localScale().x; }, 1, 0.3f, 0},
        {"rotate", [](const NodePtr& n) { return Tween::rotate(n, {0, 0, 270.3f}, 0.5f); },
         [](const Node& n) { return n.localEulerAngles().z; }, 0, 270.3f, 0},
        {"alpha", [](const NodePtr& n) { return Tween::alpha(n, 0.3f, 0.5f); },
         [](const Node& n) { return n.alpha(); }, 1, 0.3f, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        auto parent = scene.root()->addChild("parent");
        parent->setLocalPosition(20, 0);  // world and local moves differ
        auto n = parent->addChild("n");
        n->setLocalPosition(0.1f, 0);
        auto t = c.start(n);
        EXPECT_NEAR(c.read(*n), c.from, 1e-4f) << c.name;
        advance(0.25);
        float mid = c.read(*n);
        // Both products are positive only if mid lies strictly between from and to, whichever way
        // the tween runs. Scale falls from 1 to 0.3, so at about 0.475 both differences are
        // negative and so is the full distance.
        EXPECT_TRUE((mid - c.from) * (c.to - c.from) > 0 && (c.to - mid) * (c.to - c.from) > 0)
            << c.name << " mid " << mid;
        // Brings the total to 0.55 s, just past the 0.5 s duration.
        advance(0.3);
        EXPECT_TRUE(t->isDone()) << c.name;
        // Exact kinds must hold the target itself, not the result of a last interpolation step
        // that may be a rounding error away.
        if (c.tolerance == 0) EXPECT_EQ(c.read(*n), c.to) << c.name;
        else EXPECT_NEAR(c.read(*n), c.to, c.tolerance) << c.name;
        parent->destroyImmediate();
    }
}

// The parent's offset and scale both have to be undone: the node ends at local ((-30 - 100) / 2,
// (40 - 100) / 2) = (-65, -30).
TEST_F(TweenTest, WorldMoveLandsOnTheWorldTarget) {
    auto parent = scene.root()->addChild("parent");
    parent->setLocalPosition(100, 100);
    parent->setLocalScale(2);
    auto n = parent->addChild("n");
    Tween::move(n, {-30, 40, 0}, 0.2f);
    advance(0.3);
    EXPECT_NEAR(n->position().x, -30, 1e-4f);
    EXPECT_NEAR(n->position().y, 40, 1e-4f);
}

TEST_F(TweenTest, ValueTweenCallsBackWithEasedValues) {
    auto n = scene.root()->addChild("n");
    std::vector<float> seen;
    auto t = Tween::value(n, 0.1f, 0.7f, 0.1f, [&](float v) { seen.push_back(v); })->setTrans(Trans::Linear);
    advance(0.2);
    ASSERT_GE(seen.size(), 5u);
    // Strictly rising values also show that the end value is reported once, with no repeat in the
    // frames after the tween has finished.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
    EXPECT_EQ(seen.back(), 0.7f);
    EXPECT_EQ(t->kind(), Tween::Kind::Value);
}

// Out-quad at half time gives 1 - 0.5 * 0.5 = 0.75, well apart from the 0.5 of a linear curve.
TEST_F(TweenTest, DefaultEasingIsOutQuad) {
    auto n = scene.root()->addChild("n");
    float last = 0;
    Tween::value(n, 0, 1, 1, [&](float v) { last = v; });
    scene.tick(0.5);
    EXPECT_NEAR(last, ease(Trans::Quad, Ease::Out, 0.5f), 1e-5f);
}

TEST_F(TweenTest, DelayHoldsTheStartValue) {
    auto n = scene.root()->addChild("n");
    n->setLocalPosition(5, 0);
    auto t = Tween::localMove(n, {50, 0, 0}, 0.2f)->setDelay(0.5f);
    n->setLocalPosition(10, 0);  // the start value is taken when the tween starts moving
    // Still inside the 0.5 s delay. The next step reaches 0.55, which is 0.05 s into the move, and
    // the last one 0.75, past the end at 0.7.
    advance(0.45);
    EXPECT_EQ(n->localPosition().x, 10);
    advance(0.1);
    EXPECT_GT(n->localPosition().x, 10);
    EXPECT_LT(n->localPosition().x, 50);
    advance(0.2);
    EXPECT_EQ(n->localPosition().x, 50);
}

TEST_F(TweenTest, PingPongRunsForever) {
    auto n = scene.root()->addChild("n");
    bool completed = false;
    auto t = Tween::localMove(n, {100, 0, 0}, 0.5f)->setTrans(Trans::Linear)->setLoop(Loop::PingPong)->onComplete([&] {
        completed = true;
    });
    // Each tick ends on a known point of the cycle: one leg takes 0.5 s, so the node is at the far
    // end, then half way back, then at the start. A tick that ends exactly on the turn shows the
    // far end, not the start of a new round.
    scene.tick(0.5);
    EXPECT_NEAR(n->localPosition().x, 100, 1e-3f);
    scene.tick(0.25);
    EXPECT_NEAR(n->localPosition().x, 50, 1e-3f);
    scene.tick(0.25);
    EXPECT_NEAR(n->localPosition().x, 0, 1e-3f);
    // Many more turns pass without ending the tween; reaching either end does not count as
    // completion.
    advance(20);
    EXPECT_TRUE(t->isRunning());
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, UpdateAndCompletionCallbacks) {
    auto n = scene.root()->addChild("n");
    int updates = 0, completions = 0;
    float xAtCompletion = -1;
    // With an inexact step such as 0.1 the summed time could fall just short of the end and add
    // one more update.
    const double dt = 1.0 / 64;  // exact in binary, so 8 frames are exactly 0.125 s
    Tween::localMove(n, {10, 0, 0}, 0.125f)->onUpdate([&] { ++updates; })->onComplete([&] {
        ++completions;
        xAtCompletion = n->localPosition().x;
    });
    frames(1, dt);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completions, 0);
    // 21 frames have now run, yet only 8 updates are counted: the finishing frame is included and
    // later ones are not. The final position is written before the completion callback, which
    // therefore reads 10.
    frames(20, dt);
    EXPECT_EQ(updates, 8);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(xAtCompletion, 10);
}

// Cancelling goes by node: both tweens on n die where they stand, while the one on the other node
// runs to its end.
TEST_F(TweenTest, CancelByNodeSkipsTheCompletionCallback) {
    auto n = scene.root()->addChild("n");
    auto other = scene.root()->addChild("other");
    bool completed = false, otherCompleted = false;
    auto a = Tween::localMove(n, {10, 0, 0}, 0.5f)->onComplete([&] { completed = true; });
    auto b = Tween::scale(n, 3, 0.5f)->onComplete([&] { completed = true; });
    Tween::scale(other, 3, 0.2f)->onComplete([&] { otherCompleted = true; });
    EXPECT_EQ(Tween::countFor(n.get()), 2u);
    advance(0.1);
    n->cancelTweens();
    // Read after the cancel, part way through the move; any later change would mean a killed tween
    // still writes to the node.
    float x = n->localPosition().x;
    advance(1);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(a->wasKilled() && b->wasKilled());
    EXPECT_EQ(n->localPosition().x, x);
    EXPECT_TRUE(otherCompleted);
}

// If the new tween also took the frame it was made in, the node would stand at 2.5 after the first
// tick instead of 0.
TEST_F(TweenTest, ATweenMadeDuringAFrameStartsInTheNextOne) {
    struct Starter : Node {
        TweenPtr made;
        void update() override {
            // The check on made keeps later frames from starting the move again.
            if (!made) made = Tween::localMove(shared_from_this(), {10, 0, 0}, 1)->setTrans(Trans::Linear);
        }
    };
    auto s = scene.root()->addChild<Starter>("s");
    scene.tick(0.25);
    EXPECT_EQ(s->localPosition().x, 0);
    scene.tick(0.25);
    EXPECT_NEAR(s->localPosition().x, 2.5f, 1e-4f);
}

TEST_F(TweenTest, CompleteJumpsToTheEnd) {
    auto n = scene.root()->addChild("n");
    int completions = 0;
    auto t = Tween::localMove(n, {10, 20, 0}, 5)->onComplete([&] { ++completions; });
    // No frame runs in this test, so the end position and the callback both come from the call
    // itself. The second call finds the tween finished and does nothing.
    t->complete();
    t->complete();
    EXPECT_EQ(n->localPosition(), (Vec3{10, 20, 0}));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, CompletionMayDestroyTheNode) {
    auto n = scene.root()->addChild("n");
    // The callback holds a Ref rather than n, so the stored callback does not keep the node alive.
    // Locking it gives an owner for the length of the destroy call.
    Ref<Node> ref(n);
    Tween::localMove(n, {10, 0, 0}, 0.1f)->onComplete([ref] {
        if (auto node = ref.lock()) node->destroyImmediate();
    });
    // Drops the test's own handle; otherwise the node would outlive its destruction and the last
    // check could not pass.
    n.reset();
    advance(0.3);
    EXPECT_FALSE(ref);
}

// Timeline: move from 0 to 0.4 s, pause until 1.2, callback, then scale until 1.4. The checks fall
// at 0.2, 0.45, 1.15, 1.3 and 1.55, one inside each stretch and one after the end. A step's own
// completion callback still runs when the step is part of a sequence.
TEST_F(TweenTest, SequenceRunsItsStepsInOrder) {
    auto card = scene.root()->addChild("card");
    std::vector<std::string> order;
    auto seq = Tween::sequence(card)
                   ->append(Tween::localMove(card, {100, 0, 0}, 0.4f)->onComplete([&] { order.push_back("flown"); }))
                   ->appendInterval(0.8f)
                   ->appendCallback([&] { order.push_back("called"); })
                   ->append(Tween::scale(card, 0, 0.2f))
                   ->onComplete([&] { order.push_back("done"); });
    advance(0.2);
    EXPECT_EQ(card->localScale().x, 1);  // later steps wait their turn
    EXPECT_GT(card->localPosition().x, 0);
    advance(0.25);
    EXPECT_EQ(card->localPosition().x, 100);
    EXPECT_EQ(order, std::vector<std::string>{"flown"});
    advance(0.7);
    EXPECT_EQ(order, std::vector<std::string>{"flown"});
    advance(0.15);
    EXPECT_EQ(order, (std::vector<std::string>{"flown", "called"}));
    advance(0.25);
    EXPECT_EQ(card->localScale().x, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"flown", "called", "done"}));
    EXPECT_TRUE(seq->isDone());
}

TEST_F(TweenTest, KillingASequenceStopsItsStepsAndCompletingFinishesThem) {
    auto card = scene.root()->addChild("card");
    bool called = false;
    auto seq =
        Tween::sequence(card)->append(Tween::localMove(card, {100, 0, 0}, 1))->appendCallback([&] { called = true; });
    advance(0.3);
    // Cancelling by node reaches the sequence as well as the step in progress, so the callback
    // queued behind the move is never called.
    card->cancelTweens();
    float x = card->localPosition().x;
    advance(2);
    EXPECT_FALSE(called);
    EXPECT_EQ(card->localPosition().x, x);

    auto again =
        Tween::sequence(card)->append(Tween::localMove(card, {7, 0, 0}, 1))->appendCallback([&] { called = true; });
    // Finishes the unstarted steps at once and in full, callbacks included. The flag was still
    // false after the killed sequence, so this call alone can have set it.
    again->complete();
    EXPECT_TRUE(called);
    EXPECT_EQ(card->localPosition().x, 7);
}

TEST_F(TweenTest, NullNodeGivesADeadTweenNotACrash) {
    // Setters may be chained onto the result without a check, because a tween is returned even for
    // a null node. It counts as done from the start, and the mistake shows up as a warning.
    auto t = Tween::localMove(nullptr, {1, 1, 1}, 1)->setDelay(1)->onComplete([] {});
    EXPECT_TRUE(t->isDone());
    EXPECT_FALSE(warnings.empty());
}

}  // namespace
}  // namespace engine::test
