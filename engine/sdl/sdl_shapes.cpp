/*
 * Builds point lists in unit coordinates and draws them as triangles with one SDL_RenderGeometry
 * call. outline and radialPie only compute points and keep no state. drawPolygon scales and turns
 * the points onto the quad and uses the same points as texture coordinates, so a cut shape shows
 * just the matching part of the picture.
 */
#include "engine/sdl/sdl_shapes.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

std::vector<UV> outline(float width, float height, float radius) {
    // The early return also keeps a zero width or height away from the divisions below.
    if (radius <= 0.5f || width <= 0 || height <= 0) return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Capped at half the shorter side so that neighbouring arcs meet without overlapping: 100 by
    // 40 with radius 30 gives 20.
    float r = std::min({radius, width / 2, height / 2});
    // Enough segments that a big radius still looks round (about one per 3 pixels of arc).
    const int steps = std::clamp(int(r / 3), 4, 32);
    std::vector<UV> pts;
    // Corner centres, clockwise on screen from the top-left.
    const float cx[4] = {r, width - r, width - r, r};
    const float cy[4] = {r, r, height - r, height - r};
    for (int corner = 0; corner < 4; ++corner) {
        float start = kPi + corner * kPi / 2;
        // Both ends of the arc are included, so the straight edges come from joining one corner's
        // last point to the next corner's first. For r = 20 there are 6 steps, 7 points a corner,
        // 28 in all.
        for (int i = 0; i <= steps; ++i) {
            float a = start + (kPi / 2) * i / steps;
            pts.push_back({(cx[corner] + r * std::cos(a)) / width, (cy[corner] + r * std::sin(a)) / height});
        }
    }
    return pts;
}

std::vector<UV> radialPie(float amount, int origin, bool clockwise) {
    // Screen angles (v down): bottom is +90 degrees, right 0, top -90, left 180.
    const float startAngles[4] = {kPi / 2, 0, -kPi / 2, kPi};
    float start = startAngles[std::clamp(origin, 0, 3)];
    // Clockwise on screen, with v pointing down, is the increasing angle.
    float direction = clockwise ? 1.0f : -1.0f;
    // One segment for about 2 degrees: amount 0.25 sweeps 90 degrees in 45 segments.
    const int steps = std::max(2, int(std::ceil(amount * 180)));
    std::vector<UV> pts{{0.5f, 0.5f}};
    for (int i = 0; i <= steps; ++i) {
        float a = start + direction * (2 * kPi * amount) * i / steps;
        float dx = std::cos(a), dy = std::sin(a);
        // Where the ray from the centre leaves the unit square.
        float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
        // The larger component lands exactly on the border: at 45 degrees both are 0.707, t is
        // 0.707 and the point is the corner (1, 1).
        pts.push_back({0.5f + dx * t, 0.5f + dy * t});
    }
    return pts;
}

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
        // A flip mirrors only the texture coordinate; the shape itself keeps its place.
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
        // Vertex 0 is the centre, and the modulo closes the ring: with 4 points the last triangle
        // is 0, 4, 1.
        for (int i = 0; i < n; ++i) indices.insert(indices.end(), {0, 1 + i, 1 + (i + 1) % n});
    }
    SDL_RenderGeometry(r, texture, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
}

}  // namespace engine::sdl
