/*
 * Paints one of twelve busts on a disc, taking its colours and hair style from a fixed table. Each
 * call makes a new bitmap and lays shapes over one another from back to front: disc, shirt, neck,
 * long hair, head, ears, hair, face, rim. A later shape hides what lies under it, so the order of
 * the calls is part of the picture.
 */
#include "app/art/avatar_art.h"

#include "app/art/painter.h"

#include <cmath>

namespace art {

namespace {

struct Look {
    uint32_t backdrop, skin, hair, shirt;
    int hairStyle;  // 0 short, 1 long, 2 bun, 3 cap, 4 bald with beard
};

constexpr Look kLooks[kAvatarCount] = {
    {0x3f7fd6, 0xf1c7a3, 0x3b2314, 0xd64545, 0}, {0xe0884a, 0xc68a5e, 0x121212, 0x2f8f5b, 1},
    {0x58b368, 0x8d5a3b, 0x1c1c1c, 0xe8c547, 3}, {0xb45ac8, 0xf6d2b8, 0xd8a23a, 0x3a63c9, 1},
    {0xd14b6a, 0xe3b48f, 0x5a3a22, 0x4b4b4b, 2}, {0x2fa6a0, 0x6b4630, 0x0e0e0e, 0xf08a24, 0},
    {0x7c6fd9, 0xf0c8a8, 0x9c3b1f, 0x18a058, 4}, {0xe7b334, 0xb8845c, 0x2a1a10, 0x8a3fbf, 3},
    {0x4a90a4, 0xf3d4bd, 0x111111, 0xc73a3a, 2}, {0xa3c24a, 0x9a6644, 0x3e2618, 0x2c5aa0, 4},
    {0xe35d5d, 0xf1c7a3, 0xe0c070, 0x1f7a7a, 1}, {0x5a6b8c, 0x7a5036, 0x222222, 0xd9a426, 0},
};

}  // namespace

std::shared_ptr<engine::Bitmap> drawAvatar(int number) {
    // Numbers count from 1 and wrap round the table: 13 gives row 0 again, and anything below 1
    // also gives row 0.
    const Look& look = kLooks[(std::max(1, number) - 1) % kAvatarCount];
    const double S = kAvatarSize, c = S / 2;
    auto bitmap = std::make_shared<engine::Bitmap>(kAvatarSize, kAvatarSize);
    Painter p(bitmap->data(), kAvatarSize, kAvatarSize);
    Rgba back = rgb(look.backdrop);
    p.fillCircle(c, c, c, Painter::radial(c, c * 0.7, c, back.mix(rgb(0xffffff), 0.35), back));

    // Everything below stays inside the disc.
    auto inDisc = [&](double x, double y) { return (x - c) * (x - c) + (y - c) * (y - c) <= c * c; };
    Rgba shirt = rgb(look.shirt), skin = rgb(look.skin), hair = rgb(look.hair);
    p.fill(
        0, 0, S, S,
        [&](double x, double y) {
            // The shoulders are an ellipse centred 6 pixels below the picture, so only its upper
            // part shows, from y 90 down; inDisc cuts off what would spill past the round edge.
            double dx = (x - c) / 46, dy = (y - (S + 6)) / 44;
            return inDisc(x, y) && dx * dx + dy * dy <= 1;
        },
        shirt);
    p.fillRect(c - 9, c + 14, 18, 20, skin.mix(rgb(0), 0.12));                     // neck
    if (look.hairStyle == 1) p.fillRoundedRect(c - 31, c - 30, 62, 50, 20, hair);  // long hair behind
    p.fillEllipse(c, c - 6, 26, 31, skin);
    p.fillEllipse(c - 26, c - 2, 5, 8, skin);  // ears
    p.fillEllipse(c + 26, c - 2, 5, 8, skin);
    // Hair on top of the head, clipped to the upper part of the face.
    auto cap = [&](double top, double depth, Rgba colour) {
        p.fill(
            c - 30, top, c + 30, c - 6 + depth,
            [&](double x, double y) {
                // The radii are 2 pixels larger than the head's, so the hair covers the rim of the
                // skin. The last test sets the hairline: depth 0 stops at y 42 and depth 2 at 44,
                // both above the eyes at 58.
                double dx = (x - c) / 28, dy = (y - (c - 8)) / 33;
                return dx * dx + dy * dy <= 1 && y < c - 22 + depth;
            },
            colour);
    };
    switch (look.hairStyle) {
        case 0: cap(c - 44, 0, hair); break;
        case 1: cap(c - 44, 2, hair); break;
        case 2:
            cap(c - 44, 0, hair);
            p.fillCircle(c, c - 42, 11, hair);
            break;
        case 3:
            cap(c - 44, -2, rgb(0x2a3f66));
            p.fillRoundedRect(c - 4, c - 30, 40, 8, 4, rgb(0x2a3f66));  // the peak
            break;
        case 4:
            p.fill(
                c - 26, c + 2, c + 26, c + 26,
                [&](double x, double y) {
                    // This is the head's own ellipse, so the beard follows the jaw. The gap, 18
                    // wide and reaching down to y 78, leaves skin round most of the mouth.
                    double dx = (x - c) / 26, dy = (y - (c - 6)) / 31;
                    return dx * dx + dy * dy <= 1 && y > c + 4 && !(std::fabs(x - c) < 9 && y < c + 14);
                },
                hair);
            break;
    }
    Rgba ink = rgb(0x2b1d16);
    p.fillCircle(c - 10, c - 6, 3.2, ink);
    p.fillCircle(c + 10, c - 6, 3.2, ink);
    p.fill(
        c - 11, c + 6, c + 11, c + 14,
        [&](double x, double y) {
            double d = std::hypot(x - c, y - (c + 2));
            return d >= 8 && d <= 10.5 && y > c + 6;
        },
        ink.withAlpha(200));
    // The rim comes last so that it also covers the shirt where the disc cuts it.
    p.fillRing(c, c, c, c - 3, rgb(0xffffff, 200));
    bitmap->touch();
    return bitmap;
}

}  // namespace art
