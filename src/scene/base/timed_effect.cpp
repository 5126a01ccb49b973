/*
 * This is the effect clock: each reading calls the injected timer, and progress and age are
 * recomputed from startTime on every call. setSpeed moves startTime instead of storing the elapsed
 * time.
 */
#include "scene/base/timed_effect.h"

#include <iostream>

#include "core/timer.h"

TimedEffect::TimedEffect(Timer* clock, double seconds) : duration(seconds), timer(clock) {
    lastUpdateTime = now();
    startTime = now();
    // Written so that NaN passes: only a comparison that holds refuses.
    if (kMinDuration > duration) {
        std::cerr << "TimedEffect error: duration must be non-zero" << std::endl;
        duration = kFallbackDuration;
    }
}

double TimedEffect::now() const {
    return timer->getSeconds();
}

double TimedEffect::update() {
    lastUpdateTime = now();
    return lastUpdateTime;
}

void TimedEffect::setPosition(const Vec3d& /*position*/) {}

bool TimedEffect::isDone() {
    return getProgress() >= 1.0;
}

double TimedEffect::getProgress() {
    return (now() - startTime) * speed / duration;
}

double TimedEffect::getAge() {
    return now() - startTime;
}

double TimedEffect::getTimeSinceUpdate() {
    return now() - lastUpdateTime;
}

void TimedEffect::setSpeed(double s) {
    const double elapsedScaled = (now() - startTime) * speed;
    speed = s > kMinSpeed ? s : kMinSpeed;
    // Scaled elapsed time stays fixed. For example, 2 s in at speed 1, a change to speed 2 puts
    // startTime 1 s back from now, so progress stays at 2 / duration.
    startTime = now() - elapsedScaled / speed;
}

void TimedEffect::restart() {
    startTime = now();
}
