#pragma once
// The game's five sound effects, synthesised: 0 click, 1 spare blip, 2 chips, 3 turn chime,
// 4 card.
#include "engine/audio.h"

namespace art {

constexpr int kSoundCount = 5;

// id 0 to kSoundCount - 1; any other id gives an empty clip.
engine::AudioClip synthesiseSound(int id);

}  // namespace art
