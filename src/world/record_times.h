#pragma once

#include <cmath>
#include <cstdint>

// Seconds left of an end time on a clock reading, as the entity records
// carry them: whole seconds rounded up, low 8 bits (256 s travel as 0,
// 300 s as 44). 0 when the end time has passed.
[[nodiscard]] inline uint8_t recordSecondsLeft(double end, double now) {
    if (!(end > now)) {
        return 0;
    }
    const double left = std::ceil(end - now);
    if (!std::isfinite(left)) {
        return 0;
    }
    return static_cast<uint8_t>(static_cast<uint64_t>(std::fmod(left, 256.0)));
}

// The end time of an effect that a record says has seconds left: 0 (off)
// when none are left.
[[nodiscard]] inline double recordEndTime(uint8_t seconds, double now) {
    return seconds != 0 ? now + seconds : 0.0;
}
