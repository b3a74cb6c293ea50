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

struct UV {
    float u, v;
};

SDL_Color toSdl(Color c) { return {Color::to8(c.r), Color::to8(c.g), Color::to8(c.b), Color::to8(c.a)}; }

FontFace faceFor(bool bold) { return bold ? FontFace::SansBold : FontFace::Sans; }
int pixelSize(float fontSize) { return std::max(1, int(std::lround(fontSize))); }

// Keeps the part of a convex polygon where keep(p) >= 0 (one edge of a fill amount).
template <class F>
std::vector<UV> clipConvex(const std::vector<UV>& poly, F keep) {
    std::vector<UV> out;
    for (size_t i = 0; i < poly.size(); ++i) {
        UV a = poly[i], b = poly[(i + 1) % poly.size()];
        float ka = keep(a), kb = keep(b);
        if (ka >= 0) out.push_back(a);
        if ((ka >= 0) != (kb >= 0)) {
            float t = ka / (ka - kb);
            out.push_back({a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t});
        }
    }
    return out;
}

// The outline of the rectangle in unit coordinates (u right, v down), rounded when asked.
std::vector<UV> outline(float width, float height, float radius) {
    if (radius <= 0.5f || width <= 0 || height <= 0) return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    float r = std::min({radius, width / 2, height / 2});
    // Enough segments that a big radius still looks round (about one per 3 pixels of arc).
    const int steps = std::clamp(int(r / 3), 4, 32);
    std::vector<UV> pts;
    // Corner centres, clockwise on screen from the top-left.
    const float cx[4] = {r, width - r, width - r, r};
    const float cy[4] = {r, r, height - r, height - r};
    for (int corner = 0; corner < 4; ++corner) {
        float start = kPi + corner * kPi / 2;
        for (int i = 0; i <= steps; ++i) {
            float a = start + (kPi / 2) * i / steps;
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
    float start = startAngles[std::clamp(origin, 0, 3)];
    // Clockwise on screen, with v pointing down, is the increasing angle.
    float direction = clockwise ? 1.0f : -1.0f;
    const int steps = std::max(2, int(std::ceil(amount * 180)));
    std::vector<UV> pts{{0.5f, 0.5f}};
    for (int i = 0; i <= steps; ++i) {
        float a = start + direction * (2 * kPi * amount) * i / steps;
        float dx = std::cos(a), dy = std::sin(a);
        // Where the ray from the centre leaves the unit square.
        float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
        pts.push_back({0.5f + dx * t, 0.5f + dy * t});
    }
    return pts;
}

// A convex polygon as triangles: a fan from its first point (`fromFirst`, which must then be
// inside or on it), else from its centre of mass. SDL's software renderer fills two triangles
// that share an edge as one upright rectangle when their corners look like one, taking the
// texture's place from two corners, so a fan from a corner of an outline with straight edges (or
// a quad turned by a multiple of 90 degrees) can come out as a wrong rectangle; from the centre
// no two neighbours make one.
void drawPolygon(SDL_Renderer* r, SDL_Texture* texture, const std::vector<UV>& poly, const Quad& quad, SDL_Color color,
                 bool fromFirst) {
    if (poly.size() < 3) return;
    float angle = quad.angle * kPi / 180.0f;
    float cs = std::cos(angle), sn = std::sin(angle);
    auto vertex = [&](UV p) {
        float x = (p.u - 0.5f) * quad.width, y = (p.v - 0.5f) * quad.height;
        SDL_Vertex v;
        v.position = {quad.center.x + x * cs - y * sn, quad.center.y + x * sn + y * cs};
        v.color = color;
        v.tex_coord = {quad.flipX ? 1 - p.u : p.u, quad.flipY ? 1 - p.v : p.v};
        return v;
    };
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    vertices.reserve(poly.size() + 1);
    if (fromFirst) {
        for (auto p : poly) vertices.push_back(vertex(p));
        for (int i = 1; i + 1 < int(poly.size()); ++i) indices.insert(indices.end(), {0, i, i + 1});
    } else {
        UV centre{0, 0};
        for (auto p : poly) {
            centre.u += p.u / poly.size();
            centre.v += p.v / poly.size();
        }
        vertices.push_back(vertex(centre));
        for (auto p : poly) vertices.push_back(vertex(p));
        const int n = int(poly.size());
        for (int i = 0; i < n; ++i) indices.insert(indices.end(), {0, 1 + i, 1 + (i + 1) % n});
    }
    SDL_RenderGeometry(r, texture, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
}

// The whole output pixels whose centres an upright rectangle covers, as its triangles would fill
// them, in canvas units at the renderer's scale. SDL's software renderer cuts a rectangle's place
// and size down to whole pixels separately (a pixel off at either edge); the small margin keeps a
// place that lands on a pixel from being cut to the one before it.
SDL_FRect coveredPixels(float left, float top, float right, float bottom, float sx, float sy) {
    constexpr float kMargin = 0.01f;
    const float x0 = std::round(left * sx), y0 = std::round(top * sy);
    const float x1 = std::round(right * sx), y1 = std::round(bottom * sy);
    return {(x0 + kMargin) / sx, (y0 + kMargin) / sy, (x1 - x0 + kMargin) / sx, (y1 - y0 + kMargin) / sy};
}

Rect unite(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// How many of a pixel's 4x4 samples fall inside a rectangle of that size with corners of that radius.
int roundedCoverage(int x, int y, float width, float height, float radius) {
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            const float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
            const float dx = px - std::clamp(px, radius, width - radius);
            const float dy = py - std::clamp(py, radius, height - radius);
            hits += dx * dx + dy * dy <= radius * radius;
        }
    }
    return hits;
}

// Every pixel of the picture fully opaque: drawn without blending it looks the same.
bool allOpaque(const uint8_t* rgba, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i)
        if (rgba[i * 4 + 3] != 255) return false;
    return true;
}

}  // namespace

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
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Textures in the renderer's first format: the software renderer blends ARGB onto its
    // window surface many times faster than our RGBA (a conversion in every pixel of every draw).
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.num_texture_formats > 0) {
        const Uint32 first = info.texture_formats[0];
        if (SDL_BYTESPERPIXEL(first) == 4 && SDL_ISPIXELFORMAT_ALPHA(first)) textureFormat_ = first;
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
}

