#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_mixer.h"

// The engine on the default audio output device: a mixer run from the
// device's callback thread. The device is asked for 32-bit float samples,
// then for signed 16-bit ones when floats are refused.
class OutputAudioEngine : public AudioEngine {
public:
    OutputAudioEngine();
    ~OutputAudioEngine() override;
    OutputAudioEngine(const OutputAudioEngine&) = delete;
    OutputAudioEngine& operator=(const OutputAudioEngine&) = delete;

    [[nodiscard]] int init(const AudioEngineSettings& settings) override;
    void deinit() override;

    [[nodiscard]] VoiceHandle play(const AudioWave& wave, float volume, bool paused) override;
    void stop(VoiceHandle voice) override;
    void setPause(VoiceHandle voice, bool paused) override;
    [[nodiscard]] bool getPause(VoiceHandle voice) const override;
    void setVolume(VoiceHandle voice, float volume) override;
    void setLooping(VoiceHandle voice, bool looping) override;
    void setProtectVoice(VoiceHandle voice, bool protect) override;
    [[nodiscard]] bool isValidVoiceHandle(VoiceHandle voice) const override;

    // The format the device was opened with (valid after a successful init).
    [[nodiscard]] uint32_t outputRate() const { return mixer_.outputRate(); }
    [[nodiscard]] uint32_t outputChannels() const { return mixer_.outputChannels(); }
    // True when the device took 32-bit floats, false when it fell back to
    // 16-bit samples.
    [[nodiscard]] bool outputIsFloat() const;

private:
    struct Device;

    AudioMixer mixer_;
    std::unique_ptr<Device> device_;
};
