#include "engine/tween.h"

#include <cmath>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace engine {

Tween::Tween(Kind kind, const std::shared_ptr<Node>& node, float duration)
    : kind_(kind), owner_(node), ownerRaw_(node.get()), duration_(duration > 0 ? duration : 0) {}

TweenPtr Tween::start(TweenPtr t) {
    Scene* scene = Scene::current();
    if (!scene || !t->ownerRaw_) {
        Log::warning("Tween not started: ", scene ? "no node" : "no scene");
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

void Tween::cancelAll(const Node* node) {
    if (Scene* scene = Scene::current()) scene->scheduler().killTweensOf(node);
}

size_t Tween::countFor(const Node* node) {
    Scene* scene = Scene::current();
    return scene ? scene->scheduler().tweenCountFor(node) : 0;
}

void Tween::kill() {
    done_ = killed_ = true;
}

void Tween::complete() {
    if (done_) return;
    auto node = owner_.lock();
    done_ = true;
    if (!node || node->isDestroyed()) {
        killed_ = true;
        return;
    }
    if (!begun_) captureStart(*node);
    begun_ = true;
    apply(*node, 1, true);
    if (onComplete_) onComplete_();
}

void Tween::captureStart(Node& node) {
    switch (kind_) {
        case Kind::Move: from_ = node.position(); break;
        case Kind::LocalMove: from_ = node.localPosition(); break;
        case Kind::Scale: from_ = node.localScale(); break;
        case Kind::Rotate: from_ = node.localEulerAngles(); break;
        case Kind::Alpha: from_ = {node.alpha(), 0, 0}; break;
        case Kind::Value:
        case Kind::Interval: break;
    }
}

void Tween::apply(Node& node, float easedT, bool final) {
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
        case Kind::Interval: break;
    }
}

bool Tween::advance(float dt, long long frame) {
    if (done_) return false;
    auto node = owner_.lock();   // also keeps the node alive through the callbacks
    if (!node || node->isDestroyed() || node->isPendingDestroy()) {
        kill();
        return false;
    }
    if (frame <= createdFrame_) return true;
    if (delay_ > 0) {
        delay_ -= dt;
        if (delay_ > 0) return true;
        dt = -delay_;
        delay_ = 0;
    }
    if (!begun_) {
        begun_ = true;
        captureStart(*node);
    }
    elapsed_ += dt;
    if (loop_ == Loop::Once) {
        if (elapsed_ >= duration_) {
            elapsed_ = duration_;
            apply(*node, 1, true);
            if (onUpdate_) onUpdate_();
            if (done_) return false;   // killed from its own update callback
            done_ = true;
            if (onComplete_) onComplete_();
            return false;
        }
        apply(*node, ease(trans_, ease_, elapsed_ / duration_), false);
    } else {
        float d = duration_ > 0 ? duration_ : 1e-3f;
        float t;
        if (loop_ == Loop::Restart) {
            t = std::fmod(elapsed_, d) / d;
        } else {
            float p = std::fmod(elapsed_, 2 * d);
            t = p <= d ? p / d : 2 - p / d;
        }
        apply(*node, ease(trans_, ease_, t), false);
    }
    if (onUpdate_) onUpdate_();
    return !done_;
}

}  // namespace engine
