#pragma once

#include <functional>
#include <utility>

#include "scene/base/timed_effect.h"

// A timed effect that calls spawn once, from the operation named: isDone
// (once it reports done), update or draw, as impacts, blasts and volleys add
// effects while their owner walks its list. Draws nothing.
class SpawningEffect : public TimedEffect {
public:
    enum class From { IsDone, Update, Draw };

    SpawningEffect(Timer* clock, double life, From from, std::function<void()> spawn)
        : TimedEffect(clock, life), from_(from), spawn_(std::move(spawn)) {}

    [[nodiscard]] bool isDone() override {
        const bool done = TimedEffect::isDone();
        if (done) {
            spawnFrom(From::IsDone);
        }
        return done;
    }
    double update() override {
        spawnFrom(From::Update);
        return TimedEffect::update();
    }
    void initialize() override {}
    void draw() override { spawnFrom(From::Draw); }

private:
    void spawnFrom(From now) {
        if (now == from_ && spawn_) {
            auto spawn = std::move(spawn_);
            spawn_ = nullptr;
            spawn();
        }
    }

    From from_;
    std::function<void()> spawn_;
};
