/*
 * Keeps the node tree and what follows from it. Transforms, alpha and interactability are worked
 * out by walking parent_ upwards on each query, so a change to an ancestor counts at once. After
 * creation, setActive and setParent, refreshEnabled compares the wanted state with enabled_ and
 * delivers the callbacks. Timed work goes to the current scene's scheduler, and destroyTree clears
 * it there before onDestroy runs.
 */
#include "engine/node.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;
// A zero divisor returns a unchanged, so a parent scaled to 0 cannot put infinity or NaN into a
// child's scale.
float safeDiv(float a, float b) { return b == 0 ? a : a / b; }
}  // namespace

Node::~Node() {
    ++treeRevision_;
    // Children held by a NodePtr elsewhere outlive this node, and their raw parent_ would dangle.
    for (auto& c : children_) c->parent_ = nullptr;
}

void Node::afterCreate() {
    // Set before onAwake so that setActive works inside it: a node that deactivates itself there
    // never gets onEnable.
    created_ = true;
    onAwake();
    refreshEnabled();
}

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->activeSelf_) return false;
    return true;
}

void Node::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    ++treeRevision_;
    refreshEnabled();
}

bool Node::isInScene() const {
    Scene* scene = Scene::current();
    if (!scene) return false;
    const Node* top = this;
    while (top->parent_) top = top->parent_;
    return top == scene->root().get();
}

// Brings onEnable/onDisable in line with activeInHierarchy for this node and its subtree.
// Deactivation stops the node's routines, as the engine the game was written for does.
void Node::refreshEnabled() {
    if (!created_ || destroyed_) return;
    bool want = activeInHierarchy();
    if (want && !enabled_) {
        // The flag changes before the callback, so a setActive(false) made inside onEnable is seen
        // as a change and gets its onDisable.
        enabled_ = true;
        onEnable();
    } else if (!want && enabled_) {
        enabled_ = false;
        stopAllRoutines();
        onDisable();
    }
    // Callbacks may add, move or destroy children, so the loop runs over a copy that also keeps
    // them alive. The parent check skips those that have left.
    auto kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this) c->refreshEnabled();
}

Affine Node::localMatrix() const {
    // With a y rotation of 60 degrees cos is 0.5 and the node draws at half width; at 180 it is -1
    // and x is mirrored.
    float squashX = std::cos(euler_.y * kPi / 180.0f);
    float squashY = std::cos(euler_.x * kPi / 180.0f);
    return Affine::trs(position_.xy(), euler_.z, {scale_.x * squashX, scale_.y * squashY});
}

Affine Node::worldMatrix() const {
    Affine m = localMatrix();
    for (const Node* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

Vec3 Node::position() const {
    if (!parent_) return position_;
    Vec2 w = parent_->worldMatrix().apply(position_.xy());
    // Depth is simply added up the tree, untouched by scale or rotation: a parent at 5 and a local
    // z of 2 give 7. setPosition subtracts it again.
    return {w.x, w.y, parent_->position().z + position_.z};
}

void Node::setPosition(Vec3 world) {
    if (!parent_) {
        position_ = world;
        return;
    }
    Vec2 local = parent_->worldToLocal(world.xy());
    position_ = {local.x, local.y, world.z - parent_->position().z};
}

float Node::worldRotationZ() const {
    float r = 0;
    for (const Node* n = this; n; n = n->parent_) r += n->euler_.z;
    return r;
}

Vec3 Node::lossyScale() const {
    Vec3 s{1, 1, 1};
    for (const Node* n = this; n; n = n->parent_) s = {s.x * n->scale_.x, s.y * n->scale_.y, s.z * n->scale_.z};
    return s;
}

void Node::fillParent() {
    if (!parent_) return;
    Vec2 ps = parent_->size_, pp = parent_->pivot_;
    size_ = ps;
    // Moves the pivot so both rectangles coincide. With a parent 200 wide, parent pivot 0 and own
    // pivot 0.5, x becomes 100. Rotation, scale and z stay as they are.
    position_.x = (pivot_.x - pp.x) * ps.x;
    position_.y = (pivot_.y - pp.y) * ps.y;
}

Vec2 Node::worldToParent(Vec2 world) const { return parent_ ? parent_->worldToLocal(world) : world; }

bool Node::containsWorldPoint(Vec2 world) const { return localRect().contains(worldToLocal(world)); }

float Node::worldAlpha() const {
    float a = 1;
    for (const Node* n = this; n; n = n->parent_) a *= n->alpha_;
    return a;
}

bool Node::interactableInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->interactable_) return false;
    return true;
}

// The child must have no parent yet, since it is not removed from another list here.
void Node::attachChild(const NodePtr& child, size_t index) {
    child->parent_ = this;
    ++treeRevision_;
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
}

void Node::detachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const NodePtr& p) { return p.get() == this; });
    // This may drop the last owning pointer, so callers hold their own NodePtr while the lines
    // below still write to members.
    if (it != siblings.end()) siblings.erase(it);
    parent_ = nullptr;
    ++treeRevision_;
}

void Node::setParent(Node* parent, bool keepWorldPosition) {
    if (parent == parent_ || destroyed_) return;
    // A cycle would make every walk up parent_ endless.
    if (parent && (parent == this || parent->isChildOf(this))) {
        Log::warning("Node '", name_, "' cannot become a child of its own subtree");
        return;
    }
    // Read before detaching, because these values depend on the old ancestors.
    Vec3 worldPos = position();
    float worldRot = worldRotationZ();
    Vec3 worldScale = lossyScale();
    NodePtr self = shared_from_this();
    detachFromParent();
    if (parent) parent->attachChild(self, parent->children_.size());
    if (keepWorldPosition) {
        float parentRot = parent ? parent->worldRotationZ() : 0;
        Vec3 ps = parent ? parent->lossyScale() : Vec3{1, 1, 1};
        // A world rotation of 90 under a parent at 30 becomes 60 locally, and a world scale of 2
        // under a parent scale of 4 becomes 0.5.
        euler_.z = worldRot - parentRot;
        scale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
        setPosition(worldPos);
    }
    refreshEnabled();
}

