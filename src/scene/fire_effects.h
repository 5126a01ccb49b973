#pragma once

#include <cstdint>
#include <vector>

#include "models/model_access.h"
#include "scene/batch_effect.h"
#include "scene/particle_gfx.h"
#include "scene/projectile_effect.h"

class ShaderMgr;

// A red ball flying with a trail of smoke stamps (one per half unit flown,
// each placed once, so a fast frame leaves gaps) that rise one unit per
// second and fade, and a light that follows it. On arrival the spell form
// sets a ground flame burning at the target; the weapon form, which has no
// terrain, ends without one.
class FireballEffect : public ProjectileEffect, public BillboardGfx {
public:
    static constexpr double kSpellSpeed = 30.0;

    // Spell form: 100 smoke stamps of the size; the ground flame made on
    // impact has flameCount extra flames of flameSize.
    FireballEffect(Timer* timer, const Terrain* terrain, const Vec3d& from, const Vec3d& to,
                   double size, double flameSize, uint64_t flameCount);
    // Weapon form: the flight speed is given, 25 stamps, no terrain.
    FireballEffect(Timer* timer, const Vec3d& from, const Vec3d& to, double speed, double size,
                   double flameSize, uint64_t flameCount);
    ~FireballEffect() override;

    double update() override;
    [[nodiscard]] bool isDone() override;
    void initialize() override;
    void draw() override;

    [[nodiscard]] Light* getLight() const { return light; }
    [[nodiscard]] bool hasImpacted() const { return impacted; }
    [[nodiscard]] double getFlameSize() const { return flameSize; }
    [[nodiscard]] uint64_t getFlameCount() const { return flameCount; }

private:
    FireballEffect(Timer* timer, const Terrain* terrain, const Vec3d& from, const Vec3d& to,
                   double speed, uint64_t stamps, double size, double flameSize,
                   uint64_t flameCount);

    Light* light = nullptr;
    const Terrain* terrain;
    double flameSize;
    uint64_t flameCount;
    bool impacted = false;
};

// The fireball forms of the fire spells: only the values differ.
class FireStrikeEffect : public FireballEffect {
public:
    using FireballEffect::FireballEffect;
};
class MassFireStrikeEffect : public FireballEffect {
public:
    using FireballEffect::FireballEffect;
};
class MeteorStrikeEffect : public FireballEffect {
public:
    using FireballEffect::FireballEffect;
};

// A short patch of extraFlames + 1 animated flames on the ground (the first
// exactly at the point, each next one within 0.75 x size of the previous in x
// and z), with a tall orange column flashing up at each during the first
// 0.1 s and an optional light. Nothing of it is drawn into the shadow map.
class GroundFlameEffect : public BillboardEffect {
public:
    static constexpr double kFlashTime = 0.1;

    GroundFlameEffect(Timer* timer, double duration, double size, const Terrain* terrain,
                      const Vec3d& position, uint64_t extraFlames, bool withLight);
    ~GroundFlameEffect() override;

    double update() override;
    void initialize() override;
    void draw() override;

    [[nodiscard]] const std::vector<Vec3d>& getFlamePositions() const { return flamePositions; }
    [[nodiscard]] Light* getLight() const { return light; }

private:
    std::vector<Vec3d> flamePositions;
    uint64_t flameCount;
    double lastFrameAge;
    Light* light = nullptr;
    ShaderMgr* shaderMgr;
    ModelAccess flashModel;
    Vec3d flashScale;
};

// A front running along the ground from a start point to a target at 50
// units per second, dropping a dark-red ground blast for every 1.25 units
// it has run, scattered up to 1.5 units to either side; the fourth blast
// (or the last of a shorter run) carries a light. It draws nothing itself.
class BloodyShockWaveEffect : public TimedEffect {
public:
    static constexpr double kSpeed = 50.0;
    // A frame adds at most this many blasts and skips the rest, so far-apart
    // points or a long stalled frame cannot stall the frame.
    static constexpr uint64_t kMaxBlastsPerUpdate = 64;

    BloodyShockWaveEffect(Timer* timer, const Terrain* terrain, const Vec3d& from,
                          const Vec3d& to);

    // The base update is not called: the last update time stays.
    double update() override;
    void initialize() override {}
    void draw() override {}

    [[nodiscard]] uint64_t getLightIndex() const { return lightIndex; }
    [[nodiscard]] uint64_t getBlastCount() const { return blastCount; }
    [[nodiscard]] const Vec3d& getDirection() const { return direction; }
    [[nodiscard]] const Vec3d& getSide() const { return side; }

private:
    Timer* childTimer;
    const Terrain* terrain;
    Vec3d from;
    Vec3d direction;
    Vec3d side;
    uint64_t lightIndex;
    uint64_t blastCount = 0;
};
