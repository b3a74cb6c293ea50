// Rounded pictures stretched and rounded once at the size they are drawn, then copied.
#include "engine/sdl/sdl_renderer.h"

#include "engine/sdl/sdl_pixels.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

bool SdlRenderer::drawPrepared(const ImageCmd& cmd, SDL_Color color) {
    if (!software_) return false;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    if (sx <= 0 || sy <= 0) return false;
    const float left = cmd.quad.center.x - cmd.quad.width / 2, top = cmd.quad.center.y - cmd.quad.height / 2;
    const SDL_FRect dst = coveredPixels(left, top, left + cmd.quad.width, top + cmd.quad.height, sx, sy);
    const int width = int(dst.w * sx), height = int(dst.h * sy);
    // The corner in quarters of an output pixel, so that a copy serves every radius that rounds alike.
    const float radius = std::min({cmd.cornerRadius, cmd.quad.width / 2, cmd.quad.height / 2});
    const int quarters = radius > 0.5f ? int(std::lround(radius * std::min(sx, sy) * 4)) : 0;
    if (quarters == 0) return false;
    if (width <= 0 || height <= 0) return true;
    auto [at, added] = prepared_.try_emplace({cmd.bitmapId, width, height, quarters});
    CachedTexture& entry = at->second;
    const long long lastAsked = added ? -1 : entry.lastUsed;
    entry.lastUsed = framesDrawn_;
    if (!entry.texture || entry.version != cmd.bitmapVersion) {
        // Only a size the last frame drew too: a tween's size of one frame is drawn as it comes.
        if (lastAsked < 0 || lastAsked != framesDrawn_ - 1) return false;
        if (!prepare(entry, *cmd.bitmap, width, height, quarters / 4.0f)) return false;
    }
    const bool blend = color.a < 255 || !entry.opaque;
    SDL_SetTextureBlendMode(entry.texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(entry.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(entry.texture, color.a);
    SDL_RenderCopyF(renderer_, entry.texture, nullptr, &dst);
    return true;
}

bool SdlRenderer::prepare(CachedTexture& entry, const Bitmap& bitmap, int width, int height, float radius) {
    // Each pixel takes the texel under its centre, as the software renderer's triangles do.
    std::vector<uint8_t> out(size_t(width) * height * 4);
    const auto& pixels = bitmap.pixels();
    for (int y = 0; y < height; ++y) {
        const int ty = std::min(bitmap.height() - 1, int((y + 0.5f) * bitmap.height() / height));
        for (int x = 0; x < width; ++x) {
            const int tx = std::min(bitmap.width() - 1, int((x + 0.5f) * bitmap.width() / width));
            std::copy_n(&pixels[(size_t(ty) * bitmap.width() + tx) * 4], 4, &out[(size_t(y) * width + x) * 4]);
        }
    }
    if (radius > 0) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t& alpha = out[(size_t(y) * width + x) * 4 + 3];
                alpha = uint8_t(alpha * roundedCoverage(x, y, float(width), float(height), radius) / 16);
            }
    }
    if (entry.texture && (entry.width != width || entry.height != height)) {
        SDL_DestroyTexture(entry.texture);
        entry.texture = nullptr;
    }
    if (!entry.texture) entry.texture = createTexture(width, height);
    if (!entry.texture) return false;
    upload(entry.texture, out.data(), width, height);
    entry.opaque = allOpaque(out.data(), out.size() / 4);
    entry.version = bitmap.version();
    entry.width = width;
    entry.height = height;
    return true;
}

}  // namespace engine::sdl
