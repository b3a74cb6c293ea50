// The unchanging bottom of the frame (the felt, the rail), kept in one texture.
#include "engine/sdl/sdl_renderer.h"

#include "engine/sdl/sdl_pixels.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

size_t SdlRenderer::drawBackground() {
    if (!software_ || !(background_.clear == clear_)) return 0;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    int canvasWidth = 0, canvasHeight = 0;
    SDL_RenderGetLogicalSize(renderer_, &canvasWidth, &canvasHeight);
    const int width = int(std::lround(canvasWidth * sx)), height = int(std::lround(canvasHeight * sy));
    const auto& under = background_.commands;
    const bool fits = background_.texture && background_.width == width && background_.height == height &&
                      !under.empty() && under.size() <= previous_.size() &&
                      std::equal(under.begin(), under.end(), previous_.begin());
    if (!fits) return 0;
    const SDL_FRect all{0, 0, float(canvasWidth), float(canvasHeight)};
    SDL_RenderCopyF(renderer_, background_.texture, nullptr, &all);
    return under.size();
}

void SdlRenderer::keepBackground(const std::vector<Command>& before) {
    if (!software_ || framesDrawn_ == 0) return;
    // The pictures at the start of the list that neither this frame nor the last one changed,
    // up to the first clip (a background drawn alone needs no clip of its own).
    size_t common = 0;
    while (common < before.size() && common < previous_.size() && before[common] == previous_[common] &&
           !std::holds_alternative<ClipCmd>(previous_[common]) && !std::holds_alternative<PopCmd>(previous_[common]))
        ++common;
    const auto& under = background_.commands;
    const bool current = background_.texture && background_.clear == clear_ && !under.empty() &&
                         under.size() <= previous_.size() && std::equal(under.begin(), under.end(), previous_.begin());
    // Worth its copy only under a few pictures at least; kept as long as it still lies beneath.
    constexpr size_t kFewest = 2;
    if (current || common < kFewest) return;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    int canvasWidth = 0, canvasHeight = 0;
    SDL_RenderGetLogicalSize(renderer_, &canvasWidth, &canvasHeight);
    if (sx <= 0 || sy <= 0 || canvasWidth <= 0 || canvasHeight <= 0) return;
    const int width = int(std::lround(canvasWidth * sx)), height = int(std::lround(canvasHeight * sy));
    if (!background_.texture || background_.width != width || background_.height != height) {
        if (background_.texture) SDL_DestroyTexture(background_.texture);
        background_.texture = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_TARGET, width, height);
        background_.width = width;
        background_.height = height;
        if (!background_.texture) return;
        SDL_SetTextureBlendMode(background_.texture, SDL_BLENDMODE_NONE);
    }
    // A target is drawn at scale 1 in its own pixels: the canvas's units are scaled as on screen.
    if (SDL_SetRenderTarget(renderer_, background_.texture) != 0) return;
    SDL_RenderSetScale(renderer_, sx, sy);
    const SDL_Color c = toSdl(clear_);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
    const std::optional<SDL_Rect> clip = clip_;
    clip_.reset();
    for (size_t i = 0; i < common; ++i) {
        if (auto* image = std::get_if<ImageCmd>(&previous_[i])) drawImageNow(*image);
        else if (auto* text = std::get_if<TextCmd>(&previous_[i])) drawTextNow(*text);
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    clip_ = clip;
    background_.commands.assign(previous_.begin(), previous_.begin() + long(common));
    background_.clear = clear_;
}

}  // namespace engine::sdl
