/*
 * Checks the synthesised sound clips and the WAV bytes made from a clip. The clips are compared as
 * raw samples and the header is read field by field, so no audio device is opened.
 */
#include "app/art/sound_art.h"
#include "engine/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Sounds, FiveClipsEachAudibleAndDifferent) {
    std::vector<engine::AudioClip> clips;
    for (int id = 0; id < art::kSoundCount; ++id) {
        auto clip = art::synthesiseSound(id);
        ASSERT_FALSE(clip.samples.empty()) << id;
        EXPECT_EQ(clip.sampleRate, 44100);
        int peak = 0;
        // Widening to int first lets the lowest sample, -32768, have a positive counterpart.
        for (int16_t s : clip.samples) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 8000) << "clip " << id << " is too quiet";
        EXPECT_LT(clip.samples.size(), 44100u) << "clip " << id << " lasts a second or more";
        // Each clip is compared with the ones before it, which covers every pair once.
        for (const auto& earlier : clips) EXPECT_NE(earlier.samples, clip.samples) << id;
        clips.push_back(clip);
    }
}

TEST(Sounds, SameClipEveryTimeAndNothingForUnknownIds) {
    EXPECT_EQ(art::synthesiseSound(2).samples, art::synthesiseSound(2).samples);
    EXPECT_TRUE(art::synthesiseSound(5).samples.empty());
    EXPECT_TRUE(art::synthesiseSound(-1).samples.empty());
}

TEST(WavFile, HeaderDescribesSixteenBitMonoPcm) {
    engine::AudioClip clip{22050, {0, 1000, -1000}};
    std::string wav = engine::sdl::wavFile(clip);
    ASSERT_EQ(wav.size(), 44u + 6u);
    // memcpy reads the field at any offset without needing alignment.
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, wav.data() + at, 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v;
        std::memcpy(&v, wav.data() + at, 2);
        return v;
    };
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes: 50 - 8 = 42.
    EXPECT_EQ(u32(4), 36u + 6u);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u32(24), 22050u);
    EXPECT_EQ(u32(28), 44100u);  // bytes per second
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(u32(40), 6u);
    // Samples start at byte 44 with the 0, so 1000 is at 46 and -1000 at 48. The cast brings back
    // the sign, since -1000 is read as 64536.
    EXPECT_EQ(int16_t(u16(46)), 1000);
    EXPECT_EQ(int16_t(u16(48)), -1000);
}

}  // namespace
