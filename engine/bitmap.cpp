/*
 * Fills, reads and blends the pixel buffer. fillRect works through blendPixel, which reads with
 * pixel and writes with setPixel, so version_ rises once per pixel there but only once for a whole
 * fill.
 */
#include "engine/bitmap.h"

#include <algorithm>
#include <atomic>

namespace engine {

namespace {
// Atomic, so bitmaps created on different threads still get distinct ids.
std::atomic<uint64_t> nextId{1};
}

// Negative sizes become 0. The buffer size uses width_ and height_, which must stay declared
// before pixels_ to be initialised first.
Bitmap::Bitmap(int width, int height, Color fillColor)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      id_(nextId++),
      pixels_(size_t(width_) * size_t(height_) * 4) {
    fill(fillColor);
}

Color Bitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    const uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
    return Color::rgba8(p[0], p[1], p[2], p[3]);
}

void Bitmap::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
    p[0] = Color::to8(c.r);
    p[1] = Color::to8(c.g);
    p[2] = Color::to8(c.b);
    p[3] = Color::to8(c.a);
    ++version_;
}

void Bitmap::blendPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Color d = pixel(x, y);
    // Half-transparent white over opaque black gives a = 0.5 + 1 * 0.5 = 1 and channels of 0.5,
    // stored as 128. The check for zero alpha keeps mix from dividing by zero.
    float a = c.a + d.a * (1 - c.a);
    if (a <= 0) {
        setPixel(x, y, Color::clear());
        return;
    }
    auto mix = [&](float s, float t) { return (s * c.a + t * d.a * (1 - c.a)) / a; };
    setPixel(x, y, {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), a});
}

void Bitmap::fill(Color c) {
    uint8_t px[4] = {Color::to8(c.r), Color::to8(c.g), Color::to8(c.b), Color::to8(c.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(px, px + 4, &pixels_[i]);
    ++version_;
}

void Bitmap::fillRect(int x, int y, int w, int h, Color c) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) blendPixel(xx, yy, c);
}

}  // namespace engine
