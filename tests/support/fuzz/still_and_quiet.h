#pragma once

#include <cstdint>
#include <iostream>
#include <streambuf>

#include "core/timer.h"

// For targets whose parsers turn seconds into times and print a line for
// each bad value: from the first call on, every Timer reads one fixed time
// (so times in records travel unchanged) and standard error is silent.
// Call it first for every input; it acts once.
inline void standStillAndQuiet() {
    class StillClock : public MsClock {
    public:
        uint64_t nowMs() override { return 5000; }
    };
    static StillClock still;
    static MsClock* const previous = Timer::setClock(&still);
    static std::streambuf* const quiet = std::cerr.rdbuf(nullptr);
    (void)previous;
    (void)quiet;
}
