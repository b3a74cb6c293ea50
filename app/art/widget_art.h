#pragma once
// Pictures for the interface: buttons in a few colours, a panel, tabs, a switch, a close mark,
// a frame for player pictures, a loading ring and the table's felt.
#include "engine/bitmap.h"

#include <memory>

namespace art {

std::shared_ptr<engine::Bitmap> drawButton(uint32_t colour);  // 240 x 72
std::shared_ptr<engine::Bitmap> drawPanel();                  // 256 x 256
std::shared_ptr<engine::Bitmap> drawTab(bool selected);       // 200 x 64
std::shared_ptr<engine::Bitmap> drawSwitch(bool on);          // 120 x 56
std::shared_ptr<engine::Bitmap> drawCloseMark();              // 64 x 64
std::shared_ptr<engine::Bitmap> drawPictureFrame();           // 144 x 144
std::shared_ptr<engine::Bitmap> drawLoadingRing();            // 96 x 96, white: tinted by its image
std::shared_ptr<engine::Bitmap> drawTableFelt();              // 640 x 360
std::shared_ptr<engine::Bitmap> drawNetworkTower();           // 128 x 128, white: filled from the bottom up

}  // namespace art
