// Where a frame changed from the last one, so the software renderer draws only there.
#include "engine/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

Rect unite(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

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

}  // namespace engine::sdl
