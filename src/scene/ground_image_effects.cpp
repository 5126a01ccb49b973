/*
 * Runs the flat ground images. animate computes the cell, size and alpha of the single particle
 * from the age and progress, and the spinning variant adds a turn from the age and a climb from
 * the time between updates. GroundImageEffect is a still quad that its owner moves with place.
 * CastStarWithArrowEffect owns a cast star and passes its own update, setPosition, initialize and
 * draw on to it, while moving an arrow sprite and a light upwards.
 */
#include "scene/ground_image_effects.h"

#include <algorithm>
#include <cmath>

#include "gfx/light_mgr.h"
#include "scene/terrain.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
// The growth time divides the age in animate, so a zero is replaced by this.
constexpr double kMinGrowthTime = 0.0001;

}  // namespace

AnimatedGroundImageEffect::AnimatedGroundImageEffect(
    Timer* clock, double life, int32_t image, double fps, uint64_t across, uint64_t down,
    const Terrain* ground, const Vec3d& position, double offset, float fromSize, float toSize,
    double growth, double fadeIn, double fadeOut, float red, float green, float blue, float alpha)
    : ParticleEffect(clock, life, 1, image, across, down),
      framesPerSecond(fps),
      terrain(ground),
      heightOffset(offset),
      startSize(fromSize),
      endSize(toSize),
      growthTime(growth == 0.0 ? kMinGrowthTime : growth),
      fadeInEnd(fadeIn),
      fadeOutStart(fadeOut),
      fullAlpha(static_cast<double>(alpha) * 255.0) {
    Particle& p = particles[0];
    fx::setPosition(p, fx::squareCentre(terrain, position) + Vec3d(0, heightOffset, 0));
    fx::setColour(p, colorByte(red), colorByte(green), colorByte(blue), 0);
    fx::setSize(p, startSize, startSize);
    setParticleFrame(p, 0);
    fx::setFlat(p);
}

void AnimatedGroundImageEffect::animate() {
    const double age = getAge();
    const double progress = getProgress();
    Particle& p = particles[0];
    // The cell is the whole number of frames elapsed: 10 frames per second at age 0.35 gives cell
    // 3. A negative or non-finite value falls back to cell 0.
    const double cell = std::trunc(framesPerSecond * age);
    setParticleFrame(p, cell >= 0.0 && std::isfinite(cell) ? static_cast<uint64_t>(cell) : 0);

    // The size moves linearly from the start size at (end - start) per growth time and stops at
    // the end size in whichever direction it grows. From 0 to 2 over 0.5 s, age 0.25 gives 1 and
    // age 1 is held at 2. When the start and end are equal, the max branch returns the end size.
    const auto growth = static_cast<float>(endSize - startSize);
    double size = startSize + growth * age / growthTime;
    size = growth > 0.0f ? std::min(size, endSize) : std::max(size, endSize);
    fx::setSize(p, size, size);

    // The alpha ramps up until fadeInEnd, stays full, then ramps down after fadeOutStart. With
    // fadeInEnd 0.2 and progress 0.1 the fade is 0.5; with fadeOutStart 0.8 and progress 0.9 it is
    // also 0.5.
    double fade = 1.0;
    if (progress < fadeInEnd) {
        fade = progress / fadeInEnd;
    } else if (progress > fadeOutStart) {
        fade = (1.0 - progress) / (1.0 - fadeOutStart);
    }
    p.color[3] = wholeByte(fade * fullAlpha);
}

double AnimatedGroundImageEffect::update() {
    animate();
    return getLastUpdateTime();
}

void AnimatedGroundImageEffect::setPosition(const Vec3d& p) {
    const double base = terrain != nullptr ? terrain->getHeight(p.x, p.z) : p.y;
    fx::setPosition(particles[0], Vec3d(p.x, base + heightOffset, p.z));
}

void AnimatedGroundImageEffect::setRotation(double a) {
    // At angle 0 the axes are (-1, 0, 0) and (0, 0, 1); both stay horizontal, so the quad keeps
    // lying flat while it turns.
    fx::setAxes(particles[0], Vec3d(-std::cos(a), 0, -std::sin(a)),
                Vec3d(-std::sin(a), 0, std::cos(a)));
}

