/*
 * Text set here is kept in local_ and also given to SDL when video is up; reading prefers SDL's
 * text and falls back to local_ when SDL has none.
 */
#include "platform/clipboard.h"

#include <SDL.h>

namespace platform {

void DesktopClipboard::setText(const std::string& text) {
    local_ = text;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_SetClipboardText(text.c_str());
}

std::string DesktopClipboard::text() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_HasClipboardText()) {
        char* raw = SDL_GetClipboardText();
        std::string result = raw ? raw : "";
        SDL_free(raw);
        return result;
    }
    return local_;
}

}  // namespace platform
