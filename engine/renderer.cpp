/*
 * Sizes a rotated quad's box from absolute sine and cosine: 100 by 40 turned 90 degrees gives 40
 * by 100.
 */
#include "engine/renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rect Quad::bounds() const {
    float r = angle * 3.14159265358979323846f / 180.0f;
    float c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
    float w = width * c + height * s, h = width * s + height * c;
    return {center.x - w / 2, center.y - h / 2, w, h};
}

}  // namespace engine
