#pragma once
// Input values shared by the event system and nodes: keys, pointer events, and the per-frame
// key state scripts may poll from update().
#include <string>

#include "engine/geometry.h"

namespace engine {

class Node;

enum class Key { Back, Enter, Backspace, Delete, Left, Right, Up, Down, Home, End, Tab };

struct PointerEvent {
    int pointerId = 0;         // 0 the mouse, from 1 a finger on the screen
    Vec2 screenPosition;       // canvas pixels, y down
    Vec2 worldPosition;        // through the scene's camera
    Vec2 pressScreenPosition;  // where the pointer went down
    Vec2 delta;                // screen movement since the previous event of this press
    Node* target = nullptr;    // topmost hit node under the pointer when the event was raised
    float scrollDelta = 0;     // wheel steps (positive = away from the user), scroll events only
};

// Polling view of the keyboard, valid during the tick that follows the injection.
class Input {
public:
    static bool getKeyDown(Key key);
    static Vec2 pointerPosition() { return pointer_; }  // last known, screen space
    static bool pointerHeld() { return held_; }

    // Used by the event system and the scene.
    static void pressKey(Key key);
    static void endFrame();
    static void setPointer(Vec2 screen, bool held) {
        pointer_ = screen;
        held_ = held;
    }
    static void reset();

private:
    static inline unsigned pressed_ = 0, visible_ = 0;
    static inline Vec2 pointer_{};
    static inline bool held_ = false;
    friend class Scene;
    static void beginFrame();
};

}  // namespace engine
