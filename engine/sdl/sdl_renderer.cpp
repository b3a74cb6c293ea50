/*
 * Records a frame's draws as commands and paints them together in endFrame(), and only when the
 * list or clear colour changed or invalidate() was called. replay() walks the list swapped into
 * previous_, sends images, panels and text to their own routines and keeps the clip stack. Image
 * shapes are built in unit coordinates and become triangles; bitmap and text textures are cached,
 * stamped with framesDrawn_ and released by sweepCaches(). The order is beginFrame(), draws and
 * clips, endFrame(); saveScreenshot() replays the last submitted list.
 */
#include "engine/sdl/sdl_renderer.h"

#include "engine/sdl/font_library.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace engine::sdl {

namespace {

// Textures not drawn for this many frames are released (about ten seconds at 60 frames a second).
constexpr long long kEvictAfterFrames = 600;
constexpr float kPi = 3.14159265358979323846f;

// A point of a shape in its quad's unit coordinates, (0, 0) top-left and (1, 1) bottom-right.
// drawFan makes both the screen position and the texture coordinate from it.
struct UV {
    float u, v;
};

SDL_Color toSdl(Color c) { return {Color::to8(c.r), Color::to8(c.g), Color::to8(c.b), Color::to8(c.a)}; }

FontFace faceFor(bool bold) { return bold ? FontFace::SansBold : FontFace::Sans; }
// The size is never below 1: 0.3 rounds to 0 and is lifted to 1, while 15.5 becomes 16.
int pixelSize(float fontSize) { return std::max(1, int(std::lround(fontSize))); }

// Keeps the part of a convex polygon where keep(p) >= 0 (one edge of a fill amount).
template <class F> std::vector<UV> clipConvex(const std::vector<UV>& poly, F keep) {
    std::vector<UV> out;
    // Takes the edges in order, the last one wrapping to the first point, so the result is again a
    // closed loop in the same direction.
    for (size_t i = 0; i < poly.size(); ++i) {
        UV a = poly[i], b = poly[(i + 1) % poly.size()];
        float ka = keep(a), kb = keep(b);
        if (ka >= 0) out.push_back(a);
        if ((ka >= 0) != (kb >= 0)) {
            // ka and kb lie on different sides here, so the divisor is not zero. Keeping u <= 0.25
            // on an edge from u = 0 to u = 1 gives ka = 0.25, kb = -0.75 and t = 0.25: the new
            // point sits at u = 0.25.
            float t = ka / (ka - kb);
            out.push_back({a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t});
        }
    }
    return out;
}

// The outline of the rectangle in unit coordinates (u right, v down), rounded when asked.
std::vector<UV> outline(float width, float height, float radius) {
    if (radius <= 0.5f || width <= 0 || height <= 0) return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // More than half the shorter side would make neighbouring corners overlap: a radius of 30 on
    // 100 by 20 is cut to 10.
    float r = std::min({radius, width / 2, height / 2});
    // Enough segments that a big radius still looks round (about one per 3 pixels of arc).
    const int steps = std::clamp(int(r / 3), 4, 32);
    std::vector<UV> pts;
    // Corner centres, clockwise on screen from the top-left.
    const float cx[4] = {r, width - r, width - r, r};
    const float cy[4] = {r, r, height - r, height - r};
    for (int corner = 0; corner < 4; ++corner) {
        // The top-left corner starts at 180 degrees (pointing left) and each next one 90 degrees
        // further, so the points form one clockwise loop, the order clipConvex and drawFan rely
        // on.
        float start = kPi + corner * kPi / 2;
        for (int i = 0; i <= steps; ++i) {
            float a = start + (kPi / 2) * i / steps;
            // Dividing by width and height separately squashes the arc in unit coordinates;
            // drawFan multiplies by the same sizes, which makes it round again.
            pts.push_back({(cx[corner] + r * std::cos(a)) / width, (cy[corner] + r * std::sin(a)) / height});
        }
    }
    return pts;
}

// The visible pie of a radial fill: the centre, then the rectangle's edge swept from the
// origin direction. Unit coordinates, v down.
std::vector<UV> radialPie(float amount, int origin, bool clockwise) {
    // Screen angles (v down): bottom is +90 degrees, right 0, top -90, left 180.
    const float startAngles[4] = {kPi / 2, 0, -kPi / 2, kPi};
    // An origin outside 0 to 3 is taken as the nearest of them.
    float start = startAngles[std::clamp(origin, 0, 3)];
    // Clockwise on screen, with v pointing down, is the increasing angle.
    float direction = clockwise ? 1.0f : -1.0f;
    // One step for about 2 degrees: an amount of 0.25 sweeps 90 degrees in 45 steps. Tiny amounts
    // still get 2.
    const int steps = std::max(2, int(std::ceil(amount * 180)));
    std::vector<UV> pts{{0.5f, 0.5f}};
    for (int i = 0; i <= steps; ++i) {
        float a = start + direction * (2 * kPi * amount) * i / steps;
        float dx = std::cos(a), dy = std::sin(a);
        // Where the ray from the centre leaves the unit square.
        float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
        // At 0 degrees t is 0.5 and the point is (1, 0.5), the middle of the right side; at 45
        // degrees t is about 0.707 and the point is the corner (1, 1).
        pts.push_back({0.5f + dx * t, 0.5f + dy * t});
    }
    return pts;
}

// Scales the unit shape to the quad, turns it about the quad's centre (degrees, clockwise on
// screen as y points down) and draws it as triangles. A negative width or height mirrors the
// shape. With a null texture SDL fills it with the plain colour.
void drawFan(SDL_Renderer* r, SDL_Texture* texture, const std::vector<UV>& poly, const Quad& quad, SDL_Color color,
             bool fanFromFirst) {
    if (poly.size() < 3) return;
    float angle = quad.angle * kPi / 180.0f;
    float cs = std::cos(angle), sn = std::sin(angle);
    auto vertex = [&](UV p) {
        float x = (p.u - 0.5f) * quad.width, y = (p.v - 0.5f) * quad.height;
        SDL_Vertex v;
        v.position = {quad.center.x + x * cs - y * sn, quad.center.y + x * sn + y * cs};
        v.color = color;
        // A flip mirrors only where the texture is read, so a shape cut by a fill amount stays in
        // place: with flipX the point at u = 0.25 shows the texture at 0.75.
        v.tex_coord = {quad.flipX ? 1 - p.u : p.u, quad.flipY ? 1 - p.v : p.v};
        return v;
    };
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // The pie's first point is its centre. Past half a turn a pie is not convex, so it has to fan
    // from there, and its last edge point is not joined to the first, which keeps the unfilled
    // part open.
    if (fanFromFirst) {
        for (auto p : poly) vertices.push_back(vertex(p));
        for (size_t i = 1; i + 1 < poly.size(); ++i) indices.insert(indices.end(), {0, int(i), int(i + 1)});
    } else {
        // A convex outline: fan from its centre of mass.
        UV centre{0, 0};
        for (auto p : poly) {
            centre.u += p.u / poly.size();
            centre.v += p.v / poly.size();
        }
        vertices.push_back(vertex(centre));
        for (auto p : poly) vertices.push_back(vertex(p));
        int n = int(poly.size());
        // The modulo closes the loop: with 4 points the last triangle is 0, 4, 1.
        for (int i = 0; i < n; ++i) indices.insert(indices.end(), {0, 1 + i, 1 + (i + 1) % n});
    }
    SDL_RenderGeometry(r, texture, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
}

}  // namespace

// The id and version stand for the bitmap's pixels, so a new version makes the frame count as
// changed. The pointer itself is not compared.
bool SdlRenderer::ImageCmd::operator==(const ImageCmd& o) const {
    return bitmapId == o.bitmapId && bitmapVersion == o.bitmapVersion && quad.center == o.quad.center &&
           quad.width == o.quad.width && quad.height == o.quad.height && quad.angle == o.quad.angle &&
           quad.flipX == o.quad.flipX && quad.flipY == o.quad.flipY && color == o.color &&
           cornerRadius == o.cornerRadius && fill == o.fill && fillAmount == o.fillAmount &&
           fillOrigin == o.fillOrigin && fillClockwise == o.fillClockwise;
}

bool SdlRenderer::TextCmd::operator==(const TextCmd& o) const {
    if (runs.size() != o.runs.size()) return false;
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto &a = runs[i], &b = o.runs[i];
        if (a.text != b.text || !(a.color == b.color) || !(a.position == b.position) || a.fontSize != b.fontSize ||
            a.bold != b.bold) {
            return false;
        }
    }
    return true;
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    // A flat shape has no texture to carry a blend mode, so SDL uses the renderer's. Without this
    // a translucent panel would replace what lies beneath it.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// The SDL renderer must still exist here, since destroying it takes its remaining textures along.
SdlRenderer::~SdlRenderer() {
    for (auto& [id, t] : textures_) SDL_DestroyTexture(t.texture);
    for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
    for (auto& [radius, t] : corners_) SDL_DestroyTexture(t);
}

// After the swap in endFrame() commands_ holds the list from the frame before last, which is
// dropped here.
void SdlRenderer::beginFrame(Color clearColor) {
    clear_ = clearColor;
    commands_.clear();
}

// Only notes the draw. The command holds the bitmap's address, not its pixels, so the bitmap must
// stay alive until a replay has uploaded it. The id and version are taken now, both 0 for a flat
// shape.
void SdlRenderer::drawImage(const ImageDraw& d) {
    commands_.push_back(ImageCmd{d.bitmap, d.bitmap ? d.bitmap->id() : 0, d.bitmap ? d.bitmap->version() : 0, d.quad,
                                 d.color, d.cornerRadius, d.fill, d.fillAmount, d.fillOrigin, d.fillClockwise});
}

void SdlRenderer::drawText(const TextDraw& text) { commands_.push_back(TextCmd{text.runs}); }

void SdlRenderer::pushClip(const Rect& r) { commands_.push_back(ClipCmd{r}); }

void SdlRenderer::popClip() { commands_.push_back(PopCmd{}); }

void SdlRenderer::endFrame() {
    ++framesSubmitted_;
    bool same = !invalidated_ && commands_ == previous_ && clear_ == previousClear_;
    // Swapped before the early return, so previous_ is the latest submitted list in either case;
    // replay() reads that one.
    std::swap(commands_, previous_);
    previousClear_ = clear_;
    if (same) return;
    invalidated_ = false;
    replay();
    SDL_RenderPresent(renderer_);
    ++framesDrawn_;
    sweepCaches();
}

void SdlRenderer::replay() {
    SDL_Color c = toSdl(clear_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
    // Pushes left without a pop in the last replay must not count in this one.
    clipStack_.clear();
    for (const auto& command : previous_) {
        if (auto* image = std::get_if<ImageCmd>(&command)) {
            drawImageNow(*image);
        } else if (auto* text = std::get_if<TextCmd>(&command)) {
            drawTextNow(*text);
        } else if (auto* clip = std::get_if<ClipCmd>(&command)) {
            SDL_Rect r{int(std::floor(clip->rect.x)), int(std::floor(clip->rect.y)), int(std::ceil(clip->rect.w)),
                       int(std::ceil(clip->rect.h))};
            clipStack_.push_back(r);
            // An empty clip rectangle means "no clipping" to SDL; a 0-size clip must hide all.
            if (r.w <= 0 || r.h <= 0) r = {-10, -10, 1, 1};
            SDL_RenderSetClipRect(renderer_, &r);
        } else {
            // An unmatched pop finds the stack empty and leaves drawing unclipped.
            if (!clipStack_.empty()) clipStack_.pop_back();
            if (clipStack_.empty()) {
                SDL_RenderSetClipRect(renderer_, nullptr);
            } else {
                SDL_RenderSetClipRect(renderer_, &clipStack_.back());
            }
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

SDL_Texture* SdlRenderer::textureFor(const ImageCmd& cmd) {
    if (!cmd.bitmap) return nullptr;
    auto& entry = textures_[cmd.bitmapId];
    // Stamped before the early return, so a cache hit counts as use and keeps the texture from
    // being swept.
    entry.lastUsed = framesDrawn_;
    if (entry.texture && entry.version == cmd.bitmapVersion) return entry.texture;
    const Bitmap& b = *cmd.bitmap;
    // A texture cannot change its size, so a resized bitmap needs a new one. A new version of the
    // same size is uploaded into the texture already there.
    if (entry.texture && (entry.width != b.width() || entry.height != b.height())) {
        SDL_DestroyTexture(entry.texture);
        entry.texture = nullptr;
    }
    if (!entry.texture) {
        entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, b.width(), b.height());
        if (!entry.texture) return nullptr;
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        entry.width = b.width();
        entry.height = b.height();
    }
    // The pitch is in bytes, 4 per pixel: a bitmap 100 wide has rows of 400. The version is noted
    // after the upload, so a failed creation above is tried again at the next draw.
    SDL_UpdateTexture(entry.texture, nullptr, b.pixels().data(), b.width() * 4);
    entry.version = cmd.bitmapVersion;
    return entry.texture;
}

void SdlRenderer::drawImageNow(const ImageCmd& cmd) {
    if (cmd.quad.width == 0 || cmd.quad.height == 0 || cmd.color.a <= 0) return;
    if (cmd.fill != FillMethod::None && cmd.fillAmount <= 0) return;
    SDL_Texture* texture = textureFor(cmd);
    // No bitmap means a flat shape and a null texture is right. A bitmap whose texture failed is
    // left out, as it would otherwise show as a solid block of its tint.
    if (cmd.bitmap && !texture) return;
    SDL_Color color = toSdl(cmd.color);
    float amount = std::clamp(cmd.fillAmount, 0.0f, 1.0f);
    // Tested before the rounded panel, which knows only horizontal and vertical fills. A full
    // amount goes on to be drawn as a whole shape.
    if (cmd.fill == FillMethod::Radial360 && amount < 1) {
        drawFan(renderer_, texture, radialPie(amount, cmd.fillOrigin, cmd.fillClockwise), cmd.quad, color, true);
        return;
    }
    if (!cmd.bitmap && cmd.cornerRadius > 0.5f) {
        drawRoundedPanel(cmd, color);
        return;
    }
    // outline() gives square corners for sizes of zero or less, so it gets the magnitudes; the
    // sign comes back in drawFan as the mirroring.
    auto poly = outline(std::fabs(cmd.quad.width), std::fabs(cmd.quad.height), cmd.cornerRadius);
    if (cmd.fill == FillMethod::Horizontal && amount < 1) {
        // With an amount of 0.25, origin 1 keeps the right quarter (u >= 0.75) and other origins
        // the left one (u <= 0.25).
        poly = cmd.fillOrigin == 1 ? clipConvex(poly, [&](UV p) { return p.u - (1 - amount); })
                                   : clipConvex(poly, [&](UV p) { return amount - p.u; });
    } else if (cmd.fill == FillMethod::Vertical && amount < 1) {
        // Origin 1 keeps the top here (v <= 0.25 for an amount of 0.25), other origins the bottom
        // (v >= 0.75).
        poly = cmd.fillOrigin == 1 ? clipConvex(poly, [&](UV p) { return amount - p.v; })
                                   : clipConvex(poly, [&](UV p) { return p.v - (1 - amount); });
    }
    drawFan(renderer_, texture, poly, cmd.quad, color, false);
}

SDL_Texture* SdlRenderer::cornerTexture(int radius) {
    if (auto it = corners_.find(radius); it != corners_.end()) return it->second;
    // Two pixels lie between the corner centres, a solid middle that can be stretched: radius 10
    // gives 22 pixels with centres at 10 and 12.
    const int n = 2 * radius + 2;
    std::vector<uint8_t> pixels(size_t(n) * n * 4, 255);
    const float r = float(radius), centreLow = r, centreHigh = float(n) - r;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
                    // The distance is measured from the nearest point between the centres. It is 0
                    // along the straight parts, so only the corners are rounded.
                    float dx = px - std::clamp(px, centreLow, centreHigh);
                    float dy = py - std::clamp(py, centreLow, centreHigh);
                    hits += dx * dx + dy * dy <= r * r;
                }
            }
            // The share of 16 sample points inside the shape becomes the alpha: 8 hits give 127.
            // Red, green and blue stay 255, so the vertex colour decides the tint.
            pixels[(size_t(y) * n + x) * 4 + 3] = uint8_t(hits * 255 / 16);
        }
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, n, n);
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_UpdateTexture(texture, nullptr, pixels.data(), n * 4);
    }
    // Kept until the destructor, as sweepCaches() does not visit these. drawRoundedPanel limits
    // the radius to 1 to 256, which bounds the map.
    corners_[radius] = texture;
    return texture;
}

