/*
 * Turns colour text into float channels and float channels into bytes. Both the hex and the name
 * path of Color::parse end in a packed value, red in the top byte and alpha in the lowest, which
 * fromRgba splits.
 */
#include "engine/color.h"

#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace engine {

namespace {

struct Named {
    std::string_view name;
    uint32_t rgba;
};

// The colour names rich text has always accepted.
constexpr std::array<Named, 22> kNamed{{
    {"aqua", 0x00ffffff},   {"black", 0x000000ff},     {"blue", 0x0000ffff},    {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},   {"darkblue", 0x0000a0ff},  {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},
    {"grey", 0x808080ff},   {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},    {"magenta", 0xff00ffff},
    {"maroon", 0x800000ff}, {"navy", 0x000080ff},      {"olive", 0x808000ff},   {"orange", 0xffa500ff},
    {"purple", 0x800080ff}, {"red", 0xff0000ff},       {"silver", 0xc0c0c0ff},  {"teal", 0x008080ff},
    {"white", 0xffffffff},  {"yellow", 0xffff00ff},
}};

Color fromRgba(uint32_t v) { return Color::rgba8(uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)); }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Color> Color::parse(std::string_view text) {
    if (!text.empty() && text[0] == '#') {
        auto hex = text.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        uint32_t v = 0;
        for (char c : hex) {
            int d = hexDigit(c);
            if (d < 0) return std::nullopt;
            // Each digit pushes the earlier ones up four bits; the length check above limits this
            // to 8 digits, which just fit 32 bits.
            v = (v << 4) | uint32_t(d);
        }
        // Six digits carry no alpha, so an opaque one is appended: "#ff8000" becomes 0xff8000ff.
        if (hex.size() == 6) v = (v << 8) | 0xff;
        return fromRgba(v);
    }
    std::string lower;
    // The cast matters because std::tolower is undefined for negative char values, which non-ASCII
    // bytes can be.
    for (char c : text) lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    for (const auto& n : kNamed)
        if (n.name == lower) return fromRgba(n.rgba);
    return std::nullopt;
}

uint8_t Color::to8(float channel) {
    // Written as a negation so that NaN also gives 0 instead of reaching lround.
    if (!(channel > 0)) return 0;
    if (channel >= 1) return 255;
    return uint8_t(std::lround(channel * 255.0f));
}

}  // namespace engine
