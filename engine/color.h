#pragma once
// RGBA colour with float channels in 0..1, plus parsing of "#RRGGBB", "#RRGGBBAA" and the
// named colours rich text accepts.
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color rgba8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;

    // "#RRGGBB" or "#RRGGBBAA" (case-insensitive) or a name such as "red"; nullopt otherwise.
    static std::optional<Color> parse(std::string_view text);
    // Channel as 0..255, rounded and clamped.
    static uint8_t to8(float channel);
};

}  // namespace engine
