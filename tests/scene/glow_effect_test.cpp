// Weapon and armour glows and the storm blade.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "effect_test_support.h"
#include "models/model_mgr.h"
#include "models/skeletal_model.h"
#include "models/skeleton.h"
#include "scene/glow_effects.h"

namespace {

// Each row gives a glow factory and what the glow must report: particle count, atlas image id,
// atlas frame count and the bone it follows.
struct GlowCase {
    const char* name;
    std::function<GlowEffect*(Timer*, const Vec3d&)> make;
    uint64_t count;
    int32_t image;
    uint64_t frames;
    uint64_t bone;
};

class GlowKinds : public EffectTest, public ::testing::WithParamInterface<GlowCase> {};

// Every glow starts as white flat quads at alpha 100 where it was made, and
// stays there until it is first placed, whatever its updates do.
TEST_P(GlowKinds, startsWhereItWasMadeOnItsBone) {
    // Five updates without any setPosition must not move the particles from where the glow was
    // made. The right vector along z and the up vector along x make a flat quad.
    const GlowCase& c = GetParam();
    std::unique_ptr<GlowEffect> glow(c.make(&clock, Vec3d(3, 4, 5)));
    EXPECT_EQ(glow->getCapacity(), c.count);
    EXPECT_EQ(glow->getImageId(), c.image);
    EXPECT_EQ(glow->getNumFrames(), c.frames);
    EXPECT_EQ(glow->getBoneIndex(true), c.bone);
    EXPECT_EQ(glow->getDirection(), Vec3d(0, 1, 0));
    for (int step = 1; step <= 5; ++step) {
        at(step * 0.05);
        glow->update();
    }
    for (uint64_t i = 0; i < glow->getCapacity(); ++i) {
        const Particle& p = glow->particles[i];
        EXPECT_TRUE(near(positionOf(p), Vec3d(3, 4, 5))) << i;
        EXPECT_EQ(p.color[3], 100);
        EXPECT_EQ(p.right[2], 1.0f);
        EXPECT_EQ(p.up[0], 1.0f);
    }
    EXPECT_DOUBLE_EQ(glow->getLastUpdateTime(), 0.25);
}

// Every glow kind takes the same constructor shape, so one template fills the table. The caller
// owns the returned object; the test wraps it in a unique_ptr.
template <class Glow>
GlowEffect* make(Timer* clock, const Vec3d& at) {
    return new Glow(clock, at, 10.0);
}

// Weapon glows follow bone 31 with 16-frame atlases; the shield and plate follow bone 9 with 32
// frames.
const GlowCase kGlowCases[] = {
    {"axe", make<XelimaAxeEffect>, 5, 316, 16, 31},
    {"blade", make<XelimaBladeEffect>, 2, 315, 16, 31},
    {"rapier", make<XelimaRapierEffect>, 5, 315, 16, 31},
    {"medusa", make<MedusaSwordEffect>, 20, 338, 16, 31},
    {"iceSword", make<IceSwordEffect>, 5, 314, 16, 31},
    {"shield", make<MerienShieldEffect>, 15, 279, 32, 9},
    {"plate", make<MerienPlateEffect>, 5, 311, 32, 9},
};

INSTANTIATE_TEST_SUITE_P(Scene, GlowKinds, ::testing::ValuesIn(kGlowCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct PhaseCase {
    const char* name;
    double phase;
    double rate;
    double dt;
    double expected;
};

class GlowPhase : public ::testing::TestWithParam<PhaseCase> {};

// The phase grows by rate × dt and is wrapped into (0, 1]. For example 0.5 + 0.5 stays exactly 1,
// 1.5 + 0.5 = 2 becomes 1, and 0.25 + 15 = 15.25 becomes 0.25.
TEST_P(GlowPhase, wrapsIntoZeroExclusiveToOneInclusive) {
    double phase = GetParam().phase;
    GlowEffect::advancePhase(phase, GetParam().rate, GetParam().dt);
    EXPECT_NEAR(phase, GetParam().expected, 1e-12);
}

const PhaseCase kPhaseCases[] = {
    {"plainStep", 0.2, 1.0, 0.3, 0.5},
    {"exactlyOneStays", 0.5, 1.0, 0.5, 1.0},
    {"exactlyTwoBecomesOne", 1.5, 1.0, 0.5, 1.0},
    {"manyTurnsAtOnce", 0.25, 15.0, 1.0, 0.25},
};

INSTANTIATE_TEST_SUITE_P(Scene, GlowPhase, ::testing::ValuesIn(kPhaseCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Particle 0 is the tip, held at phase 1, so it sits at position plus direction: (1,2,3) + (0,0,1)
// = (1,2,4). The other particles move with their phases along the direction only, so their x stays
// 1.
TEST_F(EffectTest, theRapiersTipStaysAtTheEndOfTheBoneWhileTheRestRun) {
    XelimaRapierEffect rapier(&clock, Vec3d(), 10.0);
    rapier.setDirection(Vec3d(0, 0, 1));
    at(0.1);
    rapier.update();
    rapier.setPosition(Vec3d(1, 2, 3));
    EXPECT_TRUE(near(positionOf(rapier.particles[0]), Vec3d(1, 2, 4))) << "P + D at phase 1";
    const Vec3d before = positionOf(rapier.particles[2]);
    at(0.2);
    rapier.update();
    rapier.setPosition(Vec3d(1, 2, 3));
    EXPECT_TRUE(near(positionOf(rapier.particles[0]), Vec3d(1, 2, 4)));
    EXPECT_NE(positionOf(rapier.particles[2]), before);
    EXPECT_FLOAT_EQ(positionOf(rapier.particles[2]).x, 1.0f) << "only along the direction";
    EXPECT_FLOAT_EQ(rapier.particles[0].size[0], 2.0f);
    EXPECT_FLOAT_EQ(rapier.particles[1].size[0], 0.6f);
}

// setDirection alone moves nothing. The fifth particle stays 1.4 along the old y direction until
// setPosition places the glow again. After that, particle 0 sits at a fifth of that distance along
// the new x direction.
TEST_F(EffectTest, aNewDirectionShowsAtTheNextPlacing) {
    IceSwordEffect sword(&clock, Vec3d(), 10.0);
    sword.setPosition(Vec3d(0, 0, 0));
    sword.setDirection(Vec3d(1, 0, 0));
    EXPECT_FLOAT_EQ(sword.particles[4].position[1], 1.4f) << "still along the old direction";
    sword.setPosition(Vec3d(0, 0, 0));
    EXPECT_FLOAT_EQ(sword.particles[4].position[0], 1.4f);
    EXPECT_FLOAT_EQ(sword.particles[0].position[0], 1.4f / 5.0f);
}

TEST_F(EffectTest, theShieldGlowSwellsMidRunAroundAnAnchorOneUnitBack) {
    MerienShieldEffect shield(&clock, Vec3d(), 10.0);
    at(0.01);
    shield.update();
    for (uint64_t i = 0; i < shield.getCapacity(); ++i) {
        const double phase = shield.getPhases()[i];
        const double s =
            phase > 0.7 ? (1 - phase) / 0.3 * 1.5 : (phase < 0.3 ? phase / 0.3 * 1.5 : 1.5);
        EXPECT_NEAR(shield.particles[i].size[0], s, 1e-6) << i;
    }
    shield.setPosition(Vec3d(0, 10, 0));
    const double phase0 = shield.getPhases()[0];
    EXPECT_NEAR(shield.particles[0].position[1], 9.0 + 2.3 * phase0, 1e-5);
}

struct BounceCase {
    const char* name;
    double size;
    bool rising;
    double r;
    double size2;
    bool rising2;
};

class PlateBounce : public ::testing::TestWithParam<BounceCase> {};

// Inside the bounds the size moves by r in its current direction. Passing 1 going up, or a third
// going down, turns the direction round, and the expected sizes for those cases are in the table.
TEST_P(PlateBounce, sizesBounceBetweenAThirdAndOne) {
    const BounceCase& c = GetParam();
    double size = c.size;
    uint8_t rising = c.rising ? 1 : 0;
    GlowEffect::bounce(size, rising, c.r);
    EXPECT_NEAR(size, c.size2, 1e-12);
    EXPECT_EQ(rising != 0, c.rising2);
}

const BounceCase kBounceCases[] = {
    {"risingPastOneComesBackAndFalls", 0.95, true, 0.1, 0.95, false},
    {"fallingPastAThirdComesBackAndRises", 0.32, false, 0.1, 0.33, true},
    {"risingInside", 0.5, true, 0.1, 0.6, true},
    {"fallingInside", 0.5, false, 0.1, 0.4, false},
};

INSTANTIATE_TEST_SUITE_P(Scene, PlateBounce, ::testing::ValuesIn(kBounceCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Reseeding the shared engine before construction and again before the draws reproduces the glow's
// start cells. Particle i starts at the i-th draw mod 16.
TEST_F(EffectTest, randomStartsComeFromTheSharedEngine) {
    effectRandomEngine().seed(99);
    const XelimaBladeEffect blade(&clock, Vec3d(), 1.0);
    effectRandomEngine().seed(99);
    const uint64_t first = nextEffectRandom() % 16;
    const uint64_t second = nextEffectRandom() % 16;
    EXPECT_EQ(blade.getFrameAt(blade.particles[0].uv[0], blade.particles[0].uv[1]), first);
    EXPECT_EQ(blade.getFrameAt(blade.particles[1].uv[0], blade.particles[1].uv[1]), second);
}

// The cell moves once per update at most. The 0.95 s frame from 0.05 to 1.0 steps once. The 0.05 s
// frame after it does not step.
TEST_F(EffectTest, cellsStepOncePerSlowFrame) {
    IceSwordEffect sword(&clock, Vec3d(), 10.0);
    const auto cell = [&] {
        return sword.getFrameAt(sword.particles[0].uv[0], sword.particles[0].uv[1]);
    };
    const uint64_t start = cell();
    at(0.05);
    sword.update();
    EXPECT_EQ(cell(), start) << "0.1 s per step";
    at(1.0);
    sword.update();
    EXPECT_EQ(cell(), (start + 1) % 16) << "one step for the long frame";
    at(1.05);
    sword.update();
    EXPECT_EQ(cell(), (start + 1) % 16);
}

// Size is phase + 1, and the cell is the phase scaled to 8 cells and truncated. A phase of 0.6,
// for example, gives cell 4.
TEST_F(EffectTest, theAxeGrowsWithItsPhaseAndShowsTheCellOfIt) {
    XelimaAxeEffect axe(&clock, Vec3d(), 10.0);
    at(0.1);
    axe.update();
    for (uint64_t i = 0; i < axe.getCapacity(); ++i) {
        const double phase = axe.getPhases()[i];
        EXPECT_NEAR(axe.particles[i].size[0], phase + 1.0, 1e-6);
        EXPECT_EQ(axe.getFrameAt(axe.particles[i].uv[0], axe.particles[i].uv[1]),
                  static_cast<uint64_t>(phase * 8.0));
    }
}

// The blade crosses 18 units in 2 s, so at 1 s its centre is at x = 9. Each particle stays on its
// own radius around that centre in the xz plane, at a height between 1 and 3.2.
TEST_F(EffectTest, theStormBladeTravelsAtNineUnitsASecondAndFades) {
    StormBladeEffect blade(&clock, Vec3d(0, 1, 0), Vec3d(18, 1, 0));
    EXPECT_DOUBLE_EQ(blade.getDuration(), 2.0);
    at(1.0);
    blade.update();
    for (uint64_t i = 0; i < StormBladeEffect::kCount; ++i) {
        const Particle& p = blade.particles[i];
        const double dx = p.position[0] - 9.0;
        const double dz = p.position[2];
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), blade.radiusOf(i), 1e-4) << i;
        EXPECT_EQ(p.color[3], 177);
        EXPECT_GE(p.position[1], 1.0f);
        EXPECT_LE(p.position[1], 3.2f);
    }
    EXPECT_FLOAT_EQ(blade.particles[10].size[0], 0.05f);
    EXPECT_FLOAT_EQ(blade.particles[11].size[0], 0.3f);

    // Equal start and end points give a zero duration. It is reported on stderr and replaced by
    // 0.1 s.
    std::unique_ptr<StormBladeEffect> still;
    EXPECT_EQ(
        stderrOf([&] { still = std::make_unique<StormBladeEffect>(&clock, Vec3d(), Vec3d()); }),
        "TimedEffect error: duration must be non-zero\n");
    EXPECT_DOUBLE_EQ(still->getDuration(), 0.1);
}

// The generated human skeletons carry the glows' bones at their hands, their
// x axes running up the arm (along a held blade in the bind pose).
TEST(GlowBones, theHumanSkeletonsHaveAShieldArmAndAWeaponHand) {
    for (const int id : {147, 41}) {  // male, female
        auto* human = dynamic_cast<SkeletalModel*>(ModelMgr::getModel(id));
        ASSERT_NE(human, nullptr) << id;
        ASSERT_GE(human->getSkeleton().numBones(), 32u) << id;
        // Evaluating with no animation at time 0 gives the bind pose.
        human->evaluateBones(nullptr, 0.0);
        const struct {
            uint64_t bone;
            Vec3d at;
        } hands[] = {{GlowEffect::kWeaponHandBone, Vec3d(-0.26, 0.95, 0.05)},
                     {GlowEffect::kShieldArmBone, Vec3d(0.26, 0.95, 0.05)}};
        for (const auto& hand : hands) {
            // Columns 12–14 of the matrix hold the bone's position. values[1] is the y part of the
            // bone's x axis, so 1 means that axis points straight up.
            const Matrix4x4 m = human->getBoneMatrix(hand.bone);
            EXPECT_NEAR((Vec3d(m.values[12], m.values[13], m.values[14]) - hand.at).length(), 0.0,
                        1e-9)
                << id << " bone " << hand.bone;
            EXPECT_NEAR(m.values[1], 1.0, 1e-9) << "x axis up";
        }
        // The weapon hangs from the same arm as the weapon hand's bone.
        EXPECT_EQ(human->getAttachBoneIndex(0), 4u);
    }
}

}  // namespace
