// Flat rounded panels cut in nine pieces from an anti-aliased corner texture.
#include "engine/sdl/sdl_renderer.h"

#include "engine/sdl/sdl_pixels.h"
#include "engine/sdl/sdl_shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::sdl {

SDL_Texture* SdlRenderer::cornerTexture(int radius) {
    if (auto it = corners_.find(radius); it != corners_.end()) return it->second;
    const int n = 2 * radius + 2;
    std::vector<uint8_t> pixels(size_t(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            pixels[(size_t(y) * n + x) * 4 + 3] =
                uint8_t(roundedCoverage(x, y, float(n), float(n), float(radius)) * 255 / 16);
    SDL_Texture* texture = createTexture(n, n);
    if (texture) upload(texture, pixels.data(), n, n);
    corners_[radius] = texture;
    return texture;
}

void SdlRenderer::drawRoundedPanel(const ImageCmd& cmd, SDL_Color color) {
    const float w = std::fabs(cmd.quad.width), h = std::fabs(cmd.quad.height);
    const float r = std::min({cmd.cornerRadius, w / 2, h / 2});
    const int radius = std::clamp(int(std::lround(r)), 1, 256);
    SDL_Texture* texture = cornerTexture(radius);
    if (!texture) return;
    const float n = float(2 * radius + 2);
    // Nine cells: corners keep their size, edges and centre stretch.
    const float xs[4] = {0, r, w - r, w}, ys[4] = {0, r, h - r, h};
    // An upright panel's cell edges land on whole pixels. The software renderer draws each
    // upright cell as a rectangle whose position and size it cuts down to whole pixels
    // separately, so cells at fractional places (a panel scaled or moved by a tween) would leave
    // a one-pixel gap between them: a thin line of whatever lies beneath.
    const bool upright = cmd.quad.angle == 0;
    float gx[4], gy[4];
    {
        float sx = 1, sy = 1;
        SDL_RenderGetScale(renderer_, &sx, &sy);
        auto snap = [](float at, float scale) { return scale > 0 ? std::round(at * scale) / scale : at; };
        const float left = cmd.quad.center.x - w / 2, top = cmd.quad.center.y - h / 2;
        for (int i = 0; i < 4; ++i) {
            gx[i] = snap(left + xs[i], sx);
            gy[i] = snap(top + ys[i], sy);
        }
    }
    const float ts[4] = {0, radius / n, (radius + 2) / n, 1};
    // What a fill amount leaves visible, in the panel's own pixels (y down).
    float vx0 = 0, vx1 = w, vy0 = 0, vy1 = h;
    float amount = std::clamp(cmd.fillAmount, 0.0f, 1.0f);
    if (cmd.fill == FillMethod::Horizontal) {
        if (cmd.fillOrigin == 1) vx0 = w * (1 - amount);
        else vx1 = w * amount;
    } else if (cmd.fill == FillMethod::Vertical) {
        if (cmd.fillOrigin == 1) vy1 = h * amount;
        else vy0 = h * (1 - amount);
    }
    float angle = cmd.quad.angle * kPi / 180.0f;
    float cs = std::cos(angle), sn = std::sin(angle);
    // On a cell edge (an upright panel) the snapped place, elsewhere (an edge a fill cuts) as is.
    auto onGrid = [](float at, const float(&lines)[4], const float(&snapped)[4], float origin) {
        for (int i = 0; i < 4; ++i)
            if (at == lines[i]) return snapped[i];
        return origin + at;
    };
    auto vertex = [&](float x, float y, float u, float v) {
        float lx = x - w / 2, ly = y - h / 2;
        SDL_Vertex out;
        if (upright)
            out.position = {onGrid(x, xs, gx, cmd.quad.center.x - w / 2), onGrid(y, ys, gy, cmd.quad.center.y - h / 2)};
        else out.position = {cmd.quad.center.x + lx * cs - ly * sn, cmd.quad.center.y + lx * sn + ly * cs};
        out.color = color;
        out.tex_coord = {u, v};
        return out;
    };
    // The corner square's middle rows and columns are solid: an upright panel's edges and centre
    // are plain fills of the colour, and only its corners are cut from the texture.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawBlendMode(renderer_, color.a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    std::vector<SDL_FRect> fills;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            float x0 = std::max(xs[col], vx0), x1 = std::min(xs[col + 1], vx1);
            float y0 = std::max(ys[row], vy0), y1 = std::min(ys[row + 1], vy1);
            if (x1 <= x0 || y1 <= y0) continue;
            if (upright && (row == 1 || col == 1)) {
                const SDL_FPoint a = vertex(x0, y0, 0, 0).position, b = vertex(x1, y1, 0, 0).position;
                float sx = 1, sy = 1;
                SDL_RenderGetScale(renderer_, &sx, &sy);
                if (sx <= 0 || sy <= 0) sx = sy = 1;
                const SDL_FRect cell = coveredPixels(a.x, a.y, b.x, b.y, sx, sy);
                if (cell.w * sx >= 1 && cell.h * sy >= 1) fills.push_back(cell);
                continue;
            }
            auto u = [&](float x) {
                float span = xs[col + 1] - xs[col];
                return ts[col] + (ts[col + 1] - ts[col]) * (span > 0 ? (x - xs[col]) / span : 0);
            };
            auto v = [&](float y) {
                float span = ys[row + 1] - ys[row];
                return ts[row] + (ts[row + 1] - ts[row]) * (span > 0 ? (y - ys[row]) / span : 0);
            };
            int base = int(vertices.size());
            vertices.push_back(vertex(x0, y0, u(x0), v(y0)));
            vertices.push_back(vertex(x1, y0, u(x1), v(y0)));
            vertices.push_back(vertex(x1, y1, u(x1), v(y1)));
            vertices.push_back(vertex(x0, y1, u(x0), v(y1)));
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    if (!fills.empty()) SDL_RenderFillRectsF(renderer_, fills.data(), int(fills.size()));
    if (!indices.empty()) {
        SDL_RenderGeometry(renderer_, texture, vertices.data(), int(vertices.size()), indices.data(),
                           int(indices.size()));
    }
}

}  // namespace engine::sdl
