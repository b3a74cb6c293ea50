/*
 * Pixel arithmetic without any drawing: snapping rectangles, sampling corners and testing alpha.
 */
#include "engine/sdl/sdl_pixels.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

SDL_FRect coveredPixels(float left, float top, float right, float bottom, float sx, float sy) {
    constexpr float kMargin = 0.01f;
    // Edges are rounded, not sizes, so neighbours sharing an edge meet exactly. At scale 1, 10.4
    // to 20.6 becomes 10.01 with width 11.01, cut to 11 pixels from 10.
    const float x0 = std::round(left * sx), y0 = std::round(top * sy);
    const float x1 = std::round(right * sx), y1 = std::round(bottom * sy);
    return {(x0 + kMargin) / sx, (y0 + kMargin) / sy, (x1 - x0 + kMargin) / sx, (y1 - y0 + kMargin) / sy};
}

int roundedCoverage(int x, int y, float width, float height, float radius) {
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            const float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
            // Zero between the corners, else the distance to the corner's centre. The radius must
            // not exceed half of either side. With radius 4, pixel (1, 1) scores 15 of 16.
            const float dx = px - std::clamp(px, radius, width - radius);
            const float dy = py - std::clamp(py, radius, height - radius);
            hits += dx * dx + dy * dy <= radius * radius;
        }
    }
    return hits;
}

bool allOpaque(const uint8_t* rgba, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i)
        if (rgba[i * 4 + 3] != 255) return false;
    return true;
}

}  // namespace engine::sdl
