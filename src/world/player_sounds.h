#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include "world/player.h"

// The sounds a player character makes, as sound-table indexes, and how loud
// they are heard.

inline constexpr int32_t kPlayerWalkSound = 259;
inline constexpr int32_t kPlayerRunSound = 260;

// Heard up to (not including) 12 tiles: full volume within 1.5 tiles, then
// 1 - d / 12; none for a distance that is not a number.
[[nodiscard]] std::optional<float> playerSoundVolume(double tiles);

// female: gender not 0. The critical attack sound, or the attack sound of
// the weapon class.
[[nodiscard]] int32_t playerAttackSound(bool female, bool critical, WeaponClass weaponClass);
[[nodiscard]] int32_t playerDeathSound(bool female);

// The process-wide generator of the players' hurt sounds (not the
// creatures'): a 32-bit Mersenne Twister seeded once, on first use from any
// thread, with the calendar time in whole seconds. Main thread afterwards.
[[nodiscard]] std::mt19937& playerHurtEngine();
// One of the gender's five hurt sounds, by the engine's next output modulo 5.
[[nodiscard]] int32_t nextPlayerHurtSound(bool female);