SdlRenderer::~SdlRenderer() {
    for (auto& [id, t] : textures_) SDL_DestroyTexture(t.texture);
    for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
    for (auto& [key, t] : prepared_) SDL_DestroyTexture(t.texture);
    for (auto& [radius, t] : corners_) SDL_DestroyTexture(t);
    if (background_.texture) SDL_DestroyTexture(background_.texture);
}

void SdlRenderer::beginFrame(Color clearColor) {
    clear_ = clearColor;
    commands_.clear();
}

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
    const std::optional<std::vector<SDL_Rect>> damage = same ? std::nullopt : damagedAreas();
    std::swap(commands_, previous_);
    previousClear_ = clear_;
    if (same) return;
    invalidated_ = false;
    keepBackground(commands_);
    if (damage) {
        for (const auto& area : *damage) replay(&area);
        ++framesDrawnInPart_;
    } else {
        replay(nullptr);
    }
    SDL_RenderPresent(renderer_);
    ++framesDrawn_;
    sweepCaches();
}

std::optional<Rect> SdlRenderer::boundsOf(const Command& command) {
    if (auto* image = std::get_if<ImageCmd>(&command)) return image->quad.bounds();
    auto* text = std::get_if<TextCmd>(&command);
    if (!text) return std::nullopt;
    Rect area;
    bool any = false;
    for (const auto& run : text->runs) {
        auto place = textPlace(run);
        if (!place) continue;
        const Rect r{place->x, place->y, place->w, place->h};
        area = any ? unite(area, r) : r;
        any = true;
    }
    return area;
}

