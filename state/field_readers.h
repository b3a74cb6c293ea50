#pragma once
// Tolerant readers for payload fields: an absent key gives the caller's default, a present value
// that does not fit gives 0 (numbers) or false (booleans).
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// The field's text with leading and trailing '"' trimmed: a string gives its value, a number
// its digits, an object or array its compact JSON text.
std::string STRING_ParseAndGetValue(const nlohmann::json& obj, const std::string& key, const std::string& _defaultVal);
int32_t INT_ParseAndGetValue(const nlohmann::json& obj, const std::string& key, int32_t _defaultVal);
int64_t LONG_ParseAndGetValue(const nlohmann::json& obj, const std::string& key, int64_t _defaultVal);
// Only a JSON true or false counts; a quoted "true" is false.
bool BOOL_ParseAndGetValue(const nlohmann::json& obj, const std::string& key, bool _defaultVal);

// Text of a present field with the quote trimming above (no default handling).
std::string fieldText(const nlohmann::json& value);
// Strips every leading and trailing '"'.
std::string trimQuotes(std::string text);
