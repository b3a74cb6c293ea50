// Text set with SDL2_ttf at the window's real resolution, kept as textures, and its measures.
#include "engine/sdl/sdl_renderer.h"

#include "engine/sdl/font_library.h"
#include "engine/sdl/sdl_pixels.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

FontFace faceFor(bool bold) { return bold ? FontFace::SansBold : FontFace::Sans; }
// At least 1, since a size such as 0.4 would round to 0.
int pixelSize(float fontSize) { return std::max(1, int(std::lround(fontSize))); }

}  // namespace

// Colour is not part of the key: drawTextNow tints the texture, so one serves every colour. Null
// when nothing was rendered or no texture could be made; the entry then stays without one and the
// next call tries again.
SdlRenderer::CachedTexture* SdlRenderer::textTexture(const TextRunDraw& run, int size) {
    auto key = std::make_tuple(run.text, size, run.bold);
    auto& entry = texts_[key];
    // Asking for a text's place counts as use too, which puts off its release by sweepCaches.
    entry.lastUsed = framesDrawn_;
    if (entry.texture) return &entry;
    auto mask = FontLibrary::shared().render(faceFor(run.bold), size, run.text);
    if (mask.width == 0) return nullptr;
    entry.texture = createTexture(mask.width, mask.height);
    if (!entry.texture) return nullptr;
    upload(entry.texture, mask.rgba.data(), mask.width, mask.height);
    entry.width = mask.width;
    entry.height = mask.height;
    return &entry;
}

std::optional<SDL_FRect> SdlRenderer::textPlace(const TextRunDraw& run) {
    if (run.text.empty()) return std::nullopt;
    CachedTexture* t = textTexture(run, pixelSize(run.fontSize * textScale()));
    if (!t) return std::nullopt;
    // Texture pixels go back to canvas units: size 20 at scale 1.5 is set at 30, and a texture 90
    // pixels wide takes up 60 units.
    return SDL_FRect{run.position.x, run.position.y, t->width / textScale(), t->height / textScale()};
}

float SdlRenderer::textScale() const {
    // Text is set at the window's real resolution, so a large window shows it sharp rather than
    // a small rendering stretched up.
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    return std::clamp(std::min(sx, sy), 0.25f, 4.0f);
}

void SdlRenderer::drawTextNow(const TextCmd& cmd) {
    for (const auto& run : cmd.runs) {
        const SDL_Color c = toSdl(run.color);
        if (c.a == 0) continue;
        auto dst = textPlace(run);
        if (!dst || !reachesClip({dst->x, dst->y, dst->w, dst->h})) continue;
        // Not null here: textPlace has just found or made the entry under this same key.
        SDL_Texture* texture = textTexture(run, pixelSize(run.fontSize * textScale()))->texture;
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        SDL_RenderCopyF(renderer_, texture, nullptr, &*dst);
    }
}

float SdlRenderer::textWidth(std::string_view utf8, float fontSize, bool bold) const {
    // Measured at the unscaled size, unlike drawing, so the result does not depend on the window's
    // scale.
    auto [w, h] = FontLibrary::shared().measure(faceFor(bold), pixelSize(fontSize), std::string(utf8));
    // No width for text that is not empty means the font gave no measure, so an estimate stands
    // in.
    if (w == 0 && !utf8.empty()) return ApproxFontMetrics().textWidth(utf8, fontSize, bold);
    return float(w);
}

float SdlRenderer::lineHeight(float fontSize) const {
    TTF_Font* font = FontLibrary::shared().font(FontFace::Sans, pixelSize(fontSize));
    return font ? float(TTF_FontLineSkip(font)) : fontSize * 1.2f;
}

}  // namespace engine::sdl
