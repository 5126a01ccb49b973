/*
 * Scatters a fixed number of twinkling sprites in a box on the ground and fades them in and out
 * once over the effect's life.
 */
#include "scene/glitter_effect.h"

#include <cmath>

#include "scene/terrain.h"

namespace {

// Keeps the low 8 bits: 1.0 gives 255, while 1.2 gives 306 and so 50.
uint8_t colourByte(double c) {
    return static_cast<uint8_t>(static_cast<int64_t>(c * 255.0));
}

}  // namespace

GlitterEffect::GlitterEffect(Timer* clock, const Terrain* terrain, const Vec3d& position,
                             double size, double density, const Vec3d& colour,
                             const Vec3d& extent, double heightOffset)
    : BillboardEffect(clock, kDuration, fx::quadCount(std::trunc(density * 100.0)), 333, 5, 2) {
    const double ground = terrain->getHeight(position.x, position.z) + heightOffset;
    const double cells = static_cast<double>(getNumFrames());
    for (uint64_t i = 0; i < capacity; ++i) {
        Particle& p = particles[i];
        const double r1 = fx::rand01();
        const double r2 = fx::rand01();
        const double r3 = fx::rand01();
        // extent.y spreads the sprites along z, and extent.z lifts them above the ground.
        fx::setPosition(p, Vec3d(position.x + (r1 - 0.5) * extent.x, ground + r3 * extent.z,
                                 position.z + (r2 - 0.5) * extent.y));
        fx::setColour(p, colourByte(colour.x), colourByte(colour.y), colourByte(colour.z), 30);
        fx::setSize(p, 0.25 * size, 0.25 * size);
        setParticleFrame(p, static_cast<uint64_t>(fx::rand01() * cells));
    }
}

double GlitterEffect::update() {
    lastUpdateTime = now();
    const double age = getAge();
    // A step is due while 30 x age exceeds the steps taken, and at most one is taken per update.
    const bool step = age * 30.0 > static_cast<double>(stepCount);
    const double half = duration / 2.0;
    // Alpha follows a triangle: 30 at both ends, 75 at age 0.375, and 52 at 0.1875 (0.5 x 45 +
    // 30).
    const auto alpha = static_cast<uint8_t>(
        static_cast<int64_t>((1.0 - std::abs(age - half) / half) * 45.0 + 30.0));
    for (uint64_t i = 0; i < capacity; ++i) {
        particles[i].color[3] = alpha;
        if (step) {
            nextFrame(particles[i]);
        }
    }
    if (step) {
        ++stepCount;
    }
    return lastUpdateTime;
}
