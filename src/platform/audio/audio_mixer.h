#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/audio/audio_engine.h"

// The voice table and the mixing arithmetic of the engine, free of any
// output device so it can be driven buffer by buffer. Thread-safe: control
// calls and mix may come from different threads.
class AudioMixer {
public:
    static constexpr size_t kMaxVoices = 64;

    AudioMixer(uint32_t outputRate, uint32_t outputChannels, bool roundOffClipping);

    // Changes the output format; voices keep playing at their own pitch.
    void configure(uint32_t outputRate, uint32_t outputChannels, bool roundOffClipping);
    [[nodiscard]] uint32_t outputRate() const;
    [[nodiscard]] uint32_t outputChannels() const;

    [[nodiscard]] VoiceHandle play(std::shared_ptr<const AudioWaveData> wave, float volume,
                                   bool paused);
    void stop(VoiceHandle voice);
    void stopAll();
    void setPause(VoiceHandle voice, bool paused);
    [[nodiscard]] bool getPause(VoiceHandle voice) const;
    void setVolume(VoiceHandle voice, float volume);
    void setLooping(VoiceHandle voice, bool looping);
    void setProtectVoice(VoiceHandle voice, bool protect);
    [[nodiscard]] bool isValidVoiceHandle(VoiceHandle voice) const;
    [[nodiscard]] size_t activeVoiceCount() const;

    // Writes `frames` interleaved output frames (frames x outputChannels
    // floats in [-1, 1]) and advances every unpaused voice. Voices that reach
    // their end without looping end and free their slot.
    void mix(float* out, size_t frames);
    // The same as signed 16-bit samples, for devices that refuse floats.
    // Only one thread may call it at a time (it mixes through a scratch
    // buffer).
    void mix(int16_t* out, size_t frames);

    // The limiter used with round-off clipping: unity gain below 0.75, then
    // bending smoothly towards full scale, never beyond it.
    [[nodiscard]] static float roundOff(float sample);

private:
    struct Voice {
        bool active = false;
        bool paused = false;
        bool looping = false;
        bool protect = false;
        float volume = 1.0f;
        double position = 0.0;  // in source frames
        uint32_t generation = 0;
        uint64_t startOrder = 0;
        std::shared_ptr<const AudioWaveData> wave;
    };

    Voice* find(VoiceHandle voice);
    const Voice* find(VoiceHandle voice) const;
    void mixVoice(Voice& voice, float* out, size_t frames, uint32_t channels, uint32_t rate);

    mutable std::mutex mutex_;
    uint32_t outputRate_;
    uint32_t outputChannels_;
    bool roundOffClipping_;
    uint64_t startCounter_ = 0;
    std::array<Voice, kMaxVoices> voices_;
    std::array<float, 2048> scratch_{};  // 16-bit output: floats mixed before conversion
};
