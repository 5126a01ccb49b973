#pragma once

#include <cstdint>
#include <memory>

#include "scene/batch_effect.h"
#include "scene/ground_image_effects.h"

// The casting of the illusion spells: a cloud of sprites rising out of the
// ground at 3 units per second inside a pair of ground runes, for one
// second. Each sprite keeps one random cell of its sheet.
class IllusionBase : public BillboardEffect {
public:
    // Sprites, then ring A's update, then ring B's.
    double update() override;
    // The sprites' batch, then A's, then B's.
    void initialize() override;
    // A, then B, then the sprites.
    void draw() override;

    [[nodiscard]] const AnimatedGroundImageEffect& getImageA() const { return *imageA; }
    [[nodiscard]] const AnimatedGroundImageEffect& getImageB() const { return *imageB; }
    [[nodiscard]] const Vec3d& getCentre() const { return centre; }

protected:
    // spriteCount sprites in a box 1.5 wide and 3 deep whose top is at the
    // centre of the square under the position (the position itself without
    // a terrain).
    IllusionBase(Timer* timer, const Terrain* terrain, const Vec3d& position, uint64_t spriteCount,
                 std::unique_ptr<SpinningAnimatedGroundImageEffect> a,
                 std::unique_ptr<AnimatedGroundImageEffect> b);

private:
    std::unique_ptr<SpinningAnimatedGroundImageEffect> imageA;
    std::unique_ptr<AnimatedGroundImageEffect> imageB;
    double riseSpeed = 3.0;
    Vec3d centre;
};

// The illusion: a spinning rune and a still stamp animating beneath it.
class IllusionEffect : public IllusionBase {
public:
    IllusionEffect(Timer* timer, const Terrain* terrain, const Vec3d& position,
                   uint64_t spriteCount);
};

// The moving illusion: two runes spinning against each other.
class IllusionMovementEffect : public IllusionBase {
public:
    IllusionMovementEffect(Timer* timer, const Terrain* terrain, const Vec3d& position,
                           uint64_t spriteCount);
};

class MassIllusionEffect : public IllusionEffect {
public:
    using IllusionEffect::IllusionEffect;
};
class MassIllusionMovementEffect : public IllusionMovementEffect {
public:
    using IllusionMovementEffect::IllusionMovementEffect;
};
