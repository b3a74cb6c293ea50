/*
 * Reads typed values out of loosely typed JSON without failing on a wrong type. Numbers and
 * strings first become text with their outer quotes trimmed, so 5 and "5" read alike, and integers
 * are then parsed from that text. Booleans skip the text step and look at the JSON type itself.
 */
#include "state/field_readers.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace {

// Null covers both a missing key and an `obj` that is no object, so both give the default. A JSON
// null is found and counts as present. The pointer refers into `obj`.
const nlohmann::json* findField(const nlohmann::json& obj, const std::string& key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// Optional sign and surrounding white space, nothing else; out of range counts as unparsable.
template <typename Int>
Int parseInteger(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    // from_chars takes a '-' but no '+'.
    if (begin < end && text[begin] == '+') ++begin;
    if (begin == end) return 0;
    Int value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
    // Parsing must reach the end of the text: "12.5" stops at the dot and gives 0, not 12.
    if (ec != std::errc{} || ptr != text.data() + end) return 0;
    return value;
}

}  // namespace

std::string trimQuotes(std::string text) {
    size_t begin = text.find_first_not_of('"');
    // Empty text and text made only of quotes end here. Otherwise only the outer quotes go, and
    // inner ones stay.
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of('"');
    return text.substr(begin, end - begin + 1);
}

std::string fieldText(const nlohmann::json& value) {
    if (value.is_string()) return trimQuotes(value.get<std::string>());
    // The replace handler substitutes invalid UTF-8, where the default one would throw.
    return trimQuotes(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string STRING_ParseAndGetValue(const nlohmann::json& obj, const std::string& key, const std::string& _defaultVal) {
    const nlohmann::json* field = findField(obj, key);
    return field ? fieldText(*field) : _defaultVal;
}

int32_t INT_ParseAndGetValue(const nlohmann::json& obj, const std::string& key, int32_t _defaultVal) {
    const nlohmann::json* field = findField(obj, key);
    return field ? parseInteger<int32_t>(fieldText(*field)) : _defaultVal;
}

int64_t LONG_ParseAndGetValue(const nlohmann::json& obj, const std::string& key, int64_t _defaultVal) {
    const nlohmann::json* field = findField(obj, key);
    return field ? parseInteger<int64_t>(fieldText(*field)) : _defaultVal;
}

bool BOOL_ParseAndGetValue(const nlohmann::json& obj, const std::string& key, bool _defaultVal) {
    const nlohmann::json* field = findField(obj, key);
    if (!field) return _defaultVal;
    return field->is_boolean() && field->get<bool>();
}
