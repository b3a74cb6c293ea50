/*
 * Draws playing cards, the joker, the back and small suit icons into new bitmaps, and can recolour
 * cards that are already registered. A face starts from the blank card, gets its two corner
 * indexes, then one centre: a large ace sign, a court panel or rows of pips. Recolouring draws
 * each face again and copies its pixels into the registered bitmap, so code that holds that bitmap
 * sees the change without fetching it again.
 */
#include "app/art/card_art.h"

#include "app/art/lettering.h"
#include "app/art/suits.h"
#include "engine/resources.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace art {

namespace {

using engine::sdl::FontFace;

constexpr double W = kCardWidth, H = kCardHeight, kRadius = 12;

// The grey rectangle shows only as a 1.5 pixel border. The face's radius is smaller by the same
// 1.5, which keeps the border even round the corners. Callers draw on top and call touch()
// themselves.
std::shared_ptr<engine::Bitmap> blankCard() {
    auto bitmap = std::make_shared<engine::Bitmap>(kCardWidth, kCardHeight);
    Painter p(bitmap->data(), kCardWidth, kCardHeight);
    p.fillRoundedRect(0, 0, W, H, kRadius, rgb(0x9aa0a8));
    p.fillRoundedRect(1.5, 1.5, W - 3, H - 3, kRadius - 1.5, Painter::vertical(0, H, rgb(0xffffff), rgb(0xf1efe8)));
    return bitmap;
}

// Pip positions as (column, row): columns -1, 0, 1; rows 0 (top) to 1 (bottom).
std::vector<Point> pipLayout(int rank) {
    // Side pips of 9 and 10 stand in four rows, at 0, 1/3, 2/3 and 1. The centre pips of 10 sit
    // halfway between the outer pairs of rows, at 1/6 and 5/6.
    const double t = 1.0 / 3, s = 1.0 / 6;
    switch (rank) {
        case 2: return {{0, 0}, {0, 1}};
        case 3: return {{0, 0}, {0, 0.5}, {0, 1}};
        case 4: return {{-1, 0}, {1, 0}, {-1, 1}, {1, 1}};
        case 5: return {{-1, 0}, {1, 0}, {0, 0.5}, {-1, 1}, {1, 1}};
        case 6: return {{-1, 0}, {1, 0}, {-1, 0.5}, {1, 0.5}, {-1, 1}, {1, 1}};
        case 7: return {{-1, 0}, {1, 0}, {0, 0.25}, {-1, 0.5}, {1, 0.5}, {-1, 1}, {1, 1}};
        case 8: return {{-1, 0}, {1, 0}, {0, 0.25}, {-1, 0.5}, {1, 0.5}, {0, 0.75}, {-1, 1}, {1, 1}};
        case 9: return {{-1, 0}, {1, 0}, {-1, t}, {1, t}, {0, 0.5}, {-1, 2 * t}, {1, 2 * t}, {-1, 1}, {1, 1}};
        case 10:
            return {{-1, 0}, {1, 0}, {0, s}, {-1, t}, {1, t}, {-1, 2 * t}, {1, 2 * t}, {0, 5 * s}, {-1, 1}, {1, 1}};
        default: return {};
    }
}

void drawCorners(Painter& p, char suit, int rank, Inks inks) {
    Rgba ink = suitColour(suit, inks);
    std::string label = rankLabel(rank);
    // "10" is the one label with two characters, so it gets the smaller size to stay narrow.
    int size = label.size() > 1 ? 26 : 30;
    const double cx = 19, top = 6;
    letter(p, FontFace::SansBold, size, label, cx, top, ink, Anchor::TopCentre);
    drawSuit(p, suit, cx, top + 46, 20, ink);
    // The lower-right index is the upper-left one turned half a circle.
    auto mask = engine::sdl::FontLibrary::shared().render(FontFace::SansBold, size, label);
    // stamp() wants the top-left corner of the turned text, so the place is measured back from the
    // far edges: a mask 20 wide and 30 high goes to x = 150 - 19 - 10 = 121 and y = 210 - 6 - 30 =
    // 174. An empty mask is skipped, and the suit signs are still drawn.
    if (mask.width > 0) {
        p.stamp(mask.rgba.data(), mask.width, mask.height, mask.width * 4, int(std::lround(W - cx - mask.width / 2.0)),
                int(H - top - mask.height), ink, true);
    }
    drawSuit(p, suit, W - cx, H - top - 46, 20, ink, true);
}

void drawPips(Painter& p, char suit, int rank, Inks inks) {
    Rgba ink = suitColour(suit, inks);
    const double left = 50, right = W - 50, top = 42, bottom = H - 42;
    double pip = rank >= 9 ? 30 : 34;
    for (auto [col, row] : pipLayout(rank)) {
        double x = (left + right) / 2 + col * (right - left) / 2;
        // Row 0.25 of a seven gives y = 42 + 0.25 * 126 = 73.5. Pips below the middle are turned
        // over, while those at exactly 0.5 stay upright.
        double y = top + row * (bottom - top);
        drawSuit(p, suit, x, y, pip, ink, row > 0.5);
    }
}

void drawAce(Painter& p, char suit, Inks inks) {
    Rgba ink = suitColour(suit, inks);
    p.fillCircle(W / 2, H / 2, 44, ink.withAlpha(22));
    drawSuit(p, suit, W / 2, H / 2, 70, ink);
}

void drawCrown(Painter& p, double cx, double y, Rgba colour) {
    p.fillPolygon({{cx - 22, y + 18},
                   {cx - 24, y},
                   {cx - 11, y + 10},
                   {cx, y - 4},
                   {cx + 11, y + 10},
                   {cx + 24, y},
                   {cx + 22, y + 18}},
                  colour);
    // Each ball is centred 1 pixel above its point; the middle point is 4 pixels higher than the
    // outer two, hence -5 against -1.
    for (double dx : {-24.0, 0.0, 24.0}) p.fillCircle(cx + dx, y + (dx == 0 ? -5 : -1), 3.5, colour);
}

void drawCourt(Painter& p, char suit, int rank, Inks inks) {
    Rgba ink = suitColour(suit, inks);
    const double x = 36, y = 30, w = W - 72, h = H - 60;
    // The panel colour depends on the suit letter and not on inks, so recolouring changes the
    // frame, letter and signs but leaves the panel as it was.
    Rgba tint = (suit == 'k' || suit == 'f') ? rgb(0x3b4a8c) : rgb(0xd9a62b);
    p.fillRoundedRect(x, y, w, h, 8,
                      Painter::vertical(y, y + h, tint.mix(rgb(0xffffff), 0.55), tint.mix(rgb(0xffffff), 0.8)));
    p.strokeRoundedRect(x, y, w, h, 8, 2.5, ink);
    p.strokeRoundedRect(x + 5, y + 5, w - 10, h - 10, 5, 1, ink.withAlpha(120));
    if (rank == 13) drawCrown(p, W / 2, y + 16, rgb(0xc99a1a));
    if (rank == 12) p.fillRing(W / 2, y + 26, 12, 8, rgb(0xc99a1a));
    if (rank == 11) p.fillPolygon({{W / 2 - 14, y + 34}, {W / 2, y + 14}, {W / 2 + 14, y + 34}}, rgb(0xc99a1a));
    letter(p, FontFace::SerifBold, 64, rankLabel(rank), W / 2, H / 2 + 4, ink);
    drawSuit(p, suit, W / 2, y + h - 24, 26, ink, true);
}

}  // namespace

