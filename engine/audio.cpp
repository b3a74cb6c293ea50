#include "engine/audio.h"

#include <algorithm>

namespace engine {

namespace {
NullAudio fallback;
Audio* installed = nullptr;
}  // namespace

Audio& Audio::current() { return installed ? *installed : fallback; }
void Audio::setCurrent(Audio* audio) { installed = audio; }

void NullAudio::setClip(int id, AudioClip) {
    if (std::find(clips_.begin(), clips_.end(), id) == clips_.end()) clips_.push_back(id);
}

// Headless runs may go on for hours: only the recent history is kept.
void NullAudio::play(int id) {
    if (played_.size() >= 4096) played_.erase(played_.begin(), played_.begin() + 2048);
    played_.push_back(id);
}

}  // namespace engine
