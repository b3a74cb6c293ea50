#include "engine/scene.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/renderer.h"
#include "engine/time.h"

namespace engine {

namespace {

Scene* currentScene = nullptr;

// A frame longer than this many fixed steps drops the surplus rather than stalling.
constexpr int kMaxFixedStepsPerFrame = 50;

// Active under the scene root and not on its way out.
bool live(const Node& n, const Node* root) {
    if (n.isDestroyed() || n.isPendingDestroy()) return false;
    const Node* top = &n;
    for (const Node* p = &n; p; p = p->parent()) {
        if (!p->activeSelf()) return false;
        top = p;
    }
    return top == root;
}

void collect(const NodePtr& n, std::vector<NodePtr>& out) {
    if (!n->activeSelf()) return;
    out.push_back(n);
    for (size_t i = 0; i < n->childCount(); ++i) collect(n->children()[i], out);
}

// The nodes of one frame, each visited only while live. A node's answer is kept until the tree
// changes (Node::treeRevision): asking every node's way up to the root for every callback of every
// fixed step cost most of a frame, and most callbacks change nothing in the tree.
class FrameNodes {
public:
    FrameNodes(std::vector<NodePtr> nodes, const Node* root)
        : nodes_(std::move(nodes)), root_(root), live_(nodes_.size()), revision_(nodes_.size(), Node::treeRevision()) {
        // Collected from the root through active nodes only: live unless on their way out.
        for (size_t i = 0; i < nodes_.size(); ++i)
            live_[i] = !nodes_[i]->isDestroyed() && !nodes_[i]->isPendingDestroy();
    }

    template <class Visit>
    void forEachLive(Visit visit) {
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (isLive(i)) visit(*nodes_[i]);
    }

    // One fixed step for the nodes that take them; a node found to have no fixed-step work is
    // left out of the frame's later steps (a long frame has up to fifty).
    void fixedStep() {
        if (!fixedListed_) {
            for (size_t i = 0; i < nodes_.size(); ++i)
                if (nodes_[i]->takesFixedSteps()) fixed_.push_back(i);
            fixedListed_ = true;
        }
        for (size_t i : fixed_)
            if (isLive(i)) nodes_[i]->fixedUpdate();
        std::erase_if(fixed_, [this](size_t i) { return !nodes_[i]->takesFixedSteps(); });
    }

private:
    bool isLive(size_t i) {
        const std::uint64_t now = Node::treeRevision();
        if (revision_[i] != now) {
            live_[i] = live(*nodes_[i], root_);
            revision_[i] = now;
        }
        return live_[i];
    }

    std::vector<NodePtr> nodes_;
    const Node* root_;
    std::vector<char> live_;
    std::vector<std::uint64_t> revision_;
    std::vector<size_t> fixed_;
    bool fixedListed_ = false;
};

struct Painter {
    Renderer& renderer;
    Affine toScreen;
    std::vector<Rect> clips;

    void paint(Node& n, const Affine& parentWorld, float parentAlpha) {
        if (!n.activeSelf()) return;
        float alpha = parentAlpha * n.alpha();
        if (alpha <= 0) return;  // alpha multiplies down: nothing below can show
        Affine world = parentWorld * n.localMatrix();
        Affine screen = toScreen * world;
        n.draw(renderer, {world, screen, alpha});
        if (n.childCount() == 0) return;
        bool clip = n.clipsChildren();
        if (clip) {
            Rect r = screenBounds(screen, n.localRect());
            if (!clips.empty()) r = r.intersect(clips.back());
            clips.push_back(r);
            renderer.pushClip(r);
        }
        for (size_t i = 0; i < n.childCount(); ++i) paint(*n.children()[i], world, alpha);
        if (clip) {
            clips.pop_back();
            renderer.popClip();
        }
    }

    static Rect screenBounds(const Affine& m, const Rect& r) {
        Vec2 c[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.w, r.y}), m.apply({r.x, r.y + r.h}),
                     m.apply({r.x + r.w, r.y + r.h})};
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (auto& p : c) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

}  // namespace

Scene::Scene() : events_(*this) {
    previous_ = currentScene;
    currentScene = this;
    Time::reset();
    Input::reset();
    root_ = Node::create("Canvas");
    root_->setSize(Camera::kCanvasWidth, Camera::kCanvasHeight);
}

Scene::~Scene() {
    toDestroy_.clear();
    root_->destroyImmediate();
    scheduler_.clear();
    if (currentScene == this) currentScene = previous_;
}

Scene* Scene::current() { return currentScene; }

std::vector<NodePtr> Scene::activeNodes() const {
    std::vector<NodePtr> out;
    collect(root_, out);
    return out;
}

void Scene::tick(double realDeltaSeconds, double longestFrame) {
    MainQueue::instance().drain();
    Time::beginFrame(realDeltaSeconds, std::min(realDeltaSeconds, longestFrame));
    Input::beginFrame();
    FrameNodes nodes(activeNodes(), root_.get());
    nodes.forEachLive([](Node& n) {
        if (!n.started()) n.runStart();
    });

    fixedAccumulator_ += Time::deltaTime();
    int steps = 0;
    while (fixedAccumulator_ + 1e-9 >= Time::kFixedDeltaTime) {
        if (++steps > kMaxFixedStepsPerFrame) {
            fixedAccumulator_ = 0;
            break;
        }
        fixedAccumulator_ -= Time::kFixedDeltaTime;
        Time::setInFixedStep(true);
        nodes.fixedStep();
        Time::setInFixedStep(false);
        scheduler_.countPhysicsStep();
        scheduler_.advancePhysicsRoutines();
    }

    nodes.forEachLive([](Node& n) { n.update(); });
    scheduler_.advanceTweens(Time::deltaTime(), Time::unscaledDeltaTime(), Time::frameCount());
    scheduler_.advanceInvokes();
    scheduler_.advanceRoutines();
    nodes.forEachLive([](Node& n) { n.lateUpdate(); });
    destroyPending();
    Input::endFrame();
}

void Scene::render(Renderer& renderer) {
    renderer.beginFrame(clearColor);
    Painter painter{renderer, camera_.worldToScreenMatrix(), {}};
    painter.paint(*root_, Affine{}, 1);
    renderer.endFrame();
}

void Scene::pause() {
    for (auto& n : activeNodes())
        if (live(*n, root_.get())) n->onPause();
}

void Scene::resume() {
    for (auto& n : activeNodes())
        if (live(*n, root_.get())) n->onResume();
}

void Scene::quit() {
    for (auto& n : activeNodes())
        if (live(*n, root_.get())) n->onQuit();
}

void Scene::scheduleDestroy(const NodePtr& node) { toDestroy_.push_back(node); }

void Scene::destroyPending() {
    // onDestroy may destroy() more nodes; a few rounds settle it, a runaway chain waits a frame.
    for (int round = 0; round < 8 && !toDestroy_.empty(); ++round) {
        auto batch = std::move(toDestroy_);
        toDestroy_.clear();
        for (auto& n : batch) n->destroyImmediate();
    }
}

}  // namespace engine