void SdlRenderer::drawRoundedPanel(const ImageCmd& cmd, SDL_Color color) {
    const float w = std::fabs(cmd.quad.width), h = std::fabs(cmd.quad.height);
    const float r = std::min({cmd.cornerRadius, w / 2, h / 2});
    // The geometry keeps the exact r, while the texture uses a whole radius so that similar panels
    // share it: 10.4 draws the texture for 10 slightly stretched, and a radius above 256 stretches
    // the one for 256.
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
        // Rounds in real pixels, then goes back to logical units: 10.2 at scale 1.5 is 15.3
        // pixels, rounded to 15, which is 10 again in logical units.
        auto snap = [](float at, float scale) { return scale > 0 ? std::round(at * scale) / scale : at; };
        const float left = cmd.quad.center.x - w / 2, top = cmd.quad.center.y - h / 2;
        for (int i = 0; i < 4; ++i) {
            gx[i] = snap(left + xs[i], sx);
            gy[i] = snap(top + ys[i], sy);
        }
    }
    // Texture places of the cell edges. Radius 10 gives 10/22 and 12/22, so the stretched middle
    // reads only the solid pixels between the corners.
    const float ts[4] = {0, radius / n, (radius + 2) / n, 1};
    // What a fill amount leaves visible, in the panel's own pixels (y down).
    float vx0 = 0, vx1 = w, vy0 = 0, vy1 = h;
    float amount = std::clamp(cmd.fillAmount, 0.0f, 1.0f);
    if (cmd.fill == FillMethod::Horizontal) {
        // On a panel 100 wide an amount of 0.25 leaves 0 to 25 visible, or 75 to 100 with origin
        // 1.
        if (cmd.fillOrigin == 1) vx0 = w * (1 - amount); else vx1 = w * amount;
    } else if (cmd.fill == FillMethod::Vertical) {
        if (cmd.fillOrigin == 1) vy1 = h * amount; else vy0 = h * (1 - amount);
    }
    float angle = cmd.quad.angle * kPi / 180.0f;
    float cs = std::cos(angle), sn = std::sin(angle);
    // On a cell edge (an upright panel) the snapped place, elsewhere (an edge a fill cuts) as is.
    auto onGrid = [](float at, const float (&lines)[4], const float (&snapped)[4], float origin) {
        // The exact comparison works because max and min below pass a cell edge on unchanged, as
        // the very value stored in lines.
        for (int i = 0; i < 4; ++i)
            if (at == lines[i]) return snapped[i];
        return origin + at;
    };
    auto vertex = [&](float x, float y, float u, float v) {
        float lx = x - w / 2, ly = y - h / 2;
        SDL_Vertex out;
        if (upright)
            out.position = {onGrid(x, xs, gx, cmd.quad.center.x - w / 2), onGrid(y, ys, gy, cmd.quad.center.y - h / 2)};
        else
            out.position = {cmd.quad.center.x + lx * cs - ly * sn, cmd.quad.center.y + lx * sn + ly * cs};
        out.color = color;
        out.tex_coord = {u, v};
        return out;
    };
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            float x0 = std::max(xs[col], vx0), x1 = std::min(xs[col + 1], vx1);
            float y0 = std::max(ys[row], vy0), y1 = std::min(ys[row + 1], vy1);
            // Skips cells the fill hides and cells without size, such as the middle column when r
            // is half the width.
            if (x1 <= x0 || y1 <= y0) continue;
            // Measured against the whole cell, not the cut one, so a fill slices through a corner
            // instead of squeezing it: a corner cell 10 wide cut at 5 ends halfway through its
            // part of the texture.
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
    if (!indices.empty()) {
        SDL_RenderGeometry(renderer_, texture, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
    }
}

