/*
 * Turns shapes into blended pixels in a buffer the caller owns, four bytes to a pixel with no gap
 * between rows. Each shape function hands fill() a bounding box and a test for points; fill()
 * works out how much of each pixel is covered, asks the shader for a colour and passes both to
 * blend(). Text masks skip fill() and go straight to blend(), while clear() overwrites without
 * blending. The buffer must outlive the painter.
 */
#include "app/art/painter.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

constexpr int kSamples = 4;

// The difference is taken as an int, so it may be negative: from 200 to 100 at t 0.25 gives 175. t
// must lie within 0 to 1, which mix() sees to.
uint8_t lerp8(uint8_t a, uint8_t b, double t) { return uint8_t(std::lround(a + (b - a) * t)); }

}  // namespace

Rgba Rgba::mix(Rgba o, double t) const {
    t = std::clamp(t, 0.0, 1.0);
    return {lerp8(r, o.r, t), lerp8(g, o.g, t), lerp8(b, o.b, t), lerp8(a, o.a, t)};
}

void Painter::clear(Rgba c) {
    for (int i = 0; i < w_ * h_; ++i) {
        px_[i * 4 + 0] = c.r;
        px_[i * 4 + 1] = c.g;
        px_[i * 4 + 2] = c.b;
        px_[i * 4 + 3] = c.a;
    }
}

void Painter::blend(int x, int y, Rgba c, double coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    double sa = c.a / 255.0 * std::clamp(coverage, 0.0, 1.0);
    // Leaving here also keeps oa above 0, which the division below relies on.
    if (sa <= 0) return;
    uint8_t* d = px_ + (size_t(y) * w_ + x) * 4;
    double da = d[3] / 255.0;
    double oa = sa + da * (1 - sa);
    // Colours are stored without being multiplied by alpha, so the weighted sum is divided by the
    // new alpha. On an empty pixel da is 0 and the colour comes out unchanged, so soft edges do
    // not darken.
    auto channel = [&](uint8_t s, uint8_t dst) { return uint8_t(std::lround((s * sa + dst * da * (1 - sa)) / oa)); };
    d[0] = channel(c.r, d[0]);
    d[1] = channel(c.g, d[1]);
    d[2] = channel(c.b, d[2]);
    d[3] = uint8_t(std::lround(oa * 255));
}

void Painter::fill(double x0, double y0, double x1, double y1, const Inside& inside, const Shader& shade) {
    // The box grows to whole pixels and is cut to the picture. It must enclose the shape, since
    // nothing outside it is drawn.
    int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
    int ix1 = std::min(w_, int(std::ceil(x1))), iy1 = std::min(h_, int(std::ceil(y1)));
    if (ix0 >= ix1 || iy0 >= iy1) return;
    // Pixel corners are tested once and shared with the neighbours; a pixel whose four corners
    // agree is taken as wholly in or out, and only edge pixels are sampled 4x4. Our shapes have
    // no feature thinner than a pixel, so nothing is lost.
    const int n = ix1 - ix0 + 1;
    // There is one more corner than there are pixels: three pixels in a row have four corners.
    std::vector<char> top(n), bottom(n);
    for (int i = 0; i < n; ++i) top[i] = inside(ix0 + i, iy0);
    for (int y = iy0; y < iy1; ++y) {
        for (int i = 0; i < n; ++i) bottom[i] = inside(ix0 + i, y + 1);
        for (int x = ix0; x < ix1; ++x) {
            int i = x - ix0;
            int corners = top[i] + top[i + 1] + bottom[i] + bottom[i + 1];
            if (corners == 0) continue;
            double coverage = 1;
            if (corners != 4) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        // Samples sit at 0.125, 0.375, 0.625 and 0.875 in each direction; 8 hits
                        // of 16 give coverage 0.5.
                        if (inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples)) ++hits;
                    }
                }
                coverage = double(hits) / (kSamples * kSamples);
            }
            if (coverage > 0) blend(x, y, shade(x + 0.5, y + 0.5), coverage);
        }
        // The lower corners of this row are the upper corners of the next, and the other buffer is
        // overwritten there.
        std::swap(top, bottom);
    }
}

void Painter::fill(double x0, double y0, double x1, double y1, const Inside& inside, Rgba c) {
    fill(x0, y0, x1, y1, inside, [c](double, double) { return c; });
}

void Painter::fillRect(double x, double y, double w, double h, Rgba c) {
    // The right and lower edges are left out, so rectangles side by side do not share a point.
    // With whole-number edges the last pixel fails the corner check, but all 16 samples hit and it
    // is still fully covered.
    fill(
        x, y, x + w, y + h, [&](double px, double py) { return px >= x && px < x + w && py >= y && py < y + h; }, c);
}

