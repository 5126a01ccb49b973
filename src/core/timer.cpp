/*
 * Supplies process-wide millisecond readings, from the performance counter or an installed
 * MsClock, and builds Timer and ControlledTimer on them. A timer stores the reading at which it
 * would have read zero (startMs) and, while paused, the elapsed milliseconds it froze at. Speed
 * scales elapsed time only when seconds are read. ControlledTimer swaps the live reading for its
 * last tick's, and baseNowMs lets restart, resume and setSeconds use that same reading.
 */
#include "core/timer.h"

#include <atomic>
#include <iostream>
#include <limits>

#include "platform/perf_counter.h"
#include "platform/process.h"

namespace {

// Null means the performance counter; atomic so any thread can install or read the clock.
std::atomic<MsClock*> installedClock{nullptr};

// Counter ticks per millisecond, fixed at the first reading.
uint64_t ticksPerMs() {
    static const uint64_t ticks = [] {
        // Clamped to 1 so that nowMs never divides by zero when the counter runs slower than 1
        // kHz.
        const uint64_t perMs = platform::perfFrequency() / 1000;
        return perMs == 0 ? uint64_t{1} : perMs;
    }();
    return ticks;
}

uint64_t counterBase() {
    // The first real reading becomes zero, and the headroom check runs once, inside this static
    // initialiser.
    static const uint64_t base = [] {
        const uint64_t value = platform::perfCounter();
        Timer::checkHeadroom(Timer::headroomYears(value, ticksPerMs()));
        return value;
    }();
    return base;
}

constexpr double kSecondsPerYear = 31536000.0;  // 365 days

// Whole milliseconds of a double; negative and NaN give 0, too large the
// largest value (a plain conversion would be undefined for those).
uint64_t toWholeMs(double ms) {
    if (!(ms >= 0.0)) {
        return 0;
    }
    // This double is 2^64, since the largest uint64_t rounds up to it; any value from there on
    // would overflow the conversion.
    if (ms >= 18446744073709551615.0) {
        return std::numeric_limits<uint64_t>::max();
    }
    return static_cast<uint64_t>(ms);
}

}  // namespace

uint64_t Timer::nowMs() {
    if (MsClock* clock = installedClock.load(std::memory_order_acquire)) {
        return clock->nowMs();
    }
    const uint64_t base = counterBase();
    const uint64_t elapsed = platform::perfCounter() - base;
    return static_cast<uint64_t>(static_cast<double>(elapsed) / static_cast<double>(ticksPerMs()));
}

MsClock* Timer::setClock(MsClock* clock) {
    return installedClock.exchange(clock, std::memory_order_acq_rel);
}

double Timer::headroomYears(uint64_t base, uint64_t ticks) {
    const double left = static_cast<double>(std::numeric_limits<uint64_t>::max() - base);
    return left / (1000.0 * static_cast<double>(ticks)) / kSecondsPerYear;
}

void Timer::checkHeadroom(double years) {
    if (years < 1.0) {
        std::cerr << "clock error: only " << years << " remain, terminating" << std::endl;
        platform::pauseAndExit(37);
    }
}

Timer::Timer() : startMs(nowMs()) {}

void Timer::restart() {
    startMs = baseNowMs();
}

void Timer::pause() {
    if (paused) {
        return;
    }
    paused = true;
    pausedElapsedMs = nowMs() - startMs;
}

void Timer::resume() {
    paused = false;
    startMs = baseNowMs() - pausedElapsedMs;
}

double Timer::getSeconds() const {
    const uint64_t elapsed = paused ? pausedElapsedMs : nowMs() - startMs;
    return static_cast<double>(elapsed) * 0.001 * speed;
}

bool Timer::isRunning() const {
    return !paused;
}

double Timer::getSpeed() const {
    return speed;
}

void Timer::setSpeed(double factor) {
    if (factor == 0.0) {
        factor = 0.00001;
    }
    const double seconds = getSeconds();
    // A paused reading keeps its seconds across the change: pausedElapsedMs is scaled by old over
    // new speed, so 2000 ms at speed 1 becomes 1000 ms at speed 2, still 2 s.
    pausedElapsedMs = toWholeMs(static_cast<double>(pausedElapsedMs) * (speed / factor));
    speed = factor;
    setSeconds(seconds);
}

void Timer::setSeconds(double seconds) {
    const uint64_t now = baseNowMs();
    // Seconds become raw milliseconds by dividing by speed: 10 s at speed 2 puts the start 5000 ms
    // back.
    const double back = static_cast<double>(toWholeMs(seconds * 1000.0)) / speed;
    if (back <= static_cast<double>(now)) {
        startMs = toWholeMs(static_cast<double>(now) - back);
    } else {
        // Early in the process the start lies before the clock's zero: it
        // wraps, and the unsigned difference still reads the wanted time.
        startMs = now - toWholeMs(back);
    }
    if (paused) {
        pausedElapsedMs = baseNowMs() - startMs;
    }
}

ControlledTimer::ControlledTimer() {
    const uint64_t now = nowMs();
    startMs = now;
    frameNowMs = now;
}

void ControlledTimer::tick() {
    if (!paused) {
        frameNowMs = nowMs();
    }
}

double ControlledTimer::getSeconds() const {
    const uint64_t elapsed = paused ? pausedElapsedMs : frameNowMs - startMs;
    return speed * (static_cast<double>(elapsed) * 0.001);
}
