/*
 * Turns the parent by an angle kept here and read from it once at the start, so rotations set
 * elsewhere are overwritten.
 */
#include "effects/rotate.h"

#include "engine/time.h"

void Rotate::onStart() {
    if (auto* object = parent()) angle = object->localEulerAngles();
}

void Rotate::update() {
    auto* object = parent();
    if (!object) return;
    const float step = speed * engine::Time::deltaTime() * 100;
    if (isXAxis) angle.x += step;
    if (isYAxis) angle.y += step;
    if (isZAxis) angle.z += step;
    object->setLocalEulerAngles(angle);
}
