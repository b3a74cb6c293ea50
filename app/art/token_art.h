#pragma once
// Money pictures: casino chips in several colours, a gold coin, a pile of coins and a diamond.
#include "engine/bitmap.h"

#include <memory>

namespace art {

constexpr int kTokenSize = 96;

std::shared_ptr<engine::Bitmap> drawChip(uint32_t colour);
std::shared_ptr<engine::Bitmap> drawCoin();
std::shared_ptr<engine::Bitmap> drawCoinPile();
std::shared_ptr<engine::Bitmap> drawDiamond();

}  // namespace art
