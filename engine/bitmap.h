#pragma once
// RGBA8 pixel buffer that generated art is drawn into. Renderers upload a bitmap lazily and
// re-upload when its version changes; headless runs never upload.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"

namespace engine {

class Bitmap {
public:
    Bitmap(int width, int height, Color fill = Color::clear());

    int width() const { return width_; }
    int height() const { return height_; }
    // Row-major, 4 bytes per pixel (R, G, B, A), no padding between rows.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    uint8_t* data() { return pixels_.data(); }

    // Unique for the life of the process; renderers key their texture caches on it.
    uint64_t id() const { return id_; }
    // Bumped by every change made through the methods below or by touch().
    uint64_t version() const { return version_; }
    void touch() { ++version_; }

    Color pixel(int x, int y) const;         // clear outside the bitmap
    void setPixel(int x, int y, Color c);    // ignored outside the bitmap
    void blendPixel(int x, int y, Color c);  // source-over
    void fill(Color c);
    void fillRect(int x, int y, int w, int h, Color c);  // clipped to the bitmap, blended

private:
    int width_, height_;
    uint64_t id_;
    uint64_t version_ = 1;
    std::vector<uint8_t> pixels_;
};

// A named picture: what Image widgets show and Resources hands out.
struct Sprite {
    std::string name;
    std::shared_ptr<Bitmap> bitmap;
};
using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine
