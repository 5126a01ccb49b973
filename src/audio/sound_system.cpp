/*
 * Holds the one process-wide sound state: instance() makes it on first use, and reset() swaps in a
 * new one for tests. The loader thread and the main thread meet here. createSources lets exactly
 * one caller build the 400 sources and publishes them through an atomic pointer, while the load
 * error and the digest sit behind their own locks.
 */
#include "audio/sound_system.h"

#include <algorithm>
#include <iostream>

#include "audio/sound.h"

namespace {

// Replaced, never freed while the process runs: Sound objects and the
// settings dialog reach it from anywhere on the main thread.
SoundSystem* current = nullptr;

}  // namespace

SoundSystem::SoundSystem(EngineFactory factory) : factory_(std::move(factory)) {
    if (!factory_) {
        factory_ = [] { return makeOutputAudioEngine(); };
    }
}

SoundSystem& SoundSystem::instance() {
    // The first call may come from the loader thread and the main thread at
    // once; a local static's initialisation is made only once.
    static const bool created = [] {
        if (current == nullptr) {
            current = new SoundSystem(nullptr);
        }
        return true;
    }();
    (void)created;
    return *current;
}

// Runs instance() first, so its one-time creation can never replace the object made here
// afterwards.
void SoundSystem::reset(EngineFactory factory) {
    (void)instance();
    delete current;
    current = new SoundSystem(std::move(factory));
    soundEnabled = true;
    musicEnabled = true;
    soundVolume = 0.5f;
    musicVolume = 0.5f;
}

void SoundSystem::startEngine(const char* errorPrefix) {
    // Any previous engine is destroyed when the new one takes its place.
    engine_ = factory_();
    AudioEngineSettings settings;
    settings.roundOffClipping = true;
    settings.sampleRate = 0;
    settings.bufferFrames = 0;
    settings.channels = 2;
    const int result = engine_->init(settings);
    if (result != kAudioOk) {
        std::cerr << errorPrefix << result << '\n';
    }
}

bool SoundSystem::createSources() {
    std::lock_guard lock(sourcesMutex_);
    if (sourcesStorage_) {
        return false;
    }
    sourcesStorage_ = std::make_unique<Sources>();
    // This release store pairs with the acquire load in source(), so a thread that sees the
    // pointer also sees the fully built array.
    sources_.store(sourcesStorage_.get(), std::memory_order_release);
    return true;
}

AudioWave* SoundSystem::source(int32_t index) const {
    Sources* sources = sources_.load(std::memory_order_acquire);
    if (sources == nullptr || index < 0 || index >= kSoundCount) {
        return nullptr;
    }
    return &(*sources)[static_cast<size_t>(index)];
}

void SoundSystem::forgetMusicVoice(VoiceHandle voice) {
    // Only the first match is removed; a handle stored twice stays in the list once.
    const auto it = std::find(musicVoices.begin(), musicVoices.end(), voice);
    if (it != musicVoices.end()) {
        musicVoices.erase(it);
    }
}

void SoundSystem::setLoadError(const std::string& text) {
    loadError_.set(text);
}

std::string SoundSystem::loadError() const {
    return loadError_.get();
}

void SoundSystem::setPackDigest(const ByteArray& digest) {
    std::lock_guard lock(digestMutex_);
    packDigest_ = digest;
}

ByteArray SoundSystem::packDigest() const {
    std::lock_guard lock(digestMutex_);
    return packDigest_;
}
