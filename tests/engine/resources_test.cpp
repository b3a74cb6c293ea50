/*
 * Checks the sprite store, which is looked up by folder and name or by a joined path, and the
 * pixel access of Bitmap. The store is static and shared by the tests, so the fixture empties it
 * after each one.
 */
#include <gtest/gtest.h>

#include "engine/resources.h"
#include "engine_test.h"

namespace engine::test {
namespace {

class ResourcesTest : public EngineTest {
protected:
    // Without this, sprites added by one test would still be found by the next.
    ~ResourcesTest() override { Resources::clear(); }
};

TEST_F(ResourcesTest, SpritesByFolderAndName) {
    auto face = std::make_shared<Bitmap>(4, 6, Color::white());
    Resources::addSprite("Cards/", "l-1", face);
    Resources::addSprite("Cards", "k-13", std::make_shared<Bitmap>(4, 6));  // the slash is optional
    Resources::addSprite("Avatar/", "U_1", std::make_shared<Bitmap>(8, 8));

    auto s = Resources::sprite("Cards/", "l-1");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "l-1");
    EXPECT_EQ(s->bitmap, face);
    // The joined path leads to the very same sprite object, as the pointers are compared.
    EXPECT_EQ(Resources::load("Cards/k-13"), Resources::sprite("Cards/", "k-13"));
    EXPECT_EQ(Resources::names("Cards/"), (std::vector<std::string>{"l-1", "k-13"}));
    EXPECT_TRUE(Resources::has("Avatar/", "U_1"));
    EXPECT_FALSE(Resources::has("Cards/", "U_1"));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ResourcesTest, MissingSpriteIsNullWithAWarning) {
    EXPECT_EQ(Resources::sprite("Cards/", "z-99"), nullptr);
    // A path without a slash also gives null and its own warning, the second of the two counted
    // below.
    EXPECT_EQ(Resources::load("nofolder"), nullptr);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("Cards/z-99"), std::string::npos);
}

TEST_F(ResourcesTest, ReplacingKeepsTheOrder) {
    Resources::addSprite("Avatar/", "U_1", std::make_shared<Bitmap>(1, 1));
    Resources::addSprite("Avatar/", "U_2", std::make_shared<Bitmap>(1, 1));
    auto second = std::make_shared<Bitmap>(2, 2);
    Resources::addSprite("Avatar/", "U_1", second);
    EXPECT_EQ(Resources::names("Avatar/"), (std::vector<std::string>{"U_1", "U_2"}));
    EXPECT_EQ(Resources::sprite("Avatar/", "U_1")->bitmap, second);
}

TEST(Bitmap, PixelsBlendAndVersions) {
    Bitmap b(3, 2, Color::black());
    EXPECT_EQ(b.pixels().size(), 3u * 2 * 4);
    // The version must grow on a write, so that a holder of the old number can tell the pixels
    // changed.
    auto v = b.version();
    b.setPixel(1, 1, {1, 0, 0, 1});
    EXPECT_GT(b.version(), v);
    EXPECT_EQ(b.pixel(1, 1), (Color{1, 0, 0, 1}));
    // Half of blue over opaque red leaves 0.5 in both channels, and 0.5 * 255 = 127.5 rounds to
    // 128.
    b.blendPixel(1, 1, {0, 0, 1, 0.5f});
    Color c = b.pixel(1, 1);
    EXPECT_EQ(Color::to8(c.r), 128);
    EXPECT_EQ(Color::to8(c.b), 128);
    b.setPixel(-1, 9, Color::white());  // outside: ignored
    EXPECT_EQ(b.pixel(-1, 9), Color::clear());
    Bitmap other(1, 1);
    EXPECT_NE(other.id(), b.id());
}

}  // namespace
}  // namespace engine::test
