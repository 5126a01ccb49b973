#pragma once

#include <cstdint>
#include <random>

// The Mersenne Twister shared by the effects that pick a random atlas cell
// per particle. Seeded once at first use with the calendar time in seconds
// (low 32 bits), so each run differs; tests re-seed it through the engine.
// Not locked: main thread only.
[[nodiscard]] std::mt19937& effectRandomEngine();

// The engine's next raw output over the whole unsigned 32-bit range.
[[nodiscard]] uint32_t nextEffectRandom();
