/*
 * Turns the encoded remainder of a URL path into a relative path, or into a reason for refusing
 * it. Decoding finishes before the checks, which therefore see the text that would name a file. It
 * runs once: "%252e" becomes "%2e" and stays so.
 */
#include "server/web/request_path.h"

namespace server::web {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

RequestPath refused(std::string why) {
    RequestPath out;
    out.error = std::move(why);
    return out;
}

}  // namespace

RequestPath decodeRequestPath(std::string_view encoded) {
    std::string decoded;
    decoded.reserve(encoded.size());
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            decoded += encoded[i];
            continue;
        }
        // Both digits must be present: in "a%2" the escape starts at 1, and 1 + 2 is not below 3.
        const bool whole = i + 2 < encoded.size();
        const int high = whole ? hexValue(encoded[i + 1]) : -1;
        const int low = whole ? hexValue(encoded[i + 2]) : -1;
        if (high < 0 || low < 0) return refused("a malformed %-escape in the path");
        // "%2e" gives 2 * 16 + 14 = 46, a dot.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Checked after decoding, so "%2e%2e%2f" is refused as surely as "../".
    if (decoded.find('\0') != std::string::npos) return refused("a NUL in the path");
    if (decoded.find('\\') != std::string::npos) return refused("a backslash in the path");
    if (!decoded.empty() && decoded.front() == '/') return refused("an absolute path");
    size_t start = 0;
    while (start < decoded.size()) {
        const size_t slash = decoded.find('/', start);
        const size_t end = slash == std::string::npos ? decoded.size() : slash;
        const std::string_view segment = std::string_view(decoded).substr(start, end - start);
        if (segment.empty()) return refused("an empty segment in the path");
        if (segment == "." || segment == "..") return refused("a dot segment in the path");
        // Steps past the slash. For "a/b/" this reaches 4, the size, so a trailing slash adds no
        // empty segment, while "a//b" is refused.
        start = end + 1;
    }
    RequestPath out;
    out.relative = std::move(decoded);
    return out;
}

}  // namespace server::web
