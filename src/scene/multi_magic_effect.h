#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/base/timed_effect.h"
#include "scene/batch_effect.h"
#include "scene/magic_projectile_effects.h"

// A volley of up to maxChildren projectiles of type T from one start point,
// launched one at a time every launchInterval seconds of age (one per frame
// at most, a slow frame does not catch up): the first flies exactly at the
// target, later ones at targets scattered over a spread x spread square
// around it at its height. The first and the last carry a light. The
// children are owned here, not by the environment; each places its own
// impact in the environment the first time its isDone is asked after
// arrival. The volley is done when all children exist and have arrived, or
// after 60 s in any case. Random draws: rand15() / 32767.
template <class T>
class MultiMagicEffect : public TimedEffect {
public:
    static constexpr double kDuration = 60.0;

    MultiMagicEffect(Timer* clock, const Terrain* ground, const Vec3d& start, const Vec3d& target,
                     double size, double interval, uint64_t count, double scatter)
        : TimedEffect(clock, kDuration),
          childTimer(clock),
          terrain(ground),
          childSize(size),
          maxChildren(count),
          launchInterval(interval),
          from(start),
          to(target),
          spread(scatter) {
        children.push_back(std::make_unique<T>(childTimer, terrain, from, to, true, childSize));
    }

    double update() override {
        for (auto& child : children) {
            child->update();
        }
        const uint64_t n = children.size();
        const double due = std::trunc(getAge() / launchInterval + 1.0);
        if (static_cast<double>(n) < std::min(static_cast<double>(maxChildren), due)) {
            const double u1 = fx::rand01();
            const double u2 = fx::rand01();
            const Vec3d target(to.x + (u1 - 0.5) * spread, to.y, to.z + (u2 - 0.5) * spread);
            children.push_back(std::make_unique<T>(childTimer, terrain, from, target,
                                                   n + 1 == maxChildren, childSize));
            // A volley still waiting for its own initialize (the environment
            // not yet initialised) leaves the GL work to it.
            if (initialized) {
                children.back()->initialize();
            }
        }
        return TimedEffect::update();
    }

    // Every child is asked, also after one has answered false: a child's
    // first true answer is what places its impact.
    [[nodiscard]] bool isDone() override {
        bool all = children.size() == maxChildren;
        for (auto& child : children) {
            all = child->isDone() && all;
        }
        return all || TimedEffect::isDone();
    }

    void initialize() override {
        initialized = true;
        for (auto& child : children) {
            child->initialize();
        }
    }

    // Arrived children are no longer drawn.
    void draw() override {
        for (auto& child : children) {
            if (!child->isDone()) {
                child->draw();
            }
        }
    }

    [[nodiscard]] uint64_t getChildCount() const { return children.size(); }
    [[nodiscard]] T& getChild(uint64_t i) const { return *children[i]; }
    [[nodiscard]] uint64_t getMaxChildren() const { return maxChildren; }
    [[nodiscard]] double getLaunchInterval() const { return launchInterval; }
    [[nodiscard]] double getChildSize() const { return childSize; }
    [[nodiscard]] double getSpread() const { return spread; }

private:
    Timer* childTimer;
    const Terrain* terrain;
    double childSize;
    std::vector<std::unique_ptr<T>> children;
    uint64_t maxChildren;
    double launchInterval;
    Vec3d from;
    Vec3d to;
    double spread;
    bool initialized = false;
};

// The interval of 0.1 s is held as the double just below it.
inline constexpr double kVolleyTenth = 0.09999999999999999;

// Three energy bolts (Multi Energy Bolt).
class TripleEnergyBoltEffect : public MultiMagicEffect<EnergyBoltEffect> {
public:
    TripleEnergyBoltEffect(Timer* clock, const Terrain* ground, const Vec3d& start,
                           const Vec3d& target)
        : MultiMagicEffect(clock, ground, start, target, 3.0, kVolleyTenth, 3, 3.0) {}
};

// Three lightning arrows close together (Mass Lightning Shot).
class MassLightningArrowEffect : public MultiMagicEffect<LightningArrowEffect> {
public:
    MassLightningArrowEffect(Timer* clock, const Terrain* ground, const Vec3d& start,
                           const Vec3d& target)
        : MultiMagicEffect(clock, ground, start, target, 3.0, kVolleyTenth, 3, 0.5) {}
};

// Nine energy blasts, one every thirtieth of a second (Energy Blast).
class EnergyStrikeEffect : public MultiMagicEffect<EnergyBlastEffect> {
public:
    EnergyStrikeEffect(Timer* clock, const Terrain* ground, const Vec3d& start,
                           const Vec3d& target)
        : MultiMagicEffect(clock, ground, start, target, 4.0, 1.0 / 30.0, 9, 3.0) {}
};
