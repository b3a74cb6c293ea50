/*
 * Implements the waits and handles of step-wise routines. A co_await on a wait type goes through
 * an await_transform overload, which records in the promise what to wait for and returns an
 * awaiter that always suspends; resuming is left to whoever reads that record. Handles hold the
 * routine's state weakly, so they do not keep it alive.
 */
#include "engine/routine.h"

#include <exception>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/time.h"
#include "engine/tween.h"

namespace engine {

// The handle is null once release() or a move has taken the frame, so only a frame still owned
// here is destroyed.
Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// An escaping exception ends the routine (logged); it never reaches the frame loop.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error("Routine ended by an exception: ", e.what());
    } catch (...) {
        Log::error("Routine ended by an unknown exception");
    }
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitSeconds w) {
    // Stores a deadline, not a duration: 2 seconds requested at game time 12.5 gives 14.5.
    wait = {Wait::Kind::GameTime, Time::time() + w.seconds, Time::frameCount(), nullptr, {}};
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitRealSeconds w) {
    wait = {Wait::Kind::RealTime, Time::realtimeSinceStartup() + w.seconds, Time::frameCount(), nullptr, {}};
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) {
    wait = {Wait::Kind::Frame, 0, Time::frameCount(), nullptr, {}};
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextPhysicsStep) {
    Scene* scene = Scene::current();
    wait = {Wait::Kind::PhysicsStep, 0, scene ? scene->scheduler().physicsSteps() : 0, nullptr, {}};
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitTween w) {
    // The record becomes a co-owner, keeping the tween alive during the wait.
    wait = {Wait::Kind::Tween, 0, 0, w.tween ? w.tween->shared_from_this() : nullptr, {}};
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitRoutine w) {
    // Held weakly: waiting does not prolong the other routine's state.
    wait = {Wait::Kind::Routine, 0, 0, nullptr,
            w.routine ? w.routine->weak_from_this() : std::weak_ptr<RoutineState>{}};
    return {};
}

bool RoutineHandle::running() const {
    auto s = state_.lock();
    return s && !s->finished;
}

void RoutineHandle::stop() const {
    if (auto s = state_.lock()) s->destroyFrame();
}

}  // namespace engine
