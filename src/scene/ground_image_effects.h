#pragma once

#include <cstdint>
#include <memory>

#include "scene/batch_effect.h"

struct Light;

// A textured quad lying flat on the terrain under a unit or a spell target
// (protection circles, the cast star, the poisoned mark, fishing bubbles,
// illusion runes): it steps through its image's atlas cells, grows from a
// start size to an end size, fades in and out over its life and can be
// turned about the vertical axis. One particle.
class AnimatedGroundImageEffect : public ParticleEffect {
public:
    // Colours in [0, 1]; red, green and blue become the particle's bytes,
    // alpha x 255 the full alpha the fade works on (the particle starts at
    // alpha 0). A growth time of 0 becomes 0.0001 s. With a terrain the
    // image sits on the centre of the square under the position, raised by
    // the height offset; without one at the position raised by it.
    AnimatedGroundImageEffect(Timer* timer, double duration, int32_t imageId,
                              double framesPerSecond, uint64_t uCells, uint64_t vCells,
                              const Terrain* terrain, const Vec3d& position, double heightOffset,
                              float startSize, float endSize, double growthTime, double fadeInEnd,
                              double fadeOutStart, float red, float green, float blue, float alpha);

    // Cell, size and alpha from the age and progress; leaves the last
    // update time alone.
    double update() override;
    // To (p.x, ground + offset, p.z) with a terrain (the exact point, not the
    // square centre), else to p raised by the offset.
    void setPosition(const Vec3d& p) override;
    // Turns the quad by a radians about the vertical axis.
    virtual void setRotation(double radians);

    [[nodiscard]] const Particle& particle() const { return particles[0]; }

protected:
    // Steps 1 to 4 of the update.
    void animate();

    double framesPerSecond;
    const Terrain* terrain;
    double heightOffset;
    double startSize;
    double endSize;
    double growthTime;
    double fadeInEnd;
    double fadeOutStart;
    double fullAlpha;
};

// An animated ground image that also turns steadily and drifts upwards.
class SpinningAnimatedGroundImageEffect : public AnimatedGroundImageEffect {
public:
    // The fifteen arguments of the animated image, then the spin in degrees
    // per second and the rise in world units per second.
    SpinningAnimatedGroundImageEffect(Timer* timer, double duration, int32_t imageId,
                                      double framesPerSecond, uint64_t uCells, uint64_t vCells,
                                      const Terrain* terrain, const Vec3d& position,
                                      double heightOffset, float startSize, float endSize,
                                      double growthTime, double fadeInEnd, double fadeOutStart,
                                      float red, float green, float blue, float alpha,
                                      double spinDegrees, double riseSpeed);

    // The animated image's update, then the turn for the age and the climb
    // for the time since the last update (so a pause shows as one jump).
    double update() override;

protected:
    double spin;  // radians per second
    double riseSpeed;
};

// Named ground images: each its own type, built with fixed arguments by the
// code that makes it (the entity code, the fishing spot, the spell effects).
class CastStarEffect : public AnimatedGroundImageEffect {
public:
    using AnimatedGroundImageEffect::AnimatedGroundImageEffect;
};
class PoisonedEffect : public AnimatedGroundImageEffect {
public:
    using AnimatedGroundImageEffect::AnimatedGroundImageEffect;
};
class BubbleSpotEffect : public AnimatedGroundImageEffect {
public:
    using AnimatedGroundImageEffect::AnimatedGroundImageEffect;
};
class CancellationEffect : public AnimatedGroundImageEffect {
public:
    using AnimatedGroundImageEffect::AnimatedGroundImageEffect;
};
class DefenseShieldGroundEffect : public AnimatedGroundImageEffect {
public:
    using AnimatedGroundImageEffect::AnimatedGroundImageEffect;
};
class GreatDefenseShieldGroundEffect : public AnimatedGroundImageEffect {
public:
    using AnimatedGroundImageEffect::AnimatedGroundImageEffect;
};
class ProtectionFromArrowCastEffect : public AnimatedGroundImageEffect {
public:
    using AnimatedGroundImageEffect::AnimatedGroundImageEffect;
};
class ProtectionFromMagicCastEffect : public AnimatedGroundImageEffect {
public:
    using AnimatedGroundImageEffect::AnimatedGroundImageEffect;
};
class ProtectionFromArrowGroundEffect : public AnimatedGroundImageEffect {
public:
    using AnimatedGroundImageEffect::AnimatedGroundImageEffect;
};
class ProtectionFromMagicGroundEffect : public AnimatedGroundImageEffect {
public:
    using AnimatedGroundImageEffect::AnimatedGroundImageEffect;
};
class AbsoluteMagicProtectionGroundEffect : public AnimatedGroundImageEffect {
public:
    using AnimatedGroundImageEffect::AnimatedGroundImageEffect;
};
class BerzerkGroundEffect : public SpinningAnimatedGroundImageEffect {
public:
    using SpinningAnimatedGroundImageEffect::SpinningAnimatedGroundImageEffect;
};

// A still ground image without a lifetime: one quad of one atlas cell that
// its owner places on the ground.
class GroundImageEffect : public ParticleGfx {
public:
    // The quad starts at (0, heightOffset, 0), 1 x 1, white, facing up.
    GroundImageEffect(int32_t imageId, uint64_t uCells, uint64_t vCells, double heightOffset);

    virtual void setFrame(uint64_t cell);
    // To (p.x, ground height + offset, p.z); p.y + offset without a terrain.
    virtual void place(const Terrain* terrain, const Vec3d& p);

private:
    double heightOffset;
};

// A cast star on the ground with an arrow rising out of it and a grey light
// following the arrow, for one second.
class CastStarWithArrowEffect : public BillboardEffect {
public:
    CastStarWithArrowEffect(Timer* timer, const Terrain* terrain, const Vec3d& position);
    // Removes the light.
    ~CastStarWithArrowEffect() override;

    double update() override;
    // The star to the point, the arrow (keeping its height) and the light with it.
    void setPosition(const Vec3d& p) override;
    void initialize() override;
    // The star, then the arrow.
    void draw() override;

    [[nodiscard]] const CastStarEffect& getStar() const { return *star; }
    [[nodiscard]] const Light* getLight() const { return light; }

private:
    std::unique_ptr<CastStarEffect> star;
    Light* light = nullptr;
    double lastStep = 0.0;
};
