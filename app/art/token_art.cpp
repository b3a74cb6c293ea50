/*
 * Paints the money pictures into square bitmaps. Each draw function makes its own bitmap, wraps
 * its pixels in a Painter, lays shapes from back to front, calls touch() after the last one and
 * returns the bitmap. Both coin pictures share one helper for the coin itself, and nothing is kept
 * between calls.
 */
#include "app/art/token_art.h"

#include "app/art/painter.h"
#include "app/art/suits.h"

#include <cmath>

namespace art {

namespace {

constexpr double S = kTokenSize, C = S / 2;

// Needs r * 1.08 of room below the centre: the rim is the same disc moved down and painted first,
// so only a crescent of it shows. The letter 'j' names no suit and reaches the star in insideSuit.
void coin(Painter& p, double cx, double cy, double r) {
    p.fillCircle(cx, cy + r * 0.08, r, rgb(0x9a6a12));  // the rim seen from slightly above
    p.fillCircle(cx, cy, r, Painter::radial(cx - r * 0.3, cy - r * 0.3, r * 1.6, rgb(0xffe78a), rgb(0xd19a1c)));
    p.fillRing(cx, cy, r * 0.78, r * 0.68, rgb(0xb07d12));
    p.fillCircle(cx, cy, r * 0.4, rgb(0xe8b432));
    drawSuit(p, 'j', cx, cy, r * 0.7, rgb(0xfff2b8));
}

}  // namespace

std::shared_ptr<engine::Bitmap> drawChip(uint32_t colour) {
    auto bitmap = std::make_shared<engine::Bitmap>(kTokenSize, kTokenSize);
    Painter p(bitmap->data(), kTokenSize, kTokenSize);
    Rgba body = rgb(colour);
    const double r = C - 3;
    p.fillCircle(C, C + 2, r, body.mix(rgb(0), 0.45));
    p.fillCircle(C, C, r, body);
    // Six white edge marks, the way real chips are striped.
    p.fill(
        0, 0, S, S,
        [&](double x, double y) {
            double d = std::hypot(x - C, y - C);
            if (d > r || d < r * 0.72) return false;
            // Counts sixths of a turn, from -3 to 3, so a mark sits on every multiple of 60
            // degrees and reaches 0.16 * 60 = 9.6 degrees either way. The left mark is met as both
            // -3 and 3 and joins up.
            double a = std::atan2(y - C, x - C) / (2 * M_PI) * 6;
            return std::fabs(a - std::round(a)) < 0.16;
        },
        rgb(0xffffff));
    p.fillRing(C, C, r * 0.66, r * 0.6, rgb(0xffffff, 220));
    p.fillCircle(C, C, r * 0.58, body.mix(rgb(0xffffff), 0.12));
    drawSuit(p, 'j', C, C, r * 0.6, rgb(0xffffff, 230));
    bitmap->touch();
    return bitmap;
}

std::shared_ptr<engine::Bitmap> drawCoin() {
    auto bitmap = std::make_shared<engine::Bitmap>(kTokenSize, kTokenSize);
    Painter p(bitmap->data(), kTokenSize, kTokenSize);
    coin(p, C, C - 2, C - 5);
    bitmap->touch();
    return bitmap;
}

std::shared_ptr<engine::Bitmap> drawCoinPile() {
    auto bitmap = std::make_shared<engine::Bitmap>(kTokenSize, kTokenSize);
    Painter p(bitmap->data(), kTokenSize, kTokenSize);
    coin(p, C - 20, C + 16, 22);
    coin(p, C + 20, C + 16, 22);
    coin(p, C, C - 14, 26);
    bitmap->touch();
    return bitmap;
}

std::shared_ptr<engine::Bitmap> drawDiamond() {
    auto bitmap = std::make_shared<engine::Bitmap>(kTokenSize, kTokenSize);
    Painter p(bitmap->data(), kTokenSize, kTokenSize);
    const double top = 18, girdle = 38, bottom = S - 10, half = 38;
    // The whole outline in one blue; the right pavilion plane gets no polygon of its own below, so
    // this colour is what shows there.
    p.fillPolygon({{C - half, girdle}, {C - 20, top}, {C + 20, top}, {C + half, girdle}, {C, bottom}}, rgb(0x1e88e5));
    // Facets: a lighter crown and alternating pavilion planes.
    p.fillPolygon({{C - 20, top}, {C + 20, top}, {C + 10, girdle}, {C - 10, girdle}}, rgb(0x90caf9));
    p.fillPolygon({{C - half, girdle}, {C - 20, top}, {C - 10, girdle}}, rgb(0x64b5f6));
    p.fillPolygon({{C + half, girdle}, {C + 20, top}, {C + 10, girdle}}, rgb(0x42a5f5));
    p.fillPolygon({{C - 10, girdle}, {C + 10, girdle}, {C, bottom}}, rgb(0x64b5f6));
    p.fillPolygon({{C - half, girdle}, {C - 10, girdle}, {C, bottom}}, rgb(0x1565c0));
    p.fillCircle(C - 12, top + 8, 3, rgb(0xffffff, 220));
    bitmap->touch();
    return bitmap;
}

}  // namespace art
