/*
 * Sends made-up pointer and back-key input to a scene and checks which node gets which callback. A
 * test puts pads under the root, turns world points into screen points with screenOf, passes them
 * to pointerDown, pointerMove and pointerUp, and compares the recorded events with an exact list,
 * so a wrong order, an extra call and a missing one all fail. The camera starts centred on the
 * world origin, and a pad reaches half its size to each side of its position. Pointer callbacks
 * arrive during the call itself; frames are run only for polled keys and to let destroyed nodes
 * leave.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine_test.h"

namespace engine::test {
namespace {

// Records the pointer callbacks it accepts.
class Pad : public Image {
public:
    std::vector<std::string> events;
    bool acceptDrag = true;
    Vec2 dragged{};
    // Returning true takes the event, which stops it from going on to the parent.
    bool onPointerDown(PointerEvent&) override {
        events.push_back("down");
        return true;
    }
    bool onPointerUp(PointerEvent&) override {
        events.push_back("up");
        return true;
    }
    bool onPointerClick(PointerEvent&) override {
        events.push_back("click");
        return true;
    }
    // A refused drag answers false and leaves no entry, so the log tells a drag that began from
    // one that was turned down.
    bool onBeginDrag(PointerEvent&) override {
        if (acceptDrag) events.push_back("begin");
        return acceptDrag;
    }
    void onDrag(PointerEvent& e) override {
        events.push_back("drag");
        // Summing the deltas shows whether movement was lost or counted twice, however many moves
        // it was split into.
        dragged = dragged + e.delta;
    }
    void onEndDrag(PointerEvent&) override { events.push_back("end"); }
};

class InputTest : public EngineTest {
protected:
    std::shared_ptr<Pad> pad(const char* name, float x, float y, float size = 100) {
        auto p = scene.root()->addChild<Pad>(name);
        p->setLocalPosition(x, y);
        p->setSize(size, size);
        return p;
    }
    using Events = std::vector<std::string>;
};

// The view is 1280 by 720 with world y pointing up and screen y pointing down, so the top left
// corner (0, 0) is world (-640, 360).
TEST_F(InputTest, CameraConvertsBetweenScreenAndWorld) {
    Camera& cam = scene.camera();
    EXPECT_EQ(cam.screenToWorld({640, 360}), (Vec2{0, 0}));
    EXPECT_EQ(cam.screenToWorld({0, 0}), (Vec2{-640, 360}));
    EXPECT_EQ(cam.worldToScreen({640, -360}), (Vec2{1280, 720}));
    cam.position = {100, 50};
    cam.zoom = 2;
    // With the camera moved and zoomed, the two conversions must still undo each other, and the
    // camera's own position must still land in the middle of the screen.
    Vec2 w = cam.screenToWorld({700, 300});
    EXPECT_EQ(cam.worldToScreen(w), (Vec2{700, 300}));
    EXPECT_EQ(cam.worldToScreen({100, 50}), (Vec2{640, 360}));
}

// Later siblings lie on top. With 100 wide pads at x 0 and 20, one covers -50 to 50 and the other
// -30 to 70, so x = 30 lies in both and the sibling order decides.
TEST_F(InputTest, TheTopmostActiveRaycastTargetIsHit) {
    auto below = pad("below", 0, 0);
    auto above = pad("above", 20, 0);
    Vec2 overlap = screenOf({30, 0});
    EXPECT_EQ(scene.eventSystem().hitTest(overlap), above);
    above->setAsFirstSibling();
    EXPECT_EQ(scene.eventSystem().hitTest(overlap), below);
    below->setActive(false);
    EXPECT_EQ(scene.eventSystem().hitTest(overlap), above);
    // The lower pad is already switched off, so once this one stops being a raycast target nothing
    // is left to hit.
    above->setRaycastTarget(false);
    EXPECT_EQ(scene.eventSystem().hitTest(overlap), nullptr);
    EXPECT_EQ(scene.eventSystem().hitTest(screenOf({300, 300})), nullptr);
    above->setRaycastTarget(true);
    above->setAlpha(0);  // invisible, still in the way
    EXPECT_EQ(scene.eventSystem().hitTest(overlap), above);
    above->destroy();  // leaving at the end of the frame: no longer hit
    EXPECT_EQ(scene.eventSystem().hitTest(overlap), nullptr);
}

// The 200 by 20 pad turned by 90 degrees covers x -10 to 10 and y -100 to 100, so (0, 90) hits and
// (90, 0) misses. At half scale it reaches only to y = 50, and the point that hit before now
// misses.
TEST_F(InputTest, HitTestFollowsRotationAndScale) {
    auto p = pad("p", 0, 0);
    p->setSize(200, 20);
    p->setLocalEulerAngles({0, 0, 90});  // now tall and thin
    EXPECT_EQ(scene.eventSystem().hitTest(screenOf({0, 90})), p);
    EXPECT_EQ(scene.eventSystem().hitTest(screenOf({90, 0})), nullptr);
    p->setLocalScale(0.5f);
    EXPECT_EQ(scene.eventSystem().hitTest(screenOf({0, 90})), nullptr);
    p->setLocalScale(0.0f);  // scaled away: its centre is no longer in the way
    EXPECT_EQ(scene.eventSystem().hitTest(screenOf({0, 0})), nullptr);
}

// A shift of (3, 2) is still a click, while 20 pixels start a drag, and a drag rules out the click
// even though the release is over the same pad.
TEST_F(InputTest, ClickUnlessThePointerMovesFarEnough) {
    auto p = pad("p", 0, 0);
    Vec2 at = screenOf({0, 0});
    scene.pointerDown(at);
    scene.pointerMove(at + Vec2{3, 2});
    scene.pointerUp(at + Vec2{3, 2});
    EXPECT_EQ(p->events, (Events{"down", "up", "click"}));

    p->events.clear();
    scene.pointerDown(at);
    // The move that starts the drag also delivers a drag event, and its delta counts from the
    // press point: (20, 0) here and (5, 5) from the next move make (25, 5). Without that first
    // delta a dragged node would trail behind the pointer.
    scene.pointerMove(at + Vec2{20, 0});
    scene.pointerMove(at + Vec2{25, 5});
    scene.pointerUp(at + Vec2{25, 5});
    EXPECT_EQ(p->events, (Events{"down", "begin", "drag", "drag", "up", "end"}));
    EXPECT_EQ(p->dragged, (Vec2{25, 5}));  // the drags add up to the whole movement
}

// While one pointer presses, every other is ignored (a second finger on the glass); the same
// pointer pressing again lost its release, so its first press ends and the new one counts.
TEST_F(InputTest, OnePointerAtATime) {
    struct Step {
        enum { Down, Move, Up } what;
        int pointer;
        Vec2 world;
    };
    // One script of steps with the exact events expected on each of the two pads, and the movement
    // summed up on the first.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Events first, second;
        Vec2 dragged;
    };
    // The pads cover x -50 to 50 and 250 to 350, so they never overlap and each event can be
    // traced to one press.
    const Vec2 a{0, 0}, b{300, 0};
    const std::vector<Case> cases = {
        {"a second finger presses nothing and moves nothing",
         {{Step::Down, 1, a},
          {Step::Move, 1, {20, 0}},
          {Step::Down, 2, b},
          {Step::Move, 2, {300, 200}},
          {Step::Up, 2, {300, 200}},
          {Step::Move, 1, {30, 0}},
          {Step::Up, 1, {30, 0}}},
         {"down", "begin", "drag", "drag", "up", "end"},
         {},
         {30, 0}},
        {"the finger left after the first lifts does not take over",
         {{Step::Down, 1, a}, {Step::Down, 2, b}, {Step::Up, 1, a}, {Step::Move, 2, {300, 200}}, {Step::Up, 2, b}},
         {"down", "up", "click"},
         {},
         {0, 0}},
        {"a second finger's release does not end the first's press",
         {{Step::Down, 1, a}, {Step::Down, 2, a}, {Step::Up, 2, a}, {Step::Move, 1, {40, 0}}, {Step::Up, 1, {40, 0}}},
         {"down", "begin", "drag", "up", "end"},
         {},
         {40, 0}},
        {"the same pointer pressing again ends its lost press",
         {{Step::Down, 0, a}, {Step::Move, 0, {20, 0}}, {Step::Down, 0, b}, {Step::Up, 0, b}},
         {"down", "begin", "drag", "up", "end"},
         {"down", "up", "click"},
         {20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = pad("first", a.x, a.y);
        auto second = pad("second", b.x, b.y);
        for (const Step& s : c.steps) {
            // Steps are written in world units. The default camera shows one unit as one pixel, so
            // a move of 20 units is long enough to start a drag.
            const Vec2 at = screenOf(s.world);
            if (s.what == Step::Down) scene.pointerDown(at, s.pointer);
            if (s.what == Step::Move) scene.pointerMove(at, s.pointer);
            if (s.what == Step::Up) scene.pointerUp(at, s.pointer);
        }
        EXPECT_EQ(first->events, c.first);
        EXPECT_EQ(second->events, c.second);
        EXPECT_EQ(first->dragged, c.dragged);
        EXPECT_FALSE(scene.eventSystem().isDragging());
        // destroy() takes effect at the end of a frame, so one frame runs before the next case
        // puts new pads in the same places.
        first->destroy();
        second->destroy();
        frames(1);
    }
}

TEST_F(InputTest, ReleaseOutsideThePressedNodeIsNoClick) {
    auto p = pad("p", 0, 0);
    // The pad refuses drags, so no drag entries mix with the release, which lands at x = 300, far
    // outside the pad's -50 to 50.
    p->acceptDrag = false;
    scene.pointerDown(screenOf({0, 0}));
    scene.pointerUp(screenOf({300, 0}));
    EXPECT_EQ(p->events, (Events{"down", "up"}));
}

// The press fixes the receiver: the pointer crosses the gap at x = 150 and is released over the
// other pad, yet that pad hears nothing and the up also goes to the first.
TEST_F(InputTest, DragEventsGoToTheNodeWhereTheDragBegan) {
    auto from = pad("from", 0, 0);
    auto to = pad("to", 300, 0);
    scene.pointerDown(screenOf({0, 0}));
    scene.pointerMove(screenOf({150, 0}));
    scene.pointerMove(screenOf({300, 0}));
    scene.pointerUp(screenOf({300, 0}));
    EXPECT_EQ(from->events, (Events{"down", "begin", "drag", "drag", "up", "end"}));
    EXPECT_TRUE(to->events.empty());
}

// hitTest and delivery are separate steps. The hit is the innermost node, and from there each
// event climbs until a node returns true, so hitTest need not return the node that gets the
// callbacks.
TEST_F(InputTest, EventsBubbleToTheFirstParentThatTakesThem) {
    auto parent = pad("parent", 0, 0, 300);
    auto inner = parent->addChild<Image>("inner");  // a plain image takes nothing itself
    EXPECT_EQ(scene.eventSystem().hitTest(screenOf({0, 0})), inner);
    click(screenOf({0, 0}));
    EXPECT_EQ(parent->events, (Events{"down", "up", "click"}));
}

// Switching the event system off stops pointer input and the back key alike. The exact counts
// after it is switched on again show that input from the time in between is dropped, not replayed.
TEST_F(InputTest, DisabledEventSystemBlocksEverything) {
    auto p = pad("p", 0, 0);
    struct Back : Node {
        int backs = 0;
        bool onBackKey() override { return ++backs, true; }
    };
    auto back = scene.root()->addChild<Back>("back");
    scene.eventSystem().setEnabled(false);
    click(screenOf({0, 0}));
    scene.backKey();
    EXPECT_TRUE(p->events.empty());
    EXPECT_EQ(back->backs, 0);
    scene.eventSystem().setEnabled(true);
    click(screenOf({0, 0}));
    scene.backKey();
    EXPECT_EQ(p->events, (Events{"down", "up", "click"}));
    EXPECT_EQ(back->backs, 1);
}

// The release comes while the system is off, yet the pad gets exactly one up and one end and no
// click. A node that saw a drag begin can therefore rely on an end to undo what it started.
TEST_F(InputTest, DisablingMidDragEndsTheDrag) {
    auto p = pad("p", 0, 0);
    scene.pointerDown(screenOf({0, 0}));
    scene.pointerMove(screenOf({50, 0}));
    scene.eventSystem().setEnabled(false);
    scene.pointerUp(screenOf({50, 0}));
    EXPECT_EQ(p->events, (Events{"down", "begin", "drag", "up", "end"}));
}

// The flag is set on the panel, not on the button, so a node must be judged together with its
// ancestors.
TEST_F(InputTest, NonInteractableParentBlocksItsButtons) {
    auto panel = scene.root()->addChild("panel");
    auto b = panel->addChild<Button>("b");
    int clicks = 0;
    b->onClick = [&](const std::string&) { ++clicks; };
    panel->setInteractable(false);
    click(screenOf({0, 0}));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(scene.eventSystem().hitTest(screenOf({0, 0})), b);  // still hit: it blocks what lies below
    panel->setInteractable(true);
    click(screenOf({0, 0}));
    EXPECT_EQ(clicks, 1);
}

// The key is offered from the top down until a node returns true. The overlay on top looks at it
// and declines, the popup takes it, and the bottom node is not asked until the popup is inactive.
TEST_F(InputTest, BackKeyGoesToTheTopmostTakerFirst) {
    struct Back : Node {
        std::vector<std::string>* log;
        bool take;
        Back(std::vector<std::string>* l, bool t) : log(l), take(t) {}
        bool onBackKey() override {
            log->push_back(name());
            return take;
        }
    };
    scene.root()->addChild<Back>("bottom", &log, true);
    auto popup = scene.root()->addChild<Back>("popup", &log, true);
    scene.root()->addChild<Back>("overlay", &log, false);
    scene.backKey();
    EXPECT_EQ(log, (std::vector<std::string>{"overlay", "popup"}));
    popup->setActive(false);
    log.clear();
    scene.backKey();
    EXPECT_EQ(log, (std::vector<std::string>{"overlay", "bottom"}));
}

// The back key is stored when it arrives and becomes visible to polling only inside the next tick.
// Adding up the result over three frames must give 1: a 0 would mean a lost press, a 3 a key that
// was never cleared.
TEST_F(InputTest, KeysArePollableDuringTheNextFrame) {
    struct Poller : Node {
        int seen = 0;
        void update() override { seen += Input::getKeyDown(Key::Back); }
    };
    auto p = scene.root()->addChild<Poller>("p");
    scene.backKey();
    EXPECT_FALSE(Input::getKeyDown(Key::Back));
    frames(3);
    EXPECT_EQ(p->seen, 1);
}

}  // namespace
}  // namespace engine::test
