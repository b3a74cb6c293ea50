#pragma once
// Sound effects by clip id (0 click, 1 spare, 2 chips, 3 turn chime, 4 card), with volume and
// mute. The SDL mixer form lives in engine/sdl/; NullAudio records what was played.
#include <cstdint>
#include <vector>

namespace engine {

struct AudioClip {
    int sampleRate = 44100;
    std::vector<int16_t> samples;  // mono
};

class Audio {
public:
    virtual ~Audio() = default;
    virtual void setClip(int id, AudioClip clip) = 0;
    virtual void play(int id) = 0;             // unknown ids and muted audio play nothing
    virtual void setVolume(float volume) = 0;  // 0..1
    virtual float volume() const = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool muted() const = 0;

    // The audio the game plays through; a NullAudio until one is installed. Never null.
    static Audio& current();
    static void setCurrent(Audio* audio);  // null restores the default; must outlive its use
};

class NullAudio : public Audio {
public:
    void setClip(int id, AudioClip) override;
    void play(int id) override;
    void setVolume(float v) override { volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
    float volume() const override { return volume_; }
    void setMuted(bool m) override { muted_ = m; }
    bool muted() const override { return muted_; }

    // play() calls, muted or not, in order (the most recent few thousand).
    const std::vector<int>& played() const { return played_; }
    void clearPlayed() { played_.clear(); }

private:
    std::vector<int> played_;
    std::vector<int> clips_;
    float volume_ = 1;
    bool muted_ = false;
};

}  // namespace engine
