#include "engine/event_system.h"

#include <algorithm>

#include "engine/scene.h"

namespace engine {

namespace {

struct HitFinder {
    Vec2 world;
    NodePtr best;

    // Later in draw order wins; a clipping node hides the parts of its children outside it.
    void visit(const NodePtr& n, const Affine& parentWorld) {
        // A node on its way out (destroy() earlier this frame) takes no more input: a second
        // tap on a closing popup's button must not act twice.
        if (!n->activeSelf() || n->isDestroyed() || n->isPendingDestroy()) return;
        Affine m = parentWorld * n->localMatrix();
        // A node scaled to nothing (a popup before it scales in) covers no point, nor do its
        // children; the inverse of its matrix would map every point to its centre.
        if (m.determinant() == 0) return;
        bool inside = n->localRect().contains(m.inverse().apply(world));
        // Each later hit overwrites this, so a child beats its parent and a later sibling beats an
        // earlier one. A node that is no raycast target still has its children visited.
        if (inside && n->raycastTarget()) best = n;
        if (n->clipsChildren() && !inside) return;
        for (size_t i = 0; i < n->childCount(); ++i) visit(n->children()[i], m);
    }
};

}  // namespace

EventSystem* EventSystem::current() {
    Scene* s = Scene::current();
    return s ? &s->eventSystem() : nullptr;
}

NodePtr EventSystem::hitTest(Vec2 screen) const {
    HitFinder f{scene_.camera().screenToWorld(screen), nullptr};
    f.visit(scene_.root(), Affine{});
    return f.best;
}

PointerEvent EventSystem::makeEvent(Vec2 screen, int pointerId) const {
    PointerEvent e;
    e.pointerId = pointerId;
    e.screenPosition = screen;
    e.worldPosition = scene_.camera().screenToWorld(screen);
    e.pressScreenPosition = pressPos_;
    // Measured from lastPos_, so callers update lastPos_ only after building the event;
    // pointerDown sets it first to get a zero delta.
    e.delta = screen - lastPos_;
    e.target = hitAtPress_.get();
    return e;
}

void EventSystem::setEnabled(bool on) {
    if (enabled_ == on) return;
    // Without this the press would stay open, since pointerUp returns early while disabled.
    if (!on) cancelPress();
    enabled_ = on;
}

// Ends the current press without a click: the pressed node is released and a drag is ended,
// so a dragged card can go back where it came from.
void EventSystem::cancelPress() {
    if (!down_) return;
    PointerEvent e = makeEvent(lastPos_, pointerId_);
    if (auto p = pressed_.lock()) p->onPointerUp(e);
    if (dragging_)
        if (auto d = dragged_.lock()) d->onEndDrag(e);
    down_ = dragging_ = false;
    pressed_.reset();
    dragged_.reset();
    hitAtPress_.reset();
}

void EventSystem::pointerDown(Vec2 screen, int pointerId) {
    // One pointer at a time: a second finger on the glass while the first holds a card neither
    // moves nor presses anything. The same pointer pressing again lost its release somewhere
    // (the window lost the mouse), so that press ends and the new one counts.
    if (down_ && pointerId != pointerId_) return;
    Input::setPointer(screen, true);
    if (!enabled_) return;
    if (down_) cancelPress();
    NodePtr hit = hitTest(screen);
    down_ = true;
    dragging_ = false;
    pointerId_ = pointerId;
    pressPos_ = lastPos_ = screen;
    hitAtPress_ = hit;
    pressed_.reset();
    dragged_.reset();

    Node* focusable = nullptr;
    if (hit && hit->interactableInHierarchy()) {
        PointerEvent e = makeEvent(screen, pointerId);
        for (Node* n = hit.get(); n; n = n->parent()) {
            if (n->onPointerDown(e)) {
                pressed_ = n->shared_from_this();
                break;
            }
        }
        for (Node* n = hit.get(); n; n = n->parent())
            if (n->acceptsFocus()) {
                focusable = n;
                break;
            }
    }
    setFocus(focusable);
}

void EventSystem::pointerMove(Vec2 screen, int pointerId) {
    if (down_ && pointerId != pointerId_) return;
    Input::setPointer(screen, down_);
    if (!enabled_ || !down_) return;
    if (!dragging_ && (screen - pressPos_).length() > dragThreshold_) {
        dragging_ = true;
        NodePtr hit = hitAtPress_.lock();
        if (hit && hit->interactableInHierarchy()) {
            PointerEvent e = makeEvent(screen, pointerId);
            e.delta = screen - pressPos_;
            for (Node* n = hit.get(); n; n = n->parent())
                if (n->onBeginDrag(e)) {
                    dragged_ = n->shared_from_this();
                    break;
                }
        }
        lastPos_ = pressPos_;  // the first onDrag carries the whole movement since the press
    }
    PointerEvent e = makeEvent(screen, pointerId);
    lastPos_ = screen;
    if (dragging_)
        if (auto d = dragged_.lock()) d->onDrag(e);
}

void EventSystem::pointerUp(Vec2 screen, int pointerId) {
    if (down_ && pointerId != pointerId_) return;
    Input::setPointer(screen, false);
    if (!enabled_ || !down_) return;
    PointerEvent e = makeEvent(screen, pointerId);
    lastPos_ = screen;
    auto pressed = pressed_.lock();
    auto dragged = dragged_.lock();
    auto hitAtPress = hitAtPress_.lock();
    bool wasDragging = dragging_;
    down_ = dragging_ = false;
    pressed_.reset();
    dragged_.reset();
    hitAtPress_.reset();

    if (pressed) pressed->onPointerUp(e);
    if (wasDragging) {
        if (dragged) dragged->onEndDrag(e);
        return;
    }
    if (!hitAtPress || !hitAtPress->interactableInHierarchy()) return;
    NodePtr hitNow = hitTest(screen);
    if (!hitNow) return;
    for (Node* n = hitAtPress.get(); n; n = n->parent()) {
        bool over = hitNow.get() == n || hitNow->isChildOf(n);
        if (over && n->onPointerClick(e)) break;
    }
}

void EventSystem::scroll(Vec2 screen, float steps) {
    if (!enabled_) return;
    NodePtr hit = hitTest(screen);
    if (!hit || !hit->interactableInHierarchy()) return;
    PointerEvent e = makeEvent(screen, 0);
    e.scrollDelta = steps;
    e.target = hit.get();
    for (Node* n = hit.get(); n; n = n->parent())
        if (n->onScroll(e)) break;
}

void EventSystem::keyDown(Key key) {
    if (!enabled_) return;
    Input::pressKey(key);
    if (key == Key::Back) {
        auto nodes = scene_.activeNodes();
        // The list was taken before any handler ran, so nodes destroyed by an earlier handler are
        // skipped.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
            if (!(*it)->isDestroyed() && (*it)->onBackKey()) break;
        return;
    }
    auto f = focused_.lock();
    if (f && f->activeInHierarchy()) f->onKeyDown(key);
}

void EventSystem::textInput(std::string_view utf8) {
    if (!enabled_) return;
    auto f = focused_.lock();
    if (f && f->activeInHierarchy()) f->onTextInput(utf8);
}

void EventSystem::paste(std::string_view utf8) {
    if (!enabled_) return;
    auto f = focused_.lock();
    if (f && f->activeInHierarchy()) f->onPaste(utf8);
}

void EventSystem::setFocus(Node* node) {
    auto old = focused_.lock();
    if (old.get() == node) return;
    if (node) focused_ = node->shared_from_this();
    else focused_.reset();
    if (old) old->onFocusChanged(false);
    if (node) node->onFocusChanged(true);
}

}  // namespace engine
