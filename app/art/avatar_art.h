#pragma once
// The twelve stock player pictures "U_1" ... "U_12": a bust on a coloured disc, each different
// in skin, hair and clothes.
#include "engine/bitmap.h"

#include <memory>

namespace art {

constexpr int kAvatarCount = 12;
constexpr int kAvatarSize = 128;

// number 1 to kAvatarCount.
std::shared_ptr<engine::Bitmap> drawAvatar(int number);

}  // namespace art
