#include "engine/sdl/sound_output.h"

namespace engine::sdl {

// The page's Web Audio output is always there. It stays silent until the player's first touch or
// key, when the page resumes it (web/tonk-page.js): the browsers' rule for sound.
std::string missingSoundOutput() { return {}; }

}  // namespace engine::sdl
