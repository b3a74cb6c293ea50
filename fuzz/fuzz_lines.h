#pragma once
// Reading the fuzz targets' line scripts: a line's data as JSON, broken data kept as it came.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "protocol/json_input.h"

namespace fuzz {

// Names and messages reach a peer inside JSON text, so they are always UTF-8.
inline bool isUtf8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// Data whose JSON does not parse still goes out, as a string (null if not even UTF-8), so the
// receiver sees broken data too. Data nested past the limit goes the same way: the codec refuses
// it before any receiver could see it as a tree.
inline nlohmann::json dataOf(std::string_view text) {
    auto data = transport::parseJsonInput(text);
    if (data) return std::move(data).value();
    std::string raw(text);
    return isUtf8(raw) ? nlohmann::json(raw) : nlohmann::json();
}

}  // namespace fuzz
