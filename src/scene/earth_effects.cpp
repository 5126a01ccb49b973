/*
 * Builds four ground-disturbance effects out of camera-facing quads. Each constructor places its
 * particles at the terrain height from fx::groundHeight and sets their size, colour and frame.
 * Each update then reshapes or moves the particles from the effect's age or progress, and returns
 * what TimedEffect::update returns. The shock wave and the worm strike keep a velocity vector for
 * each particle, stored in the same order as the particles and pulled down by the shared gravity
 * constant. The worm strike also owns a model handle, which is initialised and drawn together with
 * its dust quads.
 */
#include "scene/earth_effects.h"

#include <algorithm>
#include <cmath>

#include "gfx/camera.h"
#include "gfx/shader_mgr.h"
#include "models/model_access.h"

namespace {

// Shared by the shock wave and the worm dust, in place of true gravity.
constexpr double kGravity = 80.0;  // units per second squared
constexpr double kShockDuration = 1.5;
constexpr double kPuffLife = 0.5;
constexpr double kWormDuration = 0.7;
constexpr int kWormModel = 49;

void squareSize(Particle& p, double s) {
    fx::setSize(p, s, s);
}

}  // namespace

TremorEffect::TremorEffect(Timer* clock, const Terrain* terrain, Camera* camera,
                           const Vec3d& centre, double life, double fromSize, double toSize,
                           double radius, uint64_t count, double heightOffset, bool withShake)
    : BillboardEffect(clock, life, count, 329, 1, 1), startSize(fromSize), endSize(toSize) {
    // Puff 0 is the centre and ring puff i sits at angle (i - 1) x step, so only capacity - 1 of
    // the capacity angles are used. With 8 puffs the step is 45°, the ring covers 0° to 270° and
    // 315° stays empty.
    const double step = fx::kTwoPi / static_cast<double>(getCapacity());
    for (uint64_t i = 0; i < getCapacity(); ++i) {
        double x = centre.x;
        double z = centre.z;
        if (i > 0) {
            const double angle = static_cast<double>(i - 1) * step;
            x += std::cos(angle) * 0.5 * radius;
            z += std::sin(angle) * 0.5 * radius;
        }
        Particle& p = particles[i];
        // heightOffset lifts each puff above the ground under it, so the ring follows uneven
        // terrain.
        fx::setPosition(p, Vec3d(x, fx::groundHeight(terrain, x, z) + heightOffset, z));
        squareSize(p, startSize);
        fx::setColour(p, 255, 255, 255, 175);
    }
    // The shake lasts as long as the whole effect.
    if (withShake && camera != nullptr) {
        camera->shake(0.04, 10.0, getDuration());
    }
}

double TremorEffect::update() {
    const double progress = getProgress();
    // Linear in progress: from 1 to 3 at progress 0.5 gives 2.
    const double size = startSize + (endSize - startSize) * progress;
    // Opacity falls from 175 at the start to 50 at the end.
    const uint8_t alpha = wholeByte(50.0 + 125.0 * (1.0 - progress));
    for (uint64_t i = 0; i < getCapacity(); ++i) {
        squareSize(particles[i], size);
        particles[i].color[3] = alpha;
    }
    return TimedEffect::update();
}

