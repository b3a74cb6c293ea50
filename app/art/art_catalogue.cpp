/*
 * Draws the game's pictures, pairs each with a resource folder and a name, and passes the list on
 * to engine::Resources. The list is built on first use and kept for the life of the process, so
 * registering again hands over the same bitmaps without redrawing. Sound clips take a separate
 * path: they are synthesised on each call and not kept here.
 */
#include "app/art/art_catalogue.h"

#include "app/art/avatar_art.h"
#include "app/art/card_art.h"
#include "app/art/gift_art.h"
#include "app/art/sound_art.h"
#include "app/art/token_art.h"
#include "app/art/widget_art.h"
#include "engine/resources.h"

namespace art {

namespace {

std::vector<ArtEntry> drawEverything() {
    std::vector<ArtEntry> all;
    // The suit letter and the rank make the name, so 'k' with 12 becomes "k-12". repaintCardFaces
    // builds the same names to find these faces again, so the two must change together.
    for (char suit : {'l', 'k', 'c', 'f'}) {
        for (int rank = 1; rank <= 13; ++rank) {
            all.push_back({"Cards/", std::string(1, suit) + "-" + std::to_string(rank), drawCardFace(suit, rank)});
        }
    }
    all.push_back({"Extra/", "back", drawCardBack()});
    all.push_back({"Extra/", "joker", drawJoker()});
    for (char suit : {'j', 'l', 'k', 'c', 'f'}) all.push_back({"Suits/", std::string(1, suit), drawSuitIcon(suit)});
    // Avatars are numbered from 1, unlike the gift pictures below, which are numbered from 0.
    for (int i = 1; i <= kAvatarCount; ++i) all.push_back({"Avatar/", "U_" + std::to_string(i), drawAvatar(i)});
    all.push_back({"Economy/", "chip", drawChip(0xc62828)});
    all.push_back({"Economy/", "chip_blue", drawChip(0x1565c0)});
    all.push_back({"Economy/", "chip_green", drawChip(0x2e7d32)});
    all.push_back({"Economy/", "chip_black", drawChip(0x262626)});
    all.push_back({"Economy/", "coin", drawCoin()});
    all.push_back({"Economy/", "coins", drawCoinPile()});
    all.push_back({"Economy/", "diamond", drawDiamond()});
    for (int i = 0; i < kGiftsPerKind; ++i) all.push_back({"Cars/", "car_" + std::to_string(i), drawCar(i)});
    for (int i = 0; i < kGiftsPerKind; ++i) all.push_back({"Drinks/", "drink_" + std::to_string(i), drawDrink(i)});
    for (int i = 0; i < kGiftsPerKind; ++i) all.push_back({"Foods/", "food_" + std::to_string(i), drawFood(i)});
    all.push_back({"UI/", "button_green", drawButton(0x2fa84f)});
    all.push_back({"UI/", "button_blue", drawButton(0x2d6cdf)});
    all.push_back({"UI/", "button_red", drawButton(0xd63b3b)});
    all.push_back({"UI/", "button_orange", drawButton(0xf08a24)});
    all.push_back({"UI/", "button_grey", drawButton(0x7b8494)});
    all.push_back({"UI/", "panel", drawPanel()});
    all.push_back({"UI/", "tab_on", drawTab(true)});
    all.push_back({"UI/", "tab_off", drawTab(false)});
    all.push_back({"UI/", "switch_on", drawSwitch(true)});
    all.push_back({"UI/", "switch_off", drawSwitch(false)});
    all.push_back({"UI/", "close", drawCloseMark()});
    all.push_back({"UI/", "frame", drawPictureFrame()});
    all.push_back({"UI/", "ring", drawLoadingRing()});
    all.push_back({"UI/", "table", drawTableFelt()});
    all.push_back({"UI/", "tower", drawNetworkTower()});
    return all;
}

}  // namespace

const std::vector<ArtEntry>& generatedArt() {
    // A function-local static is initialised once, even if several threads arrive together; the
    // others wait until the drawing is done.
    static const std::vector<ArtEntry> all = drawEverything();
    return all;
}

void registerGeneratedArt() {
    for (const auto& entry : generatedArt()) engine::Resources::addSprite(entry.folder, entry.name, entry.bitmap);
}

void installSounds(engine::Audio& audio) {
    // The same id picks the sound to synthesise and the slot it goes into, from 0 up to
    // kSoundCount - 1.
    for (int id = 0; id < kSoundCount; ++id) audio.setClip(id, synthesiseSound(id));
}

}  // namespace art
