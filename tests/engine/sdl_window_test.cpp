// The window's fingers: each one a pointer of its own at its place on the canvas, with the
// letterbox bars of a wider window taken out, a second finger ignored while the first holds a
// card, and the mouse a system makes up from a touch not pressing a second time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene.h"
#include "engine/ui/image.h"
#include "sdl_test_window.h"

namespace engine::sdl {
namespace {

// Records the pointer callbacks it takes, with the canvas place of each.
class Pad : public Image {
public:
    std::vector<std::string> events;
    Vec2 lastAt{};
    bool onPointerDown(PointerEvent& e) override { return note("down", e), true; }
    bool onPointerUp(PointerEvent& e) override { return note("up", e), true; }
    bool onPointerClick(PointerEvent& e) override { return note("click", e), true; }
    bool onBeginDrag(PointerEvent& e) override { return note("begin", e), true; }
    void onDrag(PointerEvent& e) override { note("drag", e); }
    void onEndDrag(PointerEvent& e) override { note("end", e); }

private:
    void note(const char* what, const PointerEvent& e) {
        events.emplace_back(what);
        lastAt = e.screenPosition;
    }
};

using Events = std::vector<std::string>;

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        shown = sharedTestWindow();
        if (!shown) GTEST_SKIP() << "no SDL window";
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Left pad centred at canvas (440, 360), right pad at (840, 360), 200 across.
        left = scene.root()->addChild<Pad>("left");
        left->setSize(200, 200);
        left->setLocalPosition(-200, 0);
        right = scene.root()->addChild<Pad>("right");
        right->setSize(200, 200);
        right->setLocalPosition(200, 0);
    }
    void TearDown() override {
        if (!shown) return;
        resize(1280, 720);
    }
    void resize(int w, int h) {
        SDL_SetWindowSize(shown->window(), w, h);
        SDL_PumpEvents();
        shown->pumpEvents(scene, 0);
    }
    // A finger event as the system sends it: its place a fraction of the whole window.
    void finger(Uint32 type, SDL_FingerID id, float windowX, float windowY) {
        int w = 0, h = 0;
        SDL_GetWindowSize(shown->window(), &w, &h);
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = windowX / float(w);
        e.tfinger.y = windowY / float(h);
        e.tfinger.windowID = SDL_GetWindowID(shown->window());
        SDL_PushEvent(&e);  // through the renderer's watch, as a real touch goes
        shown->pumpEvents(scene, 0);
    }
    void touchMouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.which = SDL_TOUCH_MOUSEID;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.windowID = SDL_GetWindowID(shown->window());
        SDL_PushEvent(&e);
        shown->pumpEvents(scene, 0);
    }

    SdlWindow* shown = nullptr;
    Scene scene;
    std::shared_ptr<Pad> left, right;
};

TEST_F(SdlWindowTest, AFingerTapsAndDragsAtItsPlaceOnTheCanvas) {
    // The window's own size, and one twice as wide as the canvas' shape: 320 pixels of bar each
    // side, the canvas drawn 1280x720 between them.
    struct Case {
        int windowW, windowH;
        float offsetX;
    };
    for (Case c : {Case{1280, 720, 0}, Case{1920, 720, 320}}) {
        SCOPED_TRACE(c.windowW);
        resize(c.windowW, c.windowH);
        left->events.clear();
        finger(SDL_FINGERDOWN, 7, c.offsetX + 440, 360);
        finger(SDL_FINGERUP, 7, c.offsetX + 440, 360);
        EXPECT_EQ(left->events, (Events{"down", "up", "click"}));
        EXPECT_NEAR(left->lastAt.x, 440, 1);
        EXPECT_NEAR(left->lastAt.y, 360, 1);

        left->events.clear();
        finger(SDL_FINGERDOWN, 8, c.offsetX + 440, 360);
        finger(SDL_FINGERMOTION, 8, c.offsetX + 600, 300);
        finger(SDL_FINGERUP, 8, c.offsetX + 640, 300);
        EXPECT_EQ(left->events, (Events{"down", "begin", "drag", "up", "end"}));
        EXPECT_NEAR(left->lastAt.x, 640, 1);
        EXPECT_NEAR(left->lastAt.y, 300, 1);
        EXPECT_TRUE(right->events.empty());
    }
}

TEST_F(SdlWindowTest, ASecondFingerNeitherPressesNorMovesTheFirstOnesCard) {
    finger(SDL_FINGERDOWN, 1, 440, 360);
    finger(SDL_FINGERMOTION, 1, 460, 360);
    finger(SDL_FINGERDOWN, 2, 840, 360);    // on the other pad
    finger(SDL_FINGERMOTION, 2, 900, 100);  // a drag of its own, were it followed
    finger(SDL_FINGERMOTION, 1, 480, 360);
    EXPECT_EQ(left->lastAt, (Vec2{480, 360}));
    finger(SDL_FINGERUP, 2, 900, 100);
    finger(SDL_FINGERUP, 1, 480, 360);
    EXPECT_EQ(left->events, (Events{"down", "begin", "drag", "drag", "up", "end"}));
    EXPECT_TRUE(right->events.empty());

    // The first finger gone, the one left on the glass does not take over, and a new finger
    // presses anew: its slot is free again.
    finger(SDL_FINGERDOWN, 3, 840, 360);
    finger(SDL_FINGERDOWN, 4, 440, 360);
    finger(SDL_FINGERUP, 3, 840, 360);
    finger(SDL_FINGERMOTION, 4, 440, 200);
    finger(SDL_FINGERUP, 4, 440, 200);
    EXPECT_EQ(right->events, (Events{"down", "up", "click"}));
    EXPECT_EQ(left->events.size(), 6u);
}

TEST_F(SdlWindowTest, TheMouseASystemMakesOfATouchPressesNothing) {
    finger(SDL_FINGERDOWN, 5, 440, 360);
    touchMouse(SDL_MOUSEBUTTONDOWN, 440, 360);
    touchMouse(SDL_MOUSEBUTTONUP, 440, 360);
    finger(SDL_FINGERUP, 5, 440, 360);
    EXPECT_EQ(left->events, (Events{"down", "up", "click"}));
}

TEST_F(SdlWindowTest, AFingerThatWentDownBeforeTheWindowListenedPressesNothing) {
    finger(SDL_FINGERMOTION, 9, 440, 360);
    finger(SDL_FINGERUP, 9, 440, 360);
    EXPECT_TRUE(left->events.empty());
}

}  // namespace
}  // namespace engine::sdl
