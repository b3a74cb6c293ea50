// A picture or a filled rectangle drawn now: a copy or a fill when upright, triangles otherwise.
#include "engine/sdl/sdl_renderer.h"

#include "engine/sdl/sdl_pixels.h"
#include "engine/sdl/sdl_shapes.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

void SdlRenderer::setBlending(SDL_Texture* texture, bool blend) {
    const SDL_BlendMode mode = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    if (texture) SDL_SetTextureBlendMode(texture, mode);
    SDL_SetRenderDrawBlendMode(renderer_, mode);
}

void SdlRenderer::drawImageNow(const ImageCmd& cmd) {
    if (cmd.quad.width == 0 || cmd.quad.height == 0) return;
    if (cmd.fill != FillMethod::None && cmd.fillAmount <= 0) return;
    SDL_Color color = toSdl(cmd.color);
    // At alpha 0 of 255 blending changes no pixel; outside the clip no pixel is reached.
    if (color.a == 0 || !reachesClip(cmd.quad.bounds())) return;
    CachedTexture* cached = textureFor(cmd);
    if (cmd.bitmap && !cached) return;
    SDL_Texture* texture = cached ? cached->texture : nullptr;
    float amount = std::clamp(cmd.fillAmount, 0.0f, 1.0f);
    if (!cmd.bitmap && cmd.cornerRadius > 0.5f) {
        drawRoundedPanel(cmd, color);
        return;
    }
    // Blending an opaque picture at full alpha gives the pixels a copy gives, at several times the cost.
    const bool upright =
        cmd.quad.angle == 0 && !cmd.quad.flipX && !cmd.quad.flipY && cmd.quad.width > 0 && cmd.quad.height > 0;
    if (upright && cmd.bitmap && (cmd.fill == FillMethod::None || amount >= 1) && drawPrepared(cmd, color)) return;
    setBlending(texture, color.a < 255 || !cached || !cached->opaque);
    if (cmd.fill == FillMethod::Radial360 && amount < 1) {
        drawPolygon(renderer_, texture, radialPie(amount, cmd.fillOrigin, cmd.fillClockwise), cmd.quad, color, true);
        return;
    }
    auto poly = outline(std::fabs(cmd.quad.width), std::fabs(cmd.quad.height), cmd.cornerRadius);
    if (cmd.fill == FillMethod::Horizontal && amount < 1) {
        poly = cmd.fillOrigin == 1 ? clipConvex(poly, [&](UV p) { return p.u - (1 - amount); })
                                   : clipConvex(poly, [&](UV p) { return amount - p.u; });
    } else if (cmd.fill == FillMethod::Vertical && amount < 1) {
        poly = cmd.fillOrigin == 1 ? clipConvex(poly, [&](UV p) { return amount - p.v; })
                                   : clipConvex(poly, [&](UV p) { return p.v - (1 - amount); });
    }
    if (upright && poly.size() == 4) {
        // A rectangle (a fill amount cuts a rectangle into a rectangle): one copy or one fill.
        float u0 = 1, v0 = 1, u1 = 0, v1 = 0;
        for (auto p : poly) {
            u0 = std::min(u0, p.u), v0 = std::min(v0, p.v);
            u1 = std::max(u1, p.u), v1 = std::max(v1, p.v);
        }
        const float left = cmd.quad.center.x - cmd.quad.width / 2, top = cmd.quad.center.y - cmd.quad.height / 2;
        drawRect(texture, cached,
                 {left + u0 * cmd.quad.width, top + v0 * cmd.quad.height, (u1 - u0) * cmd.quad.width,
                  (v1 - v0) * cmd.quad.height},
                 {u0, v0, u1 - u0, v1 - v0}, color);
        return;
    }
    // A turned rectangle in two triangles rather than four, unless it is turned square to the axes.
    const bool squareToAxes = std::fmod(std::fabs(cmd.quad.angle), 90.0f) == 0;
    drawPolygon(renderer_, texture, poly, cmd.quad, color, poly.size() == 4 && !squareToAxes);
}

void SdlRenderer::drawRect(SDL_Texture* texture, const CachedTexture* cached, const Rect& at, const Rect& part,
                           SDL_Color color) {
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    if (sx <= 0 || sy <= 0) sx = sy = 1;
    const SDL_FRect dst = coveredPixels(at.x, at.y, at.x + at.w, at.y + at.h, sx, sy);
    if (dst.w * sx < 1 || dst.h * sy < 1) return;
    if (!texture) {
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(renderer_, &dst);
        return;
    }
    const bool whole = part.x == 0 && part.y == 0 && part.w == 1 && part.h == 1;
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    if (whole) {
        SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
        return;
    }
    const int x0 = int(std::lround(part.x * cached->width)), y0 = int(std::lround(part.y * cached->height));
    const int x1 = int(std::lround((part.x + part.w) * cached->width));
    const int y1 = int(std::lround((part.y + part.h) * cached->height));
    if (x1 <= x0 || y1 <= y0) return;
    const SDL_Rect src{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderCopyF(renderer_, texture, &src, &dst);
}

}  // namespace engine::sdl
