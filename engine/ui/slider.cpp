/*
 * Holds one value inside a range and shows it as a fill and a handle. Presses and drags become a
 * 0..1 position along the node, which setValue() clamps, stores, draws and reports if it changed.
 * The parts are placed again on each late update, so they follow a new size without any call.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Slider::onAwake() {
    background_ = addChild<Image>("Background");
    background_->fillParent();
    background_->setColor(Color::rgba8(60, 60, 60));
    fill_ = addChild<Image>("Fill");
    fill_->fillParent();
    fill_->setFillMethod(FillMethod::Horizontal);
    fill_->setColor(Color::rgba8(70, 160, 255));
    handle_ = addChild<Image>("Handle");
    refreshParts();
}

float Slider::clampValue(float v) const {
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    // NaN differs even from itself, so it would otherwise count as a change in setValue() on every
    // call.
    if (!(v == v)) v = lo;  // NaN
    v = std::clamp(v, lo, hi);
    return whole_ ? std::round(v) : v;
}

void Slider::setValue(float v) {
    float nv = clampValue(v);
    if (nv == value_) return;
    value_ = nv;
    refreshParts();
    if (onValueChanged) onValueChanged(value_);
}

void Slider::setValueWithoutNotify(float v) {
    value_ = clampValue(v);
    refreshParts();
}

void Slider::setRange(float min, float max) {
    min_ = min;
    max_ = max;
    // Pushes the old value through the new limits: 8 becomes 5 when the range shrinks to 0..5, and
    // listeners are told.
    setValue(value_);
}

void Slider::setWholeNumbers(bool on) {
    whole_ = on;
    setValue(value_);
}

float Slider::normalizedValue() const { return max_ == min_ ? 0 : (value_ - min_) / (max_ - min_); }

void Slider::setNormalizedValue(float t) { setValue(min_ + std::clamp(t, 0.0f, 1.0f) * (max_ - min_)); }

void Slider::setFromPointer(const PointerEvent& e) {
    Rect r = localRect();
    if (r.w <= 0) return;
    Vec2 local = worldToLocal(e.worldPosition);
    setNormalizedValue((local.x - r.x) / r.w);
}

bool Slider::onPointerDown(PointerEvent& e) {
    if (!interactable()) return false;
    setFromPointer(e);
    return true;
}

bool Slider::onBeginDrag(PointerEvent& e) {
    setFromPointer(e);
    return true;
}

void Slider::onDrag(PointerEvent& e) { setFromPointer(e); }

void Slider::refreshParts() {
    // The value can be set before onAwake() has made the parts.
    if (!fill_) return;
    Rect r = localRect();
    float t = normalizedValue();
    background_->fillParent();
    fill_->fillParent();
    fill_->setFillAmount(t);
    handle_->setSize(r.h, r.h);
    handle_->setLocalPosition(r.x + t * r.w, r.y + r.h / 2);
}

}  // namespace engine