std::string rankLabel(int rank) {
    switch (rank) {
        case 1: return "A";
        case 11: return "J";
        case 12: return "Q";
        case 13: return "K";
        default: return std::to_string(rank);
    }
}

std::shared_ptr<engine::Bitmap> drawCardFace(char suit, int rank, Inks inks) {
    auto bitmap = blankCard();
    Painter p(bitmap->data(), kCardWidth, kCardHeight);
    drawCorners(p, suit, rank, inks);
    // Ranks are not checked here: one outside 1 to 13 falls into the court or pip branch, and for
    // 0 pipLayout() returns no positions, so the middle stays blank.
    if (rank == 1) {
        drawAce(p, suit, inks);
    } else if (rank >= 11) {
        drawCourt(p, suit, rank, inks);
    } else {
        drawPips(p, suit, rank, inks);
    }
    bitmap->touch();
    return bitmap;
}

namespace {

// Overwrites the pixels of a registered picture and keeps the bitmap object itself, because
// replacing the object would leave other holders with the old picture. A name that is not
// registered is skipped.
void repaint(const std::string& folder, const std::string& name, const std::shared_ptr<engine::Bitmap>& fresh) {
    if (!engine::Resources::has(folder, name)) return;
    const auto& target = engine::Resources::sprite(folder, name)->bitmap;
    // The copy below takes the whole of fresh, so both sizes must match; a smaller target would be
    // written past its end.
    if (!target || target->width() != fresh->width() || target->height() != fresh->height()) return;
    std::copy(fresh->pixels().begin(), fresh->pixels().end(), target->data());
    target->touch();
}

}  // namespace

void repaintCardFaces(Inks inks) {
    for (char suit : {'l', 'k', 'c', 'f'}) {
        // The suit becomes a string first because adding a char to "-" would move a pointer
        // instead of joining text. The names come out as "l-1" to "f-13".
        for (int rank = 1; rank <= 13; ++rank)
            repaint("Cards/", std::string(1, suit) + "-" + std::to_string(rank), drawCardFace(suit, rank, inks));
        repaint("Suits/", std::string(1, suit), drawSuitIcon(suit, inks));
    }
}

