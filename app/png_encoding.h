#pragma once
// Encodes a generated picture as PNG bytes in memory (SDL2_image), for files the game writes
// itself such as the icon in the cache folder.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/bitmap.h"

namespace app {

// The PNG file of the picture, or empty with `error` set when it cannot be encoded.
std::vector<uint8_t> encodePng(const engine::Bitmap& picture, std::string& error);

}  // namespace app
