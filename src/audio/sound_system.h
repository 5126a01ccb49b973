#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/sound_pack_record.h"
#include "audio/sound_table.h"
#include "core/byte_array.h"
#include "core/locked_text.h"
#include "platform/audio/audio_engine.h"

// The process-wide sound state behind Sound and the sound pack loaders: the
// engine, its 400 sources, the music voices, the sound lock and the records
// read from the pack. Created on first use and never destroyed.
class SoundSystem {
public:
    using EngineFactory = std::function<std::unique_ptr<AudioEngine>()>;
    using Sources = std::array<AudioWave, kSoundCount>;

    static SoundSystem& instance();
    // Discards the whole state, engine included, and starts again from the
    // initial one with engines made by `factory` (null: the output device).
    // Also puts the four settings back to their initial values. For tests;
    // no Sound made before may be used afterwards.
    static void reset(EngineFactory factory);

    // The engine, or null before the first start. Main thread.
    [[nodiscard]] AudioEngine* engine() const { return engine_.get(); }
    // Makes the engine and opens its output; a failure prints the prefix and
    // the code, and the engine stays in use. Main thread.
    void startEngine(const char* errorPrefix);

    // Creates the sources unless they exist; true for the one caller that
    // created them. Any thread.
    [[nodiscard]] bool createSources();
    // The source of a sound index, or null (no sources yet, index out of
    // range).
    [[nodiscard]] AudioWave* source(int32_t index) const;

    // The sound lock: guards musicVoices and every sequence of voice
    // operations. Never held while something that takes it runs.
    std::mutex soundMutex;
    // Handles of the voices started for music rows; may hold ended ones.
    std::vector<VoiceHandle> musicVoices;
    // Removes the first occurrence of a handle; call with the lock held.
    void forgetMusicVoice(VoiceHandle voice);

    // Records read by the pack loader thread; read by the main thread only
    // after the loader has finished.
    std::unique_ptr<std::array<SoundPackRecord, kSoundCount>> records;
    std::atomic<float> loadProgress{0.0f};
    std::atomic<bool> ready{false};

    // The last failure text and the digest, published whole to other threads.
    void setLoadError(const std::string& text);
    [[nodiscard]] std::string loadError() const;
    void setPackDigest(const ByteArray& digest);
    [[nodiscard]] ByteArray packDigest() const;

private:
    explicit SoundSystem(EngineFactory factory);

    EngineFactory factory_;
    std::unique_ptr<AudioEngine> engine_;
    std::mutex sourcesMutex_;
    std::unique_ptr<Sources> sourcesStorage_;
    std::atomic<Sources*> sources_{nullptr};
    LockedText loadError_;
    mutable std::mutex digestMutex_;
    ByteArray packDigest_;
};
