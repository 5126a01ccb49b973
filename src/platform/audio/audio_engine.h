#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/audio_wave.h"

// Names one playing voice. Handles of ended or stopped voices stay invalid
// for good (a slot's reuse gets a new handle).
using VoiceHandle = uint32_t;

// What play returns when every voice is busy and protected.
inline constexpr VoiceHandle kNoFreeVoice = 7;

struct AudioEngineSettings {
    // Soft-limit the mix near full scale instead of cutting it off hard.
    bool roundOffClipping = true;
    uint32_t sampleRate = 0;    // output frames per second; 0 lets the device choose
    uint32_t bufferFrames = 0;  // frames per device buffer; 0 lets the device choose
    uint32_t channels = 2;      // output channels, 1 or 2
};

// The audio engine: mixes voices of waves on its own output thread. Every
// operation is thread-safe. Operations on an invalid handle do nothing and
// queries on one report false.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // Opens the output. Returns kAudioOk or an error code; after an error the
    // engine still accepts every call, it just produces no sound.
    [[nodiscard]] virtual int init(const AudioEngineSettings& settings) = 0;
    // Closes the output and ends every voice.
    virtual void deinit() = 0;

    // Starts the wave at the given volume (1 = as recorded). Returns the new
    // voice's handle, or kNoFreeVoice. When all voices are busy the oldest
    // unprotected one is taken over.
    [[nodiscard]] virtual VoiceHandle play(const AudioWave& wave, float volume, bool paused) = 0;
    virtual void stop(VoiceHandle voice) = 0;
    virtual void setPause(VoiceHandle voice, bool paused) = 0;
    [[nodiscard]] virtual bool getPause(VoiceHandle voice) const = 0;
    virtual void setVolume(VoiceHandle voice, float volume) = 0;
    virtual void setLooping(VoiceHandle voice, bool looping) = 0;
    // A protected voice is never taken over for a new one.
    virtual void setProtectVoice(VoiceHandle voice, bool protect) = 0;
    [[nodiscard]] virtual bool isValidVoiceHandle(VoiceHandle voice) const = 0;
};

// The engine on the machine's default audio output device.
std::unique_ptr<AudioEngine> makeOutputAudioEngine();
