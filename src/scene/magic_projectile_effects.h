#pragma once

#include <cstdint>
#include <vector>

#include "scene/particle_gfx.h"
#include "scene/projectile_effect.h"

class Terrain;
struct Light;

// The magic bolts: a spinning ball (model 146) flying at 60 units per second
// with a trail of camera-facing stamps and an optional light that follows it.
// The first isDone that sees the flight over removes the light and places one
// impact effect at the target in the environment; later calls only answer
// true. Random draws: rand15() / 32767.

// A white ball leaving a ring of 20 stamps half a unit apart (one stamp per
// update at most, so a fast frame leaves gaps); it ends in a ground burst, or
// in a ground blast for the mass form.
class MagicMissileEffect : public ProjectileEffect, public BillboardGfx {
public:
    static constexpr double kSpeed = 60.0;
    static constexpr uint64_t kStamps = 20;

    MagicMissileEffect(Timer* timer, const Terrain* terrain, const Vec3d& from, const Vec3d& to,
                       bool withLight, double size);
    ~MagicMissileEffect() override;

    double update() override;
    [[nodiscard]] bool isDone() override;
    void initialize() override;
    void draw() override;

    [[nodiscard]] Light* getLight() const { return light; }
    [[nodiscard]] bool hasImpacted() const { return impacted; }

    // Set by the creator after construction: the impact is a ground blast,
    // and a positive impact duration replaces the impact's own.
    bool useGroundBlast = false;
    double impactDuration = 0.0;

protected:
    Light* light = nullptr;
    const Terrain* terrain;
    double size;
    bool impacted = false;
};

// The magic missile stretched along its flight and spinning about it.
class MagicArrowEffect : public MagicMissileEffect {
public:
    MagicArrowEffect(Timer* timer, const Terrain* terrain, const Vec3d& from, const Vec3d& to,
                     bool withLight, double size);
};

// A blue ball with a head stamp and a ring of 40 stamps dropped every 0.2
// units near the head, drifting apart at half a unit per second, all on the
// same atlas cell (200 cells per second); it ends in a ground burst whose
// model takes the impact image and colour.
class EnergyBoltEffect : public ProjectileEffect, public BillboardGfx {
public:
    static constexpr double kSpeed = 60.0;
    static constexpr uint64_t kStamps = 40;
    static constexpr double kStampSpacing = 0.2;

    EnergyBoltEffect(Timer* timer, const Terrain* terrain, const Vec3d& from, const Vec3d& to,
                     bool withLight, double size);
    ~EnergyBoltEffect() override;

    double update() override;
    [[nodiscard]] bool isDone() override;
    void initialize() override;
    void draw() override;

    [[nodiscard]] Light* getLight() const { return light; }
    [[nodiscard]] bool hasImpacted() const { return impacted; }
    [[nodiscard]] uint64_t getPlacedCount() const { return placedCount; }
    [[nodiscard]] int32_t getImpactModelImage() const { return impactModelImage; }
    [[nodiscard]] const std::vector<Vec3d>& getDriftDirections() const { return driftDirections; }

protected:
    int32_t impactModelImage = 357;
    float impactModelColour[4] = {10.0f, 10.0f, 10.0f, 0.4f};
    Light* light = nullptr;
    const Terrain* terrain;
    double size;
    uint64_t placedCount = 0;
    bool impacted = false;
    std::vector<Vec3d> driftDirections;
};

// The energy bolt whose impact model wears the blue circle.
class EnergyBlastEffect : public EnergyBoltEffect {
public:
    EnergyBlastEffect(Timer* timer, const Terrain* terrain, const Vec3d& from, const Vec3d& to,
                      bool withLight, double size);
};

// The energy bolt stretched along its flight and spinning about it.
class LightningArrowEffect : public EnergyBoltEffect {
public:
    LightningArrowEffect(Timer* timer, const Terrain* terrain, const Vec3d& from, const Vec3d& to,
                         bool withLight, double size);
};

// The magic missile of the mass spell: its impact is a ground blast of 1 s.
class MassMagicMissileEffect : public MagicMissileEffect {
public:
    MassMagicMissileEffect(Timer* timer, const Terrain* terrain, const Vec3d& from,
                           const Vec3d& to, bool withLight, double size);
};
