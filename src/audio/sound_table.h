#pragma once

#include <array>
#include <cstdint>

// One row of the sound table.
struct SoundEntry {
    bool isMusic;  // played with the music volume and paused while music is off
    float volume;  // the row's own volume factor
    const char* file;  // the recording the pack record was made from; not read at run time
};

inline constexpr int32_t kSoundCount = 400;

// Rows other subsystems name.
inline constexpr int32_t kFrontEndMusicSound = 0;
inline constexpr int32_t kWorldMusicSound = 1;
inline constexpr int32_t kClickSound = 2;
inline constexpr int32_t kCampfireLoopSound = 257;
inline constexpr int32_t kRainLoopSound = 258;
// The index that stands for "no sound" in tables of sound indices.
inline constexpr int32_t kSilenceSound = 399;

// Index = sound index = record number in "pack8.zla".
extern const std::array<SoundEntry, kSoundCount> soundTable;
