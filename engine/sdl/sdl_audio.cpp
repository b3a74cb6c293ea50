/*
 * Plays one clip at a time through SDL_mixer. Each clip is wrapped in memory as a WAV file so that
 * the mixer converts it to the device's format, and the resulting chunk is kept by id for play().
 * If opening fails, open_ stays false and the mixer is left alone, while volume and mute are still
 * remembered.
 */
#include "engine/sdl/sdl_audio.h"

#include "engine/sdl/sound_output.h"

#include <SDL.h>

#include <algorithm>

namespace engine::sdl {

namespace {

constexpr int kChannel = 0;

// Least significant byte first, as RIFF wants on any machine: 44136 (0xAC68) becomes 68 AC 00 00.
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}
void put16(std::string& out, uint16_t v) {
    out += char(v & 0xff);
    out += char(v >> 8);
}

}  // namespace

std::string wavFile(const AudioClip& clip) {
    const uint32_t dataBytes = uint32_t(clip.samples.size() * 2);
    std::string out = "RIFF";
    // The size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36. 22050 samples give 44100 data bytes and 44136 here.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, uint32_t(clip.sampleRate));
    put32(out, uint32_t(clip.sampleRate) * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (int16_t s : clip.samples) put16(out, uint16_t(s));
    return out;
}

SdlAudio::SdlAudio() {
    if (error_ = missingSoundOutput(); !error_.empty()) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error_ = Mix_GetError();
        // Undone here because the destructor returns early when open_ is false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(1);
    open_ = true;
    applyVolume();
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [id, chunk] : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::setClip(int id, AudioClip clip) {
    if (!open_) return;
    std::string wav = wavFile(clip);
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), int(wav.size()));
    // The mixer decodes into its own buffer and the 1 closes rw, so wav need only live until this
    // call returns.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        error_ = Mix_GetError();
        return;
    }
    if (auto it = chunks_.find(id); it != chunks_.end()) {
        // The old chunk may be playing and must stop before it is freed. A clip that failed to
        // load never gets here, so the old one stays usable.
        Mix_HaltChannel(kChannel);
        Mix_FreeChunk(it->second);
    }
    chunks_[id] = chunk;
}

void SdlAudio::play(int id) {
    if (!open_ || muted_) return;
    auto it = chunks_.find(id);
    if (it == chunks_.end()) return;
    Mix_PlayChannel(kChannel, it->second, 0);
}

void SdlAudio::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    applyVolume();
}

void SdlAudio::setMuted(bool muted) {
    muted_ = muted;
    if (muted_ && open_) Mix_HaltChannel(kChannel);
}

void SdlAudio::applyVolume() {
    if (open_) Mix_Volume(kChannel, int(volume_ * MIX_MAX_VOLUME));
}

}  // namespace engine::sdl
