#pragma once

#include "core/vec3d.h"

class Timer;

// Base of every visual effect of the world scene: it lives for a duration on
// a clock its creator hands in, is updated once per frame by its one owner
// (the environment's effect list or a model handle's attachment slot), and
// is deleted by that owner once isDone reports true.
//
// Every "now" below is a fresh Timer::getSeconds of that clock, so two
// readings inside one operation may differ. progress = (now - startTime) x
// speed / duration; it is 0 at creation, 1 at the end and never clamped.
//
// An effect that is also a particle batch derives from TimedEffect first and
// ParticleGfx or BillboardGfx second and declares one initialize and one draw,
// which then override both bases. initialize and draw are the only operations
// that touch GL (main thread, context current); the rest runs headless.
// Effects are made, updated, drawn and deleted on the main thread only.
class TimedEffect {
public:
    // Durations below this are refused (and replaced by kFallbackDuration).
    static constexpr double kMinDuration = 1e-6;
    static constexpr double kFallbackDuration = 0.1;
    // A speed of 0 or less becomes this, so the effect practically freezes.
    static constexpr double kMinSpeed = 1e-5;

    // timer: the clock of every reading, not owned; it must outlive the
    // effect. A duration below 1e-6 s prints "TimedEffect error: duration
    // must be non-zero" and becomes 0.1 s; NaN passes unchanged.
    TimedEffect(Timer* timer, double duration);
    virtual ~TimedEffect() = default;
    TimedEffect(const TimedEffect&) = delete;
    TimedEffect& operator=(const TimedEffect&) = delete;

    // Advances the effect by one frame. The base stores now as the last
    // update time and returns it.
    virtual double update();
    // Moves the effect; the base ignores it.
    virtual void setPosition(const Vec3d& position);
    // progress >= 1.
    [[nodiscard]] virtual bool isDone();
    // Makes the effect's GL resources: once, before the first draw.
    virtual void initialize() = 0;
    // Draws the effect in the current pass (shadow or main).
    virtual void draw() = 0;

    [[nodiscard]] double getProgress();
    // Seconds since creation, not scaled by the speed.
    [[nodiscard]] double getAge();
    [[nodiscard]] double getTimeSinceUpdate();
    // Stored as given; the caller supplies a positive value.
    void setDuration(double seconds) { duration = seconds; }
    // Keeps the progress continuous across the change; the duration stays.
    void setSpeed(double s);
    // Progress starts again from 0; the last update time stays.
    void restart();

    [[nodiscard]] double getDuration() const { return duration; }
    [[nodiscard]] double getSpeed() const { return speed; }
    [[nodiscard]] double getStartTime() const { return startTime; }
    [[nodiscard]] double getLastUpdateTime() const { return lastUpdateTime; }
    [[nodiscard]] Timer* getTimer() const { return timer; }

protected:
    [[nodiscard]] double now() const;

    double duration;
    double startTime = 0.0;
    double lastUpdateTime = 0.0;
    double speed = 1.0;
    Timer* timer;
};
