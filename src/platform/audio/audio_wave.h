#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Results of the audio engine's operations: 0 is success, anything else an
// error code that callers print in decimal.
inline constexpr int kAudioOk = 0;
inline constexpr int kAudioInvalidParameter = 1;
inline constexpr int kAudioOutputUnavailable = 2;
inline constexpr int kAudioOutOfMemory = 3;

// Immutable decoded samples of one sound. Voices hold a reference, so a wave
// can be refilled while an older copy is still being mixed.
struct AudioWaveData {
    float sampleRate = 0.0f;  // frames per second
    uint32_t channels = 0;
    uint64_t frames = 0;
    // Planar: all frames of channel 0, then all of channel 1, ...; each value
    // in [-1, 1).
    std::vector<float> samples;

    [[nodiscard]] float sample(uint32_t channel, uint64_t frame) const {
        return samples[channel * frames + frame];
    }
};

// A playable sound source, filled from signed 16-bit PCM. Thread-safe: the
// data pointer is swapped under a small lock.
class AudioWave {
public:
    // pcm: sampleCount signed 16-bit little-endian samples (all channels
    // together), channel after channel. The samples are copied. Returns
    // kAudioOk, or kAudioInvalidParameter for no data, a count of 0, a rate
    // that is not a positive finite number or 0 channels, or
    // kAudioOutOfMemory.
    [[nodiscard]] int loadRawWave16(const void* pcm, uint64_t sampleCount, float sampleRate,
                                    uint32_t channels);

    // The current samples, or null before the first successful load.
    [[nodiscard]] std::shared_ptr<const AudioWaveData> data() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const AudioWaveData> data_;
};
