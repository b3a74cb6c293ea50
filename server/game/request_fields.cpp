/*
 * Reads typed fields out of a JSON request. A payload that is not an object, an absent key and a
 * null value all count as no value. The optional readers return that as empty but refuse a value
 * of the wrong type; the require readers build on them and turn empty into a refusal.
 */
#include "server/game/request_fields.h"

#include <charconv>
#include <cmath>

namespace server::game {

using nlohmann::json;

namespace {

const json* find(const json& data, const char* key) {
    if (!data.is_object()) return nullptr;
    auto it = data.find(key);
    return (it == data.end() || it->is_null()) ? nullptr : &*it;
}

std::optional<int64_t> parseInteger(const json& value) {
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_float()) {
        // Only whole numbers inside the 64-bit range: converting one outside it is undefined.
        const double d = value.get<double>();
        // The negated range test also refuses NaN, which fails both comparisons. The upper bound
        // is exclusive because 2^63 is one more than an int64_t can hold. So 5.0 passes and 5.5
        // does not.
        if (!(d >= -0x1p63 && d < 0x1p63) || d != std::trunc(d)) return std::nullopt;
        return static_cast<int64_t>(d);
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        int64_t out = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        // from_chars stops at the first character it cannot use: "12a" yields 12 with end short of
        // the text, so end must reach the last position.
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return out;
    }
    return std::nullopt;
}

}  // namespace

RequestError fieldError(const std::string& key, const std::string& what) {
    return RequestError("The field " + key + " " + what + ".");
}

std::optional<std::string> optionalString(const json& data, const char* key) {
    const json* value = find(data, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) throw fieldError(key, "must be a text");
    return value->get<std::string>();
}

std::string requireString(const json& data, const char* key) {
    std::optional<std::string> value = optionalString(data, key);
    if (!value) throw fieldError(key, "is missing");
    return *value;
}

std::optional<int64_t> optionalInt(const json& data, const char* key) {
    const json* value = find(data, key);
    if (!value) return std::nullopt;
    std::optional<int64_t> parsed = parseInteger(*value);
    if (!parsed) throw fieldError(key, "must be a whole number");
    return parsed;
}

int64_t requireInt(const json& data, const char* key) {
    std::optional<int64_t> value = optionalInt(data, key);
    if (!value) throw fieldError(key, "is missing");
    return *value;
}

}  // namespace server::game
