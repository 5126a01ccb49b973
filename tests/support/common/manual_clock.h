#pragma once

#include <atomic>
#include <cstdint>

#include "core/timer.h"

// A millisecond clock that moves only when told to. While it lives it is
// the clock of every Timer in the process; the previous one comes back
// when it goes.
class ManualClock : public MsClock {
public:
    explicit ManualClock(uint64_t startMs = 1000) : now_(startMs) {
        previous_ = Timer::setClock(this);
    }
    ~ManualClock() override { Timer::setClock(previous_); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    [[nodiscard]] uint64_t nowMs() override { return now_.load(); }
    void advance(uint64_t ms) { now_ += ms; }
    void set(uint64_t ms) { now_ = ms; }

private:
    std::atomic<uint64_t> now_;
    MsClock* previous_ = nullptr;
};
