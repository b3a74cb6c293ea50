// The mixer form of the audio on SDL's dummy device (SDL_AUDIODRIVER=dummy in the test
// environment): one effect at a time, unknown ids silent, mute and volume.
#include "app/art/sound_art.h"
#include "engine/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

TEST(SdlAudio, PlaysKnownClipsOnOneChannelAndNothingElse) {
    engine::sdl::SdlAudio audio;
    ASSERT_TRUE(audio.ready()) << audio.error();
    audio.setClip(3, art::synthesiseSound(3));
    audio.setClip(4, art::synthesiseSound(4));
    audio.play(7);
    EXPECT_EQ(Mix_Playing(-1), 0);
    audio.play(3);
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio.play(4);  // cuts off the chime instead of mixing with it
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio.setMuted(true);
    EXPECT_EQ(Mix_Playing(-1), 0);
    audio.play(3);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_TRUE(audio.muted());
}

TEST(SdlAudio, VolumeIsClampedAndReachesTheMixer) {
    engine::sdl::SdlAudio audio;
    ASSERT_TRUE(audio.ready()) << audio.error();
    struct Case {
        float asked, kept;
        int mixer;
    };
    for (auto c : {Case{0.5f, 0.5f, MIX_MAX_VOLUME / 2}, Case{2, 1, MIX_MAX_VOLUME}, Case{-1, 0, 0}}) {
        audio.setVolume(c.asked);
        EXPECT_FLOAT_EQ(audio.volume(), c.kept);
        EXPECT_EQ(Mix_Volume(0, -1), c.mixer);
    }
}

// Sets one variable for the life of the scope (nullptr unsets it) and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

bool machineHasSoundCard() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
        if (entry.path().filename().string().rfind("pcm", 0) == 0) return true;
    return false;
}

// Without a sound server or card the audio library would print a dozen lines of its own before
// failing; the game says why in its one line instead, and stays silent.
TEST(SdlAudio, AMachineWithoutSoundStartsSilentWithoutTheLibrarysNoise) {
    if (machineHasSoundCard()) GTEST_SKIP() << "this machine has a sound card";
    const auto runtime = std::filesystem::temp_directory_path() / ("tonk_no_sound_" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    {
        ScopedEnv driver("SDL_AUDIODRIVER", nullptr);
        ScopedEnv pulse("PULSE_SERVER", nullptr);
        ScopedEnv folder("XDG_RUNTIME_DIR", runtime.c_str());
        testing::internal::CaptureStderr();
        engine::sdl::SdlAudio audio;
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(audio.ready());
        EXPECT_NE(audio.error().find("no sound"), std::string::npos) << audio.error();
        EXPECT_EQ(printed, "");
    }
    std::filesystem::remove_all(runtime);
}

}  // namespace