int Node::siblingIndex() const {
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Node::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    int from = siblingIndex();
    // The index is the final position. Moving A to 2 in A, B, C, D leaves B, C, D after the erase
    // and gives B, C, A, D.
    int to = std::clamp(index, 0, static_cast<int>(s.size()) - 1);
    if (from == to) return;
    NodePtr self = s[from];
    s.erase(s.begin() + from);
    s.insert(s.begin() + to, self);
}

NodePtr Node::findChild(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

NodePtr Node::find(std::string_view path) const {
    const Node* at = this;
    NodePtr found;
    while (!path.empty()) {
        size_t slash = path.find('/');
        auto part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/a//b" equals "a/b"; a path with no names returns null.
        // Each part takes the first child of that name and does not go back to try another.
        if (part.empty()) continue;
        found = at->findChild(part);
        if (!found) return nullptr;
        at = found.get();
    }
    return found;
}

NodePtr Node::findDescendant(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c;
        if (auto d = c->findDescendant(name)) return d;
    }
    return nullptr;
}

bool Node::isChildOf(const Node* ancestor) const {
    if (!ancestor) return false;
    for (const Node* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

void Node::destroyChildren() {
    // Without a scene, destroy() removes the child from children_ at once, so the loop needs a
    // copy.
    auto kids = children_;
    for (auto& c : kids) c->destroy();
}

void Node::destroy() {
    if (destroyed_ || pendingDestroy_) return;
    Scene* scene = Scene::current();
    if (!scene) {
        destroyImmediate();
        return;
    }
    // The node stays attached until the scene carries out the destruction. The flag makes further
    // destroy() calls do nothing, while destroyImmediate() still works.
    pendingDestroy_ = true;
    ++treeRevision_;
    scene->scheduleDestroy(shared_from_this());
}

void Node::destroyImmediate() {
    if (destroyed_) return;
    auto self = weak_from_this().lock();  // keeps us alive until the end of this call
    detachFromParent();
    destroyTree();
}

// Runs from parent to children: each node gets onDisable if it was enabled, loses its scheduled
// work, then gets onDestroy.
void Node::destroyTree() {
    if (destroyed_) return;
    if (enabled_) {
        enabled_ = false;
        stopAllRoutines();
        onDisable();
    }
    // Set before onDestroy, so startRoutine and invoke refuse new work from there.
    destroyed_ = true;
    ++treeRevision_;
    if (Scene* scene = Scene::current()) {
        auto& s = scene->scheduler();
        s.killTweensOf(this);
        s.stopRoutinesOf(this);
        s.cancelInvokes(this, std::nullopt);
    }
    onDestroy();
    auto kids = std::move(children_);
    children_.clear();
    for (auto& c : kids) {
        c->parent_ = nullptr;
        c->destroyTree();
    }
}

void Node::runStart() {
    started_ = true;
    onStart();
}

RoutineHandle Node::startRoutine(Routine routine) {
    Scene* scene = Scene::current();
    if (!scene) {
        Log::warning("Routine on '", name_, "' not started: no scene");
        return {};
    }
    // Routines are stopped only when an enabled node goes inactive, so one started on an inactive
    // node would escape that.
    if (destroyed_ || pendingDestroy_ || !activeInHierarchy()) {
        Log::warning("Routine on '", name_, "' not started: the node is inactive or destroyed");
        return {};
    }
    return scene->scheduler().startRoutine(shared_from_this(), std::move(routine));
}

void Node::stopRoutine(const RoutineHandle& handle) { handle.stop(); }

void Node::stopAllRoutines() {
    if (Scene* scene = Scene::current()) scene->scheduler().stopRoutinesOf(this);
}

void Node::invoke(std::string name, float seconds, std::function<void()> fn) {
    // The interval of -1 marks a call that does not repeat.
    invokeRepeating(std::move(name), seconds, -1, std::move(fn));
}

void Node::invokeRepeating(std::string name, float seconds, float interval, std::function<void()> fn) {
    Scene* scene = Scene::current();
    if (!scene || destroyed_ || pendingDestroy_ || !fn) return;
    // The due time is absolute: at game time 10 with 2.5 seconds it is 12.5. Inactive nodes are
    // accepted too, and deactivating a node does not cancel its invokes.
    scene->scheduler().addInvoke(shared_from_this(), std::move(name), Time::time() + seconds, interval, std::move(fn));
}

void Node::cancelInvoke(std::string_view name) {
    if (Scene* scene = Scene::current()) scene->scheduler().cancelInvokes(this, name);
}

void Node::cancelInvoke() {
    // No name means every invoke of this node.
    if (Scene* scene = Scene::current()) scene->scheduler().cancelInvokes(this, std::nullopt);
}

bool Node::isInvoking(std::string_view name) const {
    Scene* scene = Scene::current();
    return scene && scene->scheduler().isInvoking(this, name);
}

bool Node::isInvoking() const {
    Scene* scene = Scene::current();
    return scene && scene->scheduler().isInvoking(this, std::nullopt);
}

void Node::cancelTweens() {
    if (Scene* scene = Scene::current()) scene->scheduler().killTweensOf(this);
}

}  // namespace engine
