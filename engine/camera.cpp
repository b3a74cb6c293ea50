/*
 * Shifts, scales and flips y between screen and world, with the matrix matching worldToScreen.
 */
#include "engine/camera.h"

namespace engine {

Vec2 Camera::screenToWorld(Vec2 s) const {
    // A zoom of zero or less counts as 1 in all three methods, which avoids dividing by zero.
    float z = zoom > 0 ? zoom : 1;
    return {(s.x - kCanvasWidth / 2) / z + position.x, (kCanvasHeight / 2 - s.y) / z + position.y};
}

Vec2 Camera::worldToScreen(Vec2 w) const {
    float z = zoom > 0 ? zoom : 1;
    return {(w.x - position.x) * z + kCanvasWidth / 2, kCanvasHeight / 2 - (w.y - position.y) * z};
}

Affine Camera::worldToScreenMatrix() const {
    float z = zoom > 0 ? zoom : 1;
    return {z, 0, 0, -z, kCanvasWidth / 2 - position.x * z, kCanvasHeight / 2 + position.y * z};
}

}  // namespace engine
