#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/batch_effect.h"
#include "scene/ground_image_effects.h"

// One-second effects marking a protective spell cast on a spot; each sits on
// the centre of the terrain square under the given position.

// A ring of tall sprites (8 per unit of radius) that opens from the centre
// to the radius in one second, turning a full turn while slowing down, and
// fades out.
class DefenseShieldCastEffect : public ParticleEffect {
public:
    DefenseShieldCastEffect(Timer* timer, const Terrain* terrain, const Camera* camera,
                            const Vec3d& position, double radius);

    // Leaves the last update time alone.
    double update() override;

    [[nodiscard]] const Vec3d& getCentre() const { return centre; }

private:
    Vec3d centre;
    double growthRate;
    double angleRate = 2.0 * fx::kTwoPi;
    double angleSlowdown = -fx::kTwoPi;
    std::vector<double> baseAngles;
    double lastStep = 0.0;
};

class GreatDefenseShieldCastEffect : public DefenseShieldCastEffect {
public:
    using DefenseShieldCastEffect::DefenseShieldCastEffect;
};

// Twenty flat discs, a new one every 0.025 s, alternately descending from
// 2.2 units above the spot and rising from the ground; each grows to 1.5 and
// fades over its first unit of travel.
class AbsoluteMagicProtectionCastEffect : public ParticleEffect {
public:
    AbsoluteMagicProtectionCastEffect(Timer* timer, const Terrain* terrain, const Vec3d& position);

    double update() override;

    static constexpr uint64_t kDiscs = 20;
    [[nodiscard]] const Vec3d& getTopPoint() const { return topPoint; }
    [[nodiscard]] const Vec3d& getGroundPoint() const { return groundPoint; }

private:
    double stagger;
    double fadeDistance = 1.0;
    double maxSize = 1.5;
    double travelSpeed = 2.0;
    double sizeRate = 3.0;
    Vec3d topPoint;
    Vec3d groundPoint;
};

// Two rings spinning on the ground, growing from 1 to 4, brightest halfway;
// the second rises one unit over the effect.
class InhibitionCastingEffect : public TimedEffect {
public:
    InhibitionCastingEffect(Timer* timer, const Terrain* terrain, const Vec3d& position);

    // Ring A's update, then ring B's.
    double update() override;
    void initialize() override;
    void draw() override;

    [[nodiscard]] const SpinningAnimatedGroundImageEffect& getRingA() const { return *ringA; }
    [[nodiscard]] const SpinningAnimatedGroundImageEffect& getRingB() const { return *ringB; }

private:
    std::unique_ptr<SpinningAnimatedGroundImageEffect> ringA;
    std::unique_ptr<SpinningAnimatedGroundImageEffect> ringB;
};
