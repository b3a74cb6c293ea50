#pragma once
// Tolerant readers for payload fields: an absent key gives the caller's default, a present value
// that does not fit gives 0 (numbers) or false (booleans). GS inherits them, so screens call
// GS::INT_ParseAndGetValue(...).
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

struct FieldReaders {
    // The field's text with leading and trailing '"' trimmed: a string gives its value, a number
    // its digits, an object or array its compact JSON text.
    static std::string STRING_ParseAndGetValue(const nlohmann::json& obj, const std::string& key,
                                               const std::string& _defaultVal);
    static int32_t INT_ParseAndGetValue(const nlohmann::json& obj, const std::string& key,
                                        int32_t _defaultVal);
    static int64_t LONG_ParseAndGetValue(const nlohmann::json& obj, const std::string& key,
                                         int64_t _defaultVal);
    // Only a JSON true or false counts; a quoted "true" is false.
    static bool BOOL_ParseAndGetValue(const nlohmann::json& obj, const std::string& key,
                                      bool _defaultVal);

    // Text of a present field with the quote trimming above (no default handling).
    static std::string fieldText(const nlohmann::json& value);
    // Strips every leading and trailing '"'.
    static std::string trimQuotes(std::string text);
};
