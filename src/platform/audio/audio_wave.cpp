/*
 * Decodes 16-bit PCM into a fresh AudioWaveData and swaps it in under the lock; voices that took
 * the older pointer through data() keep it alive.
 */
#include "platform/audio/audio_wave.h"

#include <cmath>
#include <new>

int AudioWave::loadRawWave16(const void* pcm, uint64_t sampleCount, float sampleRate,
                             uint32_t channels) {
    if (pcm == nullptr || sampleCount == 0 || !std::isfinite(sampleRate) || sampleRate <= 0.0f ||
        channels == 0) {
        return kAudioInvalidParameter;
    }
    // Integer division drops the remainder: 5 samples in 2 channels give 2 frames, and only 4
    // samples are read.
    const uint64_t frames = sampleCount / channels;
    if (frames == 0) {
        return kAudioInvalidParameter;
    }
    std::shared_ptr<AudioWaveData> wave;
    try {
        wave = std::make_shared<AudioWaveData>();
        wave->samples.resize(frames * channels);
    } catch (const std::bad_alloc&) {
        return kAudioOutOfMemory;
    } catch (const std::length_error&) {
        return kAudioOutOfMemory;
    }
    wave->sampleRate = sampleRate;
    wave->channels = channels;
    wave->frames = frames;
    // Planar input: a trailing partial frame (count not a multiple of the
    // channel count) belongs to the last channel and is dropped with it.
    const auto* bytes = static_cast<const uint8_t*>(pcm);
    for (uint64_t i = 0; i < frames * channels; ++i) {
        // The bytes are joined low byte first by hand, so the result is the same on any host byte
        // order.
        const auto value = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i]) |
                                                static_cast<uint16_t>(bytes[2 * i + 1] << 8));
        // Dividing by 32768 maps -32768 to -1.0 and 32767 to just under 1.
        wave->samples[i] = static_cast<float>(value) / 32768.0f;
    }
    // Only the swap is locked; decoding runs without the lock.
    std::lock_guard lock(mutex_);
    data_ = std::move(wave);
    return kAudioOk;
}

std::shared_ptr<const AudioWaveData> AudioWave::data() const {
    std::lock_guard lock(mutex_);
    return data_;
}
