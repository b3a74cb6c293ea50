#pragma once
// Routes pointer, key and text input to nodes of the scene: hit test of the topmost active
// raycast target (draw order), click versus drag (a drag begins once the pointer moved more
// than dragThreshold pixels), keyboard focus and the back key. While disabled it drops all input.
// The mouse and each finger are pointers of their own id; one press is followed at a time, and
// every other pointer is ignored until it ends, as a card game held in two hands expects.
#include <memory>
#include <string_view>

#include "engine/input.h"
#include "engine/node.h"

namespace engine {

class Scene;

class EventSystem {
public:
    explicit EventSystem(Scene& scene) : scene_(scene) {}

    // The current scene's event system, or null without a scene.
    static EventSystem* current();

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    float dragThreshold() const { return dragThreshold_; }
    void setDragThreshold(float pixels) { dragThreshold_ = pixels; }

    void pointerDown(Vec2 screen, int pointerId = 0);
    void pointerMove(Vec2 screen, int pointerId = 0);
    void pointerUp(Vec2 screen, int pointerId = 0);
    void scroll(Vec2 screen, float steps);
    void keyDown(Key key);
    void textInput(std::string_view utf8);
    void paste(std::string_view utf8);

    // Topmost active raycast target under the screen point, or null.
    NodePtr hitTest(Vec2 screen) const;
    Node* focused() const { return focused_.get(); }
    void setFocus(Node* node);
    Node* pressedNode() const { return pressed_.get(); }
    Node* draggedNode() const { return dragged_.get(); }
    bool isDragging() const { return dragging_; }

private:
    PointerEvent makeEvent(Vec2 screen, int pointerId) const;
    void cancelPress();

    Scene& scene_;
    bool enabled_ = true;
    float dragThreshold_ = 8;
    bool down_ = false;
    bool dragging_ = false;
    int pointerId_ = 0;
    Vec2 pressPos_{}, lastPos_{};
    Ref<Node> hitAtPress_, pressed_, dragged_, focused_;
};

}  // namespace engine
