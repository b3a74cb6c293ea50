#pragma once
// What drawing a frame needs. The scene walks the tree and calls these in draw order with
// everything already in screen space (canvas pixels, y down). The SDL implementation lives in
// engine/sdl/; NullRenderer serves headless runs and tests.
#include <string>
#include <string_view>
#include <vector>

#include "engine/bitmap.h"
#include "engine/color.h"
#include "engine/font_metrics.h"
#include "engine/geometry.h"

namespace engine {

// A rectangle on screen: centre, size, and rotation in degrees clockwise as seen on screen
// (the convention of SDL_RenderCopyEx).
struct Quad {
    Vec2 center;
    float width = 0, height = 0;
    float angle = 0;
    bool flipX = false;   // mirrored left-right (turned past 90 degrees about y)
    bool flipY = false;   // mirrored top-bottom (turned past 90 degrees about x)
    Rect bounds() const;  // axis-aligned box around the rotated quad
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
// Where a fill starts: Horizontal 0 left / 1 right; Vertical 0 bottom / 1 top;
// Radial360 0 bottom, 1 right, 2 top, 3 left.
struct ImageDraw {
    std::string_view name;           // the node's name, for debugging and tests
    const Bitmap* bitmap = nullptr;  // null: a flat colour
    Quad quad;
    Color color;             // tint; alpha already multiplied by the tree's alpha
    float cornerRadius = 0;  // screen pixels; rounded panel when > 0
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
};

struct TextRunDraw {
    std::string text;    // one line's span of one colour, no tags, no line breaks
    Color color;         // alpha already multiplied
    Vec2 position;       // top-left of the run on screen
    float fontSize = 0;  // pixels on screen
    bool bold = false;
};

struct TextDraw {
    std::string_view name;
    std::vector<TextRunDraw> runs;
};

class Renderer : public FontMetrics {
public:
    virtual void beginFrame(Color clearColor) = 0;
    virtual void endFrame() = 0;
    virtual void drawImage(const ImageDraw& image) = 0;
    virtual void drawText(const TextDraw& text) = 0;
    // Clip to a screen rectangle until the matching popClip; the rectangle is already
    // intersected with the enclosing clip.
    virtual void pushClip(const Rect& screenRect) = 0;
    virtual void popClip() = 0;
};

}  // namespace engine
