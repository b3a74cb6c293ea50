// Bitmaps as textures: made on first use, renewed when the bitmap changes, released when unused.
#include "engine/sdl/sdl_renderer.h"

#include "engine/sdl/sdl_pixels.h"

namespace engine::sdl {

namespace {

// Textures not drawn for this many frames are released (about ten seconds at 60 frames a second).
constexpr long long kEvictAfterFrames = 600;

}  // namespace

SdlRenderer::CachedTexture* SdlRenderer::textureFor(const ImageCmd& cmd) {
    if (!cmd.bitmap) return nullptr;
    auto& entry = textures_[cmd.bitmapId];
    entry.lastUsed = framesDrawn_;
    if (entry.texture && entry.version == cmd.bitmapVersion) return &entry;
    const Bitmap& b = *cmd.bitmap;
    if (entry.texture && (entry.width != b.width() || entry.height != b.height())) {
        SDL_DestroyTexture(entry.texture);
        entry.texture = nullptr;
    }
    if (!entry.texture) {
        entry.texture = createTexture(b.width(), b.height());
        if (!entry.texture) return nullptr;
        entry.width = b.width();
        entry.height = b.height();
    }
    upload(entry.texture, b.pixels().data(), b.width(), b.height());
    entry.opaque = allOpaque(b.pixels().data(), size_t(b.width()) * b.height());
    entry.version = cmd.bitmapVersion;
    return &entry;
}

SDL_Texture* SdlRenderer::createTexture(int width, int height) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // The software renderer's triangles take the nearest texel; its copies do the same, so a
    // picture looks alike whichever way it is drawn (and a smoothed shrink would blur a card's
    // thin lines into its ground).
    if (software_) SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}

void SdlRenderer::upload(SDL_Texture* texture, const uint8_t* rgba, int width, int height) {
    if (textureFormat_ == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
        return;
    }
    converted_.resize(size_t(width) * height * 4);
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4, textureFormat_, converted_.data(),
                      width * 4);
    SDL_UpdateTexture(texture, nullptr, converted_.data(), width * 4);
}

void SdlRenderer::sweepCaches() {
    auto sweep = [this](auto& cache) {
        for (auto it = cache.begin(); it != cache.end();) {
            if (framesDrawn_ - it->second.lastUsed > kEvictAfterFrames) {
                SDL_DestroyTexture(it->second.texture);
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
    };
    if (framesDrawn_ % 120 != 0) return;
    sweep(textures_);
    sweep(texts_);
    sweep(prepared_);
}

}  // namespace engine::sdl
