#include "engine/sdl/screen_keyboard.h"

namespace engine::sdl {

// The desktop types on its own keyboard, and SDL's text input runs from the window's start: the
// table's letter keys need it with no field focused.
void showScreenKeyboard(bool) {}

}  // namespace engine::sdl
