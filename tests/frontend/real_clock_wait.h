#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include "core/timer.h"

// Sleeps until the real clock, which Timer reads when no other is
// installed, shows at least ms.
inline void waitForRealClock(uint64_t ms) {
    for (;;) {
        MsClock* installed = Timer::setClock(nullptr);
        const uint64_t real = Timer::nowMs();
        Timer::setClock(installed);
        if (real >= ms) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
