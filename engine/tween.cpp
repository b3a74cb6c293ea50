/*
 * Runs animations over time on a node. A factory stores the target and passes the tween to start,
 * which registers it with the current scene's scheduler; from then on advance moves it by each dt,
 * capturing the start value on the first step past the delay and applying eased values until the
 * target. A sequence instead advances its own steps one by one. Callbacks may kill the tween that
 * runs them, so done_ is checked again after they return.
 */
#include "engine/tween.h"

#include <cmath>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace engine {

// A negative or NaN duration becomes 0. ownerRaw_ keeps the node's address for owner() even once
// the weak pointer has expired; it is never dereferenced here.
Tween::Tween(Kind kind, const std::shared_ptr<Node>& node, float duration)
    : kind_(kind), owner_(node), ownerRaw_(node.get()), duration_(duration > 0 ? duration : 0) {}

TweenPtr Tween::start(TweenPtr t) {
    Scene* scene = Scene::current();
    if (!scene || !t->ownerRaw_) {
        Log::warning("Tween not started: ", scene ? "no node" : "no scene");
        // The tween comes back finished rather than null, so chained setters still work; no
        // completion callback will run.
        t->done_ = t->killed_ = true;
        return t;
    }
    t->createdFrame_ = Time::frameCount();
    scene->scheduler().addTween(t);
    return t;
}

TweenPtr Tween::move(const std::shared_ptr<Node>& node, Vec3 target, float duration) {
    auto t = std::make_shared<Tween>(Kind::Move, node, duration);
    t->to_ = target;
    return start(t);
}

TweenPtr Tween::localMove(const std::shared_ptr<Node>& node, Vec3 target, float duration) {
    auto t = std::make_shared<Tween>(Kind::LocalMove, node, duration);
    t->to_ = target;
    return start(t);
}

TweenPtr Tween::scale(const std::shared_ptr<Node>& node, Vec3 target, float duration) {
    auto t = std::make_shared<Tween>(Kind::Scale, node, duration);
    t->to_ = target;
    return start(t);
}

TweenPtr Tween::scale(const std::shared_ptr<Node>& node, float uniform, float duration) {
    return scale(node, Vec3{uniform, uniform, uniform}, duration);
}

TweenPtr Tween::rotate(const std::shared_ptr<Node>& node, Vec3 target, float duration) {
    auto t = std::make_shared<Tween>(Kind::Rotate, node, duration);
    t->to_ = target;
    return start(t);
}

TweenPtr Tween::alpha(const std::shared_ptr<Node>& node, float target, float duration) {
    auto t = std::make_shared<Tween>(Kind::Alpha, node, duration);
    t->to_ = {target, 0, 0};
    return start(t);
}

TweenPtr Tween::value(const std::shared_ptr<Node>& owner, float from, float to, float duration,
                      std::function<void(float)> onValue) {
    auto t = std::make_shared<Tween>(Kind::Value, owner, duration);
    t->from_ = {from, 0, 0};
    t->to_ = {to, 0, 0};
    t->onValue_ = std::move(onValue);
    return start(t);
}

TweenPtr Tween::interval(const std::shared_ptr<Node>& owner, float duration) {
    return start(std::make_shared<Tween>(Kind::Interval, owner, duration));
}

TweenPtr Tween::sequence(const std::shared_ptr<Node>& owner) {
    return start(std::make_shared<Tween>(Kind::Sequence, owner, 0));
}

TweenPtr Tween::append(TweenPtr step) {
    if (kind_ != Kind::Sequence || !step) return self();
    // The factory has already registered the step with the scheduler; this flag marks it as driven
    // by the sequence.
    step->held_ = true;
    steps_.push_back({std::move(step), nullptr});
    return self();
}

TweenPtr Tween::appendInterval(float seconds) {
    auto owner = owner_.lock();
    if (!owner) return self();
    // Built without start(), so the scheduler never gets it and createdFrame_ stays 0.
    auto wait = std::make_shared<Tween>(Kind::Interval, owner, seconds);
    return append(wait);
}

TweenPtr Tween::appendCallback(std::function<void()> fn) {
    if (kind_ == Kind::Sequence && fn) steps_.push_back({nullptr, std::move(fn)});
    return self();
}

// Runs the current step; a finished step hands over to the next one in the same frame.
bool Tween::advanceSequence(float dt) {
    while (stepIndex_ < steps_.size()) {
        Step& step = steps_[stepIndex_];
        if (step.callback) {
            // The callback is copied and the index moved on before the call: fn may append steps,
            // which can reallocate steps_ and leave the reference dangling.
            auto fn = step.callback;
            ++stepIndex_;
            fn();
            if (done_) return false;
            continue;
        }
        TweenPtr t = step.tween;
        // Passing createdFrame_ + 1 gets the step through the frame check in advance, as the
        // sequence has already waited out its own first frame.
        if (!t->isDone()) t->advance(dt, t->createdFrame_ + 1);
        if (done_) return false;
        if (!t->isDone()) return true;
        ++stepIndex_;
        // Time left over from a finished step is dropped: with 0.010 s to go and a dt of 0.016,
        // the next step begins with 0, not 0.006.
        dt = 0;
    }
    done_ = true;
    if (onComplete_) onComplete_();
    return false;
}

