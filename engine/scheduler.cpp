/*
 * Runs tweens, coroutines and delayed calls from lists that the advance methods walk once per
 * call. Stopping, killing and cancelling leave the entry in its list, and an advance pass erases
 * finished ones at its end, so indices hold while user code runs. Each pass fixes its length
 * first, leaving entries added meanwhile to the next pass. Routines go through resume(), which
 * checks the owner and frees the frame once the coroutine is over. Physics waits are tested
 * against a step count kept by countPhysicsStep(), which must therefore rise before
 * advancePhysicsRoutines() can release them.
 */
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/time.h"

namespace engine {

namespace {
// Float frame deltas summed in double land a hair below round targets; don't wait a frame more.
constexpr double kTimeSlack = 1e-6;

bool ownerGone(const std::shared_ptr<Node>& n) { return !n || n->isDestroyed() || n->isPendingDestroy(); }
}  // namespace

RoutineState::~RoutineState() {
    if (handle && !running) handle.destroy();
}

// Marks the routine finished; its frame goes now, or as soon as it suspends if it is running.
void RoutineState::destroyFrame() {
    // Set even while running, so that resume() frees the frame once the coroutine gives control
    // back.
    finished = true;
    if (handle && !running) {
        auto h = handle;
        // Cleared before destroy(): destructors of the coroutine's locals may stop this same
        // routine again and must find no handle.
        handle = nullptr;
        h.destroy();
    }
}

void Scheduler::addTween(TweenPtr tween) { tweens_.push_back(std::move(tween)); }

void Scheduler::advanceTweens(float scaledDt, float realDt, long long frame) {
    size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy, because a tween added during advance() can move the vector's storage.
        TweenPtr t = tweens_[i];
        if (!t->isDone() && !t->isHeld()) t->advance(t->ignoresTimeScale() ? realDt : scaledDt, frame);
    }
    std::erase_if(tweens_, [](const TweenPtr& t) { return t->isDone(); });
}

void Scheduler::killTweensOf(const Node* node) {
    for (auto& t : tweens_)
        if (t->owner() == node) t->kill();
}

size_t Scheduler::tweenCountFor(const Node* node) const {
    return size_t(std::count_if(tweens_.begin(), tweens_.end(),
                                [node](const TweenPtr& t) { return t->owner() == node && !t->isDone(); }));
}

RoutineHandle Scheduler::startRoutine(const std::shared_ptr<Node>& owner, Routine routine) {
    auto s = std::make_shared<RoutineState>();
    s->handle = routine.release();
    s->owner = owner;
    s->ownerRaw = owner.get();
    // An empty routine is never listed, so the loops can use the handle of any unfinished entry.
    if (!s->handle) return {};
    // Listed before its first run, so the routine can already be found and stopped from inside its
    // own body.
    routines_.push_back(s);
    resume(s);
    return RoutineHandle(s);
}

// Compares the raw pointer, which still matches when the weak owner can no longer be locked.
void Scheduler::stopRoutinesOf(const Node* node) {
    for (size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i]->ownerRaw == node) routines_[i]->destroyFrame();
}

bool Scheduler::ready(const Routine::Wait& w) const {
    using K = Routine::Wait::Kind;
    switch (w.kind) {
        case K::None: return true;
        // Both conditions must hold: the frame count has passed the counter and the time is
        // reached. With until 2.0, a clock at 1.9999995 is enough, as the slack lifts it to
        // 2.0000005.
        case K::GameTime: return Time::frameCount() > w.counter && Time::time() + kTimeSlack >= w.until;
        case K::RealTime: return Time::frameCount() > w.counter && Time::realtimeSinceStartup() + kTimeSlack >= w.until;
        case K::Frame: return Time::frameCount() > w.counter;
        case K::PhysicsStep: return physicsSteps_ > w.counter;
        case K::Tween: return !w.tween || w.tween->isDone();
        case K::Routine: {
            auto r = w.routine.lock();
            // An expired state counts as finished, so waiting on a routine that was already swept
            // ends at once.
            return !r || r->finished;
        }
    }
    return true;
}

// Callers pass a local shared_ptr, not the vector's element: the routine may start others or clear
// the list, and the state must outlive that.
void Scheduler::resume(const std::shared_ptr<RoutineState>& s) {
    auto owner = s->owner.lock();  // the owner stays alive while its routine runs
    if (ownerGone(owner)) {
        s->destroyFrame();
        return;
    }
    s->running = true;
    s->handle.resume();
    s->running = false;
    // Covers a routine stopped during its run as well as one that returned; running must be false
    // by now or destroyFrame() would only mark it.
    if (s->finished || s->handle.done()) s->destroyFrame();
}

void Scheduler::advanceRoutines() {
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        auto s = routines_[i];
        if (s->finished) continue;
        if (ownerGone(s->owner.lock())) {
            s->destroyFrame();
            continue;
        }
        const auto& w = s->handle.promise().wait;
        // Routines go in starting order, so a wait on an earlier one that ends in this pass is
        // released in the same pass, on a later one in the next.
        if (w.kind != Routine::Wait::Kind::PhysicsStep && ready(w)) resume(s);
    }
    sweepRoutines();
}

void Scheduler::advancePhysicsRoutines() {
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        auto s = routines_[i];
        if (s->finished) continue;
        const auto& w = s->handle.promise().wait;
        if (w.kind == Routine::Wait::Kind::PhysicsStep && ready(w)) resume(s);
    }
    sweepRoutines();
}

void Scheduler::sweepRoutines() {
    std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->finished && !s->running; });
}

void Scheduler::addInvoke(const std::shared_ptr<Node>& owner, std::string name, double due, float interval,
                          std::function<void()> fn) {
    invokes_.push_back({owner, owner.get(), std::move(name), due, interval, std::move(fn)});
}

void Scheduler::advanceInvokes() {
    size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled) continue;
        auto owner = invokes_[i].owner.lock();
        if (ownerGone(owner)) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (Time::time() + kTimeSlack < invokes_[i].due) continue;
        auto fn = invokes_[i].fn;  // the callback may add invokes and move the vector
        // The entry is updated before the call, since afterwards its index is all that stays
        // valid. The next due time counts from the last one, not from now: due 1.0 with interval
        // 0.5 gives 1.5 even if it fired at 1.02. The 0.001 floor keeps a zero interval moving
        // forward.
        if (invokes_[i].interval < 0) invokes_[i].cancelled = true;
        else invokes_[i].due += std::max(invokes_[i].interval, 0.001f);
        fn();
    }
    std::erase_if(invokes_, [](const Invoke& v) { return v.cancelled; });
}

void Scheduler::cancelInvokes(const Node* node, std::optional<std::string_view> name) {
    for (auto& v : invokes_)
        if (v.ownerRaw == node && (!name || v.name == *name)) v.cancelled = true;
}

bool Scheduler::isInvoking(const Node* node, std::optional<std::string_view> name) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invoke& v) {
        return !v.cancelled && v.ownerRaw == node && (!name || v.name == *name);
    });
}

void Scheduler::clear() {
    for (auto& t : tweens_) t->kill();
    tweens_.clear();
    // A routine that is running now is only marked here; resume() still holds its state and frees
    // the frame.
    for (auto& s : routines_) s->destroyFrame();
    routines_.clear();
    invokes_.clear();
}

}  // namespace engine
