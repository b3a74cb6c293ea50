/*
 * Stores the wish first and passes it to SDL only when video is up, so apply() can bring it into
 * force later.
 */
#include "platform/screen_sleep.h"

#include <SDL.h>

namespace platform {

void DesktopScreenSleep::setKeepScreenOn(bool on) {
    on_ = on;
    apply();
}

void DesktopScreenSleep::apply() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (on_) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

}  // namespace platform
