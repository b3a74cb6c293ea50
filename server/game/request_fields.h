#pragma once
// Strict readers for request payloads: a missing or mistyped field throws RequestError with a
// message the player can read; the dispatcher turns it into an error reply.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace server::game {

struct RequestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A table refused for lack of chips: the refusal comes with the chip store.
struct NotEnoughChips : RequestError {
    using RequestError::RequestError;
};

// The refusal of a field of the request: "The field fid is missing." for ("fid", "is missing").
// Messages are read as text and shown as they are, so a field is named bare, never quoted.
RequestError fieldError(const std::string& key, const std::string& what);

// A string field. Numbers are not accepted as strings.
std::string requireString(const nlohmann::json& data, const char* key);
std::optional<std::string> optionalString(const nlohmann::json& data, const char* key);

// An integer field: a JSON integer, or a string holding only a decimal integer.
int64_t requireInt(const nlohmann::json& data, const char* key);
std::optional<int64_t> optionalInt(const nlohmann::json& data, const char* key);

// An integer field the game keeps in an int, which must lie within [low, high]: anything outside
// is refused ("The field hitIndex must be a whole number from 0 to 2147483647.") rather than
// wrapped into a number the player never sent.
int requireIntWithin(const nlohmann::json& data, const char* key, int low, int high);

}  // namespace server::game
