/*
 * Connects an AudioMixer to an SDL audio device. init opens the default output, asking for 32-bit
 * floats and falling back to signed 16-bit samples. The Device struct carries the mixer pointer
 * and the obtained format to the callback, which SDL runs on its own thread. Every voice call
 * forwards straight to the mixer, which does its own locking, so these calls work whether or not a
 * device is open. deinit closes the device before freeing Device, then ends every voice.
 */
#include "platform/audio/output_audio_engine.h"

#include <SDL.h>

#include <algorithm>

namespace {

// Used when the caller leaves the rate or buffer to the device: a common
// hardware rate and a buffer of about 23 ms at that rate.
constexpr int kDefaultRate = 44100;
constexpr int kDefaultBufferFrames = 1024;

}  // namespace

struct OutputAudioEngine::Device {
    AudioMixer* mixer = nullptr;
    SDL_AudioDeviceID id = 0;
    bool isFloat = true;
    uint32_t channels = 2;

    // SDL passes back the userdata set in init, which is the Device itself.
    static void SDLCALL callback(void* user, Uint8* stream, int length) {
        static_cast<Device*>(user)->fill(stream, length);
    }

    // length is in bytes: an 8192-byte float stereo buffer is 8192 / (4 * 2) = 1024 frames.
    void fill(Uint8* stream, int length) {
        if (isFloat) {
            mixer->mix(reinterpret_cast<float*>(stream),
                       static_cast<size_t>(length) / (sizeof(float) * channels));
        } else {
            mixer->mix(reinterpret_cast<int16_t*>(stream),
                       static_cast<size_t>(length) / (sizeof(int16_t) * channels));
        }
    }
};

OutputAudioEngine::OutputAudioEngine() : mixer_(kDefaultRate, 2, true) {}

OutputAudioEngine::~OutputAudioEngine() {
    deinit();
}

int OutputAudioEngine::init(const AudioEngineSettings& settings) {
    // Rejected before any open device is touched, so a bad call leaves a running output as it is.
    if (settings.channels < 1 || settings.channels > 2) {
        return kAudioInvalidParameter;
    }
    deinit();
    // Configured before the open, so the mixer holds the requested format even when opening fails.
    mixer_.configure(settings.sampleRate == 0 ? kDefaultRate : settings.sampleRate,
                     settings.channels, settings.roundOffClipping);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return kAudioOutputUnavailable;
    }
    auto device = std::make_unique<Device>();
    device->mixer = &mixer_;

    SDL_AudioSpec want{};
    want.freq = settings.sampleRate == 0 ? kDefaultRate : static_cast<int>(settings.sampleRate);
    want.channels = static_cast<Uint8>(settings.channels);
    // Capped at 32768 so the value fits the 16-bit field.
    want.samples = static_cast<Uint16>(
        settings.bufferFrames == 0 ? kDefaultBufferFrames : std::min(settings.bufferFrames, 32768u));
    want.callback = &Device::callback;
    want.userdata = device.get();
    // The device may change the rate or the buffer size only where the caller left it at 0.
    int allowed = 0;
    if (settings.sampleRate == 0) {
        allowed |= SDL_AUDIO_ALLOW_FREQUENCY_CHANGE;
    }
    if (settings.bufferFrames == 0) {
        allowed |= SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
    }

    SDL_AudioSpec have{};
    want.format = AUDIO_F32SYS;
    device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed);
    if (device->id == 0) {
        want.format = AUDIO_S16SYS;
        device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed);
    }
    if (device->id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return kAudioOutputUnavailable;
    }
    // The mixer is set to what the device actually gave, since the callback derives frame counts
    // from these channels and the mixer steps voices by its own rate.
    device->isFloat = have.format == AUDIO_F32SYS;
    device->channels = have.channels;
    mixer_.configure(static_cast<uint32_t>(have.freq), have.channels, settings.roundOffClipping);
    device_ = std::move(device);
    // The callback starts only after device_ owns the Device whose pointer SDL holds; moving the
    // unique_ptr keeps the same address.
    SDL_PauseAudioDevice(device_->id, 0);
    return kAudioOk;
}

void OutputAudioEngine::deinit() {
    if (device_) {
        // Closing first stops the callbacks that use the Device before it is freed.
        SDL_CloseAudioDevice(device_->id);
        device_.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Runs even without a device, so every handle becomes invalid.
    mixer_.stopAll();
}

bool OutputAudioEngine::outputIsFloat() const {
    return device_ && device_->isFloat;
}

VoiceHandle OutputAudioEngine::play(const AudioWave& wave, float volume, bool paused) {
    return mixer_.play(wave.data(), volume, paused);
}

void OutputAudioEngine::stop(VoiceHandle voice) {
    mixer_.stop(voice);
}

void OutputAudioEngine::setPause(VoiceHandle voice, bool paused) {
    mixer_.setPause(voice, paused);
}

bool OutputAudioEngine::getPause(VoiceHandle voice) const {
    return mixer_.getPause(voice);
}

void OutputAudioEngine::setVolume(VoiceHandle voice, float volume) {
    mixer_.setVolume(voice, volume);
}

void OutputAudioEngine::setLooping(VoiceHandle voice, bool looping) {
    mixer_.setLooping(voice, looping);
}

void OutputAudioEngine::setProtectVoice(VoiceHandle voice, bool protect) {
    mixer_.setProtectVoice(voice, protect);
}

bool OutputAudioEngine::isValidVoiceHandle(VoiceHandle voice) const {
    return mixer_.isValidVoiceHandle(voice);
}

std::unique_ptr<AudioEngine> makeOutputAudioEngine() {
    return std::make_unique<OutputAudioEngine>();
}