// releaseRate is 1000 / (1.5 - 1) = 2000 quads per second, which at 50 quads per unit puts every
// quad in motion by age 0.5.
EarthShockWaveEffect::EarthShockWaveEffect(Timer* clock, const Terrain* terrain, Camera* camera,
                                           const Vec3d& from, const Vec3d& to)
    : BillboardEffect(clock, kShockDuration, kQuads, 309, 2, 1),
      midGroundHeight(0.0),
      releaseRate(static_cast<double>(kQuads) / (kShockDuration - 1.0)),
      start(from.x, fx::groundHeight(terrain, from.x, from.z), from.z),
      end(to.x, fx::groundHeight(terrain, to.x, to.z), to.z),
      velocities(kQuads) {
    const Vec3d middle = (from + to) * 0.5;
    midGroundHeight = fx::groundHeight(terrain, middle.x, middle.z);
    const Vec3d dir = (to - from).normalized();
    const Vec3d side = dir.normalizedCross(Vec3d(0, 1, 0));
    const double reach = (to - from).length() - 1.0;
    for (uint64_t i = 0; i < kQuads; ++i) {
        const double u1 = fx::rand01();
        const double u2 = fx::rand01();
        const double u3 = fx::rand01();
        const double u4 = fx::rand01();
        // 50 quads per unit of the line; the last ones held a unit back.
        const double along = std::min(reach, std::floor(static_cast<double>(i) / 50.0) + 0.5) + u1;
        // Up to 0.75 units to either side of the line.
        Vec3d at = start + dir * along + side * ((u2 - 0.5) * 1.5);
        // Each quad starts buried 0.1 to 10.1 units below the ground, so it appears only once it
        // rises.
        at.y = fx::groundHeight(terrain, at.x, at.z) - (u3 * 10.0 + 0.1);
        Particle& p = particles[i];
        fx::setPosition(p, at);
        // Upward speed is 20 plus or minus 5%, that is 19 to 21.
        velocities[i] = Vec3d(0.0, 20.0 * (1.0 + (u4 - 0.5) * 0.1), 0.0);
        // Quads not yet released keep this tiny size until update grows them to 1.
        squareSize(p, 0.01);
        // Every fortieth quad is a rock.
        if (i % 40 == 0) {
            fx::setColour(p, 100, 100, 100, 175);
            // Frame 1 of the 2 x 1 image is the rock and frame 0 the dirt.
            setParticleFrame(p, 1);
        } else {
            fx::setColour(p, 255, 255, 255, 255);
            setParticleFrame(p, 0);
        }
    }
    if (camera != nullptr) {
        camera->shake(0.3, 10.0, kShockDuration * 0.5);
    }
}

double EarthShockWaveEffect::update() {
    const double dt = getTimeSinceUpdate();
    // The first 50 quads move from the start, and after that 2000 more per second: at age 0.1 the
    // first 200 move.
    const double released =
        std::clamp(std::trunc(getAge() * releaseRate), 50.0, static_cast<double>(kQuads));
    const auto m = static_cast<uint64_t>(released);
    for (uint64_t i = 0; i < m; ++i) {
        Particle& p = particles[i];
        // Gravity acts only while a quad is above the ground height at the line's midpoint. A quad
        // climbs at constant speed until it passes that height, then slows and falls back.
        if (p.position[1] > midGroundHeight) {
            velocities[i].y -= kGravity * dt;
        }
        fx::setPosition(p, fx::positionOf(p) + velocities[i] * dt);
        squareSize(p, 1.0);
    }
    return TimedEffect::update();
}

FootstepEffect::FootstepEffect(Timer* clock, const Terrain* terrain, Camera* /*camera*/,
                               const Vec3d& from, const Vec3d& to, double walkTime)
    : BillboardEffect(clock, walkTime + 1.0, 100, 331, 8, 4), stepCount(0), stepTime(0.0) {
    // Two steps per unit of the longer axis: from (0, 0) to (3, 4) gives 8 steps.
    const double longer = std::max(std::fabs(to.z - from.z), std::fabs(to.x - from.x));
    stepCount = static_cast<uint64_t>(std::min(100.0, std::trunc(2.0 * longer)));
    // Only started puffs are drawn: none before the first update, and none
    // ever for a walk too short for a step.
    setDrawCount(0);
    if (stepCount == 0) {
        return;
    }
    // With a walkTime of 2 and 8 steps, a new puff starts every 0.25 s.
    stepTime = walkTime / static_cast<double>(stepCount);
    const double stepLength = (to - from).length() / static_cast<double>(stepCount);
    const Vec3d dir = (to - from).normalized();
    const Vec3d offset = dir.normalizedCross(Vec3d(0, 1, 0)) * 0.2;
    for (uint64_t i = 0; i < stepCount; ++i) {
        Vec3d at = from + dir * (static_cast<double>(i) * stepLength);
        // Even steps go to one side of the line and odd steps to the other, 0.2 units out.
        at = i % 2 == 0 ? at - offset : at + offset;
        at.y = fx::groundHeight(terrain, at.x, at.z) + 0.1;
        Particle& p = particles[i];
        fx::setPosition(p, at);
        squareSize(p, 0.0);
        fx::setColour(p, 255, 255, 255, 180);
        setParticleFrame(p, 0);
    }
}

