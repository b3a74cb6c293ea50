#pragma once
// A hit judged as tonk-server judges it, for the table's offer, the bot and the server alike.
#include <optional>

#include "cards/card.h"

namespace rules {

// Whether `hit` may go onto `spread`, judged on copies of the cards in their own identity
// (`ownIdentity`): a joker of the spread counts as a joker, not as the card an earlier check made
// it stand for. Nothing when it may not; otherwise whether it goes in front of the spread's first
// card (else after its last). The cards given are never changed.
std::optional<bool> judgeHit(const CardList& spread, const CARD& hit);

}  // namespace rules
