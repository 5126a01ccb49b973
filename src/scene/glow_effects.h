#pragma once

#include <cstdint>
#include <vector>

#include "scene/base/entity_effect_gfx.h"
#include "scene/batch_effect.h"

// How one kind of glow looks and moves: a row per glow class.
struct GlowStyle {
    enum class Sizes { Fixed, PhasePlusOne, Swell, Bounce };

    uint64_t count = 1;
    int32_t imageId = 0;
    uint64_t uCells = 4;
    uint64_t vCells = 4;
    uint64_t bone = 0;
    // Seconds of age per cell step; 0: the cell follows the phase instead.
    double cellStep = 1.0 / 30.0;
    // Starting state: phases i / n or random, random cells, quads of size
    // (particle 0: tipSize). Bouncing sizes start random with random flags.
    bool indexPhases = false;
    bool randomPhases = false;
    bool randomCells = false;
    double size = 1.0;
    double tipSize = 1.0;
    // Phase growth per second: rate + ratePerIndex x i; a fixed tip keeps
    // particle 0 at phase 1.
    double rate = 0.0;
    double ratePerIndex = 0.0;
    bool fixedTip = false;
    Sizes sizes = Sizes::Fixed;
    // Anchor = P - D x anchorBack; particle i at anchor + D x (alongPhase x
    // phase + offset + spacing x (i + firstIndex) / n).
    double anchorBack = 0.0;
    double alongPhase = 0.0;
    double offset = 0.0;
    double spacing = 0.0;
    double firstIndex = 0.0;
};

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
    [[nodiscard]] uint64_t getBoneIndex(bool /*attached*/) override { return style.bone; }

    [[nodiscard]] const Vec3d& getDirection() const { return direction; }
    [[nodiscard]] const std::vector<double>& getPhases() const { return phases; }
    [[nodiscard]] const std::vector<uint8_t>& getRising() const { return rising; }
    // Grows phase by rate x dt and takes 1 off while it is above 1, so a
    // wrapped phase lies in (0, 1] (2.0 becomes 1.0, not 0).
    static void advancePhase(double& phase, double rate, double dt);
    // One bounce step of a size by r: a rising size that passes 1 comes
    // back by the excess and falls; a falling one that passes 0.3 comes
    // back by the excess modulo 0.05 and rises.
    static void bounce(double& size, uint8_t& risingFlag, double r);

    // Bones of the human skeletons the glows sit on.
    static constexpr uint64_t kWeaponHandBone = 31;
    static constexpr uint64_t kShieldArmBone = 9;

protected:
    GlowEffect(Timer* clock, const Vec3d& position, double life, const GlowStyle& glowStyle);

private:
    // The size every particle takes in an update, by the style's rule.
    void resize(uint64_t i, double dt);

    const GlowStyle& style;
    double lastStep = 0.0;
    // Per particle: the cycle value, or (bouncing sizes) the rising flag.
    std::vector<double> phases;
    std::vector<uint8_t> rising;
    Vec3d anchor;
    Vec3d direction{0.0, 1.0, 0.0};
};

// The rows of the glow classes below.
namespace glowstyles {
using Sizes = GlowStyle::Sizes;
inline constexpr uint64_t kHand = GlowEffect::kWeaponHandBone;
inline constexpr uint64_t kArm = GlowEffect::kShieldArmBone;
// Axe: five quads pulsing out along the blade, growing with their phase;
// the cell follows the phase.
inline constexpr GlowStyle kAxe{.count = 5,
                                .imageId = 316,
                                .bone = kHand,
                                .cellStep = 0.0,
                                .indexPhases = true,
                                .rate = 1.0,
                                .ratePerIndex = 0.7,
                                .sizes = Sizes::PhasePlusOne,
                                .alongPhase = 1.7,
                                .offset = -0.3};
// Blade: two large quads running along the blade.
inline constexpr GlowStyle kBlade{.count = 2,
                                  .imageId = 315,
                                  .bone = kHand,
                                  .indexPhases = true,
                                  .randomCells = true,
                                  .size = 2.0,
                                  .tipSize = 2.0,
                                  .rate = 1.0,
                                  .ratePerIndex = 2.5,
                                  .alongPhase = 1.0,
                                  .offset = 0.4};
// Rapier: a large quad fixed at the tip (phase 1), four small ones running up.
inline constexpr GlowStyle kRapier{.count = 5,
                                   .imageId = 315,
                                   .bone = kHand,
                                   .indexPhases = true,
                                   .randomCells = true,
                                   .size = 0.6,
                                   .tipSize = 2.0,
                                   .rate = 1.0,
                                   .ratePerIndex = 0.5,
                                   .fixedTip = true,
                                   .alongPhase = 0.75,
                                   .offset = 0.25};
// Medusa sword: twenty quads standing evenly along the blade.
inline constexpr GlowStyle kMedusa{.count = 20,
                                   .imageId = 338,
                                   .bone = kHand,
                                   .cellStep = 1.0 / 60.0,
                                   .randomCells = true,
                                   .offset = 0.4,
                                   .spacing = 1.0};
// Ice sword: five quads standing evenly along the blade.
inline constexpr GlowStyle kIceSword{.count = 5,
                                     .imageId = 314,
                                     .bone = kHand,
                                     .cellStep = 0.1,
                                     .randomCells = true,
                                     .spacing = 1.4,
                                     .firstIndex = 1.0};
// Merien shield: quads sweeping up the shield arm from one unit back,
// swelling in the middle of their run and shrinking at its ends.
inline constexpr GlowStyle kShield{.count = 15,
                                   .imageId = 279,
                                   .uCells = 8,
                                   .bone = kArm,
                                   .randomPhases = true,
                                   .rate = 15.0,
                                   .sizes = Sizes::Swell,
                                   .anchorBack = 1.0,
                                   .alongPhase = 2.3};
// Merien plate: quads along the arm whose sizes bounce between 0.3 and 1.
inline constexpr GlowStyle kPlate{.count = 5,
                                  .imageId = 311,
                                  .uCells = 8,
                                  .bone = kArm,
                                  .sizes = Sizes::Bounce,
                                  .anchorBack = 0.1,
                                  .spacing = 0.8};
}  // namespace glowstyles

// A glow class of its own on one row of the table.
template <const GlowStyle& Style>
class StyledGlow : public GlowEffect {
public:
    StyledGlow(Timer* clock, const Vec3d& position, double life)
        : GlowEffect(clock, position, life, Style) {}
};

class XelimaAxeEffect : public StyledGlow<glowstyles::kAxe> {
public:
    using StyledGlow::StyledGlow;
};
class XelimaBladeEffect : public StyledGlow<glowstyles::kBlade> {
public:
    using StyledGlow::StyledGlow;
};
class XelimaRapierEffect : public StyledGlow<glowstyles::kRapier> {
public:
    using StyledGlow::StyledGlow;
};
class MedusaSwordEffect : public StyledGlow<glowstyles::kMedusa> {
public:
    using StyledGlow::StyledGlow;
};
class IceSwordEffect : public StyledGlow<glowstyles::kIceSword> {
public:
    using StyledGlow::StyledGlow;
};
class MerienShieldEffect : public StyledGlow<glowstyles::kShield> {
public:
    using StyledGlow::StyledGlow;
};
class MerienPlateEffect : public StyledGlow<glowstyles::kPlate> {
public:
    using StyledGlow::StyledGlow;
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
