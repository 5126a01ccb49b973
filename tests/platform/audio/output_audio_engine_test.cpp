/*
 * Tests the audio engine through a real output path. SDL's disk driver, selected by environment
 * variables the fixture sets, writes the mixed stream to a temporary file. The tests read that
 * file back as interleaved floats to check pitch, level, matching channels and silence after a
 * stop. Other tests check that a fixed rate and mono output reach the device, that unsupported
 * channel counts are refused, and that voice state still works when no device opens.
 */
#include "platform/audio/output_audio_engine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 16-bit little-endian PCM of a sine at `hz`, `frames` long, mono.
std::vector<uint8_t> sinePcm(double hz, double rate, size_t frames, double amplitude) {
    std::vector<uint8_t> pcm;
    for (size_t i = 0; i < frames; ++i) {
        // Each sample is rounded to the nearest integer and stored low byte first; at amplitude
        // 0.5 the peak is 16384.
        const auto v = static_cast<int16_t>(
            std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * i / rate)));
        pcm.push_back(static_cast<uint8_t>(v & 0xFF));
        pcm.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    return pcm;
}

// SDL's "disk" driver writes what the engine mixes into a file at the pace
// of a real device, so the output can be inspected.
class DiskOutput : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps parallel test processes apart, and any leftover file is
        // removed first.
        file_ = fs::temp_directory_path() / ("eq_audio_disk_" + std::to_string(getpid()) + ".raw");
        fs::remove(file_);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    }
    void TearDown() override { fs::remove(file_); }

    std::vector<float> readOutput() const {
        std::ifstream in(file_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        // Bytes are read as native floats, matching the float output the test asserts; a trailing
        // partial float is dropped.
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }

    uintmax_t bytesWritten() const { return fs::exists(file_) ? fs::file_size(file_) : 0; }

    fs::path file_;
};

TEST_F(DiskOutput, playedToneReachesTheDeviceAtItsPitchAndStopSilencesIt) {
    OutputAudioEngine engine;
    ASSERT_EQ(engine.init(AudioEngineSettings{}), kAudioOk);
    ASSERT_TRUE(engine.outputIsFloat());
    ASSERT_EQ(engine.outputChannels(), 2u);
    const double rate = engine.outputRate();
    ASSERT_GT(rate, 0.0);

    // A 440 Hz tone recorded at 11025 Hz, half a second, looped.
    const std::vector<uint8_t> pcm = sinePcm(440.0, 11025.0, 5512, 0.5);
    AudioWave tone;
    ASSERT_EQ(tone.loadRawWave16(pcm.data(), pcm.size() / 2, 11025.0f, 1), kAudioOk);
    const VoiceHandle voice = engine.play(tone, 1.0f, false);
    engine.setLooping(voice, true);
    // The 600 ms wait outlasts the half-second wave, so only looping can keep the voice valid.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_TRUE(engine.isValidVoiceHandle(voice)) << "a looping voice keeps playing";
    engine.stop(voice);
    // Frames already on disk when the stop is issued: bytes, divided by 4 per float, divided by 2
    // channels.
    const auto stoppedAt = static_cast<size_t>(bytesWritten() / sizeof(float) / 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    engine.deinit();

    const std::vector<float> out = readOutput();
    const size_t frames = out.size() / 2;
    ASSERT_GT(frames, stoppedAt);

    size_t first = 0;
    // Skips the leading silence to find the first frame of tone.
    while (first < stoppedAt && out[2 * first] == 0.0f) {
        ++first;
    }
    ASSERT_LT(first + static_cast<size_t>(rate / 4), stoppedAt) << "a quarter second of tone";

    // Count rising zero crossings over a whole-second-free stretch well
    // inside the tone: 440 per second of output at the device's rate.
    const size_t begin = first + 64;
    // The first 64 frames after the tone starts are skipped, and a quarter second is measured. At
    // a device rate of 48000, for example, that is 11936 frames, about 0.249 s, in which a 440 Hz
    // tone gives about 109 rising crossings.
    const size_t end = first + static_cast<size_t>(rate / 4);
    size_t rising = 0;
    float peak = 0.0f;
    for (size_t f = begin + 1; f < end; ++f) {
        if (out[2 * (f - 1)] < 0.0f && out[2 * f] >= 0.0f) {
            ++rising;
        }
        peak = std::max(peak, std::fabs(out[2 * f]));
        EXPECT_EQ(out[2 * f], out[2 * f + 1]);
    }
    // Dividing the crossing count by the stretch's duration gives the frequency. The 2 % tolerance
    // allows for a stretch that starts and ends mid-cycle.
    const double hz = rising / ((end - begin) / rate);
    EXPECT_NEAR(hz, 440.0, 440.0 * 0.02);
    EXPECT_NEAR(peak, 0.5f, 0.02f);

    // After the stop, once the buffers queued before it have gone out,
    // the device only gets silence.
    const size_t quiet = stoppedAt + 8192;
    // 8192 frames leave room for buffers queued before the stop, and at least a tenth of a second
    // must follow them to show the silence.
    ASSERT_LT(quiet + static_cast<size_t>(rate / 10), frames);
    for (size_t i = 2 * quiet; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 0.0f) << "sample " << i;
    }
}

TEST_F(DiskOutput, fixedRateAndMonoAreHonoured) {
    OutputAudioEngine engine;
    AudioEngineSettings settings;
    settings.sampleRate = 22050;
    settings.bufferFrames = 512;
    settings.channels = 1;
    ASSERT_EQ(engine.init(settings), kAudioOk);
    EXPECT_EQ(engine.outputRate(), 22050u);
    EXPECT_EQ(engine.outputChannels(), 1u);
}

TEST(OutputAudioEngine, refusesChannelCountsOtherThanOneOrTwo) {
    OutputAudioEngine engine;
    AudioEngineSettings settings;
    settings.channels = 6;
    EXPECT_EQ(engine.init(settings), kAudioInvalidParameter);
}

TEST(OutputAudioEngine, unknownDriverReportsAnErrorAndStillTakesCalls) {
    // The variable stays set for the rest of the process; DiskOutput tests replace it in their own
    // SetUp.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    OutputAudioEngine engine;
    EXPECT_EQ(engine.init(AudioEngineSettings{}), kAudioOutputUnavailable);
    const uint8_t pcm[] = {0x00, 0x40, 0x00, 0x40};
    AudioWave wave;
    ASSERT_EQ(wave.loadRawWave16(pcm, 2, 8000.0f, 1), kAudioOk);
    // Voice state lives in the engine even without a device, so handles, pause and stop behave as
    // they do with output.
    const VoiceHandle voice = engine.play(wave, 1.0f, false);
    EXPECT_TRUE(engine.isValidVoiceHandle(voice));
    engine.setPause(voice, true);
    EXPECT_TRUE(engine.getPause(voice));
    engine.stop(voice);
    EXPECT_FALSE(engine.isValidVoiceHandle(voice));
}

}  // namespace
