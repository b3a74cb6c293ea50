#pragma once
// Where things lie on the table (canvas units, origin at the centre, y up) and how large they
// are: one place for the geometry the table screen, the seats and the card views share.
#include "engine/geometry.h"

namespace table::layout {

// The local hand: 15 slots across the bottom, large enough to read on a phone held sideways.
constexpr engine::Vec2 kHandCard{100, 140};
constexpr float kHandSlotStep = 74;
constexpr float kHandY = -262;
// The group being built in spread mode lies on its own row of slots above the hand.
constexpr float kSpreadGroupY = -118;
constexpr float kSpreadGroupStep = 50;

// The closed deck and the open pile, side by side in the middle of the table.
constexpr engine::Vec2 kDeck{-75, 40};
constexpr engine::Vec2 kPile{75, 40};
constexpr engine::Vec2 kPileCard{75, 110};

// Spreads lie in the two blocks beside the deck and the pile, between the side seats' fans and
// the group row of spread mode, and two more beside the fan across; places fill from the middle
// out. The corners by the side seats hold their gifts, the band over the fan across the chat.
constexpr engine::Vec2 kSpreadPlaces[12] = {{-183, 56}, {183, 56}, {-183, 0}, {183, 0}, {-183, 112}, {183, 112},
                                            {-316, 56}, {316, 56}, {-316, 0}, {316, 0}, {-210, 172}, {210, 172}};
// A spread wider than its place shrinks to fit, down to half its size (a run of thirteen then
// reaches a little into the next place).
constexpr float kSpreadMaxWidth = 132;
constexpr float kSpreadMinScale = 0.5f;

// Other seats show their cards as backs at this scale of a hand card.
constexpr float kFanScale = 0.4f;
constexpr float kFanStep = 15;

// Seat anchors by position index: 0 the local player (above the left end of the hand), 1 left,
// 2 across, 3 right.
constexpr engine::Vec2 kSeat[4] = {{-520, -128}, {-505, 118}, {0, 250}, {505, 118}};
// An opponent's fan of cards below its seat panel.
constexpr float kFanBelowSeat = -78;

}  // namespace table::layout
