#pragma once
// The card pictures: the 52 faces of one deck, the joker and the back, all drawn by our code.
#include "app/art/suits.h"
#include "engine/bitmap.h"

#include <memory>
#include <string>

namespace art {

constexpr int kCardWidth = 150;
constexpr int kCardHeight = 210;

// suit is one of 'l', 'k', 'c', 'f'; rank 1 (ace) to 13 (king).
std::shared_ptr<engine::Bitmap> drawCardFace(char suit, int rank, Inks inks = Inks::Two);
// Repaints the 52 registered faces ("Cards/") and the spreads' suit pictures ("Suits/") in place,
// so every card on screen changes at once.
void repaintCardFaces(Inks inks);
std::shared_ptr<engine::Bitmap> drawJoker();
std::shared_ptr<engine::Bitmap> drawCardBack();
// The small suit picture of a spread's card faces (64 x 64); 'j' the joker's star.
std::shared_ptr<engine::Bitmap> drawSuitIcon(char suit, Inks inks = Inks::Two);

// "A", "2" ... "10", "J", "Q", "K".
std::string rankLabel(int rank);

}  // namespace art
