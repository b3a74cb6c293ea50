#pragma once
// Whether this machine has a sound output SDL can open, asked before SDL is: on the desktop a
// machine without a sound server or card would otherwise get a dozen lines of SDL's last resort
// (ALSA) failing on the terminal; a browser always has its Web Audio output.
#include <string>

namespace engine::sdl {

// Why no output can open here, or empty when one may.
std::string missingSoundOutput();

}  // namespace engine::sdl
