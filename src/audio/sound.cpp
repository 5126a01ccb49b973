/*
 * Plays one row of the sound table through the shared SoundSystem engine and keeps the global
 * sound and music switches and volumes. A Sound holds a table index, that row's wave source and at
 * most one voice handle. select picks the row, play starts a voice after stopping the previous
 * one, and stop ends it. Music voices are recorded in the system's musicVoices so that
 * setMusicEnabled can pause or resume them and relevelMusic can change their volume. play, stop
 * and the music setters do their engine work under the system's soundMutex.
 */
#include "audio/sound.h"

#include <iostream>

#include "audio/sound_pack.h"
#include "audio/sound_system.h"
#include "audio/sound_table.h"
#include "core/config_mgr.h"

bool soundEnabled = true;
bool musicEnabled = true;
float soundVolume = 0.5f;
float musicVolume = 0.5f;

namespace {

// Engine volume = scale x row volume x category volume x 2, so the default
// category volume of 0.5 plays a row as recorded.
constexpr float kCategoryGain = 2.0f;

}  // namespace

// With no engine yet, the settings are read from the config and the sound pack is loaded before
// the row is selected.
Sound::Sound(int32_t index, bool noProtectVoice) : noProtect(noProtectVoice) {
    if (SoundSystem::instance().engine() == nullptr) {
        refreshSoundSettings();
        loadSoundPackDirect();
    }
    select(index);
}

void Sound::select(int32_t index) {
    SoundSystem& system = SoundSystem::instance();
    // An index outside the table is reported and the current row and voice are kept.
    if (index < 0 || index >= kSoundCount) {
        std::cerr << "error changing to invalid sound " << index << '\n';
        return;
    }
    AudioWave* const wanted = system.source(index);
    // Reselecting the same row with the same source does nothing, so a playing voice keeps
    // sounding.
    if (index == soundIndex && source != nullptr && source == wanted) {
        return;
    }
    AudioEngine* const engine = system.engine();
    // A live voice of the old row is stopped first. stop takes soundMutex itself, so it runs
    // before this method locks.
    if (voiceHandle && engine != nullptr && engine->isValidVoiceHandle(*voiceHandle)) {
        stop();
    }
    std::lock_guard lock(system.soundMutex);
    soundIndex = index;
    source = wanted;
}

void Sound::play(bool loop, float scale) {
    const SoundEntry& row = soundTable[static_cast<size_t>(soundIndex)];
    // Music rows use musicVolume and play even while sound effects are off; other rows return at
    // once when soundEnabled is false.
    float category = musicVolume;
    if (!row.isMusic) {
        if (!soundEnabled) {
            return;
        }
        category = soundVolume;
    }
    SoundSystem& system = SoundSystem::instance();
    std::lock_guard lock(system.soundMutex);
    AudioEngine* const engine = system.engine();
    if (source == nullptr || engine == nullptr) {
        return;
    }
    if (voiceHandle) {
        if (engine->isValidVoiceHandle(*voiceHandle)) {
            engine->stop(*voiceHandle);
        }
        // A voice that was stopped or has ended is no music voice any more.
        system.forgetMusicVoice(*voiceHandle);
        voiceHandle.reset();
    }
    // Music is started paused while music is off, so it resumes where the
    // setting is turned on; starting it paused keeps it from sounding at all
    // in between.
    const bool startPaused = row.isMusic && !musicEnabled;
    const VoiceHandle handle =
        engine->play(*source, scale * row.volume * category * kCategoryGain, startPaused);
    voiceHandle = handle;
    // When the engine hands back kNoFreeVoice, the voice is neither protected nor looped and only
    // an error is printed.
    if (!noProtect) {
        if (handle == kNoFreeVoice) {
            std::cerr << "error prior to locking/looping sound\n";
        } else {
            engine->setProtectVoice(handle, true);
            if (loop) {
                engine->setLooping(handle, true);
            }
        }
    } else if (loop) {
        if (handle == kNoFreeVoice) {
            std::cerr << "error prior to locking/looping sound\n";
        } else {
            engine->setLooping(handle, true);
        }
    }
    if (row.isMusic) {
        system.musicVoices.push_back(handle);
    }
}

void Sound::stop() {
    SoundSystem& system = SoundSystem::instance();
    std::lock_guard lock(system.soundMutex);
    AudioEngine* const engine = system.engine();
    if (source == nullptr || engine == nullptr || !voiceHandle) {
        return;
    }
    if (engine->isValidVoiceHandle(*voiceHandle)) {
        if (engine->getPause(*voiceHandle)) {
            engine->setPause(*voiceHandle, false);
        }
        engine->stop(*voiceHandle);
    }
    system.forgetMusicVoice(*voiceHandle);
    voiceHandle.reset();
}

bool Sound::isPlaying() const {
    const AudioEngine* const engine = SoundSystem::instance().engine();
    if (!voiceHandle || engine == nullptr) {
        return false;
    }
    // A voice that is paused, such as music while music is off, counts as not playing.
    return engine->isValidVoiceHandle(*voiceHandle) && !engine->getPause(*voiceHandle);
}

void setSoundEnabled(bool enabled) {
    soundEnabled = enabled;
}

void setSoundVolume(float volume) {
    soundVolume = volume;
}

void setMusicEnabled(bool enabled) {
    SoundSystem& system = SoundSystem::instance();
    {
        std::lock_guard lock(system.soundMutex);
        // Voices are paused or resumed only when the switch actually changes; the flag itself is
        // stored after the lock is released.
        if (AudioEngine* const engine = system.engine(); engine != nullptr &&
                                                         musicEnabled != enabled) {
            for (const VoiceHandle voice : system.musicVoices) {
                if (engine->isValidVoiceHandle(voice)) {
                    engine->setPause(voice, !enabled);
                }
            }
        }
    }
    musicEnabled = enabled;
}

namespace {

void relevelMusic(SoundSystem& system, float volume) {
    std::lock_guard lock(system.soundMutex);
    AudioEngine* const engine = system.engine();
    if (engine == nullptr) {
        return;
    }
    for (const VoiceHandle voice : system.musicVoices) {
        if (engine->isValidVoiceHandle(voice)) {
            // Music voices are set to kCategoryGain x volume, without the row volume or play
            // scale, so a volume of 0.5 gives an engine volume of 1.0.
            engine->setVolume(voice, kCategoryGain * volume);
        }
    }
}

}  // namespace

void setMusicVolume(float volume) {
    musicVolume = volume;
    relevelMusic(SoundSystem::instance(), volume);
}

void refreshSoundSettings() {
    ConfigMgr* const config = ConfigMgr::getInstance();
    musicEnabled = config->getFlag(ConfigKey::MUSIC_ENABLED);
    soundEnabled = config->getFlag(ConfigKey::SOUND_ENABLED);
    musicVolume = config->getFloat(ConfigKey::MUSIC_VOLUME);
    relevelMusic(SoundSystem::instance(), musicVolume);
    soundVolume = config->getFloat(ConfigKey::SOUND_VOLUME);
}
