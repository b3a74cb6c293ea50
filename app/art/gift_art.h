#pragma once
// Table gift pictures: cars, drinks and foods. A gift's "index" picks the picture in its list.
#include "engine/bitmap.h"

#include <memory>

namespace art {

constexpr int kGiftSize = 112;
constexpr int kGiftsPerKind = 6;

// index 0 to kGiftsPerKind - 1.
std::shared_ptr<engine::Bitmap> drawCar(int index);
std::shared_ptr<engine::Bitmap> drawDrink(int index);
std::shared_ptr<engine::Bitmap> drawFood(int index);

}  // namespace art