// Colour is not in the key: the mask is white and tinted at drawing, so one texture serves a text
// in many colours. The returned pointer stays valid while other texts are added, as std::map does
// not move its entries, and ends when the sweep erases the entry.
SdlRenderer::CachedTexture* SdlRenderer::textTexture(const TextRunDraw& run, int size) {
    auto key = std::make_tuple(run.text, size, run.bold);
    auto& entry = texts_[key];
    entry.lastUsed = framesDrawn_;
    if (entry.texture) return &entry;
    auto mask = FontLibrary::shared().render(faceFor(run.bold), size, run.text);
    // The entry stays behind without a texture, so the next draw of this text tries again.
    if (mask.width == 0) return nullptr;
    entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, mask.width, mask.height);
    if (!entry.texture) return nullptr;
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(entry.texture, nullptr, mask.rgba.data(), mask.width * 4);
    entry.width = mask.width;
    entry.height = mask.height;
    return &entry;
}

void SdlRenderer::drawTextNow(const TextCmd& cmd) {
    // Text is set at the window's real resolution, so a large window shows it sharp rather than
    // a small rendering stretched up.
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    const float scale = std::clamp(std::min(sx, sy), 0.25f, 4.0f);
    for (const auto& run : cmd.runs) {
        if (run.text.empty() || run.color.a <= 0) continue;
        // At scale 1.5 a font size of 20 is set at 30 pixels; a texture 90 wide is then drawn 60
        // logical units wide, which covers 90 real pixels again.
        CachedTexture* t = textTexture(run, pixelSize(run.fontSize * scale));
        if (!t) continue;
        SDL_Color c = toSdl(run.color);
        // Set at each draw, since the texture may last have been used with another colour.
        SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t->texture, c.a);
        SDL_FRect dst{run.position.x, run.position.y, t->width / scale, t->height / scale};
        SDL_RenderCopyF(renderer_, t->texture, nullptr, &dst);
    }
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
    // Looks only at every 120th drawn frame, so an unused texture goes when its stamp is 601 to
    // 720 frames behind. Skipped identical frames do not age the cache.
    if (framesDrawn_ % 120 != 0) return;
    sweep(textures_);
    sweep(texts_);
}

