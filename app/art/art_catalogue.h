#pragma once
// Every generated picture with the resource folder and name the game looks it up by, drawn once
// per process, and the step that registers them all and hands the sound clips to the audio.
//
//   "Cards/"   l-1 ... l-13, k-1 ... k-13, c-1 ... c-13, f-1 ... f-13 (one deck's 52 faces)
//   "Extra/"   back, joker (the card back first, then the joker face, whose name holds a "j")
//   "Avatar/"  U_1 ... U_12
//   "Economy/" chip, chip_blue, chip_green, chip_black, coin, coins, diamond
//   "Cars/", "Drinks/", "Foods/"   car_0 ... car_5, drink_0 ... drink_5, food_0 ... food_5
//   "UI/"      button_green, button_blue, button_red, button_orange, button_grey, panel, tab_on,
//              tab_off, switch_on, switch_off, close, frame, ring, table
#include "engine/audio.h"
#include "engine/bitmap.h"

#include <memory>
#include <string>
#include <vector>

namespace art {

struct ArtEntry {
    std::string folder;  // with its trailing '/'
    std::string name;
    std::shared_ptr<engine::Bitmap> bitmap;
};

// Drawn on the first call; later calls return the same pictures.
const std::vector<ArtEntry>& generatedArt();

// Adds every picture to engine::Resources (idempotent).
void registerGeneratedArt();

// Sets clips 0 to 4 on the audio.
void installSounds(engine::Audio& audio);

}  // namespace art
