#pragma once

#include <cstdint>
#include <ctime>
#include <limits>
#include <random>

// The session's random numbers: an MT19937 generator seeded from the
// system's random device and then, when mixTime is set, seeded again with
// extraSeed XOR the calendar time in seconds, drawing uniformly over the
// whole range of T. The system's default device is used: a device named
// "mt19937" would, in this library, be a fixed-seed generator and give every
// client the same numbers.
template <typename T>
class RandomSource {
public:
    RandomSource(bool mixTime, uint32_t extraSeed) {
        std::random_device device;
        engine_.seed(device());
        if (mixTime) {
            engine_.seed(extraSeed ^ static_cast<uint32_t>(std::time(nullptr)));
        }
    }

    // A source with a fixed seed, for tests that need a known sequence.
    [[nodiscard]] static RandomSource seeded(uint32_t seed) {
        RandomSource source(false, 0);
        source.engine_.seed(seed);
        return source;
    }

    T draw() { return distribution_(engine_); }

private:
    std::mt19937 engine_;
    std::uniform_int_distribution<T> distribution_{std::numeric_limits<T>::min(),
                                                    std::numeric_limits<T>::max()};
};
