#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "world/npc.h"

// The sounds of one NPC type: one each for walking, running, attacking and
// dying, and the alternatives for taking damage (sound table indexes).
struct CreatureSounds {
    int32_t walkSound;
    int32_t runSound;
    int32_t attackSound;
    int32_t deathSound;
    std::vector<int32_t> hurtSounds;
};
extern const std::array<CreatureSounds, kNpcTypeCount> creatureSoundTable;

// The volume scale of a creature sound heard `tiles` away (tile distance):
// 1 up to 1.5 tiles, then 1 - d x d / 121 in 32-bit floats; none from 10
// tiles on and for a distance that is not a number.
[[nodiscard]] std::optional<float> creatureSoundVolume(float tiles);

// The process-wide generator of the hurt sounds: a 32-bit Mersenne Twister
// seeded on first use with the calendar time in whole seconds (low 32 bits),
// so two starts within one second pick the same hurt sounds. Main thread.
[[nodiscard]] std::mt19937& hurtRandom();
// The next 64-bit draw: the first raw output shifted left by 32 plus the
// second, taken straight from the engine so every library gives the same.
[[nodiscard]] uint64_t nextHurtNumber();
// The hurt sound for the next draw: an index of the list, by the draw modulo
// its length; none for an empty list.
[[nodiscard]] std::optional<int32_t> pickHurtSound(const std::vector<int32_t>& sounds);
