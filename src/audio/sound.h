#pragma once

#include <cstdint>
#include <optional>

#include "platform/audio/audio_engine.h"

class AudioWave;

// The four sound settings, read elsewhere as plain values and changed
// through the setters below or refreshSoundSettings. Main thread.
extern bool soundEnabled;  // effects are played
extern bool musicEnabled;  // music voices run; paused while false
extern float soundVolume;  // category volume of effects
extern float musicVolume;  // category volume of music

// A handle on one row of the sound table that remembers the voice it last
// started. Main thread. Destroying it leaves its voice playing.
class Sound {
public:
    // Starts the engine from the sound folder's pack when no engine exists
    // yet, then selects `index`. An index outside 0..399 prints a line and
    // leaves the object without a source: it never plays.
    // noProtect: false marks every voice it starts protected, so the engine
    // never takes it over for another sound.
    Sound(int32_t index, bool noProtect);
    virtual ~Sound() = default;
    Sound(const Sound&) = default;
    Sound& operator=(const Sound&) = default;

    // Changes the row; a playing voice of another row is stopped first.
    void select(int32_t index);
    // Starts the row (stopping this object's previous voice) at
    // scale x row volume x category volume x 2; loops when asked.
    void play(bool loop, float scale);
    // Stops the object's voice and forgets it.
    void stop();
    // The object's voice still exists and is not paused.
    [[nodiscard]] bool isPlaying() const;

    [[nodiscard]] int32_t index() const { return soundIndex; }
    [[nodiscard]] std::optional<VoiceHandle> voice() const { return voiceHandle; }

private:
    AudioWave* source = nullptr;
    std::optional<VoiceHandle> voiceHandle;
    bool noProtect;
    int32_t soundIndex = 0;
};

// Run-time changes of the settings (the settings dialog saves them itself).
// Sound enabled and sound volume only affect later plays; music enabled
// pauses or resumes the music voices, music volume re-levels them.
void setSoundEnabled(bool enabled);
void setMusicEnabled(bool enabled);
void setSoundVolume(float volume);
void setMusicVolume(float volume);

// Reads the four settings from the configuration and re-levels the music
// voices; a change of MUSIC_ENABLED seen here pauses or resumes nothing.
void refreshSoundSettings();
