#pragma once
// How JSON from outside (a peer's frame, a decrypted payload, a fetched document) becomes a tree.
// Copying, comparing and printing a tree recurse once per level, so a frame of a few hundred
// kilobytes nested a hundred thousand deep overflows a thread's stack: such input is refused here,
// before any tree exists.
#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "protocol/result.h"

namespace transport {

// Far beyond any message of the game (the deepest is a handful of levels), far below any stack.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Every array and object is one level, the outermost too: "[[1]]" is two deep. The errors read on
// from "... is": "not JSON" for text that is not one JSON document, and "nested deeper than 64
// levels", a hostile() failure: no honest peer sends that, so whoever did is not read any further.
Result<nlohmann::json> parseJsonInput(std::string_view text);

}  // namespace transport
