/*
 * Tests the software mixer that sums playing voices into interleaved float or 16-bit output. Each
 * test builds wave data, starts voices with play (giving a volume and a start-paused flag), then
 * calls mix for a number of frames and compares the samples. A table of cases covers summing,
 * volume, pause, looping, the end of a one-shot and rate conversion. Separate tests cover the
 * limiter curve, pause and resume, stale handles, a full voice table, empty sources and 16-bit
 * scaling. The third constructor argument selects the rounded limiter when true and plain clipping
 * at full scale when false.
 */
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRate = 8000;

// The frame count equals the sample count, and the rate is kRate unless another is given.
std::shared_ptr<const AudioWaveData> monoWave(std::vector<float> samples, float rate = kRate) {
    auto wave = std::make_shared<AudioWaveData>();
    wave->sampleRate = rate;
    wave->channels = 1;
    wave->frames = samples.size();
    wave->samples = std::move(samples);
    return wave;
}

// Left channel of `frames` mixed stereo frames.
std::vector<float> mixLeft(AudioMixer& mixer, size_t frames) {
    // The buffer is filled with 99 first, so a frame the mixer does not write shows up as a wrong
    // value instead of passing as silence.
    std::vector<float> out(frames * 2, 99.0f);
    mixer.mix(out.data(), frames);
    std::vector<float> left;
    for (size_t f = 0; f < frames; ++f) {
        EXPECT_FLOAT_EQ(out[2 * f], out[2 * f + 1]) << "mono voices reach both sides alike";
        left.push_back(out[2 * f]);
    }
    return left;
}

struct VoiceSetup {
    std::vector<float> samples;
    float volume = 1.0f;
    bool looping = false;
    bool paused = false;
    // Source rate of the wave; a rate different from kRate makes the mixer resample.
    float rate = kRate;
};

struct MixCase {
    const char* name;
    friend void PrintTo(const MixCase& c, std::ostream* os) { *os << c.name; }
    std::vector<VoiceSetup> voices;
    std::vector<float> expected;  // left channel, one value per output frame
};

// roundOff(1.5): 0.75 + 0.25 * tanh(3).
constexpr float kRoundedOneAndAHalf = 0.998763f;

// Expected values are plain sums, e.g. 0.25 + 0.125 = 0.375 and 0.25 + 0.375 = 0.625; in the
// second case 0.75 - 0.75 = 0 needs no rounding while 1.5 does. In the half-rate case each source
// frame spans two output frames, so positions 0, 0.5, 1 and 1.5 read 0, 0.25, 0.5 and 0.5 (the
// last held), and at position 2 the wave has ended.
const std::vector<MixCase> kMixCases = {
    {"twoVoicesAddBelowTheKnee",
     {{{0.25f, 0.25f, 0.25f}}, {{0.125f, 0.375f, 0.0f}}},
     {0.375f, 0.625f, 0.25f}},
    {"twoVoicesOverFullScaleAreRoundedOffBelowOne",
     {{{0.75f, 0.75f}}, {{0.75f, -0.75f}}},
     {kRoundedOneAndAHalf, 0.0f}},
    {"volumeScalesTheSamples", {{{0.5f, -0.5f}, 0.5f}}, {0.25f, -0.25f}},
    {"volumeZeroIsSilent", {{{0.5f, 0.5f}, 0.0f}}, {0.0f, 0.0f}},
    {"pausedVoiceIsSilent", {{{0.5f, 0.5f}, 1.0f, false, true}}, {0.0f, 0.0f}},
    {"loopingWaveWraps",
     {{{0.125f, 0.25f, 0.375f}, 1.0f, true}},
     {0.125f, 0.25f, 0.375f, 0.125f, 0.25f, 0.375f, 0.125f}},
    {"oneShotEndsInSilence", {{{0.125f, 0.25f, 0.375f}}}, {0.125f, 0.25f, 0.375f, 0.0f, 0.0f}},
    {"halfRateSourceIsInterpolated",
     {{{0.0f, 0.5f}, 1.0f, false, false, kRate / 2.0f}},
     {0.0f, 0.25f, 0.5f, 0.5f, 0.0f}},
};

