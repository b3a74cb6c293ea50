#pragma once
// The four suit symbols of the deck, drawn as shapes: l a heart, k a spade, c a diamond and f a
// club. k and f are dark, l and c (and the joker) red, unless the four-ink deck is asked for.
#include "app/art/painter.h"

namespace art {

// True when the point (u, v), both in [-1, 1] with v growing downwards, is inside the symbol.
bool insideSuit(char suit, double u, double v);

// Draws the symbol centred at (cx, cy), size pixels tall; upsideDown for the lower half of a card.
void drawSuit(Painter& p, char suit, double cx, double cy, double size, Rgba colour, bool upsideDown = false);

// Two inks (k and f dark, l and c red) or four (every suit its own: spades dark, hearts red,
// diamonds blue, clubs green), for players who tell the suits apart by colour.
enum class Inks { Two, Four };
Rgba suitColour(char suit, Inks inks = Inks::Two);

}  // namespace art