SpinningAnimatedGroundImageEffect::SpinningAnimatedGroundImageEffect(
    Timer* clock, double life, int32_t image, double fps, uint64_t across, uint64_t down,
    const Terrain* ground, const Vec3d& position, double offset, float fromSize, float toSize,
    double growth, double fadeIn, double fadeOut, float red, float green, float blue, float alpha,
    double spinDegrees, double rise)
    : AnimatedGroundImageEffect(clock, life, image, fps, across, down, ground, position, offset,
                                fromSize, toSize, growth, fadeIn, fadeOut, red, green, blue, alpha),
      spin(spinDegrees * kDegreesToRadians),
      riseSpeed(rise) {}

double SpinningAnimatedGroundImageEffect::update() {
    animate();
    // The turn uses the total age, so it does not drift between updates; the climb is added per
    // update instead.
    setRotation(getAge() * spin);
    const double current = now();
    particles[0].position[1] += static_cast<float>((current - lastUpdateTime) * riseSpeed);
    lastUpdateTime = current;
    return current;
}

GroundImageEffect::GroundImageEffect(int32_t image, uint64_t across, uint64_t down, double offset)
    : ParticleGfx(1, image, across, down), heightOffset(offset) {
    Particle& p = particles[0];
    fx::setPosition(p, Vec3d(0, heightOffset, 0));
    fx::setSize(p, 1, 1);
    fx::setColour(p, 255, 255, 255, 255);
    // Both axes lie in the horizontal plane, so the quad faces up.
    fx::setAxes(p, Vec3d(1, 0, 0), Vec3d(0, 0, -1));
}

void GroundImageEffect::setFrame(uint64_t cell) {
    setParticleFrame(particles[0], cell);
}

void GroundImageEffect::place(const Terrain* terrain, const Vec3d& p) {
    const double base = terrain != nullptr ? terrain->getHeight(p.x, p.z) : p.y;
    fx::setPosition(particles[0], Vec3d(p.x, base + heightOffset, p.z));
}

namespace {

constexpr double kArrowRise = 3.0;  // units per second

}  // namespace

CastStarWithArrowEffect::CastStarWithArrowEffect(Timer* clock, const Terrain* terrain,
                                                 const Vec3d& position)
    : BillboardEffect(clock, 1.0, 1, 313, 8, 4),
      star(std::make_unique<CastStarEffect>(clock, 1.0, 283, 0.1, 1, 1, terrain, position, 0.05,
                                            0.0f, 2.0f, 0.001, 0.6, 0.9, 1.0f, 1.0f, 1.0f, 1.0f)) {
    Particle& arrow = particles[0];
    const Vec3d at = fx::squareCentre(terrain, position);
    fx::setPosition(arrow, at);
    fx::setSize(arrow, 1, 1);
    fx::setColour(arrow, 102, 255, 255, 255);
    // The light starts at the arrow and follows it in update and setPosition; the destructor
    // removes it.
    light = fx::addGreyLight(at, 0.5);
}

CastStarWithArrowEffect::~CastStarWithArrowEffect() {
    LightMgr::instance()->removeLight(light);
}

double CastStarWithArrowEffect::update() {
    const double current = now();
    Particle& arrow = particles[0];
    // The arrow moves to its next cell only when fx::stepDue reports a step for the age, which is
    // tracked through lastStep.
    if (fx::stepDue(getAge(), lastStep, fx::kThirtieth)) {
        nextFrame(arrow);
    }
    // The arrow climbs 3 units per second of time since the last update.
    arrow.position[1] += static_cast<float>((current - lastUpdateTime) * kArrowRise);
    if (light != nullptr) {
        light->position = fx::positionOf(arrow);
    }
    // The star is updated from here because only this effect is handed to the scene.
    star->update();
    lastUpdateTime = current;
    return current;
}

void CastStarWithArrowEffect::setPosition(const Vec3d& p) {
    star->setPosition(p);
    Particle& arrow = particles[0];
    // Only x and z change, so the arrow keeps the height it has already climbed.
    arrow.position[0] = static_cast<float>(p.x);
    arrow.position[2] = static_cast<float>(p.z);
    if (light != nullptr) {
        light->position = fx::positionOf(arrow);
    }
}

void CastStarWithArrowEffect::initialize() {
    BillboardGfx::initialize();
    star->initialize();
}

void CastStarWithArrowEffect::draw() {
    // The star goes first so the arrow is drawn over it.
    star->draw();
    BillboardGfx::draw();
}
