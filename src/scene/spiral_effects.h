#pragma once

#include <cstdint>

#include "scene/batch_effect.h"

// A short comet of sprites climbing a helix around a point: the leader
// (full size and alpha) reaches the height exactly when the effect ends, the
// second follows 0.1 s behind at 0.75 size and half alpha, the others 0.15 s
// behind at half size and a third alpha (so they overlap exactly). Without
// a terrain the helix stands at the given point itself, else on the centre
// of the terrain square under it. The sprites keep the camera's right and up
// of the moment they were made.
class SpiralUpFromGroundEffect : public ParticleEffect {
public:
    // Lasts |height / verticalSpeed| (a zero speed never finishes);
    // angularSpeed in degrees per second; colour in 0..1; atlas cells
    // advance at framesPerSecond.
    SpiralUpFromGroundEffect(Timer* timer, const Terrain* terrain, const Vec3d& position,
                             int32_t imageId, uint64_t count, double height, double verticalSpeed,
                             double angularSpeed, double size, const Vec3d& colour, double radius,
                             uint64_t uCells, uint64_t vCells, double framesPerSecond);

    double update() override;

    // Gives every sprite these right and up vectors.
    void setParticleAxes(const Vec3d& right, const Vec3d& up);
    // The leader's height: base height + vertical speed x age.
    [[nodiscard]] double getHeadHeight();
    [[nodiscard]] const Vec3d& getBase() const { return base; }
    [[nodiscard]] double getVerticalSpeed() const { return verticalSpeed; }
    [[nodiscard]] double getStartAngle() const { return startAngle; }
    [[nodiscard]] double getAngularSpeed() const { return angularSpeed; }
    [[nodiscard]] double getRadius() const { return radius; }

protected:
    Vec3d base;
    uint64_t count;
    double verticalSpeed;
    double angularSpeed;
    double radius;
    double startAngle;
    double lagOfSecond = 0.1;
    double lagOfLater = 0.15;
    double lastStep = 0.0;
    double cellStep;
};

// The same helix coming down from the height onto the ground.
class SpiralDownToGroundEffect : public SpiralUpFromGroundEffect {
public:
    SpiralDownToGroundEffect(Timer* timer, const Terrain* terrain, const Vec3d& position,
                             int32_t imageId, uint64_t count, double height, double verticalSpeed,
                             double angularSpeed, double size, const Vec3d& colour, double radius,
                             uint64_t uCells, uint64_t vCells, double framesPerSecond);
};

// The spells' spirals: only the values differ.
class HealEffect : public SpiralUpFromGroundEffect {
public:
    using SpiralUpFromGroundEffect::SpiralUpFromGroundEffect;
};
class GreatHealEffect : public SpiralUpFromGroundEffect {
public:
    using SpiralUpFromGroundEffect::SpiralUpFromGroundEffect;
};
class ParalyzeEffect : public SpiralUpFromGroundEffect {
public:
    using SpiralUpFromGroundEffect::SpiralUpFromGroundEffect;
};
class HoldPersonEffect : public SpiralUpFromGroundEffect {
public:
    using SpiralUpFromGroundEffect::SpiralUpFromGroundEffect;
};
class StaminaRecoveryEffect : public SpiralUpFromGroundEffect {
public:
    using SpiralUpFromGroundEffect::SpiralUpFromGroundEffect;
};
class GreatStaminaRecoveryEffect : public SpiralUpFromGroundEffect {
public:
    using SpiralUpFromGroundEffect::SpiralUpFromGroundEffect;
};
class StaminaDrainEffect : public SpiralDownToGroundEffect {
public:
    using SpiralDownToGroundEffect::SpiralDownToGroundEffect;
};

// A rising spiral of one sprite (3 units in 1 s) with a ring of 16 sprites
// that keep reappearing around the spot at the spiral's height: a ring
// sprite is placed afresh, 0.7 from the centre at a random angle, each time
// its atlas cell wraps to 0 (the ring waits 1000 units under the ground
// until then). Random draws: rand15() / 32767.
class ResurrectionEffect : public ParticleEffect {
public:
    static constexpr uint64_t kRing = 16;

    ResurrectionEffect(Timer* timer, const Terrain* terrain, const Camera* camera,
                       const Vec3d& position);

    double update() override;
    void initialize() override;
    void draw() override;

    [[nodiscard]] SpiralUpFromGroundEffect& getSpiral() { return spiral; }
    [[nodiscard]] const Vec3d& getRingCentre() const { return ringCentre; }

private:
    SpiralUpFromGroundEffect spiral;
    Vec3d ringCentre;
    double ringLastStep = 0.0;
};
