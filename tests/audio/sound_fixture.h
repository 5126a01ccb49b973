#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "audio/recording_audio_engine.h"
#include "audio/sound_system.h"
#include "core/config_mgr.h"

// A fresh sound state per test whose engines are recording ones, with the
// four sound settings at their defaults in the configuration.
class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SoundSystem::reset([this] {
            auto made = std::make_unique<RecordingAudioEngine>();
            engine = made.get();
            ++enginesMade;
            made->initResult = nextInitResult;
            return made;
        });
        ConfigMgr* config = ConfigMgr::getInstance();
        for (ConfigKey key : {ConfigKey::SOUND_ENABLED, ConfigKey::MUSIC_ENABLED,
                              ConfigKey::SOUND_VOLUME, ConfigKey::MUSIC_VOLUME}) {
            config->setValue(key, config->getDefault(key), false);
        }
    }

    void TearDown() override { SoundSystem::reset(nullptr); }

    // Engine started and sources made, as after loading (sources stay empty:
    // the recording engine does not look into them).
    void startEngine() {
        ASSERT_TRUE(SoundSystem::instance().createSources());
        SoundSystem::instance().startEngine("test start: ");
        ASSERT_NE(engine, nullptr);
    }

    RecordingAudioEngine* engine = nullptr;
    int enginesMade = 0;
    int nextInitResult = kAudioOk;
};
