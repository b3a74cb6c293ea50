#pragma once
// The scene's timers: running tweens, routines and named delayed calls, each bound to a node
// and dropped when the node is destroyed. Node and Tween reach it through Scene::current().
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine.h"
#include "engine/tween.h"

namespace engine {

class Node;

struct RoutineState : std::enable_shared_from_this<RoutineState> {
    std::coroutine_handle<Routine::promise_type> handle;
    std::weak_ptr<Node> owner;
    const Node* ownerRaw = nullptr;
    bool running = false;   // inside resume()
    bool finished = false;  // returned, stopped or owner gone; frame destroyed or about to be
    ~RoutineState();
    void destroyFrame();
};

class Scheduler {
public:
    ~Scheduler() { clear(); }

    void addTween(TweenPtr tween);
    void advanceTweens(float scaledDt, float realDt, long long frame);
    void killTweensOf(const Node* node);
    size_t tweenCountFor(const Node* node) const;
    size_t tweenCount() const { return tweens_.size(); }

    // Registers and runs the routine up to its first suspension.
    RoutineHandle startRoutine(const std::shared_ptr<Node>& owner, Routine routine);
    void stopRoutinesOf(const Node* node);
    void advanceRoutines();         // frame phase: time, frame, tween and routine waits
    void advancePhysicsRoutines();  // after each fixed step
    size_t routineCount() const { return routines_.size(); }

    void addInvoke(const std::shared_ptr<Node>& owner, std::string name, double due, float interval,
                   std::function<void()> fn);
    void advanceInvokes();
    void cancelInvokes(const Node* node, std::optional<std::string_view> name);
    bool isInvoking(const Node* node, std::optional<std::string_view> name) const;

    // Physics steps taken so far (NextPhysicsStep bookkeeping).
    long long physicsSteps() const { return physicsSteps_; }
    void countPhysicsStep() { ++physicsSteps_; }

    void clear();

private:
    struct Invoke {
        std::weak_ptr<Node> owner;
        const Node* ownerRaw;
        std::string name;
        double due;
        float interval;  // < 0: once
        std::function<void()> fn;
        bool cancelled = false;
    };
    bool ready(const Routine::Wait& w) const;
    void resume(const std::shared_ptr<RoutineState>& state);
    void sweepRoutines();

    std::vector<TweenPtr> tweens_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::vector<Invoke> invokes_;
    long long physicsSteps_ = 0;
};

}  // namespace engine
