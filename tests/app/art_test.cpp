/*
 * Checks the generated pictures and the painter that draws shapes into a pixel buffer. The
 * catalogue tests read names and bitmaps straight from generatedArt(), while those that look
 * sprites up in Resources first call registerGeneratedArt() themselves, so each can run alone. The
 * card tests count pixels near a suit's ink or sample a symbol's outline on a grid, which leaves
 * room for changes in the drawing. The painter tests work on small zeroed RGBA buffers and read
 * single bytes back.
 */
#include "app/art/art_catalogue.h"
#include "app/art/card_art.h"
#include "app/art/painter.h"
#include "app/art/suits.h"
#include "engine/resources.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

// Keeps the catalogue's order, on which the tests for the back and joker, the avatars and the suit
// pictures depend.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : art::generatedArt()) {
        if (e.folder == folder) out.push_back(e.name);
    }
    return out;
}

// Hashes the raw bytes only; width and height are not part of it.
size_t pixelHash(const engine::Bitmap& b) {
    const auto& p = b.pixels();
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(p.data()), p.size()));
}

// Pixels close to the colour (the solid inside of a symbol).
int pixelsOfColour(const engine::Bitmap& b, art::Rgba c) {
    int n = 0;
    const auto& p = b.pixels();
    for (size_t i = 0; i < p.size(); i += 4) {
        // Each channel may be off by at most 5, and the alpha test drops the soft, partly covered
        // edge pixels.
        if (std::abs(p[i] - c.r) < 6 && std::abs(p[i + 1] - c.g) < 6 && std::abs(p[i + 2] - c.b) < 6 && p[i + 3] > 250)
            ++n;
    }
    return n;
}