class MixerTable : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixerTable, mixesVoicesIntoTheOutput) {
    const MixCase& c = GetParam();
    AudioMixer mixer(kRate, 2, true);
    for (const VoiceSetup& v : c.voices) {
        // setLooping reaches a voice that is already playing; no mix runs between play and this
        // call.
        const VoiceHandle h = mixer.play(monoWave(v.samples, v.rate), v.volume, v.paused);
        ASSERT_TRUE(mixer.isValidVoiceHandle(h));
        mixer.setLooping(h, v.looping);
    }
    const std::vector<float> left = mixLeft(mixer, c.expected.size());
    for (size_t f = 0; f < c.expected.size(); ++f) {
        EXPECT_NEAR(left[f], c.expected[f], 1e-5f) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Audio, MixerTable, ::testing::ValuesIn(kMixCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(AudioMixer, roundOffIsUnityBelowTheKneeAndNeverReachesBeyondFullScale) {
    EXPECT_FLOAT_EQ(AudioMixer::roundOff(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(AudioMixer::roundOff(-0.75f), -0.75f);
    // The scan starts at 0.75, where the identity range ends. It checks that the curve never
    // drops, never passes 1, and is odd, meaning roundOff(-x) is -roundOff(x).
    float previous = 0.75f;
    for (float x = 0.8f; x < 8.0f; x += 0.05f) {
        const float y = AudioMixer::roundOff(x);
        EXPECT_GE(y, previous) << x;
        EXPECT_LE(y, 1.0f) << x;
        EXPECT_FLOAT_EQ(AudioMixer::roundOff(-x), -y);
        previous = y;
    }
}

TEST(AudioMixer, hardClippingCutsAtFullScale) {
    AudioMixer mixer(kRate, 2, false);
    (void)mixer.play(monoWave({0.75f}), 1.0f, false);
    (void)mixer.play(monoWave({0.75f}), 1.0f, false);
    // Without the limiter, 0.75 + 0.75 = 1.5 is cut to exactly 1.0.
    EXPECT_FLOAT_EQ(mixLeft(mixer, 1)[0], 1.0f);
}

TEST(AudioMixer, pausedVoiceResumesWhereItStopped) {
    AudioMixer mixer(kRate, 2, true);
    const VoiceHandle h = mixer.play(monoWave({0.125f, 0.25f, 0.375f, 0.5f}), 1.0f, false);
    EXPECT_EQ(mixLeft(mixer, 2), (std::vector<float>{0.125f, 0.25f}));
    mixer.setPause(h, true);
    EXPECT_TRUE(mixer.getPause(h));
    // While paused, the voice outputs silence but keeps its position and its handle.
    EXPECT_EQ(mixLeft(mixer, 3), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(mixer.isValidVoiceHandle(h));
    mixer.setPause(h, false);
    // Playback resumes at the third sample. After the fourth, the one-shot ends and the last frame
    // is silent.
    EXPECT_EQ(mixLeft(mixer, 3), (std::vector<float>{0.375f, 0.5f, 0.0f}));
    EXPECT_FALSE(mixer.isValidVoiceHandle(h)) << "a finished one-shot voice ends";
    EXPECT_FALSE(mixer.getPause(h));
}

TEST(AudioMixer, stereoSourceKeepsItsSidesAndMonoOutputAveragesThem) {
    auto wave = std::make_shared<AudioWaveData>();
    wave->sampleRate = kRate;
    wave->channels = 2;
    wave->frames = 2;
    wave->samples = {0.25f, 0.5f, -0.25f, 0.0f};  // left, left, right, right
    AudioMixer stereo(kRate, 2, true);
    (void)stereo.play(wave, 1.0f, false);
    std::vector<float> out(4);
    stereo.mix(out.data(), 2);
    // Output is interleaved per frame: left then right of frame 0 (0.25, -0.25), then of frame 1
    // (0.5, 0.0).
    EXPECT_EQ(out, (std::vector<float>{0.25f, -0.25f, 0.5f, 0.0f}));

    AudioMixer mono(kRate, 1, true);
    (void)mono.play(wave, 1.0f, false);
    std::vector<float> single(2);
    mono.mix(single.data(), 2);
    // Mono output is the mean of the two sides: (0.25 - 0.25) / 2 = 0 and (0.5 + 0) / 2 = 0.25.
    EXPECT_EQ(single, (std::vector<float>{0.0f, 0.25f}));
}

TEST(AudioMixer, stoppedVoiceIsSilentAndItsHandleStaysInvalidAfterSlotReuse) {
    AudioMixer mixer(kRate, 2, true);
    const VoiceHandle first = mixer.play(monoWave({0.5f, 0.5f}), 1.0f, false);
    mixer.stop(first);
    EXPECT_FALSE(mixer.isValidVoiceHandle(first));
    EXPECT_EQ(mixLeft(mixer, 1)[0], 0.0f);
    const VoiceHandle second = mixer.play(monoWave({0.5f, 0.5f}), 1.0f, false);
    // The new voice may reuse the stopped voice's slot, but its handle differs, so the stale
    // handle matches nothing.
    EXPECT_NE(second, first);
    EXPECT_FALSE(mixer.isValidVoiceHandle(first));
    EXPECT_TRUE(mixer.isValidVoiceHandle(second));
    mixer.setVolume(first, 0.0f);  // must not reach the slot's new voice
    EXPECT_FLOAT_EQ(mixLeft(mixer, 1)[0], 0.5f);
}

TEST(AudioMixer, fullTableTakesOverTheOldestUnprotectedVoiceOrReportsNoFreeVoice) {
    AudioMixer mixer(kRate, 2, true);
    std::vector<VoiceHandle> handles;
    for (size_t i = 0; i < AudioMixer::kMaxVoices; ++i) {
        handles.push_back(mixer.play(monoWave({0.0f, 0.0f}), 1.0f, false));
        ASSERT_NE(handles.back(), kNoFreeVoice);
        ASSERT_NE(handles.back(), 0u);
    }
    mixer.setProtectVoice(handles[0], true);
    // With every slot in use, a new play takes over the oldest voice that is not protected.
    // handles[0] is protected, so handles[1] is the one replaced.
    const VoiceHandle taken = mixer.play(monoWave({0.0f}), 1.0f, false);
    EXPECT_TRUE(mixer.isValidVoiceHandle(taken));
    EXPECT_TRUE(mixer.isValidVoiceHandle(handles[0])) << "protected voices are kept";
    EXPECT_FALSE(mixer.isValidVoiceHandle(handles[1])) << "the oldest unprotected one goes";

    for (VoiceHandle h : handles) {
        mixer.setProtectVoice(h, true);
    }
    mixer.setProtectVoice(taken, true);
    // Once every voice is protected, play returns kNoFreeVoice and the table stays full.
    EXPECT_EQ(mixer.play(monoWave({0.0f}), 1.0f, false), kNoFreeVoice);
    EXPECT_EQ(mixer.activeVoiceCount(), AudioMixer::kMaxVoices);
}

TEST(AudioMixer, emptySourceGivesAHandleThatIsAlreadyInvalid) {
    AudioMixer mixer(kRate, 2, true);
    // A null wave still gets a handle different from kNoFreeVoice, but no voice plays behind it.
    const VoiceHandle h = mixer.play(nullptr, 1.0f, false);
    EXPECT_NE(h, kNoFreeVoice);
    EXPECT_FALSE(mixer.isValidVoiceHandle(h));
    EXPECT_EQ(mixer.activeVoiceCount(), 0u);
}

}  // namespace

namespace {

TEST(AudioMixer, sixteenBitOutputScalesFullScaleAndSpansManyChunks) {
    AudioMixer mixer(kRate, 2, false);
    std::vector<float> samples(5000, 0.5f);
    samples[0] = 1.0f;
    samples[1] = -1.0f;
    samples[4999] = -0.25f;
    (void)mixer.play(monoWave(samples), 1.0f, false);
    (void)mixer.play(monoWave({0.5f}), 1.0f, false);  // clips the first frame
    // Frame 0 sums 1.0 and 0.5 and clips to full scale. The 7s mark output that the mixer must
    // overwrite.
    std::vector<int16_t> out(2 * 5001, 7);
    mixer.mix(out.data(), 5001);
    // Full scale maps to ±32767, and values round to the nearest integer: 0.5 * 32767 = 16383.5
    // gives 16384, and -0.25 * 32767 = -8191.75 gives -8192.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 32767);
    EXPECT_EQ(out[2], -32767);
    EXPECT_EQ(out[4], 16384);
    // Frames far into the call, 3000 and 4999, must still read the matching source positions.
    EXPECT_EQ(out[2 * 3000 + 1], 16384);
    EXPECT_EQ(out[2 * 4999], -8192);
    // Frame 5000 lies past the 5000-frame wave, so it must come out as 0, not the 7 left in the
    // buffer.
    EXPECT_EQ(out[2 * 5000], 0);
    EXPECT_EQ(out[2 * 5000 + 1], 0);
}

}  // namespace
