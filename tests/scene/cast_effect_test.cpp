// Protection casts, illusions, armour break and the celebrating light.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "effect_test_support.h"
#include "gfx/light_mgr.h"
#include "scene/armor_break_effect.h"
#include "scene/illusion_effects.h"
#include "scene/protection_cast_effects.h"

namespace {

// Measures distance in the ground plane only, from the particle's x and z to the centre's, so a
// sprite's height does not count toward a ring radius.
double horizontalDistance(const Particle& p, const Vec3d& c) {
    const double dx = p.position[0] - c.x;
    const double dz = p.position[2] - c.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The centre is taken from the middle of the unit square the point falls in: 7.2 and 9.9 become
// 7.5 and 9.5, and the height is the ground plus 2.75.
TEST_F(EffectTest, theShieldRingOpensToItsRadiusTurningAndFading) {
    DefenseShieldCastEffect shield(&clock, &terrain, &camera, Vec3d(7.2, 0, 9.9), 2.0);
    ASSERT_EQ(shield.getCapacity(), 16u);
    EXPECT_EQ(shield.getCentre(), Vec3d(7.5, kGround + 2.75, 9.5));
    EXPECT_FLOAT_EQ(shield.particles[0].size[1], 6.0f);
    EXPECT_EQ(shield.particles[0].up[1], 1.0f);
    at(0.5);
    shield.update();
    // Radius 2.0 with the ring at 1.0 after half a second means it has opened half way; every one
    // of the 16 sprites must agree on both distance and alpha.
    for (uint64_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(horizontalDistance(shield.particles[i], shield.getCentre()), 1.0, 1e-5) << i;
        EXPECT_EQ(shield.particles[i].color[3], 127);
    }
    // The turn: age x (4 pi - 2 pi age) is 1.5 pi at half a second.
    const double a = 1.5 * std::numbers::pi;
    // With the turn at 1.5 pi, sin is -1 and cos is 0, so sprite 0 stands at x 6.5, z 9.5.
    EXPECT_NEAR(shield.particles[0].position[0], 7.5 + std::sin(a), 1e-5);
    EXPECT_NEAR(shield.particles[0].position[2], 9.5 + std::cos(a), 1e-5);

    // A radius of 0.1 makes the constructor ask for no particles at all; it prints one error line
    // and still comes back with one particle, so the effect can be used.
    std::unique_ptr<DefenseShieldCastEffect> tiny;
    EXPECT_EQ(stderrOf([&] {
                  tiny = std::make_unique<DefenseShieldCastEffect>(&clock, &terrain, &camera,
                                                                   Vec3d(3, 0, 3), 0.1);
              }),
              "ParticleGfx error: zero particles makes no sense\n");
    EXPECT_EQ(tiny->getCapacity(), 1u);
    // With a radius of 0.9 the great shield's capacity is 7.
    GreatDefenseShieldCastEffect great(&clock, &terrain, &camera, Vec3d(3, 0, 3), 0.9);
    EXPECT_EQ(great.getCapacity(), 7u);
}

struct DiscCase {
    const char* name;
    double seconds;
    int started;
};

// Joins the effect fixture, with its clock, flat terrain and camera, to a list of disc cases.
class AbsoluteProtection : public EffectTest, public ::testing::WithParamInterface<DiscCase> {};

// A disc has begun when it has grown past 0.
TEST_P(AbsoluteProtection, startsOneDiscEveryFortiethOfASecond) {
    AbsoluteMagicProtectionCastEffect cast(&clock, &terrain, Vec3d(4.6, 0, 4.4));
    at(GetParam().seconds);
    cast.update();
    int started = 0;
    // A disc counts as started once its width is above zero.
    for (uint64_t i = 0; i < AbsoluteMagicProtectionCastEffect::kDiscs; ++i) {
        started += cast.particles[i].size[0] > 0.0f ? 1 : 0;
    }
    EXPECT_EQ(started, GetParam().started);
    // Disc 0 starts 2.2 above the ground and sinks 2 units a second; at 0.5 s it stands 1.2 above
    // the ground.
    EXPECT_NEAR(cast.particles[0].position[1], kGround + 2.2 - 2 * GetParam().seconds, 1e-5);
    if (GetParam().started == 2) {
        // In the two-disc case, particle 19 must lie strictly between the ground and 0.1 above it.
        EXPECT_GT(cast.particles[19].position[1], kGround) << "the second rises from the ground";
        EXPECT_LT(cast.particles[19].position[1], kGround + 0.1);
    }
}

// One disc every 0.025 s: at 0.01 s only disc 0 has begun, at 0.03 s discs 0 and 1 have, and the
// twentieth starts at 19 x 0.025 = 0.475 s, so from 0.5 s on all 20 have.
const DiscCase kDiscCases[] = {
    {"one", 0.01, 1}, {"two", 0.03, 2}, {"allFromHalfASecond", 0.5, 20}, {"allLater", 0.9, 20}};

// Each instance is named after its case, for example Scene/AbsoluteProtection.one.
INSTANTIATE_TEST_SUITE_P(Scene, AbsoluteProtection, ::testing::ValuesIn(kDiscCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(EffectTest, aDiscGrowsToItsFullSizeAndFadesOverItsFirstUnit) {
    AbsoluteMagicProtectionCastEffect cast(&clock, &terrain, Vec3d(4.6, 0, 4.4));
    // The top point lies over the middle of the square: 4.6 and 4.4 both become 4.5.
    EXPECT_EQ(cast.getTopPoint(), Vec3d(4.5, kGround + 2.2, 4.5));
    at(0.25);
    cast.update();
    EXPECT_FLOAT_EQ(cast.particles[0].size[0], 1.5f);
    EXPECT_EQ(cast.particles[0].color[3], 75);
    // Disc 0 has gone fully transparent by 0.5 s, while disc 2, which starts at 2 x 0.025 = 0.05
    // s, still shows a little.
    at(0.5);
    cast.update();
    EXPECT_EQ(cast.particles[0].color[3], 0);
    EXPECT_NEAR(cast.particles[2].color[3], 15, 1) << "own age 0.45 s";
}

TEST_F(EffectTest, inhibitionRingsPeakHalfWayAndTheSecondRisesAUnit) {
    InhibitionCastingEffect cast(&clock, &terrain, Vec3d(6.2, 0, 6.2));
    // Before any time has passed, both rings are fully transparent; ring A is already green at
    // full strength.
    cast.update();
    EXPECT_EQ(cast.getRingA().particle().color[3], 0);
    EXPECT_EQ(cast.getRingB().particle().color[3], 0);
    EXPECT_EQ(cast.getRingA().particle().color[1], 255);
    // Half way through the rings are at full alpha and ring A is 4 units wide.
    at(0.5);
    cast.update();
    EXPECT_EQ(cast.getRingA().particle().color[3], 255);
    EXPECT_FLOAT_EQ(cast.getRingA().particle().size[0], 4.0f);
    at(1.0);
    cast.update();
    EXPECT_NEAR(cast.getRingB().particle().position[1] - cast.getRingA().particle().position[1],
                1.0, 1e-5);
    // Ring A keeps to the snapped centre, 0.05 above the ground, while ring B is one unit higher.
    EXPECT_TRUE(near(positionOf(cast.getRingA().particle()), Vec3d(6.5, kGround + 0.05, 6.5)));
}

TEST_F(EffectTest, illusionSpritesRiseThreeUnitsOutOfTheGround) {
    IllusionEffect illusion(&clock, &terrain, Vec3d(8.7, 0, 8.2), 15);
    EXPECT_EQ(illusion.getCentre(), Vec3d(8.5, kGround, 8.5));
    std::vector<float> heights;
    // Each sprite starts somewhere from 3 units below the ground up to the ground itself; the
    // heights are kept so the rise can be checked sprite by sprite.
    for (uint64_t i = 0; i < 15; ++i) {
        heights.push_back(illusion.particles[i].position[1]);
        EXPECT_LE(heights.back(), kGround + 1e-5);
        EXPECT_GE(heights.back(), kGround - 3.0 - 1e-5);
        EXPECT_EQ(illusion.particles[i].color[1], 124);
    }
    at(1.0);
    illusion.update();
    for (uint64_t i = 0; i < 15; ++i) {
        // After one second, every sprite stands exactly 3 units above where it started.
        EXPECT_NEAR(illusion.particles[i].position[1], heights[i] + 3.0, 1e-4);
    }
    EXPECT_EQ(illusion.getImageB().getNumFrames(), 16u);

    std::unique_ptr<IllusionMovementEffect> empty;
    EXPECT_EQ(stderrOf([&] {
                  // Built through the base-class pointer with no terrain and no sprites: the
                  // zero-particle error is printed once and one particle is kept.
                  empty = std::make_unique<MassIllusionMovementEffect>(&clock, nullptr,
                                                                       Vec3d(8.7, 1, 8.2), 0);
              }),
              "ParticleGfx error: zero particles makes no sense\n");
    EXPECT_EQ(empty->getCapacity(), 1u);
    EXPECT_EQ(empty->getCentre(), Vec3d(8.7, 1, 8.2)) << "without a terrain, on the point";
    // Image A sits 0.05 above the given point, the same offset used over terrain.
    EXPECT_TRUE(near(positionOf(empty->getImageA().particle()), Vec3d(8.7, 1.05, 8.2)));
}

TEST_F(EffectTest, armourBreakFadesItsRingInOverFourFifthsOfASecond) {
    ArmorBreakEffect effect(&clock, &terrain, &camera, Vec3d(5.1, 0, 5.9));
    const struct {
        double seconds;
        uint8_t alpha;
    } ramp[] = {{0.0, 27}, {0.4, 48}, {0.8, 70}, {0.95, 70}};
    for (const auto& r : ramp) {
        at(r.seconds);
        effect.update();
        EXPECT_EQ(effect.particles[5].color[3], r.alpha) << r.seconds;
    }
    at(0.5);
    effect.update();
    // At half a second the ground image is 4.5 units wide, and sprite 3 stands 0.5 from the centre
    // snapped from (5.1, 5.9).
    EXPECT_FLOAT_EQ(effect.getGroundImage().particle().size[0], 4.5f);
    const Vec3d centre(5.5, kGround + 2.75, 5.5);
    EXPECT_NEAR(horizontalDistance(effect.particles[3], centre), 0.5, 1e-5);
}

TEST_F(EffectTest, celebratingLightStartsItsSpritesOneByOneAndKeepsFinishedOnesHidden) {
    CelebratingLightEffect effect(&clock, &terrain, &camera, Vec3d(9.9, 0, 9.1));
    ASSERT_NE(effect.getLight(), nullptr);
    // The stagger is read from the effect, so the test does not depend on its value.
    const double stagger = effect.getStagger();
    at(stagger * 0.9);
    effect.update();
    for (uint64_t i = 0; i < CelebratingLightEffect::kSprites; ++i) {
        EXPECT_EQ(effect.particles[i].color[3], 0) << "nothing before the first stagger";
    }
    // The first sprite plays its 32 cells once, a cell per step; once a step
    // has hidden it after its last cell it stays hidden, between steps too.
    double t = stagger * 0.9;
    bool seen = false;
    double finishedAt = 0.0;
    // Steps of 0.01 s up to 1.45 s, short of the 1.5 s life that the progress figure assumes.
    while (t < 1.45) {
        t += 0.01;
        at(t);
        // The cell is read before the update, so it is the one the previous step left on screen;
        // that is the cell shown just before the sprite went dark.
        const uint64_t cell =
            effect.getFrameAt(effect.particles[0].uv[0], effect.particles[0].uv[1]);
        effect.update();
        const uint8_t alpha = effect.particles[0].color[3];
        if (finishedAt > 0.0) {
            EXPECT_EQ(alpha, 0) << t;
        } else if (seen && alpha == 0) {
            finishedAt = t;
            EXPECT_EQ(cell, 31u) << "hidden only after its last cell";
        }
        seen = seen || alpha == 255;
        // At full strength (all five started, between 20 and 60 % of the
        // life) each channel flickers between 0 and 0.5.
        const double progress = t / 1.5;
        // This check runs only after the fifth sprite has started, 5 staggers plus one step, and
        // while progress lies between 0.21 and 0.59.
        if (progress > 0.21 && progress < 0.59 && t > 5 * stagger + 0.01) {
            for (int ch = 0; ch < 3; ++ch) {
                const double level = effect.getLight()->diffuse[ch];
                EXPECT_TRUE(level == 0.0 || std::fabs(level - 0.5) < 1e-9) << t << " " << level;
            }
        }
        // Past 71 % of the life, the red channel of the light has gone out.
        if (progress > 0.71) {
            EXPECT_EQ(effect.getLight()->diffuse[0], 0.0);
        }
    }
    // Sprite 0 finishes only after more than one second.
    EXPECT_GT(finishedAt, 1.0);
}

TEST_F(EffectTest, withEveryLightTakenTheCelebrationRunsWithoutOne) {
    LightMgr* lights = LightMgr::instance();
    std::vector<Light*> taken;
    // Takes every light the manager will hand out, until addLight returns null.
    while (Light* l = lights->addLight(Vec3d())) {
        taken.push_back(l);
    }
    {
        // The block ends the effect's life here, before the lights are given back, so update runs
        // and the destructor runs with no light held.
        CelebratingLightEffect effect(&clock, &terrain, &camera, Vec3d(9.9, 0, 9.1));
        EXPECT_EQ(effect.getLight(), nullptr);
        at(0.5);
        effect.update();
    }
    for (Light* l : taken) {
        lights->removeLight(l);
    }
    const size_t before = lights->lights.size();
    {
        CelebratingLightEffect effect(&clock, &terrain, &camera, Vec3d(9.9, 0, 9.1));
        EXPECT_EQ(lights->lights.size(), before + 1);
    }
    EXPECT_EQ(lights->lights.size(), before) << "its light goes with it";
}

}  // namespace
