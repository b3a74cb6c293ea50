#pragma once
// Text drawn into generated pictures: a line rendered by the font library and stamped, tinted,
// with its box anchored at a point.
#include "app/art/painter.h"
#include "engine/sdl/font_library.h"

#include <string>

namespace art {

enum class Anchor { TopLeft, Centre, TopCentre };

// Returns the width drawn (0 when the font is missing: the picture simply has no text).
int letter(Painter& p, engine::sdl::FontFace face, int pixelSize, const std::string& text, double x, double y,
           Rgba colour, Anchor anchor = Anchor::Centre, bool rotated180 = false);

}  // namespace art
