/*
 * Paints the interface pictures, each at a fixed pixel size. Every draw function takes a fresh
 * bitmap from canvas(), paints it in layers through a Painter, calls touch() once the last layer
 * is down and returns it. Later layers cover earlier ones, so the order of the fill calls is part
 * of each picture. Shapes the Painter calls don't offer are given to fill() as a test that says
 * whether a point is inside.
 */
#include "app/art/widget_art.h"

#include "app/art/painter.h"

#include <cmath>

namespace art {

namespace {

std::shared_ptr<engine::Bitmap> canvas(int w, int h) { return std::make_shared<engine::Bitmap>(w, h); }

}  // namespace

std::shared_ptr<engine::Bitmap> drawButton(uint32_t colour) {
    const int w = 240, h = 72;
    auto bitmap = canvas(w, h);
    Painter p(bitmap->data(), w, h);
    Rgba c = rgb(colour);
    // The lip runs down to y 72 and the face painted over it stops at 66, which leaves 6 pixels of
    // the darker colour showing.
    p.fillRoundedRect(0, 4, w, h - 4, 24, c.mix(rgb(0), 0.45));  // the lip below
    p.fillRoundedRect(0, 0, w, h - 6, 24, Painter::vertical(0, h - 6, c.mix(rgb(0xffffff), 0.3), c));
    p.fillRoundedRect(10, 5, w - 20, (h - 6) * 0.4, 16, rgb(0xffffff, 50));  // a soft highlight
    bitmap->touch();
    return bitmap;
}

std::shared_ptr<engine::Bitmap> drawPanel() {
    const int s = 256;
    auto bitmap = canvas(s, s);
    Painter p(bitmap->data(), s, s);
    p.fillRoundedRect(0, 0, s, s, 28, rgb(0xc9a24a));
    // Covers all but a 5 pixel edge of the gold below, which becomes the border.
    p.fillRoundedRect(5, 5, s - 10, s - 10, 24, Painter::vertical(5, s - 5, rgb(0x2c3e66), rgb(0x17223d)));
    p.strokeRoundedRect(12, 12, s - 24, s - 24, 18, 1.5, rgb(0xc9a24a, 120));
    bitmap->touch();
    return bitmap;
}

std::shared_ptr<engine::Bitmap> drawTab(bool selected) {
    const int w = 200, h = 64;
    auto bitmap = canvas(w, h);
    Painter p(bitmap->data(), w, h);
    if (selected) {
        p.fillRoundedRect(0, 0, w, h, 18, Painter::vertical(0, h, rgb(0xffd36b), rgb(0xe09b1c)));
    } else {
        p.fillRoundedRect(0, 0, w, h, 18, rgb(0x2a3557));
        p.strokeRoundedRect(0, 0, w, h, 18, 2, rgb(0x5a6a99));
    }
    bitmap->touch();
    return bitmap;
}

std::shared_ptr<engine::Bitmap> drawSwitch(bool on) {
    const int w = 120, h = 56;
    auto bitmap = canvas(w, h);
    Painter p(bitmap->data(), w, h);
    // A corner radius of half the height makes the ends full half circles. The knob's centre lies
    // 28 pixels from either end, and its radius of 23 leaves a 5 pixel margin.
    p.fillRoundedRect(0, 0, w, h, h / 2.0, on ? rgb(0x2fb56a) : rgb(0x6b7280));
    p.fillCircle(on ? w - h / 2.0 : h / 2.0, h / 2.0, h / 2.0 - 5, rgb(0xffffff));
    bitmap->touch();
    return bitmap;
}

std::shared_ptr<engine::Bitmap> drawCloseMark() {
    const int s = 64;
    auto bitmap = canvas(s, s);
    Painter p(bitmap->data(), s, s);
    p.fillCircle(s / 2.0, s / 2.0, s / 2.0 - 1, rgb(0xd63b3b));
    p.fillRing(s / 2.0, s / 2.0, s / 2.0 - 1, s / 2.0 - 4, rgb(0xffffff));
    const double c = s / 2.0, arm = 14, t = 4;
    p.fill(
        0, 0, s, s,
        [&](double x, double y) {
            double u = x - c, v = y - c;
            if (std::fabs(u) > arm || std::fabs(v) > arm) return false;
            // Two diagonal bands, cut to a square by the line above. Each is t / sqrt(2), about
            // 2.8 pixels, to either side of its diagonal, and the square's corners lie 19.8 from
            // the centre, well inside the white ring.
            return std::fabs(u - v) < t || std::fabs(u + v) < t;
        },
        rgb(0xffffff));
    bitmap->touch();
    return bitmap;
}

std::shared_ptr<engine::Bitmap> drawPictureFrame() {
    const int s = 144;
    auto bitmap = canvas(s, s);
    Painter p(bitmap->data(), s, s);
    // Only the rings are painted, from radius 72 in to 62; the middle is left as the new bitmap
    // had it.
    p.fillRing(s / 2.0, s / 2.0, s / 2.0, s / 2.0 - 8, rgb(0xe6c15a));
    p.fillRing(s / 2.0, s / 2.0, s / 2.0 - 8, s / 2.0 - 10, rgb(0x8a6a1c));
    bitmap->touch();
    return bitmap;
}

// Drawn white so one picture serves as the spinner's bright arc and its faint track, tinted.
std::shared_ptr<engine::Bitmap> drawLoadingRing() {
    const int s = 96;
    auto bitmap = canvas(s, s);
    Painter p(bitmap->data(), s, s);
    const double c = s / 2.0;
    p.fillRing(c, c, c - 2, c - 13, rgb(0xffffff));
    p.fillRing(c, c, c - 2, c - 4, rgb(0xd8dde4));  // a slightly darker rim keeps its edge on light ground
    bitmap->touch();
    return bitmap;
}

std::shared_ptr<engine::Bitmap> drawTableFelt() {
    const int w = 640, h = 360;
    auto bitmap = canvas(w, h);
    Painter p(bitmap->data(), w, h);
    p.clear(rgb(0x3b2416));
    const double cx = w / 2.0, cy = h / 2.0;
    auto oval = [&](double rx, double ry) {
        // Copies its captures, because the returned test outlives rx and ry. The shape is a
        // straight middle of half-length rx - ry with round ends of radius ry: for 310 and 170, a
        // point 310 right of the centre has dx = 310 - 140 = 170, just on the edge.
        return [=](double x, double y) {
            double dx = std::max(0.0, std::fabs(x - cx) - (rx - ry)), dy = y - cy;
            return dx * dx + dy * dy <= ry * ry;
        };
    };
    p.fill(0, 0, w, h, oval(310, 170), rgb(0x6b4226));
    // Both radii shrink by 14, so rx - ry stays 140 and the wooden rail is equally wide all round.
    // The thin line below keeps to the same rule with 138.
    p.fill(0, 0, w, h, oval(296, 156), Painter::radial(cx, cy, 320, rgb(0x1f8a4c), rgb(0x0c4a27)));
    p.fill(
        0, 0, w, h, [&](double x, double y) { return oval(250, 112)(x, y) && !oval(248, 110)(x, y); },
        rgb(0xffffff, 40));
    bitmap->touch();
    return bitmap;
}

// A radio mast with its waves: the network-lost overlay fills it from the bottom up.
std::shared_ptr<engine::Bitmap> drawNetworkTower() {
    const int s = 128;
    auto bitmap = canvas(s, s);
    Painter p(bitmap->data(), s, s);
    const Rgba white = rgb(0xffffff);
    // The fourth point is the notch between the legs; without it the mast would be a solid
    // triangle.
    p.fillPolygon({{64, 46}, {88, 122}, {78, 122}, {64, 74}, {50, 122}, {40, 122}}, white);
    p.fillRect(46, 100, 36, 6, white);
    p.fillCircle(64, 42, 8, white);
    for (double r : {22.0, 36.0}) {
        p.fill(
            0, 0, s, 64,
            [=](double x, double y) {
                const double d = std::hypot(x - 64, y - 42);
                // A ring 6 pixels thick with a gap of 9 either side of the mast, which splits it
                // into a left and a right arc. The fill area ends at y 64 and cuts off the lower
                // part of the larger ring.
                return d <= r && d >= r - 6 && std::fabs(x - 64) > 9;
            },
            white);
    }
    bitmap->touch();
    return bitmap;
}

}  // namespace art