double FootstepEffect::update() {
    const double dt = getTimeSinceUpdate();
    const double age = getAge();
    uint64_t started = 0;
    // Start times rise with the index, so the loop stops at the first puff not yet due. With
    // stepTime 0.25 at age 0.6, puffs 0 to 2 are started.
    for (; started < stepCount && age >= static_cast<double>(started) * stepTime; ++started) {
        Particle& p = particles[started];
        const double t = age - static_cast<double>(started) * stepTime;
        // The size grows from 0 to 0.2 over 0.1 s, holds until 0.4 s, then shrinks back. At t 0.05
        // or 0.45 the size is 0.1.
        if (t > kPuffLife) {
            p.color[3] = 0;
            squareSize(p, 0.0001);
        } else if (t < 0.1) {
            squareSize(p, t / 0.1 * 0.2);
        } else if (t <= 0.4) {
            squareSize(p, 0.2);
        } else {
            squareSize(p, (kPuffLife - t) / 0.1 * 0.2);
        }
        // Each started puff drifts up by dt on every update.
        p.position[1] += static_cast<float>(dt);
        // The 32 cells play once in the puff's first half second.
        const double cell = std::trunc(2.0 * t * 32.0);
        if (cell < 32.0) {
            setParticleFrame(p, static_cast<uint64_t>(cell));
        }
    }
    setDrawCount(started);
    return TimedEffect::update();
}

EarthwormStrikeEffect::EarthwormStrikeEffect(Timer* clock, const Terrain* terrain, const Vec3d& at)
    : BillboardEffect(clock, kWormDuration, kDust, 308, 1, 1),
      centre(at.x, fx::groundHeight(terrain, at.x, at.z), at.z),
      wormModel(std::make_unique<ModelAccess>(kWormModel, -1)),
      velocities(kDust) {
    for (uint64_t i = 0; i < kDust; ++i) {
        const double u1 = fx::rand01();
        const double u2 = fx::rand01();
        const double u3 = fx::rand01();
        const double u4 = fx::rand01();
        const double angle = u1 * fx::kTwoPi;
        // Dust starts 0.2 to 0.6 units from the centre and up to 0.2 units below it.
        const double r = u2 * 0.4 + 0.2;
        const Vec3d p(centre.x + std::sin(angle) * r, centre.y - u3 * 0.2,
                      centre.z + std::cos(angle) * r);
        // Upwards and slightly away from the centre.
        const Vec3d a = centre - p;
        const Vec3d t1 = a.normalizedCross(Vec3d(0, 1, 0));
        // The speed is 20 plus or minus 5%, the same spread as the shock wave's.
        velocities[i] = t1.normalizedCross(a) * (20.0 * (1.0 + (u4 - 0.5) * 0.1));
        fx::setPosition(particles[i], p);
        squareSize(particles[i], 0.3);
        fx::setColour(particles[i], 255, 255, 255, 255);
    }
    // The SPECIAL1 animation is set only when the handle has a skeletal model.
    if (wormModel->getSkeletalModel() != nullptr) {
        wormModel->setAnimation(wormModel->getAnimationIndexForType(CharAnimType::SPECIAL1));
    }
    wormModel->blend = true;
    // The first update replaces this 0.8 alpha with the fade ramp.
    wormModel->colour = {1.0f, 1.0f, 1.0f, 0.8f};
}

EarthwormStrikeEffect::~EarthwormStrikeEffect() = default;

double EarthwormStrikeEffect::update() {
    const double progress = getProgress();
    // Alpha rises from 0 to 1 over 85% of the effect and falls back to 0 over the rest: at
    // progress 0.5 it is about 0.59, at 0.925 it is 0.5.
    const double alpha = progress < 0.85 ? progress / 0.85 : 1.0 - (progress - 0.85) / 0.15;
    wormModel->colour = {1.0f, 1.0f, 1.0f, static_cast<float>(alpha)};
    // The dust stays still for the first 20% of the effect, 0.14 s.
    if (progress > 0.2) {
        const double dt = getTimeSinceUpdate();
        for (uint64_t i = 0; i < kDust; ++i) {
            velocities[i].y -= kGravity * dt;
            fx::setPosition(particles[i], fx::positionOf(particles[i]) + velocities[i] * dt);
        }
    }
    return TimedEffect::update();
}

void EarthwormStrikeEffect::initialize() {
    wormModel->initialize();
    BillboardGfx::initialize();
}

void EarthwormStrikeEffect::draw() {
    ShaderMgr& renderer = *ShaderMgr::instance();
    // The push and pop keep the worm's translation out of the billboard draw that follows.
    renderer.pushMatrix();
    renderer.translate(centre.x, centre.y, centre.z);
    wormModel->draw();
    renderer.popMatrix();
    BillboardGfx::draw();
}
