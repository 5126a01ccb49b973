/*
 * Moves helix-shaped sprite trails and a resurrection ring. SpiralUpFromGroundEffect places its
 * sprites on a helix around a base point and, on every update, sets their positions from the clock
 * age alone. SpiralDownToGroundEffect reuses it with a negated vertical speed and a base raised by
 * the height. ResurrectionEffect owns a one-sprite spiral plus its own 16-sprite ring: update
 * advances the spiral first, then reads its head height to place ring sprites. initialize and draw
 * forward to both the ring's ParticleGfx part and the spiral.
 */
#include "scene/spiral_effects.h"

#include <algorithm>
#include <cmath>

#include "gfx/camera.h"
#include "gfx/shader_mgr.h"
#include "scene/terrain.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

uint8_t colourByte(double c) {
    // The value is truncated, not rounded: 0.8 gives 204 and 0.7 gives 178.
    return static_cast<uint8_t>(static_cast<int64_t>(c * 255.0));
}

}  // namespace

// The lifetime is |height / vertical|; the resurrection spiral's 3.0 and 3.0 make it last 1 s.
SpiralUpFromGroundEffect::SpiralUpFromGroundEffect(
    Timer* clock, const Terrain* terrain, const Vec3d& position, int32_t image,
    uint64_t particleCount, double height, double vertical, double angular, double size,
    const Vec3d& colour, double helixRadius, uint64_t across, uint64_t down,
    double framesPerSecond)
    : ParticleEffect(clock, std::abs(height / vertical), particleCount, image, across, down),
      base(terrain != nullptr ? terrain->getSquareCentre(position.x, position.z) : position),
      count(capacity),
      verticalSpeed(vertical),
      angularSpeed(angular * kDegreesToRadians),
      radius(helixRadius),
      startAngle(fx::kTwoPi * fx::rand01()),
      cellStep(1.0 / framesPerSecond) {
    const ShaderMgr* shaders = ShaderMgr::instance();
    // Every sprite starts at the same point, radius away from the base at the random start angle;
    // update spreads them out by their lags.
    const Vec3d start(base.x + radius * std::sin(startAngle), base.y,
                      base.z + radius * std::cos(startAngle));
    for (uint64_t i = 0; i < count; ++i) {
        Particle& p = particles[i];
        fx::setPosition(p, start);
        const double scale = i == 0 ? 1.0 : (i == 1 ? 0.75 : 0.5);
        fx::setColour(p, colourByte(colour.x), colourByte(colour.y), colourByte(colour.z),
                      i == 0 ? 255 : (i == 1 ? 127 : 85));
        fx::setSize(p, size * scale, size * scale);
        fx::setAxes(p, shaders->camRight, shaders->camUp);
    }
}

double SpiralUpFromGroundEffect::update() {
    lastUpdateTime = now();
    const double age = getAge();
    for (uint64_t i = 0; i < count; ++i) {
        // The lag is capped by the age, so t never goes negative: at age 0.05 the second sprite
        // has t = 0 and waits at the start, and from age 0.1 on it trails the leader by a full 0.1
        // s.
        const double lag = i == 0 ? 0.0 : std::min(age, i == 1 ? lagOfSecond : lagOfLater);
        const double t = age - lag;
        const double a = startAngle + angularSpeed * t;
        fx::setPosition(particles[i], Vec3d(base.x + radius * std::sin(a),
                                            base.y + verticalSpeed * t,
                                            base.z + radius * std::cos(a)));
    }
    // All sprites advance one atlas cell together once a step of 1 / framesPerSecond (1/30 s at 30
    // fps) is due.
    if (fx::stepDue(age, lastStep, cellStep)) {
        fx::nextFrameAll(*this);
    }
    return lastUpdateTime;
}

void SpiralUpFromGroundEffect::setParticleAxes(const Vec3d& right, const Vec3d& up) {
    for (uint64_t i = 0; i < count; ++i) {
        fx::setAxes(particles[i], right, up);
    }
}

double SpiralUpFromGroundEffect::getHeadHeight() {
    // The height is taken from the age rather than the leader's stored position, so it is right
    // even before the first update; for a downward spiral it falls.
    return base.y + verticalSpeed * getAge();
}

SpiralDownToGroundEffect::SpiralDownToGroundEffect(
    Timer* clock, const Terrain* terrain, const Vec3d& position, int32_t image,
    uint64_t particleCount, double height, double vertical, double angular, double size,
    const Vec3d& colour, double helixRadius, uint64_t across, uint64_t down,
    double framesPerSecond)
    : SpiralUpFromGroundEffect(clock, terrain, position, image, particleCount, height,
                               -std::abs(vertical), angular, size, colour, helixRadius, across,
                               down, framesPerSecond) {
    // Raised after the base constructor has placed the sprites at the old base height; the first
    // update moves them onto the raised helix, which then descends to the ground in |height /
    // vertical| seconds.
    base.y += height;
}

ResurrectionEffect::ResurrectionEffect(Timer* clock, const Terrain* terrain,
                                       const Camera* camera, const Vec3d& position)
    : ParticleEffect(clock, 1.0, kRing, 317, 4, 4),
      spiral(clock, terrain, position, 313, 1, 3.0, 3.0, 0.0, 3.0, Vec3d(0.8, 0.7, 1.0), 0.0, 8,
             4, 30.0),
      ringCentre(fx::squareCentre(terrain, position)) {
    // The ring waits far below the ground until each sprite's first wrap to cell 0 places it.
    ringCentre.y -= 1000.0;
    // With the fallback view (0, 0, -1), side comes out (1, 0, 0) and up comes out (0, 1, 0).
    const Vec3d v = camera != nullptr ? camera->target - camera->eye : Vec3d(0, 0, -1);
    const Vec3d side = v.cross(Vec3d(0, 1, 0));
    const Vec3d right = side.normalized();
    const Vec3d up = side.cross(v).normalized();
    for (uint64_t i = 0; i < kRing; ++i) {
        Particle& p = particles[i];
        fx::setPosition(p, ringCentre);
        fx::setSize(p, 1.0, 1.0);
        fx::setColour(p, 204, 179, 255, 120);
        fx::setAxes(p, right, up);
        // Sprite i starts i cells before the last, so the ring sprites wrap to cell 0 on different
        // steps and reappear one after another.
        setParticleFrame(p, getNumFrames() - 1 - i);
    }
    // The spiral's sprite keeps world up instead of the camera's up, so it stands upright.
    spiral.setParticleAxes(right, Vec3d(0, 1, 0));
}

double ResurrectionEffect::update() {
    spiral.update();
    const double ringHeight = spiral.getHeadHeight();
    const double age = getAge();
    // The ring steps every 1/30 s on its own counter, separately from the spiral's cell steps.
    if (fx::stepDue(age, ringLastStep, fx::kThirtieth)) {
        for (uint64_t i = 0; i < kRing; ++i) {
            Particle& p = particles[i];
            nextFrame(p);
            if (getFrameAt(p.uv[0], p.uv[1]) == 0) {
                const double a = fx::kTwoPi * fx::rand01();
                // A wrapped sprite goes to the height the spiral's head has reached at this
                // update.
                fx::setPosition(p, Vec3d(ringCentre.x + 0.7 * std::sin(a), ringHeight,
                                         ringCentre.z + 0.7 * std::cos(a)));
            }
        }
    }
    return lastUpdateTime;
}

void ResurrectionEffect::initialize() {
    ParticleGfx::initialize();
    spiral.initialize();
}

void ResurrectionEffect::draw() {
    // The spiral is drawn before the ring.
    spiral.draw();
    ParticleGfx::draw();
}
