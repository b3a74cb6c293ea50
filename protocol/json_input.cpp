#include "protocol/json_input.h"

#include <string>

namespace transport {
namespace {

// Counts levels outside strings and stops at the first one too many. For any text the parser
// accepts it counts exactly what the parser would build; it costs a small part of the parse.
bool nestsDeeperThan(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0') return false;  // the parser reads a NUL byte as the end of the text
        if (inString) {
            if (c == '\\') ++i;  // the escaped character cannot end the string
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace

Result<nlohmann::json> parseJsonInput(std::string_view text) {
    using R = Result<nlohmann::json>;
    if (nestsDeeperThan(text, kMaxJsonDepth))
        return R::failure("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels", true);
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return R::failure("not JSON");
    return R(std::move(parsed));
}

}  // namespace transport
