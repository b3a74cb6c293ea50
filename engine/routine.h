#pragma once
// Step-wise routines: C++20 coroutines returning engine::Routine, started on a node with
// node->startRoutine(...) and owned by it. They run on the main thread inside the frame loop:
//
//     Routine HUDPlayer::turnTimer(int seconds) {          // a member function: `this` is safe,
//         for (int i = seconds; i > 0; --i) {              // the routine dies with its node and
//             label_->setText(std::to_string(i));          // is never resumed after that
//             co_await WaitRealSeconds{1};
//         }
//     }
//     timer_ = startRoutine(turnTimer(10));
//
// Lifetime rule: a coroutine keeps its parameters (copied into the frame) but NOT the captures
// of a lambda: the lambda object is gone after the call. Write routines as member functions or
// as free functions taking their arguments by value (shared_ptrs, Refs), never as capturing
// lambdas. A routine stops when its node is destroyed or deactivated, when stopped by handle,
// or when it returns; a stopped routine is destroyed at its suspension point, never resumed.
// startRoutine runs the body at once up to its first co_await.
#include <coroutine>
#include <memory>

namespace engine {

class Tween;
struct RoutineState;

// Waits a routine may co_await; anything else does not compile.
struct WaitSeconds {
    float seconds;
};  // game time: frozen while the time scale is 0
struct WaitRealSeconds {
    float seconds;
};                          // wall time, unaffected by the time scale
struct NextFrame {};        // resumes in the next frame
struct NextPhysicsStep {};  // resumes after the next fixed step
// Until the tween completes or is killed. The waits hold plain pointers on purpose: the
// compiler we ship with mishandles temporaries with destructors inside co_await expressions.
struct WaitTween {
    WaitTween(const std::shared_ptr<Tween>& t) : tween(t.get()) {}
    Tween* tween;
};

class RoutineHandle;
struct WaitRoutine;

class Routine {
public:
    struct Wait {
        enum class Kind { None, GameTime, RealTime, Frame, PhysicsStep, Tween, Routine } kind = Kind::None;
        double until = 0;
        long long counter = 0;
        std::shared_ptr<Tween> tween;
        std::weak_ptr<RoutineState> routine;
    };

    struct promise_type {
        Wait wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitSeconds w);
        Awaiter await_transform(WaitRealSeconds w);
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(NextPhysicsStep);
        Awaiter await_transform(WaitTween w);
        Awaiter await_transform(WaitRoutine w);
    };

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine frame over (used by startRoutine).
    std::coroutine_handle<promise_type> release() {
        auto h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

// Weak handle to a started routine. Empty (default) handles are never running.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool running() const;  // started and neither finished nor stopped
    bool done() const { return !running(); }
    void stop() const;  // same as owner->stopRoutine(handle)
    bool operator==(const RoutineHandle& o) const {
        return !state_.owner_before(o.state_) && !o.state_.owner_before(state_);
    }
    const std::weak_ptr<RoutineState>& state() const { return state_; }

private:
    std::weak_ptr<RoutineState> state_;
};

// Until that routine finishes or stops.
struct WaitRoutine {
    WaitRoutine(const RoutineHandle& r) : routine(r.state().lock().get()) {}
    RoutineState* routine;
};

}  // namespace engine
