#pragma once

#include <cstdint>

#include "scene/base/timed_effect.h"

// A glow that a model handle holds as its entity effect and places on one
// bone of its skeleton at every draw: the handle asks for the bone, hands
// the bone's x axis in the world to setDirection, calls setPosition with the
// bone's world position and then draws the glow.
class EntityEffectGfx : public TimedEffect {
public:
    using TimedEffect::TimedEffect;

    // The direction along which the glow lays out its particles (unit).
    virtual void setDirection(const Vec3d& direction) = 0;
    // The skeleton bone the glow sits on; the handle always passes true.
    [[nodiscard]] virtual uint64_t getBoneIndex(bool attached) = 0;
};
