#pragma once
// Sound effects through SDL2_mixer on one channel: a new effect cuts off the one playing, the
// way the game's single effects source behaves. Without an audio device it stays silent.
#include "engine/audio.h"

#include <SDL_mixer.h>

#include <map>
#include <string>

namespace engine::sdl {

class SdlAudio : public Audio {
public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // False when no device could be opened (the reason is in error()); play() then does nothing.
    bool ready() const { return open_; }
    const std::string& error() const { return error_; }

    void setClip(int id, AudioClip clip) override;
    void play(int id) override;
    void setVolume(float volume) override;
    float volume() const override { return volume_; }
    void setMuted(bool muted) override;
    bool muted() const override { return muted_; }

private:
    void applyVolume();

    std::map<int, Mix_Chunk*> chunks_;
    float volume_ = 1;
    bool muted_ = false;
    bool open_ = false;
    std::string error_;
};

// A RIFF/WAVE file image of 16-bit mono PCM, the form the mixer loads and converts.
std::string wavFile(const AudioClip& clip);

}  // namespace engine::sdl
