#pragma once
// The scene: the root of the node tree, the frame loop, the timers, the camera and the event
// system. One scene is current at a time (the last one constructed); the game reaches it as
// Scene::current().
//
// tick(realDelta): drain the MainQueue, advance Time, onStart for nodes not started yet, fixed
// steps (0.02 s of game time each, several in a long frame, none at time scale 0), update,
// tweens, invokes, routines, lateUpdate, then destruction of nodes marked by destroy().
// A frame longer than `longestFrame` (a debugger stop, a suspended laptop, a starved process)
// moves game time and the frame's unscaled delta by `longestFrame` only, so nothing animates in
// one jump; real time since start follows the clock whatever the frame's length, so real-time
// waits keep in step with the world outside (a server's pause, say).
#include <limits>
#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/color.h"
#include "engine/event_system.h"
#include "engine/node.h"
#include "engine/scheduler.h"

namespace engine {

class Renderer;

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene* current();

    // The canvas: 1280x720, centred on the world origin.
    const NodePtr& root() const { return root_; }

    void tick(double realDeltaSeconds, double longestFrame = std::numeric_limits<double>::infinity());
    void render(Renderer& renderer);
    Color clearColor = Color::black();

    // Application state, broadcast to every active node in the scene.
    void pause();
    void resume();
    void quit();

    // Input injection (screen space); forwarded to the event system.
    void pointerDown(Vec2 screen, int pointerId = 0) { events_.pointerDown(screen, pointerId); }
    void pointerMove(Vec2 screen, int pointerId = 0) { events_.pointerMove(screen, pointerId); }
    void pointerUp(Vec2 screen, int pointerId = 0) { events_.pointerUp(screen, pointerId); }
    void scroll(Vec2 screen, float steps) { events_.scroll(screen, steps); }
    void keyDown(Key key) { events_.keyDown(key); }
    void textInput(std::string_view utf8) { events_.textInput(utf8); }
    void paste(std::string_view utf8) { events_.paste(utf8); }
    void backKey() { events_.keyDown(Key::Back); }

    EventSystem& eventSystem() { return events_; }
    Camera& camera() { return camera_; }
    Scheduler& scheduler() { return scheduler_; }

    // Used by Node::destroy().
    void scheduleDestroy(const NodePtr& node);
    // Active nodes under the root in draw order (parents before children).
    std::vector<NodePtr> activeNodes() const;

private:
    void destroyPending();

    NodePtr root_;
    Camera camera_;
    EventSystem events_;
    Scheduler scheduler_;
    std::vector<NodePtr> toDestroy_;
    double fixedAccumulator_ = 0;
    Scene* previous_ = nullptr;
};

}  // namespace engine
