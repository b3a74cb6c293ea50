#pragma once
// What SDL's software renderer makes of our places and colours: the whole pixels a rectangle
// covers, how much of a pixel a rounded corner covers, and whether a picture needs blending.
#include "engine/renderer.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>

namespace engine::sdl {

inline SDL_Color toSdl(Color c) { return {Color::to8(c.r), Color::to8(c.g), Color::to8(c.b), Color::to8(c.a)}; }

// The whole output pixels whose centres an upright rectangle covers, as its triangles would fill
// them, in canvas units at the renderer's scale. SDL's software renderer cuts a rectangle's place
// and size down to whole pixels separately (a pixel off at either edge); the small margin keeps a
// place that lands on a pixel from being cut to the one before it.
SDL_FRect coveredPixels(float left, float top, float right, float bottom, float sx, float sy);

// How many of a pixel's 4x4 samples fall inside a rectangle of that size with corners of that radius.
int roundedCoverage(int x, int y, float width, float height, float radius);

// Every pixel of the picture fully opaque: drawn without blending it looks the same.
bool allOpaque(const uint8_t* rgba, size_t pixels);

}  // namespace engine::sdl
