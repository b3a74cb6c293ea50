#pragma once
// The keyboard a touch screen shows for typing, brought up while a text field has the focus.

namespace engine::sdl {

void showScreenKeyboard(bool shown);

}  // namespace engine::sdl