std::shared_ptr<engine::Bitmap> drawJoker() {
    auto bitmap = blankCard();
    Painter p(bitmap->data(), kCardWidth, kCardHeight);
    Rgba ink = suitColour('l');
    // "JOKER" runs down the left edge, and the same turned over up the right edge.
    const std::string word = "JOKER";
    for (size_t i = 0; i < word.size(); ++i) {
        std::string ch(1, word[i]);
        letter(p, FontFace::SansBold, 20, ch, 18, 20 + i * 22.0, ink);
        // The right-hand letters are placed from the bottom up, centred at y 190, 168, 146, 124
        // and 102, and each is turned over. Together they match the left column turned half a
        // circle.
        auto mask = engine::sdl::FontLibrary::shared().render(FontFace::SansBold, 20, ch);
        if (mask.width > 0) {
            p.stamp(mask.rgba.data(), mask.width, mask.height, mask.width * 4, int(W - 18 - mask.width / 2.0),
                    int(H - 20 - i * 22.0 - mask.height / 2.0), ink, true);
        }
    }
    // A jester's cap of three coloured points, each ending in a bell, over a star.
    const Rgba colours[] = {rgb(0xc8202e), rgb(0x2d6cdf), rgb(0x1f9d55)};
    const double cx = W / 2, base = H / 2 + 18;
    const Point tips[] = {{cx - 38, base - 58}, {cx, base - 74}, {cx + 38, base - 58}};
    for (int i = 0; i < 3; ++i) {
        // The three bases are each 20 wide and meet edge to edge, from x 45 to 105; the band drawn
        // afterwards hides their lower edge.
        p.fillPolygon({{cx - 30 + i * 20.0, base}, tips[i], {cx - 10 + i * 20.0, base}}, colours[i]);
        p.fillCircle(tips[i].x, tips[i].y, 6, rgb(0xf2c230));
    }
    p.fillRoundedRect(cx - 34, base - 2, 68, 14, 6, rgb(0xf2c230));
    drawSuit(p, 'j', cx, base + 40, 44, rgb(0xf2c230));
    bitmap->touch();
    return bitmap;
}

std::shared_ptr<engine::Bitmap> drawCardBack() {
    auto bitmap = std::make_shared<engine::Bitmap>(kCardWidth, kCardHeight);
    Painter p(bitmap->data(), kCardWidth, kCardHeight);
    p.fillRoundedRect(0, 0, W, H, kRadius, rgb(0xffffff));
    const double m = 7;
    p.fillRoundedRect(m, m, W - 2 * m, H - 2 * m, kRadius - 4,
                      Painter::vertical(m, H - m, rgb(0x1d4f91), rgb(0x123463)));
    // A lattice of small diamonds, clipped to the inner panel.
    const Rgba line = rgb(0x5d8fd6, 120);
    p.fill(
        m, m, W - m, H - m,
        [&](double x, double y) {
            if (!Painter::insideRoundedRect(x, y, m + 4, m + 4, W - 2 * m - 8, H - 2 * m - 8, kRadius - 6))
                return false;
            // fmod keeps the sign of its first argument, and x - y is negative over much of the
            // card. Without the 1000, -50 would give -2, pass the b < 1.6 test and fill whole
            // areas; with it, 950 gives 6 and the point is left out.
            double a = std::fmod(x + y, 16.0), b = std::fmod(x - y + 1000, 16.0);
            return a < 1.6 || b < 1.6;
        },
        line);
    p.strokeRoundedRect(m + 4, m + 4, W - 2 * m - 8, H - 2 * m - 8, kRadius - 6, 2, rgb(0xe6c15a));
    // A plain disc hides the lattice, so the star stands on an even ground.
    p.fillCircle(W / 2, H / 2, 30, rgb(0x123463));
    p.fillRing(W / 2, H / 2, 30, 26, rgb(0xe6c15a));
    drawSuit(p, 'j', W / 2, H / 2, 36, rgb(0xe6c15a));
    bitmap->touch();
    return bitmap;
}

std::shared_ptr<engine::Bitmap> drawSuitIcon(char suit, Inks inks) {
    const int s = 64;
    auto bitmap = std::make_shared<engine::Bitmap>(s, s);
    Painter p(bitmap->data(), s, s);
    // The star has its own fixed gold, so inks has no effect on 'j'.
    drawSuit(p, suit, s / 2.0, s / 2.0, s - 4, suit == 'j' ? rgb(0xe0a21a) : suitColour(suit, inks));
    bitmap->touch();
    return bitmap;
}

}  // namespace art
