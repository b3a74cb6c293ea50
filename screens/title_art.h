#pragma once
// The felt, the fanned cards and the title shared by the splash and the login screen, in the same
// places on both, so the splash lifts onto the login screen without anything moving.
#include "engine/node.h"

namespace screens {

// The right-hand column, beside the cards: the title on top, and below it what each screen adds
// (the sign-in card, the splash's spinner).
inline constexpr float kTitleColumnX = 300;

void addTitleArt(engine::Node& parent);

}  // namespace screens
