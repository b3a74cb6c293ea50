#include <emscripten/emscripten.h>

#include "engine/sdl/screen_keyboard.h"

namespace {

// The page owns the keyboard: a phone shows it for a focused text element of the page, which
// web/tonk-page.js keeps for the game and whose typing it passes on as key presses.
EM_JS(void, pageScreenKeyboard, (int shown), {
    if (Module["screenKeyboard"]) Module["screenKeyboard"](shown != 0);
});

}  // namespace

namespace engine::sdl {

void showScreenKeyboard(bool shown) { pageScreenKeyboard(shown ? 1 : 0); }

}  // namespace engine::sdl
