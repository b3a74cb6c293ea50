/*
 * Scales the parent item every frame by its distance from the centre node.
 */
#include "effects/custome_fish.h"

#include <algorithm>
#include <cmath>

void CustomeFish::onAwake() { _rect = parent(); }

void CustomeFish::update() {
    auto c = center.lock();
    if (!_rect || !c || _divident <= 0) return;
    const engine::Vec3 d = _rect->position() - c->position();
    const float distance = std::round(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 100) / 100;
    // With the defaults, a distance of 1 gives t = 0.5 and a scale of 0.85.
    const float t = std::clamp(distance / _divident, 0.0f, 1.0f);
    _rect->setLocalScale(_maxLimit + (_minLimit - _maxLimit) * t);
}
