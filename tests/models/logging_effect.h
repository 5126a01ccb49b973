#pragma once

#include <string>
#include <vector>

#include "scene/base/entity_effect_gfx.h"

// What an owner did to the effects that share one log: each call appended as
// "<name> <operation>", the last position and direction each was given.
struct EffectLog {
    std::vector<std::string> calls;
    int destroyed = 0;

    [[nodiscard]] int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) {
            n += c == call ? 1 : 0;
        }
        return n;
    }
};

// A timed effect (Base: TimedEffect or EntityEffectGfx) that draws nothing
// and logs every operation its owner calls.
template <class Base>
class Logging : public Base {
public:
    Logging(Timer* clock, double life, EffectLog& effectLog, std::string effectName)
        : Base(clock, life), log(effectLog), name(std::move(effectName)) {}
    ~Logging() override { ++log.destroyed; }

    double update() override {
        log.calls.push_back(name + " update");
        return TimedEffect::update();
    }
    void setPosition(const Vec3d& p) override {
        log.calls.push_back(name + " setPosition");
        position = p;
    }
    void initialize() override { log.calls.push_back(name + " initialize"); }
    void draw() override { log.calls.push_back(name + " draw"); }

    EffectLog& log;
    std::string name;
    Vec3d position{-1, -1, -1};
};

using LoggingEffect = Logging<TimedEffect>;

// A glow on a given bone that also logs its direction.
class LoggingGlow : public Logging<EntityEffectGfx> {
public:
    LoggingGlow(Timer* clock, double life, EffectLog& effectLog, uint64_t boneIndex)
        : Logging(clock, life, effectLog, "entity"), bone(boneIndex) {}
    void setDirection(const Vec3d& d) override { direction = d; }
    [[nodiscard]] uint64_t getBoneIndex(bool attached) override {
        askedAttached = attached;
        return bone;
    }

    uint64_t bone;
    Vec3d direction;
    bool askedAttached = false;
};
