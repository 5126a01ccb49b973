#pragma once

#include <cstdint>

// A source of milliseconds for every Timer in the process. Tests install a
// manual one with Timer::setClock so time is driven, not slept.
class MsClock {
public:
    virtual ~MsClock() = default;
    [[nodiscard]] virtual uint64_t nowMs() = 0;
};

// Stopwatch in milliseconds on the performance counter: pause, resume, set
// the reading and run at a speed factor; reads seconds. Not locked: each
// timer belongs to the thread that uses it.
class Timer {
public:
    Timer();
    Timer(const Timer&) = default;
    Timer& operator=(const Timer&) = default;
    virtual ~Timer() = default;

    // Whole milliseconds since the first reading of the process (or of the
    // installed clock). The first reading of the real counter checks that it
    // has at least a year before it wraps, else the process ends (exit 37).
    [[nodiscard]] static uint64_t nowMs();
    // Installs the clock that nowMs reads; nullptr puts the performance
    // counter back. Returns the clock that was installed before.
    static MsClock* setClock(MsClock* clock);

    // Years the counter has left before it wraps, counted from base.
    [[nodiscard]] static double headroomYears(uint64_t base, uint64_t ticksPerMs);
    // Ends the process (exit 37) when fewer than one year is left.
    static void checkHeadroom(double years);

    virtual void restart();
    virtual void pause();
    virtual void resume();
    [[nodiscard]] virtual double getSeconds() const;
    [[nodiscard]] virtual bool isRunning() const;
    [[nodiscard]] virtual double getSpeed() const;
    virtual void setSpeed(double factor);
    virtual void setSeconds(double seconds);

protected:
    // Reading of the clock used by restart, resume and setSeconds.
    [[nodiscard]] virtual uint64_t baseNowMs() { return nowMs(); }

    uint64_t startMs = 0;
    bool paused = false;
    uint64_t pausedElapsedMs = 0;
    double speed = 1.0;
};

// A Timer whose reading moves only when it is ticked, so everything drawn in
// one frame sees the same time: the frame clock and the game clock.
class ControlledTimer : public Timer {
public:
    ControlledTimer();
    // Takes a new reading unless paused.
    void tick();
    [[nodiscard]] double getSeconds() const override;

protected:
    // Restart, resume, setSeconds and setSpeed work from the last tick, so
    // the reading never runs ahead of the start and wraps.
    [[nodiscard]] uint64_t baseNowMs() override { return frameNowMs; }

    uint64_t frameNowMs = 0;
};
