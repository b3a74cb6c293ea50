/*
 * Reads the fields of a request's JSON and turns whatever does not fit into a RequestError naming
 * the field. Each optional reader returns empty for a field that is absent or null, and its
 * require counterpart turns that into a refusal. Whole numbers all pass through readWhole() and
 * one range check, whether they came as a number or as text.
 */
#include "server/game/request_fields.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace server::game {

using nlohmann::json;

namespace {

// Data that is no object counts as having no fields, so a required field is then reported as
// missing.
const json* find(const json& data, const char* key) {
    if (!data.is_object()) return nullptr;
    auto it = data.find(key);
    return (it == data.end() || it->is_null()) ? nullptr : &*it;
}

// A field's value read as a whole number. `whole` is false for anything else; `value` is empty
// for a whole number outside the 64-bit range, which no field takes.
struct WholeNumber {
    bool whole = false;
    std::optional<int64_t> value;
};

WholeNumber readWhole(const json& value) {
    if (value.is_number_unsigned()) {
        // Read as unsigned: one past the signed range would wrap to a negative number.
        const uint64_t u = value.get<uint64_t>();
        // 9223372036854775808, one above the signed maximum, is still whole but gets no value, so
        // the caller is told the range.
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return {true, std::nullopt};
        return {true, static_cast<int64_t>(u)};
    }
    // This test also holds for unsigned numbers, so the unsigned branch has to come first.
    if (value.is_number_integer()) return {true, value.get<int64_t>()};
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 3.0 is taken as 3, while 3.5, infinity and NaN are not whole.
        if (!std::isfinite(d) || d != std::trunc(d)) return {};
        // Converting a double outside the 64-bit range is undefined.
        if (!(d >= -0x1p63 && d < 0x1p63)) return {true, std::nullopt};
        return {true, static_cast<int64_t>(d)};
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        int64_t out = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        // The entire text must be digits after an optional minus: "12" and "-5" pass, "12x", "+5"
        // and " 5" do not. This comes before the overflow test, so digits too large with letters
        // behind them are not whole rather than out of range.
        if (text.empty() || end != text.data() + text.size()) return {};
        if (ec == std::errc::result_out_of_range) return {true, std::nullopt};
        if (ec == std::errc()) return {true, out};
    }
    return {};
}

std::optional<int64_t> optionalIntWithin(const json& data, const char* key, int64_t low, int64_t high) {
    const json* value = find(data, key);
    if (!value) return std::nullopt;
    const WholeNumber number = readWhole(*value);
    if (!number.whole) throw fieldError(key, "must be a whole number");
    // The missing value is tested first, since the comparisons after it read the value.
    if (!number.value || *number.value < low || *number.value > high)
        throw fieldError(key, "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return number.value;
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

// An empty text counts as present; callers that need content test for it themselves.
std::string requireString(const json& data, const char* key) {
    std::optional<std::string> value = optionalString(data, key);
    if (!value) throw fieldError(key, "is missing");
    return *value;
}

std::optional<int64_t> optionalInt(const json& data, const char* key) {
    return optionalIntWithin(data, key, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

int64_t requireInt(const json& data, const char* key) {
    std::optional<int64_t> value = optionalInt(data, key);
    if (!value) throw fieldError(key, "is missing");
    return *value;
}

int requireIntWithin(const json& data, const char* key, int low, int high) {
    std::optional<int64_t> value = optionalIntWithin(data, key, low, high);
    if (!value) throw fieldError(key, "is missing");
    // The bounds are ints, so a value that passed them fits the narrower type.
    return static_cast<int>(*value);
}

}  // namespace server::game
