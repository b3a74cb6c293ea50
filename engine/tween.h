#pragma once
// Tweens bound to a node and killed with it. Factories start the tween at once; setters return
// the tween so an animation reads as one sentence:
//
//     Tween::move(card, target, 0.3f)->setTrans(Trans::Expo)->setEase(Ease::Out)
//         ->onComplete([c = Ref<Node>(card)] { if (auto n = c.lock()) n->destroy(); });
//
// Defaults: ease-out quad, game time, played once. Start values are taken when the tween
// starts moving (after its delay); the last step sets exactly the target. A killed tween (by
// kill(), Node::cancelTweens() or the node's destruction) never runs its completion callback.
// A tween starts advancing in the frame after the one it was created in.
//
// Steps in sequence are one object: "fly for 0.4 s, then wait 0.8 s, then destroy" reads
//     Tween::sequence(card)->append(Tween::move(card, pile, 0.4f))->appendInterval(0.8f)
//         ->appendCallback([c = Ref<Node>(card)] { if (auto n = c.lock()) n->destroy(); });
// Appended tweens are driven by the sequence (on its clock) instead of on their own.
#include <functional>
#include <memory>
#include <vector>

#include "engine/easing.h"
#include "engine/geometry.h"

namespace engine {

class Node;
class Tween;
using TweenPtr = std::shared_ptr<Tween>;

enum class Loop { Once, PingPong, Restart };  // PingPong and Restart repeat forever

class Tween : public std::enable_shared_from_this<Tween> {
public:
    enum class Kind { Move, LocalMove, Scale, Rotate, Value, Alpha, Interval, Sequence };

    static TweenPtr move(const std::shared_ptr<Node>& node, Vec3 worldTarget, float duration);
    static TweenPtr localMove(const std::shared_ptr<Node>& node, Vec3 localTarget, float duration);
    static TweenPtr scale(const std::shared_ptr<Node>& node, Vec3 target, float duration);
    static TweenPtr scale(const std::shared_ptr<Node>& node, float uniform, float duration);
    static TweenPtr rotate(const std::shared_ptr<Node>& node, Vec3 eulerTarget, float duration);  // local
    static TweenPtr alpha(const std::shared_ptr<Node>& node, float target, float duration);
    // Calls onValue with the eased value every step; the owner only bounds its life.
    static TweenPtr value(const std::shared_ptr<Node>& owner, float from, float to, float duration,
                          std::function<void(float)> onValue);
    // Does nothing for `duration`: a timer whose completion callback fires at its end.
    static TweenPtr interval(const std::shared_ptr<Node>& owner, float duration);
    // An empty sequence bound to the owner; fill it with the append calls below.
    static TweenPtr sequence(const std::shared_ptr<Node>& owner);
    // Kills every tween bound to the node (no completion callbacks).
    static void cancelAll(const Node* node);
    static size_t countFor(const Node* node);

    TweenPtr setTrans(Trans t) {
        trans_ = t;
        return self();
    }
    TweenPtr setEase(Ease e) {
        ease_ = e;
        return self();
    }
    TweenPtr setEasing(Trans t, Ease e) {
        trans_ = t;
        ease_ = e;
        return self();
    }
    TweenPtr setDelay(float seconds) {
        delay_ = seconds;
        return self();
    }
    TweenPtr setLoop(Loop loop) {
        loop_ = loop;
        return self();
    }
    TweenPtr setIgnoreTimeScale(bool realTime = true) {
        realTime_ = realTime;
        return self();
    }
    TweenPtr onUpdate(std::function<void()> fn) {
        onUpdate_ = std::move(fn);
        return self();
    }
    TweenPtr onComplete(std::function<void()> fn) {
        onComplete_ = std::move(fn);
        return self();
    }

    // Sequence steps, run one after the other (on a tween that is not a sequence they do nothing).
    TweenPtr append(TweenPtr step);
    TweenPtr appendInterval(float seconds);
    TweenPtr appendCallback(std::function<void()> fn);

    void kill();      // stops where it is, no completion callback
    void complete();  // jumps to the target and runs the completion callback

    bool isDone() const { return done_; }
    bool isRunning() const { return !done_; }
    bool wasKilled() const { return killed_; }
    Kind kind() const { return kind_; }
    float duration() const { return duration_; }
    float elapsed() const { return elapsed_; }
    bool ignoresTimeScale() const { return realTime_; }
    const Node* owner() const { return ownerRaw_; }

    // Used by the scheduler: advances by dt (already chosen scaled or real). Returns false once done.
    bool advance(float dt, long long frame);
    bool isHeld() const { return held_; }  // driven by a sequence, not by the scheduler

    Tween(Kind kind, const std::shared_ptr<Node>& node, float duration);

private:
    TweenPtr self() { return shared_from_this(); }
    void captureStart(Node& node);
    void apply(Node& node, float easedT, bool final);
    static TweenPtr start(TweenPtr t);
    bool advanceSequence(float dt);
    struct Step {
        TweenPtr tween;
        std::function<void()> callback;
    };

    Kind kind_;
    std::weak_ptr<Node> owner_;
    const Node* ownerRaw_;
    float duration_;
    float delay_ = 0;
    float elapsed_ = 0;
    Trans trans_ = Trans::Quad;
    Ease ease_ = Ease::Out;
    Loop loop_ = Loop::Once;
    bool realTime_ = false;
    bool begun_ = false;
    bool done_ = false;
    bool killed_ = false;
    bool held_ = false;
    long long createdFrame_ = 0;
    std::vector<Step> steps_;
    size_t stepIndex_ = 0;
    Vec3 from_{}, to_{};
    std::function<void(float)> onValue_;
    std::function<void()> onUpdate_, onComplete_;
};

}  // namespace engine
