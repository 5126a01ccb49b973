#pragma once

#include <cstdint>
#include <vector>

#include "scene/base/entity_effect_gfx.h"
#include "scene/batch_effect.h"

// The glow of a special weapon or armour piece: a few flat quads laid out
// along one bone of the wearer, which the owning model handle places at
// every draw (bone, then direction, then position, then draw). Random cells
// and values come from the shared Mersenne Twister. Until the first
// setPosition the quads stay at the construction position.
class GlowEffect : public BatchEffect<EntityEffectGfx, ParticleGfx> {
public:
    // Phases (or sizes) for the time since the last update, one cell step
    // when due; ends with the last update time at now. Particles move only
    // in setPosition.
    double update() override;
    // Stores the anchor for the point and lays the particles out along the
    // current direction.
    void setPosition(const Vec3d& p) override;
    // Stored only: a new direction shows at the next setPosition.
    void setDirection(const Vec3d& d) override { direction = d; }
    [[nodiscard]] uint64_t getBoneIndex(bool /*attached*/) override { return bone; }

    [[nodiscard]] const Vec3d& getDirection() const { return direction; }
    [[nodiscard]] const std::vector<double>& getPhases() const { return phases; }
    // Grows phase by rate x dt and takes 1 off while it is above 1, so a
    // wrapped phase lies in (0, 1] (2.0 becomes 1.0, not 0).
    static void advancePhase(double& phase, double rate, double dt);

    // Bones of the human skeletons the glows sit on.
    static constexpr uint64_t kWeaponHandBone = 31;
    static constexpr uint64_t kShieldArmBone = 9;

protected:
    struct Style {
        uint64_t count;
        int32_t imageId;
        uint64_t uCells;
        uint64_t vCells;
        uint64_t bone;
        double cellStep;  // seconds of age per cell step; 0: no stepping
    };
    GlowEffect(Timer* timer, const Vec3d& position, double duration, const Style& style);

    // Per class: the phase (or size) advance of one update.
    virtual void advance(double dt) = 0;
    // The anchor for the point given to setPosition.
    [[nodiscard]] virtual Vec3d anchorFor(const Vec3d& p) const { return p; }
    // Particle i lies at anchor + direction x this.
    [[nodiscard]] virtual double offsetAlong(uint64_t i) const = 0;
    // Starting phases i / n, or random cells, from the shared engine.
    void phasesByIndex();
    void randomCells();
    [[nodiscard]] static double randomUnit();
    [[nodiscard]] double count() const { return static_cast<double>(getCapacity()); }

    double lastStep = 0.0;
    std::vector<double> phases;
    Vec3d anchor;
    Vec3d direction{0.0, 1.0, 0.0};
    uint64_t bone;
    double cellStep;
};

// Axe: five quads pulsing out along the blade, growing with their phase; the
// cell follows the phase.
class XelimaAxeEffect : public GlowEffect {
public:
    XelimaAxeEffect(Timer* timer, const Vec3d& position, double duration);

protected:
    void advance(double dt) override;
    [[nodiscard]] double offsetAlong(uint64_t i) const override;
};

// Blade: two large quads running along the blade.
class XelimaBladeEffect : public GlowEffect {
public:
    XelimaBladeEffect(Timer* timer, const Vec3d& position, double duration);

protected:
    void advance(double dt) override;
    [[nodiscard]] double offsetAlong(uint64_t i) const override;
};

// Rapier: a large quad fixed at the tip (phase 1) and four small ones running
// up the blade.
class XelimaRapierEffect : public GlowEffect {
public:
    XelimaRapierEffect(Timer* timer, const Vec3d& position, double duration);

protected:
    void advance(double dt) override;
    [[nodiscard]] double offsetAlong(uint64_t i) const override;
};

// Medusa sword: twenty quads standing evenly along the blade.
class MedusaSwordEffect : public GlowEffect {
public:
    MedusaSwordEffect(Timer* timer, const Vec3d& position, double duration);

protected:
    void advance(double /*dt*/) override {}
    [[nodiscard]] double offsetAlong(uint64_t i) const override;
};

// Ice sword: five quads standing evenly along the blade.
class IceSwordEffect : public GlowEffect {
public:
    IceSwordEffect(Timer* timer, const Vec3d& position, double duration);

protected:
    void advance(double /*dt*/) override {}
    [[nodiscard]] double offsetAlong(uint64_t i) const override;
};

// Merien shield: quads sweeping up the shield arm, swelling in the middle of
// their run and shrinking at its ends.
class MerienShieldEffect : public GlowEffect {
public:
    MerienShieldEffect(Timer* timer, const Vec3d& position, double duration);

protected:
    void advance(double dt) override;
    [[nodiscard]] Vec3d anchorFor(const Vec3d& p) const override { return p - direction; }
    [[nodiscard]] double offsetAlong(uint64_t i) const override;
};

// Merien plate: quads along the arm whose sizes bounce between 0.3 and 1.
class MerienPlateEffect : public GlowEffect {
public:
    MerienPlateEffect(Timer* timer, const Vec3d& position, double duration);

    [[nodiscard]] const std::vector<uint8_t>& getRising() const { return rising; }
    // One bounce step of a size by r: a rising size that passes 1 comes
    // back by the excess and falls; a falling one that passes 0.3 comes
    // back by the excess modulo 0.05 and rises.
    static void bounce(double& size, uint8_t& risingFlag, double r);

protected:
    void advance(double dt) override;
    [[nodiscard]] Vec3d anchorFor(const Vec3d& p) const override {
        return p - direction * 0.1;
    }
    [[nodiscard]] double offsetAlong(uint64_t i) const override;

private:
    std::vector<uint8_t> rising;
};

// The storm weapon's special attack: a whirl of 100 sprites that travels from
// the attacker to the target at 9 units per second, turning faster near its
// axis and fading from 255 to 100. Added to the environment.
class StormBladeEffect : public BillboardEffect {
public:
    StormBladeEffect(Timer* timer, const Vec3d& from, const Vec3d& to);

    double update() override;

    static constexpr uint64_t kCount = 100;
    [[nodiscard]] float radiusOf(uint64_t i) const { return radii[i]; }

private:
    Vec3d from;
    Vec3d travel;
    std::vector<float> radii;
    std::vector<float> angles;
};