std::optional<std::vector<SDL_Rect>> SdlRenderer::damagedAreas() {
    // Other renderers swap buffers whose content after a present is undefined: they redraw all.
    if (!software_ || invalidated_ || !(clear_ == previousClear_) || framesDrawn_ == 0) return std::nullopt;
    int canvasWidth = 0, canvasHeight = 0;
    SDL_RenderGetLogicalSize(renderer_, &canvasWidth, &canvasHeight);
    if (canvasWidth <= 0 || canvasHeight <= 0) return std::nullopt;
    const auto& before = previous_;
    const auto& now = commands_;
    std::vector<Rect> changed;
    // False for a clip that changed: that changes what every later picture shows.
    auto add = [&](const Command& command) {
        auto bounds = boundsOf(command);
        if (!bounds) return false;
        if (bounds->w > 0 && bounds->h > 0) changed.push_back(*bounds);
        return true;
    };
    if (before.size() == now.size()) {
        // The same pictures in the same order: each one that changed, where it was and where it is.
        for (size_t i = 0; i < now.size(); ++i)
            if (!(before[i] == now[i]) && (!add(before[i]) || !add(now[i]))) return std::nullopt;
    } else {
        // Pictures came or went: all between the longest common start and the longest common end.
        size_t front = 0;
        while (front < before.size() && front < now.size() && before[front] == now[front]) ++front;
        size_t back = 0;
        while (back < before.size() - front && back < now.size() - front &&
               before[before.size() - 1 - back] == now[now.size() - 1 - back])
            ++back;
        for (const auto* list : {&before, &now})
            for (size_t i = front; i + back < list->size(); ++i)
                if (!add((*list)[i])) return std::nullopt;
    }
    // Whole pixels, with room for rounding to pixels, a texel's edge and anti-aliasing; on a grid
    // of 8 so that a picture stretched 2 or 4 times samples the same texels as when drawn whole.
    constexpr int kMargin = 2, kGrid = 8;
    std::vector<SDL_Rect> areas;
    for (const Rect& r : changed) {
        const int x0 = std::max(0, int(std::floor(r.x)) - kMargin) / kGrid * kGrid;
        const int y0 = std::max(0, int(std::floor(r.y)) - kMargin) / kGrid * kGrid;
        const int x1 = std::min(canvasWidth, (int(std::ceil(r.x + r.w)) + kMargin + kGrid - 1) / kGrid * kGrid);
        const int y1 = std::min(canvasHeight, (int(std::ceil(r.y + r.h)) + kMargin + kGrid - 1) / kGrid * kGrid);
        if (x1 > x0 && y1 > y0) areas.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    // Overlapping areas become one, so that no pixel is drawn twice; past a handful, one in all.
    constexpr size_t kMostAreas = 8;
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < areas.size() && !merged; ++i)
            for (size_t j = i + 1; j < areas.size() && !merged; ++j)
                if (SDL_HasIntersection(&areas[i], &areas[j]) || areas.size() > kMostAreas) {
                    SDL_UnionRect(&areas[i], &areas[j], &areas[i]);
                    areas.erase(areas.begin() + long(j));
                    merged = true;
                }
    }
    long long drawn = 0;
    for (const auto& a : areas) drawn += 1LL * a.w * a.h;
    // Past half the canvas a partial redraw saves little and clips every picture.
    if (2 * drawn > 1LL * canvasWidth * canvasHeight) return std::nullopt;
    return areas;
}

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

