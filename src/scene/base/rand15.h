#pragma once

#include <cstdint>

// The one small generator behind every "random number from 0 to 32767" of
// the world scene and the content kit: x = x * 214013 + 2531011 (mod 2^32),
// result (x >> 16) & 0x7FFF. It starts at seed 1, so a run that never seeds
// it repeats the same sequence. Not locked: main thread only (the content
// kit's generator has only that thread).
inline constexpr int kRand15Max = 32767;

// The next value, 0 to 32767.
[[nodiscard]] int rand15();
// Restarts the sequence from a seed.
void seedRand15(uint32_t seed);
