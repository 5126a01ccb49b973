/*
 * Builds three one-second cast effects, each anchored on the centre of the terrain square under
 * the spot. They are a widening, turning ring of particles, a staggered series of flat discs
 * moving between a top point and the ground, and a pair of spinning ground-image rings. The
 * particle effects set every particle from the current age in update rather than stepping it, so a
 * late update still lands on the right state. The inhibition effect only forwards initialize,
 * update and draw to its two owned rings.
 */
#include "scene/protection_cast_effects.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCastDuration = 1.0;
constexpr double kRingHeight = 2.75;  // centre of the tall sprites above the ground
constexpr double kTopHeight = 2.2;

std::unique_ptr<SpinningAnimatedGroundImageEffect> inhibitionRing(Timer* clock,
                                                                  const Terrain* terrain,
                                                                  const Vec3d& position, uint8_t r,
                                                                  uint8_t g, uint8_t b,
                                                                  double rise) {
    // The two rings differ only in colour and in rise; the colour bytes are scaled to 0..1 floats.
    return std::make_unique<SpinningAnimatedGroundImageEffect>(
        clock, kCastDuration, 324, 0.000001, 1, 1, terrain, position, 0.05, 1.0f, 4.0f, 0.4, 0.5,
        0.5, r / 255.0f, g / 255.0f, b / 255.0f, 1.0f, -90.0, rise);
}

}  // namespace

DefenseShieldCastEffect::DefenseShieldCastEffect(Timer* clock, const Terrain* terrain,
                                                 const Camera* camera, const Vec3d& position,
                                                 double radius)
    : ParticleEffect(clock, kCastDuration, static_cast<uint64_t>(std::max(0.0, radius * 8.0)), 293,
                     8, 4),
      centre(fx::squareCentre(terrain, position) + Vec3d(0, kRingHeight, 0)),
      growthRate(radius / kCastDuration),
      baseAngles(fx::standRing(*this, centre, fx::cameraSide(camera), 255)) {}

double DefenseShieldCastEffect::update() {
    const double age = getAge();
    const double r = growthRate * age;
    // The turn rate starts at two turns per second and falls linearly to zero at age 1. Age 0.5
    // gives 1.5 pi, and age 1 gives exactly 2 pi, one full turn.
    const double turn = age * (angleRate + angleSlowdown * age);
    // Alpha falls linearly from 255 at the start to 0 at the end of the effect.
    const uint8_t alpha = wholeByte((1.0 - getProgress()) * 255.0);
    for (uint64_t i = 0; i < getCapacity(); ++i) {
        Particle& p = particles[i];
        p.color[3] = alpha;
        // Measured from +z towards +x: sine for x, cosine for z.
        fx::onCircle(p, centre.x, centre.z, r, fx::kTwoPi / 4.0 - (baseAngles[i] + turn));
    }
    // Animation frames advance on a fixed step tracked in lastStep, not once per update.
    if (fx::stepDue(age, lastStep, fx::kThirtieth)) {
        fx::nextFrameAll(*this);
    }
    return getLastUpdateTime();
}

AbsoluteMagicProtectionCastEffect::AbsoluteMagicProtectionCastEffect(Timer* clock,
                                                                     const Terrain* terrain,
                                                                     const Vec3d& position)
    : ParticleEffect(clock, kCastDuration, kDiscs, 278, 4, 4),
      stagger((kCastDuration - 0.5) / static_cast<double>(kDiscs)),
      topPoint(fx::squareCentre(terrain, position) + Vec3d(0, kTopHeight, 0)),
      groundPoint(fx::squareCentre(terrain, position)) {
    for (uint64_t i = 0; i < kDiscs; ++i) {
        Particle& p = particles[i];
        fx::setSize(p, 0, 0);
        fx::setColour(p, 150, 150, 255, 150);
        setParticleFrame(p, 0);
        fx::setFlat(p);
        // Even slots start at the top and odd slots on the ground, all at size zero, so discs that
        // have not started yet stay invisible.
        fx::setPosition(p, i % 2 == 0 ? topPoint : groundPoint);
    }
}

double AbsoluteMagicProtectionCastEffect::update() {
    const double age = getAge();
    // Counts the discs started so far. Age 0 gives 1, and age 0.06 gives trunc(2.4 + 1) = 3; the
    // count is capped at 20.
    const double started = std::min(static_cast<double>(kDiscs), std::trunc(age / stagger + 1.0));
    for (uint64_t k = 0; static_cast<double>(k) < started; ++k) {
        // Never below 0: the last started disc's own age may round below it.
        const double own = std::max(0.0, age - static_cast<double>(k) * stagger);
        // Size grows with the square root of the disc's own age: at 0.25 s it is 3 x 0.5 = 1.5,
        // the cap.
        const double size = std::min(sizeRate * std::sqrt(own), maxSize);
        const double travel = travelSpeed * own;
        // Even k uses slot k (top), and odd k uses slot 20 - k (1 gives 19, 3 gives 17), which is
        // also an odd slot placed on the ground. Only y is rewritten here; x and z stay as the
        // constructor set them.
        Particle& p = k % 2 == 0 ? particles[k] : particles[kDiscs - k];
        p.position[1] =
            static_cast<float>(k % 2 == 0 ? topPoint.y - travel : groundPoint.y + travel);
        // With a travel of 2 units per second the fade ends at 0.5 s. Own age 0.25 s gives travel
        // 0.5, fade 0.5 and alpha 75.
        const double fade = (fadeDistance - travel) / fadeDistance;
        p.color[3] = fade > 0.0 ? wholeByte(150.0 * fade) : 0;
        fx::setSize(p, size, size);
    }
    return getLastUpdateTime();
}

InhibitionCastingEffect::InhibitionCastingEffect(Timer* clock, const Terrain* terrain,
                                                 const Vec3d& position)
    : TimedEffect(clock, kCastDuration),
      ringA(inhibitionRing(clock, terrain, position, 25, 255, 127, 0.0)),
      ringB(inhibitionRing(clock, terrain, position, 93, 227, 195, 1.0 / kCastDuration)) {}

double InhibitionCastingEffect::update() {
    ringA->update();
    // The effect reports ring B's update time as its own.
    return ringB->update();
}

void InhibitionCastingEffect::initialize() {
    ringA->initialize();
    ringB->initialize();
}

void InhibitionCastingEffect::draw() {
    ringA->draw();
    ringB->draw();
}
