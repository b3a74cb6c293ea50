#pragma once
// Converts between screen points (canvas pixels, origin top-left, y down) and world points
// (origin at the canvas centre, y up). `position` is the world point shown at the screen centre.
#include "engine/geometry.h"

namespace engine {

class Camera {
public:
    static constexpr float kCanvasWidth = 1280, kCanvasHeight = 720;

    Vec2 screenToWorld(Vec2 screen) const;
    Vec2 worldToScreen(Vec2 world) const;
    Vec3 screenToWorldPoint(Vec3 screen) const {
        Vec2 w = screenToWorld(screen.xy());
        return {w.x, w.y, screen.z};
    }
    Vec3 worldToScreenPoint(Vec3 world) const {
        Vec2 s = worldToScreen(world.xy());
        return {s.x, s.y, world.z};
    }
    // World-to-screen map, used when drawing.
    Affine worldToScreenMatrix() const;

    Vec2 position{};
    float zoom = 1;  // screen pixels per world unit
};

}  // namespace engine
