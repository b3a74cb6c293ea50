/*
 * Maps a value in 0..1 to the position of a handle along the bar, and pointer positions back to a
 * value. refreshHandle() and valueAt() are inverses of each other and must change together. A
 * press records where the handle was grabbed, and later drag events use that offset, so the handle
 * follows the pointer without jumping.
 */
#include "engine/ui/scroll_bar.h"

#include <algorithm>

namespace engine {

void ScrollBar::onAwake() {
    setColor(Color::rgba8(40, 40, 40, 160));
    handle_ = addChild<Image>("Handle");
    handle_->setColor(Color::rgba8(200, 200, 200));
    refreshHandle();
}

void ScrollBar::setValue(float v) {
    float nv = std::clamp(v == v ? v : 0.0f, 0.0f, 1.0f);
    if (nv == value_) return;
    value_ = nv;
    refreshHandle();
    // Called last, so the callback sees the new value and a moved handle.
    if (onValueChanged) onValueChanged(value_);
}

void ScrollBar::setValueWithoutNotify(float v) {
    value_ = std::clamp(v == v ? v : 0.0f, 0.0f, 1.0f);
    refreshHandle();
}

void ScrollBar::setHandleSize(float fraction) {
    handleSize_ = std::clamp(fraction == fraction ? fraction : 1.0f, 0.0f, 1.0f);
    refreshHandle();
}

void ScrollBar::refreshHandle() {
    if (!handle_) return;
    Rect r = localRect();
    if (direction_ == Direction::Vertical) {
        // The handle's centre travels over the bar's length less its own: with r.y = -100, r.h =
        // 200, size 0.25 and value 0.5, it lands at -100 + 25 + 0.5 * 150 = 0.
        float hl = r.h * handleSize_;
        handle_->setSize(r.w, hl);
        handle_->setLocalPosition(r.x + r.w / 2, r.y + hl / 2 + value_ * (r.h - hl));
    } else {
        float hl = r.w * handleSize_;
        handle_->setSize(hl, r.h);
        handle_->setLocalPosition(r.x + hl / 2 + value_ * (r.w - hl), r.y + r.h / 2);
    }
}

// Value that puts the handle's grabbed point under the pointer.
float ScrollBar::valueAt(const PointerEvent& e) const {
    Rect r = localRect();
    Vec2 p = worldToLocal(e.worldPosition);
    if (direction_ == Direction::Vertical) {
        float hl = r.h * handleSize_;
        float travel = r.h - hl;
        // A handle filling the bar has no travel to divide by. Other results may fall outside
        // 0..1, and setValue() clamps them.
        return travel <= 0 ? 0 : (p.y - grabOffset_ - r.y - hl / 2) / travel;
    }
    float hl = r.w * handleSize_;
    float travel = r.w - hl;
    return travel <= 0 ? 0 : (p.x - grabOffset_ - r.x - hl / 2) / travel;
}

bool ScrollBar::onPointerDown(PointerEvent& e) {
    if (!interactable()) return false;
    Vec2 p = worldToLocal(e.worldPosition);
    Vec3 hp = handle_->localPosition();
    bool onHandle = handle_->containsWorldPoint(e.worldPosition);
    // Must be set before valueAt() reads it. On the track it is 0, which centres the handle on the
    // pointer.
    grabOffset_ = onHandle ? (direction_ == Direction::Vertical ? p.y - hp.y : p.x - hp.x) : 0;
    if (!onHandle) setValue(valueAt(e));
    return true;
}

bool ScrollBar::onBeginDrag(PointerEvent&) { return interactable(); }

void ScrollBar::onDrag(PointerEvent& e) { setValue(valueAt(e)); }

}  // namespace engine
