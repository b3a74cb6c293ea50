/*
 * Renders one line of text to a mask, works out the top left corner from the anchor, and stamps
 * the mask in the wanted colour.
 */
#include "app/art/lettering.h"

#include <cmath>

namespace art {

int letter(Painter& p, engine::sdl::FontFace face, int pixelSize, const std::string& text, double x, double y,
           Rgba colour, Anchor anchor, bool rotated180) {
    auto mask = engine::sdl::FontLibrary::shared().render(face, pixelSize, text);
    if (mask.width == 0) return 0;
    double left = x, top = y;
    if (anchor == Anchor::Centre) {
        left = x - mask.width / 2.0;
        top = y - mask.height / 2.0;
    } else if (anchor == Anchor::TopCentre) {
        left = x - mask.width / 2.0;
    }
    // Turning happens within the same box, so the anchor holds for rotated text too.
    p.stamp(mask.rgba.data(), mask.width, mask.height, mask.width * 4, int(std::lround(left)), int(std::lround(top)),
            colour, rotated180);
    return mask.width;
}

}  // namespace art
