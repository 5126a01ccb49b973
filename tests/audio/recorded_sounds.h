#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/recording_audio_engine.h"
#include "audio/sound.h"
#include "audio/sound_system.h"
#include "audio/sound_table.h"

// The sound system on a recording engine for the length of a test, whose
// voices tell which sound index they play and at what volume scale.
class RecordedSounds {
public:
    void start() {
        SoundSystem::reset([this] {
            auto made = std::make_unique<RecordingAudioEngine>();
            engine = made.get();
            return made;
        });
        ASSERT_TRUE(SoundSystem::instance().createSources());
        SoundSystem::instance().startEngine("test start: ");
        ASSERT_NE(engine, nullptr);
    }
    static void stop() { SoundSystem::reset(nullptr); }

    // The sound index of every voice started so far, in order.
    [[nodiscard]] std::vector<int32_t> playedIndexes() const {
        std::vector<int32_t> played;
        for (const auto& [handle, voice] : engine->voices) {
            for (int32_t i = 0; i < kSoundCount; ++i) {
                if (SoundSystem::instance().source(i) == voice.wave) {
                    played.push_back(i);
                    break;
                }
            }
        }
        return played;
    }

    // The scale a voice was started with, from its volume.
    [[nodiscard]] static float scaleOf(const RecordingAudioEngine::Voice& voice, int32_t index) {
        return voice.volume / (soundTable[static_cast<size_t>(index)].volume * soundVolume * 2.0f);
    }

    RecordingAudioEngine* engine = nullptr;
};
