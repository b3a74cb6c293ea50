/*
 * Draws the gift pictures on a square canvas, with one function each for cars, drinks and foods.
 * An index is folded into the six pictures of its kind, and the chosen one is built from simple
 * shapes laid from back to front in a new bitmap. Overlaps are deliberate: later shapes hide seams
 * and the edges of earlier ones, so moving a call can uncover them.
 */
#include "app/art/gift_art.h"

#include "app/art/painter.h"

#include <cmath>

namespace art {

namespace {

constexpr double S = kGiftSize, C = S / 2;

std::shared_ptr<engine::Bitmap> canvas() { return std::make_shared<engine::Bitmap>(kGiftSize, kGiftSize); }

void wheel(Painter& p, double x, double y, double r) {
    p.fillCircle(x, y, r, rgb(0x1d1d1f));
    p.fillCircle(x, y, r * 0.5, rgb(0xbfc5cc));
}

// Draws a tumbler that narrows towards the bottom, where each side has moved in by taper: the cola
// is 48 wide at the top and 36 at the bottom. level is the filled share, measured from the bottom:
// with top 24, bottom 100 and level 0.8 the surface lies at y 39.2. The liquid reuses the glass's
// own test, so it follows the slanted walls.
void glass(Painter& p, double x0, double x1, double top, double bottom, double taper, Rgba liquid, double level) {
    auto inside = [=](double x, double y) {
        double t = (y - top) / (bottom - top);
        double inset = taper * t;
        return y >= top && y <= bottom && x >= x0 + inset && x <= x1 - inset;
    };
    p.fill(x0, top, x1, bottom, inside, rgb(0xdff3ff, 150));
    double surface = bottom - (bottom - top) * level;
    p.fill(
        x0, surface, x1, bottom, [&](double x, double y) { return y >= surface && inside(x, y); }, liquid);
    p.fillRect(x0 + 4, top + 4, 3, (bottom - top) * 0.7, rgb(0xffffff, 120));
}

}  // namespace

std::shared_ptr<engine::Bitmap> drawCar(int index) {
    static constexpr uint32_t colours[kGiftsPerKind] = {0xd62828, 0x1e6bd6, 0xf2b705, 0x2a9d8f, 0x222222, 0xf4f4f4};
    auto bitmap = canvas();
    Painter p(bitmap->data(), kGiftSize, kGiftSize);
    Rgba body = rgb(colours[std::abs(index) % kGiftsPerKind]);
    // Of the indexes 0 to 5, the odd ones get the low sloping roof and the even ones the
    // box-shaped cabin.
    bool sporty = index % 2 == 1;
    double base = C + 18;
    p.fillEllipse(C, base + 14, 48, 6, rgb(0x000000, 60));
    p.fillRoundedRect(8, base - 22, S - 16, 26, 10, body);
    if (sporty) {
        // The roof reaches 2 pixels into the body, whose top is at base - 22, so no gap shows
        // between them.
        p.fillPolygon({{30, base - 20}, {44, base - 40}, {74, base - 40}, {92, base - 20}}, body);
        p.fillPolygon({{36, base - 21}, {47, base - 36}, {72, base - 36}, {84, base - 21}}, rgb(0x9fd3f5));
    } else {
        p.fillRoundedRect(24, base - 46, 62, 28, 8, body);
        p.fillRoundedRect(29, base - 42, 24, 20, 4, rgb(0x9fd3f5));
        p.fillRoundedRect(57, base - 42, 24, 20, 4, rgb(0x9fd3f5));
    }
    p.fillRoundedRect(S - 18, base - 16, 8, 6, 3, rgb(0xfff3b0));
    p.fillRoundedRect(10, base - 16, 6, 6, 3, rgb(0xff6b6b));
    // The wheels come after the body so that they cover its lower edge; they end at y 89, within
    // the shadow.
    wheel(p, 30, base + 4, 11);
    wheel(p, S - 30, base + 4, 11);
    bitmap->touch();
    return bitmap;
}

std::shared_ptr<engine::Bitmap> drawDrink(int index) {
    auto bitmap = canvas();
    Painter p(bitmap->data(), kGiftSize, kGiftSize);
    switch (std::abs(index) % kGiftsPerKind) {
        case 0:  // cola with a straw
            // The straw is drawn before the glass: it shows through the translucent wall, and the
            // opaque liquid hides its lower end.
            p.fillRect(C + 6, 8, 4, 40, rgb(0xe63946));
            glass(p, C - 24, C + 24, 24, S - 12, 6, rgb(0x5a2a12), 0.8);
            break;
        case 1:  // orange juice with a slice
            glass(p, C - 22, C + 22, 26, S - 12, 4, rgb(0xf7a21b), 0.75);
            p.fillCircle(C + 22, 28, 12, rgb(0xf7a21b));
            p.fillCircle(C + 22, 28, 9, rgb(0xffd27a));
            break;
        case 2:  // coffee cup on a saucer
            p.fillEllipse(C, S - 18, 40, 8, rgb(0xe9e4dc));
            // The handle is a full ring, drawn first so that the cup covers its left part.
            p.fillRing(C + 28, C + 8, 13, 7, rgb(0xffffff));
            p.fillRoundedRect(C - 30, C - 10, 60, 44, 14, rgb(0xffffff));
            p.fillEllipse(C, C - 8, 28, 6, rgb(0x6f4423));
            break;
        case 3:  // green tea
            p.fillRoundedRect(C - 28, C - 14, 56, 48, 18, rgb(0x2e7d32));
            p.fillEllipse(C, C - 12, 26, 6, rgb(0xa5d66f));
            p.fillRect(C - 2, 14, 4, 30, rgb(0xcccccc));
            break;
        case 4: {  // red wine glass
            p.fillRect(C - 3, C + 10, 6, 34, rgb(0xdff3ff, 200));
            p.fillEllipse(C, S - 10, 22, 5, rgb(0xdff3ff, 200));
            // Bowl and wine test the same ellipse, which ends at y 64, and differ only in where
            // they are cut off: the glass starts at y 16, the wine at 38.
            p.fill(
                C - 28, 14, C + 28, C + 14,
                [&](double x, double y) { return std::hypot((x - C) / 26, (y - 26) / 38) <= 1 && y >= 16; },
                rgb(0xdff3ff, 150));
            p.fill(
                C - 28, 34, C + 28, C + 14,
                [&](double x, double y) { return std::hypot((x - C) / 26, (y - 26) / 38) <= 1 && y >= 38; },
                rgb(0x8e1b2e));
            break;
        }
        // The remainder lies between 0 and 5 and the other five have their own cases, so this one
        // stands for index 5.
        default:  // strawberry shake with cream
            glass(p, C - 22, C + 22, 34, S - 10, 6, rgb(0xf48fb1), 0.9);
            p.fillCircle(C - 10, 32, 12, rgb(0xffffff));
            p.fillCircle(C + 8, 30, 13, rgb(0xffffff));
            p.fillCircle(C, 20, 7, rgb(0xd62839));
            break;
    }
    bitmap->touch();
    return bitmap;
}

std::shared_ptr<engine::Bitmap> drawFood(int index) {
    auto bitmap = canvas();
    Painter p(bitmap->data(), kGiftSize, kGiftSize);
    switch (std::abs(index) % kGiftsPerKind) {
        case 0:  // burger
            // The bun is the upper half of an ellipse centred at y 56, cut off at 54, just above
            // the lettuce.
            p.fill(
                C - 40, 20, C + 40, C,
                [&](double x, double y) { return std::hypot((x - C) / 40, (y - C) / 34) <= 1 && y <= C - 2; },
                rgb(0xe0a040));
            p.fillRoundedRect(C - 42, C, 84, 8, 4, rgb(0x4caf50));
            p.fillRoundedRect(C - 40, C + 8, 80, 14, 6, rgb(0x6d3b1e));
            p.fillRoundedRect(C - 40, C + 22, 80, 14, 7, rgb(0xe0a040));
            for (double x : {-20.0, -4.0, 14.0}) p.fillEllipse(C + x, 34, 3, 2, rgb(0xfff1c9));
            break;
        case 1:  // pizza slice
            p.fillPolygon({{C - 40, 22}, {C + 40, 22}, {C, S - 10}}, rgb(0xf6c453));
            p.fillRoundedRect(C - 44, 14, 88, 14, 7, rgb(0xc98a3a));
            // The list takes its type from the first pair, and the bare braces after it are
            // converted to that type.
            for (auto [x, y] : {std::pair{C - 14, 40.0}, {C + 12, 44.0}, {C - 2, 66.0}})
                p.fillCircle(x, y, 7, rgb(0xc0392b));
            break;
        case 2:  // cake with a candle
            p.fillRoundedRect(C - 38, C - 4, 76, 40, 8, rgb(0xf8bbd0));
            p.fillRoundedRect(C - 38, C - 8, 76, 14, 7, rgb(0xffffff));
            p.fillRect(C - 3, C - 34, 6, 26, rgb(0x64b5f6));
            p.fillEllipse(C, C - 40, 5, 8, rgb(0xffb300));
            break;
        case 3:  // ice cream cone
            p.fillPolygon({{C - 22, C}, {C + 22, C}, {C, S - 8}}, rgb(0xd9a05b));
            // The scoop reaches down to y 72 and so covers the straight top edge of the cone at
            // 56.
            p.fillCircle(C, C - 8, 24, rgb(0xfff3e0));
            p.fillCircle(C - 4, C - 30, 16, rgb(0xf48fb1));
            break;
        case 4:  // doughnut
            p.fillRing(C, C, 40, 14, rgb(0xd39a5c));
            p.fillRing(C, C - 2, 36, 16, rgb(0xe05b8c));
            for (int i = 0; i < 8; ++i) {
                double a = i * M_PI / 4;
                // Eight sprinkles stand 45 degrees apart at radius 26, midway between the icing's
                // radii of 16 and 36. The point is the upper-left corner of each one, and they all
                // lie level instead of following the circle.
                p.fillRect(C + std::cos(a) * 26, C - 2 + std::sin(a) * 26, 6, 3, rgb(0xfff176));
            }
            break;
        default:  // apple
            p.fillCircle(C - 14, C + 8, 28, rgb(0xd62828));
            p.fillCircle(C + 14, C + 8, 28, rgb(0xd62828));
            p.fillRect(C - 2, 20, 4, 16, rgb(0x5d4037));
            p.fillEllipse(C + 12, 24, 12, 6, rgb(0x43a047));
            break;
    }
    bitmap->touch();
    return bitmap;
}

}  // namespace art