// Measures at the logical font size, not at the window scale used for drawing. A width of 0 for
// text that is not empty means the font gave nothing, and the approximate metrics step in.
float SdlRenderer::textWidth(std::string_view utf8, float fontSize, bool bold) const {
    auto [w, h] = FontLibrary::shared().measure(faceFor(bold), pixelSize(fontSize), std::string(utf8));
    if (w == 0 && !utf8.empty()) return ApproxFontMetrics().textWidth(utf8, fontSize, bold);
    return float(w);
}

float SdlRenderer::lineHeight(float fontSize) const {
    TTF_Font* font = FontLibrary::shared().font(FontFace::Sans, pixelSize(fontSize));
    // Without a font the line is 1.2 times the size: 24 for 20.
    return font ? float(TTF_FontLineSkip(font)) : fontSize * 1.2f;
}

std::string SdlRenderer::saveScreenshot(const std::filesystem::path& file) {
    // What the back buffer holds after a present is undefined, so the frame is painted anew before
    // it is read. This does not count in framesDrawn().
    replay();
    // With a logical size SDL reads the letterboxed canvas at the window's real resolution.
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer_, &viewport);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    // The viewport is in logical units, so the scale brings it to real pixels: 1280 by 720 at 1.5
    // gives a picture of 1920 by 1080.
    int w = int(std::lround(viewport.w * sx)), h = int(std::lround(viewport.h * sy));
    if (w <= 0 || h <= 0) return "nothing to capture: the window has no size";
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return SDL_GetError();
    std::string error;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) != 0) {
        error = SDL_GetError();
    }
    if (error.empty()) {
        auto temp = file;
        temp += ".tmp";
        if (IMG_SavePNG(surface, temp.c_str()) != 0) {
            error = IMG_GetError();
        } else {
            // This overload reports a failure in ec instead of throwing, so the surface below is
            // still freed.
            std::error_code ec;
            std::filesystem::rename(temp, file, ec);
            if (ec) error = ec.message();
        }
    }
    SDL_FreeSurface(surface);
    // Comes after the pixels are read, because presenting gives up the back buffer's contents.
    SDL_RenderPresent(renderer_);
    return error;
}

}  // namespace engine::sdl
