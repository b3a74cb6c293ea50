// What the assembled client hands GS from the scene: the maintenance screen's parent, the card
// back and joker, the gift pictures, the icon, and the sprites the deck is built from.
#include "app/scene_assembly.h"
#include "engine/resources.h"
#include "state/gs.h"
#include "tests/support/headless_app.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <iterator>
#include <set>

namespace {

// Stream buffer iterators copy the bytes unformatted, so whitespace bytes are kept. A file that
// can't be opened gives an empty vector.
std::vector<uint8_t> fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The picture decoded from PNG bytes, as RGBA rows; empty when the bytes are no PNG.
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Reads `bytes` in place without copying, so they must stay alive during the call. Every failure
// returns what has been filled so far, which is a picture of size 0 by 0.
Decoded decodePng(const std::vector<uint8_t>& bytes) {
    Decoded out;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return out;
    // The 1 makes SDL_image close `rw` itself, also when loading fails, so it must not be closed
    // here again.
    SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, "PNG");
    if (!loaded) return out;
    // RGBA32 means the byte order R, G, B, A on any machine, whatever format the PNG was loaded
    // in.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return out;
    out.width = rgba->w;
    out.height = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        // A surface row may be padded, so `pitch` can exceed width * 4. Copying row by row leaves
        // the padding out, and the result can be compared with tightly packed pixels.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        out.rgba.insert(out.rgba.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return out;
}

// The cast is unchecked and holds only while a card's image really is an engine::Sprite. The
// pointer is borrowed from the card, and a card without an image gives null.
const engine::Sprite* spriteOf(const CardSprite& face) { return static_cast<const engine::Sprite*>(face.image.get()); }

class SceneAssembly : public ::testing::Test {
protected:
    void SetUp() override {
        // The app member is built before SetUp runs, so the instance must exist by now. A fatal
        // failure here keeps the test body from running on a null `gs`.
        ASSERT_NE(GS::Inst, nullptr);
        gs = GS::Inst;
        // A cache folder of this app alone, set before the first frame writes the icon.
        gs->wiring.cacheFolder = app.prefsDir() / "cache";
        app.advance(0.1);
    }

    support::HeadlessApp app;
    GS* gs = nullptr;
};

TEST_F(SceneAssembly, MaintenanceScreenParentIsTheSceneRoot) {
    EXPECT_EQ(gs->templates.UIParent_.get(), app.scene().root().get());

    gs->templates.maintenancePrefeb = [](engine::Node& parent) {
        return parent.addChild<engine::Node>("MaintenanceUI");
    };
    // Maintenance is set to the present moment, so it is already due when the timer starts, and
    // the 1.5 seconds that follow give the timer time to act. The cast cuts the clock's time down
    // to milliseconds.
    gs->connection._config.MMSD =
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    gs->StartMaintananceTimer();
    app.advance(1.5);
    EXPECT_NE(app.scene().root()->findChild("MaintenanceUI"), nullptr);
}

TEST_F(SceneAssembly, ExtraCardIsTheBackThenTheJoker) {
    ASSERT_EQ(gs->assets.ExtraCard.size(), 2u);
    // Compares pointers, not pictures: the list must hold the very sprite that Resources hands out
    // for that name.
    EXPECT_EQ(gs->assets.ExtraCard[0], engine::Resources::sprite("Extra/", "back"));
    EXPECT_EQ(gs->assets.ExtraCard[1], engine::Resources::sprite("Extra/", "joker"));
}

TEST_F(SceneAssembly, GiftListsHoldEachKindsPicturesInIndexOrder) {
    struct Kind {
        const std::vector<engine::SpritePtr>* list;
        const char* folder;
        const char* prefix;
    };
    for (const Kind& k :
         {Kind{&gs->assets.carSprits, "Cars/", "car_"}, Kind{&gs->assets.drinkSprits, "Drinks/", "drink_"},
          Kind{&gs->assets.foodSprits, "Foods/", "food_"}}) {
        // Comparing with the number of names in the folder catches a picture left out of the list,
        // which the loop below would not notice.
        ASSERT_EQ(k.list->size(), engine::Resources::names(k.folder).size()) << k.folder;
        ASSERT_FALSE(k.list->empty()) << k.folder;
        for (size_t i = 0; i < k.list->size(); ++i) {
            ASSERT_NE((*k.list)[i], nullptr) << k.folder << i;
            // The order is by number, not by letter: "car_10" would belong at index 10, after
            // "car_9", where a plain sort of names would put it right after "car_1".
            EXPECT_EQ((*k.list)[i]->name, k.prefix + std::to_string(i));
        }
    }
}

TEST_F(SceneAssembly, IconIsThePngOfTheAppIconWrittenToTheCache) {
    auto icon = app::appIcon();
    ASSERT_NE(icon, nullptr);
    auto decoded = decodePng(gs->assets.gameIcon);
    ASSERT_EQ(decoded.width, icon->bitmap->width());
    ASSERT_EQ(decoded.height, icon->bitmap->height());
    // PNG loses nothing, so the decoded pixels must equal the icon's byte for byte.
    EXPECT_EQ(decoded.rgba, icon->bitmap->pixels());

    ASSERT_FALSE(gs->assets.GameIconPath.empty());
    const std::filesystem::path written = gs->assets.GameIconPath;
    EXPECT_EQ(written, app.prefsDir() / "cache" / "icon.png");
    EXPECT_EQ(fileBytes(written), gs->assets.gameIcon);
    // Only the icon is left behind, no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(written.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(SceneAssembly, AvatarsAndCardFacesAreLoadedAtStart) {
    EXPECT_EQ(gs->assets.Temp_pic.size(), engine::Resources::names("Avatar/").size());
    ASSERT_EQ(gs->assets.OriginalCard.size(), 52u);
    for (const auto& face : gs->assets.OriginalCard) {
        ASSERT_NE(spriteOf(face), nullptr) << face.name;
        EXPECT_EQ(spriteOf(face), engine::Resources::sprite("Cards/", face.name).get());
    }
}

TEST_F(SceneAssembly, DeckCardsShowTheirOwnFacesAndTheJokerFace) {
    gs->ShuffleCardAssign();
    ASSERT_EQ(gs->assets.totalCards.size(), 106u);
    // A set drops duplicates, so its size at the end shows whether all 106 names differ. The
    // number fits two copies of the 52 faces plus the two jokers looked up last.
    std::set<std::string> names;
    for (const auto& card : gs->assets.totalCards) {
        names.insert(card->card_name);
        const auto* sprite = spriteOf(card->card_sprite);
        ASSERT_NE(sprite, nullptr) << card->card_name;
        if (card->isJoker()) {
            // Both jokers share the one joker picture, whatever their own names are.
            EXPECT_EQ(sprite, gs->assets.ExtraCard[1].get()) << card->card_name;
        } else {
            // "2-k-12" shows the picture "k-12".
            EXPECT_EQ(sprite->name, card->card_name.substr(2));
            // An equal name alone would also fit a copy of the picture; this asks for the same
            // sprite object that Resources gives out.
            EXPECT_EQ(sprite, engine::Resources::sprite("Cards/", sprite->name).get());
        }
    }
    EXPECT_EQ(names.size(), 106u);
    EXPECT_TRUE(names.count("1-j-1") && names.count("2-j-2"));
}

}  // namespace
