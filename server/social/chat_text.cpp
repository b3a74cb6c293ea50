/*
 * Checks and tidies what a player typed before it is stored or relayed. The text is walked one
 * UTF-8 sequence at a time, then trimmed, and its length is measured last, so outer spaces do not
 * count toward the limit. A text that is too long is still returned next to its error, so callers
 * must look at the error first.
 */
#include "server/social/chat_text.h"

#include <charconv>

namespace server::social {

namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid one.
size_t sequenceLength(const std::string& s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) n = 2, cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0) n = 3, cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0) n = 4, cp = b & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point allowed for each length, indexed by n. It refuses overlong forms: C0 80
    // decodes to 0, below the 0x80 that two bytes require.
    static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

ChatText cleanChatText(const std::string& typed) {
    ChatText out;
    for (size_t i = 0; i < typed.size();) {
        const size_t n = sequenceLength(typed, i);
        if (n == 0) {
            out.error = "Your message could not be read.";
            return out;
        }
        const auto b = static_cast<unsigned char>(typed[i]);
        if (n == 1 && (b < 0x20 || b == 0x7F)) out.text += ' ';
        else out.text.append(typed, i, n);
        i += n;
    }
    const size_t first = out.text.find_first_not_of(' ');
    if (first == std::string::npos) {
        out.text.clear();
        out.error = "Type a message first.";
        return out;
    }
    out.text = out.text.substr(first, out.text.find_last_not_of(' ') - first + 1);
    size_t characters = 0;
    // Counts the bytes that start a character by skipping continuation bytes (10xxxxxx), so "é"
    // counts once though it takes two bytes.
    for (char c : out.text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (characters > kMaxChatCharacters)
        out.error = "Your message is too long: at most " + std::to_string(kMaxChatCharacters) + " characters.";
    return out;
}

// The whole string must be a positive number that fits: "42x", "-1", an empty string and an
// overflowing value all give 0.
int64_t chatLineId(const std::string& id) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), value);
    return (ec == std::errc() && end == id.data() + id.size() && value > 0) ? value : 0;
}

}  // namespace server::social
