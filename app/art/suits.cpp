#include "app/art/suits.h"

#include <cmath>

namespace art {

namespace {

// The classic implicit heart, point at the bottom; x and y in its own units, y up.
bool heart(double x, double y) {
    double a = x * x + y * y - 1;
    return a * a * a - x * x * y * y * y <= 0;
}

bool inStem(double u, double v) {
    // A stem that widens towards its foot.
    if (v < 0.15 || v > 1.0) return false;
    return std::fabs(u) <= 0.06 + (v - 0.15) * 0.42;
}

bool circle(double u, double v, double cx, double cy, double r) {
    return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r;
}

}  // namespace

bool insideSuit(char suit, double u, double v) {
    switch (suit) {
        case 'l':  // heart: the curve spans about x in [-1.14, 1.14], y in [-1, 1.24]
            return heart(u * 1.16, -v * 1.12 + 0.12);
        case 'k':  // spade: a heart standing on its point, with a stem
            return heart(u * 1.18, v * 1.3 + 0.35) || inStem(u, v);
        case 'c': {  // diamond with slightly drawn-in sides
            double a = std::fabs(u) / 0.78, b = std::fabs(v);
            return std::pow(a, 0.92) + std::pow(b, 0.92) <= 1.0;
        }
        case 'f':  // club: three leaves and a stem
            return circle(u, v, 0, -0.46, 0.36) || circle(u, v, -0.44, 0.12, 0.36) || circle(u, v, 0.44, 0.12, 0.36) ||
                   circle(u, v, 0, 0.0, 0.2) || inStem(u, v);
        default:  // the joker has no suit; a star stands in for it
        {
            double angle = std::atan2(v, u), r = std::hypot(u, v);
            double edge = 0.55 + 0.42 * std::cos(5 * (angle + M_PI / 2)) * 0.5 + 0.21;
            return r <= edge;
        }
    }
}

void drawSuit(Painter& p, char suit, double cx, double cy, double size, Rgba colour, bool upsideDown) {
    double half = size / 2;
    p.fill(
        cx - half, cy - half, cx + half, cy + half,
        [&](double x, double y) {
            double u = (x - cx) / half, v = (y - cy) / half;
            if (upsideDown) {
                u = -u;
                v = -v;
            }
            return insideSuit(suit, u, v);
        },
        colour);
}

Rgba suitColour(char suit, Inks inks) {
    if (inks == Inks::Four) {
        if (suit == 'c') return rgb(0x1f5fbf);
        if (suit == 'f') return rgb(0x1d7a3a);
    }
    return (suit == 'k' || suit == 'f') ? rgb(0x1b1d24) : rgb(0xc8202e);
}

}  // namespace art
