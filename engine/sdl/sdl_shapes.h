#pragma once
// The shapes the renderer draws as triangles: a rectangle's outline (rounded or not), a fill
// amount's pie and the cut of a fill amount, in the picture's unit coordinates (u right, v down).
#include "engine/renderer.h"

#include <SDL.h>

#include <vector>

namespace engine::sdl {

inline constexpr float kPi = 3.14159265358979323846f;

struct UV {
    float u, v;
};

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
std::vector<UV> outline(float width, float height, float radius);

// The visible pie of a radial fill: the centre, then the rectangle's edge swept from the
// origin direction. Unit coordinates, v down.
std::vector<UV> radialPie(float amount, int origin, bool clockwise);

// A convex polygon as triangles: a fan from its first point (`fromFirst`, which must then be
// inside or on it), else from its centre of mass. SDL's software renderer fills two triangles
// that share an edge as one upright rectangle when their corners look like one, taking the
// texture's place from two corners, so a fan from a corner of an outline with straight edges (or
// a quad turned by a multiple of 90 degrees) can come out as a wrong rectangle; from the centre
// no two neighbours make one.
void drawPolygon(SDL_Renderer* r, SDL_Texture* texture, const std::vector<UV>& poly, const Quad& quad, SDL_Color color,
                 bool fromFirst);

}  // namespace engine::sdl