bool Painter::insideRoundedRect(double px, double py, double x, double y, double w, double h, double r) {
    if (px < x || py < y || px >= x + w || py >= y + h) return false;
    // The radius is capped at half the shorter side: 100 by 20 with radius 50 uses 10. This also
    // keeps the bounds of both clamps in order.
    r = std::min({r, w / 2, h / 2});
    double cx = std::clamp(px, x + r, x + w - r);
    double cy = std::clamp(py, y + r, y + h - r);
    double dx = px - cx, dy = py - cy;
    return dx * dx + dy * dy <= r * r;
}

void Painter::fillRoundedRect(double x, double y, double w, double h, double radius, const Shader& shade) {
    fill(
        x, y, x + w, y + h, [&](double px, double py) { return insideRoundedRect(px, py, x, y, w, h, radius); }, shade);
}

void Painter::fillRoundedRect(double x, double y, double w, double h, double radius, Rgba c) {
    fillRoundedRect(x, y, w, h, radius, [c](double, double) { return c; });
}

void Painter::strokeRoundedRect(double x, double y, double w, double h, double radius, double t, Rgba c) {
    fill(
        x, y, x + w, y + h,
        [&](double px, double py) {
            // The stroke lies wholly inside the box, and the inner radius shrinks by t to keep it
            // even at the corners. If t is half a side or more, the inner test fails everywhere
            // and the shape is filled.
            return insideRoundedRect(px, py, x, y, w, h, radius) &&
                   !insideRoundedRect(px, py, x + t, y + t, w - 2 * t, h - 2 * t, std::max(0.0, radius - t));
        },
        c);
}

void Painter::fillCircle(double cx, double cy, double r, const Shader& shade) {
    fill(
        cx - r, cy - r, cx + r, cy + r,
        [&](double px, double py) { return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r; }, shade);
}

void Painter::fillCircle(double cx, double cy, double r, Rgba c) {
    fillCircle(cx, cy, r, [c](double, double) { return c; });
}

void Painter::fillRing(double cx, double cy, double outer, double inner, Rgba c) {
    fill(
        cx - outer, cy - outer, cx + outer, cy + outer,
        [&](double px, double py) {
            double d = (px - cx) * (px - cx) + (py - cy) * (py - cy);
            return d <= outer * outer && d >= inner * inner;
        },
        c);
}

void Painter::fillEllipse(double cx, double cy, double rx, double ry, Rgba c) {
    fill(
        cx - rx, cy - ry, cx + rx, cy + ry,
        [&](double px, double py) {
            double dx = (px - cx) / rx, dy = (py - cy) / ry;
            return dx * dx + dy * dy <= 1;
        },
        c);
}

bool Painter::insidePolygon(const std::vector<Point>& pts, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        // Counts the edges that cross the point's height to its right; an odd number means inside.
        // A level edge has both ends on the same side and is skipped, so the division is never by
        // zero. For a square from 0 to 4 and the point (1,1), only the edge at x 4 counts, giving
        // inside.
        if ((pts[i].y > y) != (pts[j].y > y) &&
            x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x) {
            in = !in;
        }
    }
    return in;
}

void Painter::fillPolygon(const std::vector<Point>& pts, Rgba c) {
    if (pts.size() < 3) return;
    double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (auto p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    fill(
        x0, y0, x1, y1, [&](double px, double py) { return insidePolygon(pts, px, py); }, c);
}

void Painter::stamp(const uint8_t* src, int width, int height, int pitch, int x, int y, Rgba c, bool rotated180) {
    for (int sy = 0; sy < height; ++sy) {
        for (int sx = 0; sx < width; ++sx) {
            const uint8_t* s = src + size_t(sy) * pitch + sx * 4;
            if (s[3] == 0) continue;
            // Only the source's alpha is used; its colour is ignored in favour of c. Turning keeps
            // the same box: at width 10, column 0 lands on x + 9.
            int dx = rotated180 ? x + width - 1 - sx : x + sx;
            int dy = rotated180 ? y + height - 1 - sy : y + sy;
            blend(dx, dy, c, s[3] / 255.0);
        }
    }
}

Painter::Shader Painter::vertical(double y0, double y1, Rgba top, Rgba bottom) {
    // Values are captured by copy because the shader outlives this call. The tiny minimum avoids
    // dividing by zero when y0 equals y1, and mix() holds the end colours outside the span.
    return [=](double, double y) { return top.mix(bottom, (y - y0) / std::max(1e-9, y1 - y0)); };
}

Painter::Shader Painter::radial(double cx, double cy, double r, Rgba centre, Rgba edge) {
    return [=](double x, double y) { return centre.mix(edge, std::hypot(x - cx, y - cy) / std::max(1e-9, r)); };
}

}  // namespace art
