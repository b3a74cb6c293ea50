// The mixer form of the audio on SDL's dummy device (SDL_AUDIODRIVER=dummy in the test
// environment): one effect at a time, unknown ids silent, mute and volume.
#include "app/art/sound_art.h"
#include "engine/sdl/sdl_audio.h"

#include <gtest/gtest.h>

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

}  // namespace
