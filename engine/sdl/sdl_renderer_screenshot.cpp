// The last frame written as a PNG.
#include "engine/sdl/sdl_renderer.h"

#include <SDL_image.h>

#include <cmath>
#include <system_error>

namespace engine::sdl {

// Returns an empty string on success and the text of the failing step's error otherwise.
std::string SdlRenderer::saveScreenshot(const std::filesystem::path& file) {
    replay(nullptr);
    // With a logical size SDL reads the letterboxed canvas at the window's real resolution.
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer_, &viewport);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    // The viewport comes in canvas units, so the scale turns it into real pixels: 1280 wide at
    // scale 1.5 gives a 1920 pixel picture.
    int w = int(std::lround(viewport.w * sx)), h = int(std::lround(viewport.h * sy));
    if (w <= 0 || h <= 0) return "nothing to capture: the window has no size";
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return SDL_GetError();
    std::string error;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) != 0) {
        error = SDL_GetError();
    }
    if (error.empty()) {
        // Written under a temporary name and renamed only once complete, so a failed write leaves
        // an earlier picture at this path whole.
        auto temp = file;
        temp += ".tmp";
        if (IMG_SavePNG(surface, temp.c_str()) != 0) {
            error = IMG_GetError();
        } else {
            std::error_code ec;
            std::filesystem::rename(temp, file, ec);
            if (ec) error = ec.message();
        }
    }
    SDL_FreeSurface(surface);
    // Presented only after the pixels are read, as a present may leave the back buffer undefined.
    SDL_RenderPresent(renderer_);
    return error;
}

}  // namespace engine::sdl
