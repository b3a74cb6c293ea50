#pragma once
// Scene-tree node: a transform with a rectangle, owned by its parent, with lifecycle callbacks,
// routines, named delayed calls and pointer/key callbacks. Screens and widgets derive from it.
//
// Create nodes only through the factories: Node::create<T>("name", args...) for a detached
// node, parent->addChild<T>("name", args...) for a child. The constructor is "created"; the
// factory then calls onAwake() (shared_from_this works there), then onEnable() when the node is
// active in its hierarchy. onStart() runs before its first update(); update(), fixedUpdate() and
// lateUpdate() run only for nodes under the scene root that are active in the hierarchy.
// Build a node's children in onAwake() rather than in its constructor, so that the node is
// enabled before its children are.
//
// Space: world origin at the canvas centre, y up. A node's rectangle is `size` around its
// position, placed by `pivot` (0.5, 0.5 = centred). The local transform is
// translate(position) * rotateZ * scale, where a y rotation squashes x by cos(y) (the card flip)
// and an x rotation squashes y by cos(x).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"
#include "engine/input.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace engine {

class Node;
class Renderer;
using NodePtr = std::shared_ptr<Node>;

// What a node needs to draw itself: its transforms to world and to screen space and its alpha
// multiplied down the tree.
struct DrawState {
    Affine world;
    Affine screen;
    float alpha = 1;
};

class Node : public std::enable_shared_from_this<Node> {
public:
    Node() = default;
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    template <class T = Node, class... Args>
    static std::shared_ptr<T> create(std::string name, Args&&... args) {
        auto node = std::make_shared<T>(std::forward<Args>(args)...);
        node->name_ = std::move(name);
        node->afterCreate();
        return node;
    }
    template <class T = Node, class... Args>
    std::shared_ptr<T> addChild(std::string name, Args&&... args) {
        auto node = std::make_shared<T>(std::forward<Args>(args)...);
        node->name_ = std::move(name);
        attachChild(node, children_.size());
        node->afterCreate();
        return node;
    }

    // ---- identity
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    template <class T>
    std::shared_ptr<T> as() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    template <class T>
    Ref<T> ref() {
        return Ref<T>(as<T>());
    }

