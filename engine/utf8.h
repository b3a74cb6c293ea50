#pragma once
// Code-point helpers for UTF-8 text (caret positions, limits, measuring).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine::utf8 {

inline bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

inline size_t length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if (!isContinuation(c)) ++n;
    return n;
}

// Byte offset of code point `index` (s.size() when past the end).
inline size_t offset(std::string_view s, size_t index) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (isContinuation(static_cast<unsigned char>(s[i]))) continue;
        if (n == index) return i;
        ++n;
    }
    return s.size();
}

// Decodes the code point starting at s[i] and advances i; malformed bytes give U+FFFD.
inline char32_t next(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) return U'\uFFFD';
    char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || !isContinuation(static_cast<unsigned char>(s[i]))) return U'\uFFFD';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

}  // namespace engine::utf8