void SdlRenderer::replay(const SDL_Rect* damage) {
    if (damage) damage_ = *damage;
    else damage_.reset();
    clipStack_.clear();
    applyClip();
    SDL_Color c = toSdl(clear_);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    if (damage_) {
        // A clear ignores the clip: the changed part alone is cleared by a fill.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        if (damage_->w > 0 && damage_->h > 0) SDL_RenderFillRect(renderer_, &*damage_);
    } else {
        SDL_RenderClear(renderer_);
    }
    const size_t first = drawBackground();
    for (size_t i = first; i < previous_.size(); ++i) {
        const Command& command = previous_[i];
        if (auto* image = std::get_if<ImageCmd>(&command)) {
            drawImageNow(*image);
        } else if (auto* text = std::get_if<TextCmd>(&command)) {
            drawTextNow(*text);
        } else if (auto* clip = std::get_if<ClipCmd>(&command)) {
            clipStack_.push_back({int(std::floor(clip->rect.x)), int(std::floor(clip->rect.y)),
                                  int(std::ceil(clip->rect.w)), int(std::ceil(clip->rect.h))});
            applyClip();
        } else {
            if (!clipStack_.empty()) clipStack_.pop_back();
            applyClip();
        }
    }
    damage_.reset();
    clipStack_.clear();
    applyClip();
}

void SdlRenderer::applyClip() {
    if (clipStack_.empty() && !damage_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        clip_.reset();
        return;
    }
    SDL_Rect r = clipStack_.empty() ? *damage_ : clipStack_.back();
    if (r.w <= 0 || r.h <= 0) r = {0, 0, 0, 0};
    if (damage_ && !clipStack_.empty() && !SDL_IntersectRect(&clipStack_.back(), &*damage_, &r)) r = {0, 0, 0, 0};
    clip_ = r;
    // An empty clip rectangle means "no clipping" to SDL; an empty clip must hide all.
    if (r.w <= 0 || r.h <= 0) r = {-10, -10, 1, 1};
    SDL_RenderSetClipRect(renderer_, &r);
}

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

bool SdlRenderer::reachesClip(const Rect& bounds) const {
    SDL_Rect clip{0, 0, 0, 0};
    if (clip_) {
        clip = *clip_;
        if (clip.w <= 0 || clip.h <= 0) return false;
    } else {
        SDL_RenderGetLogicalSize(renderer_, &clip.w, &clip.h);
        if (clip.w <= 0 || clip.h <= 0) return true;
    }
    return bounds.x < float(clip.x + clip.w) && bounds.x + bounds.w > float(clip.x) &&
           bounds.y < float(clip.y + clip.h) && bounds.y + bounds.h > float(clip.y);
}

void SdlRenderer::setBlending(SDL_Texture* texture, bool blend) {
    const SDL_BlendMode mode = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    if (texture) SDL_SetTextureBlendMode(texture, mode);
    SDL_SetRenderDrawBlendMode(renderer_, mode);
}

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

SdlRenderer::CachedTexture* SdlRenderer::textTexture(const TextRunDraw& run, int size) {
    auto key = std::make_tuple(run.text, size, run.bold);
    auto& entry = texts_[key];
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
        SDL_Texture* texture = textTexture(run, pixelSize(run.fontSize * textScale()))->texture;
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        SDL_RenderCopyF(renderer_, texture, nullptr, &*dst);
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
    if (framesDrawn_ % 120 != 0) return;
    sweep(textures_);
    sweep(texts_);
    sweep(prepared_);
}

float SdlRenderer::textWidth(std::string_view utf8, float fontSize, bool bold) const {
    auto [w, h] = FontLibrary::shared().measure(faceFor(bold), pixelSize(fontSize), std::string(utf8));
    if (w == 0 && !utf8.empty()) return ApproxFontMetrics().textWidth(utf8, fontSize, bold);
    return float(w);
}

float SdlRenderer::lineHeight(float fontSize) const {
    TTF_Font* font = FontLibrary::shared().font(FontFace::Sans, pixelSize(fontSize));
    return font ? float(TTF_FontLineSkip(font)) : fontSize * 1.2f;
}

std::string SdlRenderer::saveScreenshot(const std::filesystem::path& file) {
    replay(nullptr);
    // With a logical size SDL reads the letterboxed canvas at the window's real resolution.
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer_, &viewport);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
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
            std::error_code ec;
            std::filesystem::rename(temp, file, ec);
            if (ec) error = ec.message();
        }
    }
    SDL_FreeSurface(surface);
    SDL_RenderPresent(renderer_);
    return error;
}

}  // namespace engine::sdl