void Tween::cancelAll(const Node* node) {
    if (Scene* scene = Scene::current()) scene->scheduler().killTweensOf(node);
}

size_t Tween::countFor(const Node* node) {
    Scene* scene = Scene::current();
    return scene ? scene->scheduler().tweenCountFor(node) : 0;
}

void Tween::kill() {
    done_ = killed_ = true;
    // Steps before stepIndex_ are already over, so only the current and later ones are killed.
    for (size_t i = stepIndex_; i < steps_.size(); ++i)
        if (steps_[i].tween) steps_[i].tween->kill();
}

void Tween::complete() {
    if (done_) return;
    auto node = owner_.lock();
    // Set before any callback runs, so a nested complete() returns at once.
    done_ = true;
    if (!node || node->isDestroyed()) {
        killed_ = true;
        return;
    }
    if (kind_ == Kind::Sequence) {
        // Every remaining step ends on its target, callbacks included, in order.
        for (; stepIndex_ < steps_.size(); ++stepIndex_) {
            // A copy, because a callback may append steps and move the vector's storage.
            auto step = steps_[stepIndex_];
            if (step.tween) step.tween->complete();
            if (step.callback) step.callback();
        }
    } else {
        if (!begun_) captureStart(*node);
        begun_ = true;
        apply(*node, 1, true);
    }
    if (onComplete_) onComplete_();
}

void Tween::captureStart(Node& node) {
    switch (kind_) {
        case Kind::Move: from_ = node.position(); break;
        case Kind::LocalMove: from_ = node.localPosition(); break;
        case Kind::Scale: from_ = node.localScale(); break;
        case Kind::Rotate: from_ = node.localEulerAngles(); break;
        case Kind::Alpha: from_ = {node.alpha(), 0, 0}; break;
        // A value tween got its from_ in the factory, and it must not be overwritten.
        case Kind::Value:
        case Kind::Interval:
        case Kind::Sequence: break;
    }
}

void Tween::apply(Node& node, float easedT, bool final) {
    // The final step takes to_ itself, so neither rounding nor the easing curve can leave it off
    // the target.
    Vec3 v = final ? to_ : from_ + (to_ - from_) * easedT;
    switch (kind_) {
        case Kind::Move: node.setPosition(v); break;
        case Kind::LocalMove: node.setLocalPosition(v); break;
        case Kind::Scale: node.setLocalScale(v); break;
        case Kind::Rotate: node.setLocalEulerAngles(v); break;
        case Kind::Alpha: node.setAlpha(v.x); break;
        case Kind::Value:
            if (onValue_) onValue_(v.x);
            break;
        case Kind::Interval:
        case Kind::Sequence: break;
    }
}

bool Tween::advance(float dt, long long frame) {
    if (done_) return false;
    auto node = owner_.lock();  // also keeps the node alive through the callbacks
    if (!node || node->isDestroyed() || node->isPendingDestroy()) {
        kill();
        return false;
    }
    // In its creation frame the tween stays alive but does not move, which leaves that frame for
    // setters and append.
    if (frame <= createdFrame_) return true;
    if (delay_ > 0) {
        delay_ -= dt;
        if (delay_ > 0) return true;
        // The part of dt beyond the delay counts as motion: 0.010 s of delay left and a dt of
        // 0.016 move the tween by 0.006.
        dt = -delay_;
        delay_ = 0;
    }
    if (kind_ == Kind::Sequence) return advanceSequence(dt);
    if (!begun_) {
        begun_ = true;
        // Captured only now, so changes made to the node during the delay are taken into account.
        captureStart(*node);
    }
    elapsed_ += dt;
    if (loop_ == Loop::Once) {
        // A zero duration ends here on its first step, so the division by duration_ below never
        // sees 0.
        if (elapsed_ >= duration_) {
            elapsed_ = duration_;
            apply(*node, 1, true);
            if (onUpdate_) onUpdate_();
            if (done_) return false;  // killed from its own update callback
            done_ = true;
            if (onComplete_) onComplete_();
            return false;
        }
        apply(*node, ease(trans_, ease_, elapsed_ / duration_), false);
    } else {
        // Keeps fmod and the division away from zero when a looping tween has no duration.
        float d = duration_ > 0 ? duration_ : 1e-3f;
        float t;
        if (loop_ == Loop::Restart) {
            t = std::fmod(elapsed_, d) / d;
        } else {
            float p = std::fmod(elapsed_, 2 * d);
            // The second half of the period runs backwards: with d = 1 and 1.25 elapsed, p is 1.25
            // and t is 0.75.
            t = p <= d ? p / d : 2 - p / d;
        }
        apply(*node, ease(trans_, ease_, t), false);
    }
    if (onUpdate_) onUpdate_();
    // Looping tweens never finish by themselves; this turns false only when the update callback
    // ended the tween.
    return !done_;
}

}  // namespace engine
