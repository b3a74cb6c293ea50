#pragma once
// A small anti-aliased rasteriser for the generated art: shapes are described by an "inside"
// test and sampled 4x4 per pixel, then blended over what is already there.
#include <cstdint>
#include <functional>
#include <vector>

namespace art {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    Rgba withAlpha(uint8_t alpha) const { return {r, g, b, alpha}; }
    // Linear mix towards other: t = 0 gives this colour, 1 gives other.
    Rgba mix(Rgba other, double t) const;
};

constexpr Rgba rgb(uint32_t hex, uint8_t alpha = 255) {
    return {uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), alpha};
}

struct Point {
    double x, y;
};

class Painter {
public:
    using Inside = std::function<bool(double x, double y)>;
    using Shader = std::function<Rgba(double x, double y)>;

    Painter(uint8_t* rgba, int width, int height) : px_(rgba), w_(width), h_(height) {}
    int width() const { return w_; }
    int height() const { return h_; }

    void clear(Rgba c);
    // Blends one pixel; coverage 0..1 scales the colour's alpha.
    void blend(int x, int y, Rgba c, double coverage = 1.0);

    // The general form: every pixel of the box [x0,x1)x[y0,y1) is sampled against inside().
    void fill(double x0, double y0, double x1, double y1, const Inside& inside, const Shader& shade);
    void fill(double x0, double y0, double x1, double y1, const Inside& inside, Rgba c);

    void fillRect(double x, double y, double w, double h, Rgba c);
    void fillRoundedRect(double x, double y, double w, double h, double radius, Rgba c);
    void fillRoundedRect(double x, double y, double w, double h, double radius, const Shader& shade);
    void strokeRoundedRect(double x, double y, double w, double h, double radius, double thickness, Rgba c);
    void fillCircle(double cx, double cy, double r, Rgba c);
    void fillCircle(double cx, double cy, double r, const Shader& shade);
    void fillRing(double cx, double cy, double outer, double inner, Rgba c);
    void fillEllipse(double cx, double cy, double rx, double ry, Rgba c);
    void fillPolygon(const std::vector<Point>& points, Rgba c);

    // Copies a straight-alpha RGBA image (a rendered text line) tinted by c, at (x, y).
    // rotated180 turns it upside down around its own centre (the lower index of a card).
    void stamp(const uint8_t* rgba, int width, int height, int pitch, int x, int y, Rgba c, bool rotated180 = false);

    // Vertical two-colour gradient, handy as a shader.
    static Shader vertical(double y0, double y1, Rgba top, Rgba bottom);
    static Shader radial(double cx, double cy, double r, Rgba centre, Rgba edge);

    static bool insideRoundedRect(double px, double py, double x, double y, double w, double h, double r);
    static bool insidePolygon(const std::vector<Point>& points, double x, double y);

private:
    uint8_t* px_;
    int w_, h_;
};

}  // namespace art
