/*
 * Tests loading raw 16-bit PCM into AudioWave. Input that cannot describe a wave is refused with
 * kAudioInvalidParameter and leaves no data. Valid input is converted to float samples stored
 * channel after channel. Each load creates a new shared data object, so holders of the previous
 * one still see the old samples.
 */
#include "platform/audio/audio_wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct RejectCase {
    const char* name;
    friend void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }
    bool withData;
    uint64_t count;
    float rate;
    uint32_t channels;
};

// count is the total number of 16-bit samples over all channels, so one sample across two channels
// makes no whole frame.
const std::vector<RejectCase> kRejectCases = {
    {"noData", false, 2, 11025.0f, 1},
    {"zeroCount", true, 0, 11025.0f, 1},
    {"zeroRate", true, 2, 0.0f, 1},
    {"negativeRate", true, 2, -8000.0f, 1},
    {"notANumberRate", true, 2, std::numeric_limits<float>::quiet_NaN(), 1},
    {"infiniteRate", true, 2, std::numeric_limits<float>::infinity(), 1},
    {"zeroChannels", true, 2, 11025.0f, 0},
    {"fewerSamplesThanChannels", true, 1, 11025.0f, 2},
};

class WaveRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(WaveRejects, unusableInputAndKeepsNoData) {
    const RejectCase& c = GetParam();
    const uint8_t pcm[4] = {1, 2, 3, 4};
    AudioWave wave;
    // Every rejected case must leave data() null, not a partly filled wave.
    EXPECT_EQ(wave.loadRawWave16(c.withData ? pcm : nullptr, c.count, c.rate, c.channels),
              kAudioInvalidParameter);
    EXPECT_EQ(wave.data(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Audio, WaveRejects, ::testing::ValuesIn(kRejectCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(AudioWave, decodesLittleEndianSamplesChannelAfterChannel) {
    // Left: 0x4000, 0x8000 (-32768); right: 0x0403, 0x7FFF.
    const uint8_t pcm[] = {0x00, 0x40, 0x00, 0x80, 0x03, 0x04, 0xFF, 0x7F};
    AudioWave wave;
    // Four samples over two channels give two frames. Each value is divided by 32768, so 0x4000
    // gives 0.5, 0x8000 gives -1, and 0x7FFF stays just under 1.
    ASSERT_EQ(wave.loadRawWave16(pcm, 4, 22050.0f, 2), kAudioOk);
    const auto data = wave.data();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->frames, 2u);
    EXPECT_EQ(data->channels, 2u);
    EXPECT_FLOAT_EQ(data->sampleRate, 22050.0f);
    // sample takes the channel first, then the frame.
    EXPECT_FLOAT_EQ(data->sample(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(data->sample(0, 1), -1.0f);
    EXPECT_FLOAT_EQ(data->sample(1, 0), 0x0403 / 32768.0f);
    EXPECT_FLOAT_EQ(data->sample(1, 1), 32767.0f / 32768.0f);
}

TEST(AudioWave, refillLeavesEarlierDataIntactForItsHolders) {
    const uint8_t first[] = {0x00, 0x40};
    const uint8_t second[] = {0x00, 0x20};
    AudioWave wave;
    ASSERT_EQ(wave.loadRawWave16(first, 1, 8000.0f, 1), kAudioOk);
    // held shares ownership of the first data object, so it stays alive and unchanged after the
    // reload.
    const auto held = wave.data();
    ASSERT_EQ(wave.loadRawWave16(second, 1, 8000.0f, 1), kAudioOk);
    EXPECT_FLOAT_EQ(held->sample(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(wave.data()->sample(0, 0), 0.25f);
}

}  // namespace
