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

void NullAudio::play(int id) { played_.push_back(id); }

}  // namespace engine
