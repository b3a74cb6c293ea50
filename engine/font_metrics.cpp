/*
 * Hands text layout the installed metrics, or a built-in estimate that needs no font.
 */
#include "engine/font_metrics.h"

namespace engine {

namespace {
ApproxFontMetrics approximation;
const FontMetrics* installed = nullptr;
}  // namespace

const FontMetrics& FontMetrics::current() { return installed ? *installed : approximation; }
void FontMetrics::setCurrent(const FontMetrics* metrics) { installed = metrics; }

float ApproxFontMetrics::textWidth(std::string_view utf8, float fontSize, bool bold) const {
    size_t codePoints = 0;
    // Skips UTF-8 continuation bytes, so a two-byte "é" at size 20 measures 10 pixels, not 20.
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++codePoints;
    return float(codePoints) * fontSize * (bold ? 0.55f : 0.5f);
}

}  // namespace engine