TEST(ArtCatalogue, CardsFolderHoldsExactlyOneDecksFiftyTwoFaces) {
    auto names = namesIn("Cards/");
    std::set<std::string> expected;
    for (char suit : {'l', 'k', 'c', 'f'}) {
        for (int rank = 1; rank <= 13; ++rank) expected.insert(std::string(1, suit) + "-" + std::to_string(rank));
    }
    // The count is checked apart from the set, because a set would hide a name that occurs twice.
    EXPECT_EQ(names.size(), 52u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
}

TEST(ArtCatalogue, ExtraHoldsTheBackThenTheJokerWhoseNameHasAJ) {
    auto names = namesIn("Extra/");
    // An assertion that stops the test, since the lines below index both entries.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].find('j'), std::string::npos);
    EXPECT_NE(names[1].find('j'), std::string::npos);
}

TEST(ArtCatalogue, TwelveAvatarsAndSixGiftsOfEachKind) {
    std::vector<std::string> avatars;
    for (int i = 1; i <= 12; ++i) avatars.push_back("U_" + std::to_string(i));
    // Compared as a list, so the order must be numeric: U_2 comes before U_10.
    EXPECT_EQ(namesIn("Avatar/"), avatars);
    EXPECT_EQ(namesIn("Cars/").size(), 6u);
    EXPECT_EQ(namesIn("Drinks/").size(), 6u);
    EXPECT_EQ(namesIn("Foods/").size(), 6u);
    EXPECT_FALSE(namesIn("Economy/").empty());
    EXPECT_FALSE(namesIn("UI/").empty());
}

TEST(ArtCatalogue, EveryPictureIsDrawnAndNoTwoAreAlike) {
    std::map<size_t, std::string> seen;
    for (const auto& e : art::generatedArt()) {
        ASSERT_TRUE(e.bitmap) << e.folder << e.name;
        EXPECT_GT(e.bitmap->width(), 0);
        EXPECT_GT(e.bitmap->height(), 0);
        const auto& p = e.bitmap->pixels();
        int visible = 0;
        for (size_t i = 3; i < p.size(); i += 4) visible += p[i] > 0;
        // More than an eighth of the pixels must show. A 40 by 40 picture has 6400 bytes, and 6400
        // / 4 / 8 asks for more than 200 pixels.
        EXPECT_GT(visible, int(p.size() / 4 / 8)) << e.folder << e.name << " is mostly empty";
        // emplace() leaves an existing entry in place, so on a repeat the iterator names the
        // earlier picture for the message.
        auto [it, fresh] = seen.emplace(pixelHash(*e.bitmap), e.folder + e.name);
        EXPECT_TRUE(fresh) << e.folder << e.name << " looks exactly like " << it->second;
    }
}

TEST(ArtCatalogue, RegisteringMakesEverySpriteFindable) {
    art::registerGeneratedArt();
    for (const auto& e : art::generatedArt()) {
        auto sprite = engine::Resources::sprite(e.folder, e.name);
        ASSERT_TRUE(sprite) << e.folder << e.name;
        EXPECT_EQ(sprite->bitmap, e.bitmap);
    }
    // load() takes folder and name joined in one path, where sprite() takes them apart.
    EXPECT_TRUE(engine::Resources::load("Cards/f-13"));
}

TEST(CardArt, SuitsKAndFShareOneInkAndLAndCTheOther) {
    art::registerGeneratedArt();
    // Only the red channel is compared, so the two inks have to differ in red for this test to
    // hold.
    EXPECT_EQ(art::suitColour('k').r, art::suitColour('f').r);
    EXPECT_EQ(art::suitColour('l').r, art::suitColour('c').r);
    EXPECT_NE(art::suitColour('k').r, art::suitColour('l').r);
    // Each face is printed in its suit's ink, and not in the other one.
    for (char suit : {'l', 'k', 'c', 'f'}) {
        // Picks a suit of the other ink: l for k and f, k for l and c.
        char other = (suit == 'k' || suit == 'f') ? 'l' : 'k';
        for (int rank : {1, 7, 12}) {
            auto face = engine::Resources::sprite("Cards/", std::string(1, suit) + "-" + std::to_string(rank));
            ASSERT_TRUE(face);
            EXPECT_GT(pixelsOfColour(*face->bitmap, art::suitColour(suit)), 200) << suit << rank;
            EXPECT_EQ(pixelsOfColour(*face->bitmap, art::suitColour(other)), 0) << suit << rank;
        }
    }
}

TEST(CardArt, EverySuitHasItsOwnSymbol) {
    const char suits[] = {'l', 'k', 'c', 'f'};
    auto mask = [](char suit) {
        std::vector<bool> m;
        for (int y = 0; y < 48; ++y) {
            // Maps the 48 by 48 grid onto coordinates from -1 to just under 1: x = 0 gives -1, 24
            // gives 0 and 47 gives about 0.96.
            for (int x = 0; x < 48; ++x) m.push_back(art::insideSuit(suit, x / 24.0 - 1, y / 24.0 - 1));
        }
        return m;
    };
    for (int a = 0; a < 4; ++a) {
        auto ma = mask(suits[a]);
        // The symbol must fill more than 460 of the 2304 samples, so an empty or tiny shape fails.
        EXPECT_GT(std::count(ma.begin(), ma.end(), true), 48 * 48 / 5) << suits[a];
        // Starting at a + 1 compares each pair once. Two symbols must differ in more than 115
        // samples.
        for (int b = a + 1; b < 4; ++b) {
            auto mb = mask(suits[b]);
            int differ = 0;
            for (size_t i = 0; i < ma.size(); ++i) differ += ma[i] != mb[i];
            EXPECT_GT(differ, 48 * 48 / 20) << suits[a] << " vs " << suits[b];
        }
    }
}

TEST(CardArt, SpreadFacesHaveASuitPictureForEverySuitAndTheJoker) {
    EXPECT_EQ(namesIn("Suits/"), (std::vector<std::string>{"j", "l", "k", "c", "f"}));
    for (char suit : {'l', 'k', 'c', 'f'}) {
        char other = (suit == 'k' || suit == 'f') ? 'l' : 'k';
        auto icon = art::drawSuitIcon(suit);
        // Asks for more than 1024 pixels in the suit's ink, a quarter of a 64 by 64 area.
        EXPECT_GT(pixelsOfColour(*icon, art::suitColour(suit)), 64 * 64 / 4) << suit;
        EXPECT_EQ(pixelsOfColour(*icon, art::suitColour(other)), 0) << suit;
    }
}

TEST(CardArt, RankLabels) {
    const std::pair<int, const char*> cases[] = {{1, "A"}, {2, "2"}, {10, "10"}, {11, "J"}, {12, "Q"}, {13, "K"}};
    for (auto [rank, text] : cases) EXPECT_EQ(art::rankLabel(rank), text);
}

TEST(Painter, FillsWholePixelsExactlyAndEdgesPartly) {
    std::vector<uint8_t> px(8 * 8 * 4, 0);
    art::Painter p(px.data(), 8, 8);
    p.fillRect(2, 2, 4, 4, art::rgb(0xff0000));
    // Reads the alpha byte of a pixel, four bytes to a pixel and eight pixels to a row: (2, 2) is
    // byte (2 * 8 + 2) * 4 + 3 = 75.
    auto alpha = [&](int x, int y) { return px[(y * 8 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(2, 2), 255);
    EXPECT_EQ(alpha(5, 5), 255);
    EXPECT_EQ(alpha(1, 1), 0);
    // The rectangle starts at 2 and is 4 wide, so it covers pixels 2 to 5, and 6 is the first one
    // outside.
    EXPECT_EQ(alpha(6, 6), 0);
    EXPECT_EQ(px[(3 * 8 + 3) * 4 + 0], 255);

    // The buffer is cleared so that the first rectangle does not add to the alpha measured next.
    std::fill(px.begin(), px.end(), 0);
    p.fillRect(2.5, 0, 3, 8, art::rgb(0x00ff00));  // half-covered columns on both sides
    // The rectangle runs from 2.5 to 5.5, so column 2 is half covered and its alpha should be near
    // 128; the bounds leave room for rounding.
    EXPECT_GT(alpha(2, 4), 100);
    EXPECT_LT(alpha(2, 4), 160);
    EXPECT_EQ(alpha(3, 4), 255);
}

TEST(Painter, RoundedCornersStayClearAndTheInsideIsSolid) {
    std::vector<uint8_t> px(40 * 40 * 4, 0);
    art::Painter p(px.data(), 40, 40);
    p.fillRoundedRect(0, 0, 40, 40, 12, art::rgb(0x0000ff));
    // The centre of pixel (0, 0) lies about 16.3 from the corner circle's centre at (12, 12),
    // beyond the radius of 12.
    EXPECT_EQ(px[3], 0);                         // the corner pixel
    EXPECT_EQ(px[(20 * 40 + 20) * 4 + 3], 255);  // the centre
    EXPECT_EQ(px[(20 * 40 + 0) * 4 + 3], 255);   // middle of the left edge
}

TEST(Painter, BlendingOverColourMixesAndOverNothingKeepsTheSource) {
    std::vector<uint8_t> px(4, 0);
    art::Painter p(px.data(), 1, 1);
    p.blend(0, 0, art::rgb(0x808080, 128));
    // Over a clear pixel the colour must stay 0x80 and not be darkened by its own alpha of 128.
    EXPECT_EQ(px[0], 0x80);
    EXPECT_EQ(px[3], 128);
    // The painter keeps writing to the address it was given; four bytes assigned over four reuse
    // the vector's storage, so that address still holds.
    px = {255, 255, 255, 255};
    p.blend(0, 0, art::rgb(0x000000, 128));
    // Black at alpha 128 over white leaves 255 * (255 - 128) / 255 = 127, with one step allowed
    // for rounding.
    EXPECT_NEAR(px[0], 127, 1);
    EXPECT_EQ(px[3], 255);
}

}  // namespace