    // ---- activity
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);
    // True when the node's topmost ancestor is the current scene's root.
    bool isInScene() const;

    // ---- transform (positions in parent space unless named world)
    Vec3 localPosition() const { return position_; }
    void setLocalPosition(Vec3 p) { position_ = p; }
    void setLocalPosition(float x, float y) { position_ = {x, y, position_.z}; }
    Vec3 position() const;  // world
    void setPosition(Vec3 world);
    void setPosition(float x, float y) { setPosition(Vec3{x, y, position().z}); }
    Vec3 localEulerAngles() const { return euler_; }  // degrees; z counter-clockwise
    void setLocalEulerAngles(Vec3 degrees) { euler_ = degrees; }
    float worldRotationZ() const;  // sum of the z rotations up the tree
    Vec3 localScale() const { return scale_; }
    void setLocalScale(Vec3 s) { scale_ = s; }
    void setLocalScale(float uniform) { scale_ = {uniform, uniform, uniform}; }
    Vec3 lossyScale() const;  // product of the scales up the tree
    Vec2 size() const { return size_; }
    void setSize(Vec2 s) { size_ = s; }
    void setSize(float w, float h) { size_ = {w, h}; }
    Vec2 pivot() const { return pivot_; }
    void setPivot(Vec2 p) { pivot_ = p; }
    // The rectangle in the node's own space (before its transform).
    Rect localRect() const { return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y}; }
    // Takes the parent's size and centre (full-screen panels, overlays).
    void fillParent();

    Affine localMatrix() const;
    Affine worldMatrix() const;
    Vec2 localToWorld(Vec2 local) const { return worldMatrix().apply(local); }
    Vec2 worldToLocal(Vec2 world) const { return worldMatrix().inverse().apply(world); }
    // World point -> this node's parent space (what setLocalPosition takes).
    Vec2 worldToParent(Vec2 world) const;
    // True when the world point lies inside the node's rectangle.
    bool containsWorldPoint(Vec2 world) const;

    // ---- canvas group
    float alpha() const { return alpha_; }
    void setAlpha(float a) { alpha_ = a; }
    float worldAlpha() const;
    // Pointer events stop at a non-interactable node or ancestor (it still blocks the hit).
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    bool interactableInHierarchy() const;
    // Whether this node's rectangle can be hit by the pointer (images yes, plain nodes no).
    // Alpha does not matter: a faded-out panel still blocks the pointer until it is deactivated.
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

    // ---- hierarchy
    Node* parent() const { return parent_; }
    const std::vector<NodePtr>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    NodePtr child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    // Null parent detaches. With keepWorldPosition the world position, z rotation and scale stay.
    void setParent(Node* parent, bool keepWorldPosition = true);
    void setParent(const NodePtr& parent, bool keepWorldPosition = true) { setParent(parent.get(), keepWorldPosition); }
    int siblingIndex() const;
    int getSiblingIndex() const { return siblingIndex(); }
    void setSiblingIndex(int index);  // clamped; later siblings draw on top
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling() { setSiblingIndex(static_cast<int>(parent_ ? parent_->children_.size() : 0)); }
    NodePtr findChild(std::string_view name) const;       // direct child
    NodePtr find(std::string_view path) const;            // "a/b/c" below this node
    NodePtr findDescendant(std::string_view name) const;  // depth-first, first match
    template <class T>
    std::shared_ptr<T> findChild(std::string_view name) const {
        return std::dynamic_pointer_cast<T>(findChild(name));
    }
    template <class T>
    std::shared_ptr<T> find(std::string_view path) const {
        return std::dynamic_pointer_cast<T>(find(path));
    }
    template <class T>
    std::shared_ptr<T> findDescendant(std::string_view name) const {
        return std::dynamic_pointer_cast<T>(findDescendant(name));
    }
    bool isChildOf(const Node* ancestor) const;
    void destroyChildren();

    // ---- destruction
    // Detaches and frees at the end of the current frame (at once when no scene is running).
    void destroy();
    // Detaches and frees now: onDisable, onDestroy (once), tweens, routines and invokes die.
    // Code running on this node's behalf must not touch its members afterwards.
    void destroyImmediate();
    bool isDestroyed() const { return destroyed_; }
    bool isPendingDestroy() const { return pendingDestroy_; }
    // Counts the changes, in any tree, that can make a node start or stop taking part in the frame
    // (activated or deactivated, attached or detached, destroyed or marked for it): whoever keeps
    // such an answer knows it still holds while this has not moved.
    static std::uint64_t treeRevision() { return treeRevision_; }
    // False once the base fixedUpdate ran: the node has nothing to do in fixed steps.
    bool takesFixedSteps() const { return !fixedStepless_; }

    // ---- routines (see routine.h), invokes and tweens; all die with the node
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(const RoutineHandle& handle);
    void stopAllRoutines();
    // Calls fn after `seconds` of game time (frozen while the time scale is 0).
    void invoke(std::string name, float seconds, std::function<void()> fn);
    void invokeRepeating(std::string name, float seconds, float interval, std::function<void()> fn);
    void cancelInvoke(std::string_view name);
    void cancelInvoke();  // all of this node
    bool isInvoking(std::string_view name) const;
    bool isInvoking() const;
    void cancelTweens();  // no completion callbacks run

    // ---- callbacks: overridden by subclasses, called by the engine
    virtual void onAwake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void update() {}
    // The base has no work and marks the node, so the frame loop stops calling it (an override
    // never calls this one).
    virtual void fixedUpdate() { fixedStepless_ = true; }
    virtual void lateUpdate() {}
    virtual void onPause() {}
    virtual void onResume() {}
    virtual void onQuit() {}
    virtual void onDestroy() {}
    // Pointer events bubble from the hit node up its parents until one returns true. The node
    // that accepted onPointerDown gets onPointerUp and, when no drag began and the pointer was
    // released over it, onPointerClick. The node that accepted onBeginDrag gets every onDrag
    // and the onEndDrag of that press.
    virtual bool onPointerDown(PointerEvent&) { return false; }
    virtual bool onPointerUp(PointerEvent&) { return false; }
    virtual bool onPointerClick(PointerEvent&) { return false; }
    virtual bool onBeginDrag(PointerEvent&) { return false; }
    virtual void onDrag(PointerEvent&) {}
    virtual void onEndDrag(PointerEvent&) {}
    virtual bool onScroll(PointerEvent&) { return false; }
    // The device back key: offered to every active node in the scene, topmost first, until one
    // returns true.
    virtual bool onBackKey() { return false; }
    // Keyboard focus (input fields).
    virtual bool acceptsFocus() const { return false; }
    // A field for text: while it has the focus, a phone shows its screen keyboard.
    virtual bool takesText() const { return false; }
    virtual void onFocusChanged(bool /*focused*/) {}
    virtual void onKeyDown(Key) {}
    virtual void onTextInput(std::string_view) {}
    virtual void onPaste(std::string_view text) { onTextInput(text); }
    // Drawing: called in draw order for active nodes with a visible alpha.
    virtual void draw(Renderer&, const DrawState&) {}
    virtual bool clipsChildren() const { return false; }

    // Used by the scene's frame loop.
    bool started() const { return started_; }
    void runStart();

private:
    void afterCreate();
    void attachChild(const NodePtr& child, size_t index);
    void detachFromParent();
    void refreshEnabled();
    void destroyTree();

    std::string name_;
    std::string tag_;
    Node* parent_ = nullptr;  // the parent owns us; it clears this pointer before it goes
    std::vector<NodePtr> children_;
    Vec3 position_{};
    Vec3 euler_{};
    Vec3 scale_{1, 1, 1};
    Vec2 size_{100, 100};
    Vec2 pivot_{0.5f, 0.5f};
    float alpha_ = 1;
    bool activeSelf_ = true;
    bool interactable_ = true;
    bool raycastTarget_ = false;
    bool enabled_ = false;  // onEnable delivered without a matching onDisable
    bool created_ = false;  // factory finished (callbacks may run)
    bool started_ = false;
    bool destroyed_ = false;
    bool pendingDestroy_ = false;
    bool fixedStepless_ = false;

    static inline std::uint64_t treeRevision_ = 0;
};

}  // namespace engine
