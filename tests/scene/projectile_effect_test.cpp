// Projectiles, ground bursts and blasts, the magic bolts, lightning and the
// volleys, without GL: impacts land in the environment's effect list.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "impact_test_support.h"
#include "scene/ground_burst_effect.h"
#include "scene/lightning_effects.h"
#include "scene/magic_projectile_effects.h"
#include "scene/multi_magic_effect.h"
#include "scene/projectile_effect.h"

namespace {

// A ModelAccess built from null and -1, for projectiles whose model these tests never draw.
ModelAccess noModel() {
    return ModelAccess(nullptr, -1);
}

// Speed 5 over a distance of 10 gives 2 s; the axis (0, 2, 0) comes back as the unit (0, 1, 0),
// and at age 1 s the projectile is halfway, at (5, 0, 0), with the 90 giving a quarter turn.
TEST_F(ImpactTest, aProjectileCrossesAtItsSpeedAndSpinsAboutItsAxis) {
    ProjectileEffect p(&clock, 5.0, Vec3d(0, 0, 0), Vec3d(10, 0, 0), 90.0, noModel(),
                       Vec3d(0, 2, 0));
    EXPECT_DOUBLE_EQ(p.getDuration(), 2.0);
    EXPECT_EQ(p.getSpinAxis(), Vec3d(0, 1, 0));
    at(1.0);
    p.update();
    EXPECT_TRUE(near(p.getCurrentPosition(), Vec3d(5, 0, 0), 1e-9));
    // A quarter turn about +y takes +x to -z.
    const Matrix4x4& r = p.getRotation();
    EXPECT_NEAR(*r.cells[0], 0.0, 1e-12);
    EXPECT_NEAR(*r.cells[8], -1.0, 1e-12);
    EXPECT_NEAR(*r.cells[2], 1.0, 1e-12);
    EXPECT_FALSE(p.isDone());
    at(2.0);
    // At age 2, its duration, the effect reports done and, unlike the bolts below, adds no effect
    // to the environment.
    EXPECT_TRUE(p.isDone());
    EXPECT_TRUE(added<TimedEffect>().empty()) << "a plain projectile leaves nothing behind";

    // A zero axis gives the identity whatever the age.
    p.setSpinAxis(Vec3d(0, 0, 0));
    // After update the rotation follows the current axis, so a zero axis gives the identity even
    // at age 2.
    p.update();
    EXPECT_DOUBLE_EQ(*p.getRotation().cells[0], 1.0);
    EXPECT_DOUBLE_EQ(*p.getRotation().cells[2], 0.0);
}

struct FlightCase {
    const char* name;
    double distance;
    double speed;
    double seconds;
};

class ProjectileFlight : public ImpactTest, public ::testing::WithParamInterface<FlightCase> {};

// Duration is distance over speed, held between 0.1 and 30 seconds.
TEST_P(ProjectileFlight, lastsTheClampedTravelTime) {
    const FlightCase& c = GetParam();
    ProjectileEffect p(&clock, c.speed, Vec3d(1, 2, 3), Vec3d(1 + c.distance, 2, 3), 0.0,
                       noModel(), Vec3d(0, 1, 0));
    EXPECT_DOUBLE_EQ(p.getDuration(), c.seconds);
}

// Worked cases: 10 / 5 = 2 stays; 1000 / 1 is cut to 30; 0.01 / 1 is raised to 0.1; speed 0 gives
// the upper 30, a negative speed and a zero distance the lower 0.1.
const FlightCase kFlights[] = {
    {"plain", 10, 5, 2},          {"longClampedTo30", 1000, 1, 30},
    {"shortClampedTo01", 0.01, 1, 0.1}, {"zeroSpeed", 10, 0, 30},
    {"negativeSpeed", 10, -5, 0.1}, {"samePoint", 0, 60, 0.1},
};
INSTANTIATE_TEST_SUITE_P(Scene, ProjectileFlight, ::testing::ValuesIn(kFlights),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ImpactTest, aGroundBurstSwellsSpraysAndFades) {
    const std::array<float, 4> white{1, 1, 1, 1};
    GroundBurstEffect burst(&clock, &terrain, 1.0, Vec3d(5, 9, 5), true, white, 285, 1, 1);
    EXPECT_EQ(burst.getCapacity(), 6u);
    // The burst point drops from y 9 to the terrain height kGround, while the light keeps the
    // given x and z one unit above the given point.
    EXPECT_EQ(burst.getBurstPosition(), Vec3d(5, kGround, 5));
    ASSERT_NE(burst.getLight(), nullptr);
    EXPECT_EQ(burst.getLight()->position, Vec3d(5, 10, 5)) << "above the given point, not the ground";
    // Every spray direction is a unit vector pointing level or upward.
    for (const Vec3d& d : burst.getDirections()) {
        EXPECT_GE(d.y, 0.0);
        EXPECT_NEAR(d.length(), 1.0, 1e-12);
    }
    burst.update();
    EXPECT_TRUE(near(scaleOf(burst.getBurstModel()), Vec3d(0.0015, 0.05 * 0.07071067811865475, 0.0015), 1e-12));
    at(0.075);
    burst.update();
    EXPECT_TRUE(near(scaleOf(burst.getBurstModel()), Vec3d(0.075, 0.025, 0.075), 1e-9));
    // At age 0.075 the expected alpha is (1 - 0.25) x 245 + 10 = 193.75, stored as 193, and
    // particle 0 has travelled 5 x 0.075 = 0.375 from the burst point.
    EXPECT_EQ(burst.particles[0].color[3], static_cast<int>((1 - 0.25) * 245 + 10));
    EXPECT_NEAR((positionOf(burst.particles[0]) - Vec3d(5, kGround, 5)).length(), 5 * 0.075, 1e-5);

    std::unique_ptr<GroundBurstEffect> small;
    // A size-1 burst holds 6 particles, and other sizes here give 6 times the size (18 for 3, 30
    // for 5); size 0.1 gives 0.6, which truncates to zero, so the batch clamps to 1 and prints its
    // message; built with false instead of true, it has no light.
    EXPECT_EQ(stderrOf([&] {
                  small = std::make_unique<GroundBurstEffect>(&clock, &terrain, 0.1, Vec3d(1, 0, 1),
                                                              false, white, 285, 1, 1);
              }),
              "ParticleGfx error: zero particles makes no sense\n");
    EXPECT_EQ(small->getCapacity(), 1u);
    EXPECT_EQ(small->getLight(), nullptr);

    GroundBlastEffect blast(&clock, &terrain, 2.0, Vec3d(3, 0, 3), false, {0.08f, 0, 0, 0.5f},
                            285, 1, 1);
    // The blast's model colour is derived from the given one: red 0.08 becomes 0.8 and alpha 0.5
    // becomes 0.2.
    EXPECT_TRUE(near(blast.getModelScale(), Vec3d(18, 180, 18), 1e-9));
    EXPECT_FLOAT_EQ(blast.getBurstModel().colour[0], 0.8f);
    EXPECT_FLOAT_EQ(blast.getBurstModel().colour[3], 0.2f);
}

// From and to are the same point, so the flight takes the minimum 0.1 s; the true flag makes it
// take one light from the environment.
TEST_F(ImpactTest, aBoltAimedAtItsStartFliesATenthStampsNothingAndImpactsOnce) {
    const Vec3d start(4, kGround, 4);
    MagicMissileEffect missile(&clock, &terrain, start, start, true, 1.0);
    EXPECT_DOUBLE_EQ(missile.getDuration(), 0.1);
    EXPECT_EQ(lightsTaken(), 1u);
    at(0.05);
    missile.update();
    missile.update();
    // For a zero-length path the updates before the end stamp nothing: every particle stays parked
    // below -9999.
    for (uint64_t i = 0; i < missile.getCapacity(); ++i) {
        EXPECT_LT(missile.particles[i].position[1], -9999.0f) << i;
    }
    EXPECT_FALSE(missile.isDone());
    at(0.1);
    // On reaching its duration the missile hands its light to a single plain GroundBurstEffect at
    // the target, not a GroundBlastEffect.
    EXPECT_TRUE(missile.isDone());
    EXPECT_EQ(missile.getLight(), nullptr);
    auto bursts = added<GroundBurstEffect>();
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0]->getBurstPosition(), start);
    EXPECT_NE(bursts[0]->getLight(), nullptr) << "the burst takes over the light";
    EXPECT_EQ(dynamic_cast<GroundBlastEffect*>(bursts[0]), nullptr);
    // Asking isDone again must not queue a second burst, so the environment still holds exactly
    // one effect.
    EXPECT_TRUE(missile.isDone());
    EXPECT_EQ(env->getEffectCount(), 1u) << "a second isDone adds nothing";
}

TEST_F(ImpactTest, theMassMagicMissileEndsInAOneSecondBlast) {
    // Size 5 gives a blast lasting 1 s with 6 x 5 = 30 particles, added once the missile is done
    // at 0.1 s.
    MassMagicMissileEffect missile(&clock, &terrain, Vec3d(1, 0, 1), Vec3d(7, 0, 1), true, 5.0);
    at(0.1);
    ASSERT_TRUE(missile.isDone());
    auto blasts = added<GroundBlastEffect>();
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_DOUBLE_EQ(blasts[0]->getDuration(), 1.0);
    EXPECT_EQ(blasts[0]->getCapacity(), 30u);
}

TEST_F(ImpactTest, aFastMissileStampsOncePerUpdateAndSkipsTheRest) {
    // The false flag leaves it without a light; after 0.05 s the head is at x = 3, a speed of 60
    // units per second, and one update places one stamp however far the head has moved.
    MagicMissileEffect missile(&clock, &terrain, Vec3d(0, 0, 0), Vec3d(120, 0, 0), false, 1.0);
    EXPECT_EQ(missile.getLight(), nullptr);
    at(0.05);
    missile.update();  // moves to x = 3
    missile.update();  // stamps n = 6 on particle 5
    EXPECT_TRUE(near(positionOf(missile.particles[5]), Vec3d(3, 0, 0)));
    // The stamps the head skipped, and particle 6 beyond, stay parked.
    for (uint64_t i : {0, 1, 2, 3, 4, 6}) {
        EXPECT_LT(missile.particles[i].position[0], -9999.0f) << i;
    }
}

TEST_F(ImpactTest, anEnergyBoltDropsAStampEveryFifthOfAUnit) {
    // At 0.014 s the head is at 60 x 0.014 = 0.84, and one stamp per 0.2 units gives floor(0.84 /
    // 0.2) = 4 placed.
    EnergyBoltEffect bolt(&clock, &terrain, Vec3d(0, 0, 0), Vec3d(120, 0, 0), true, 1.0);
    at(0.014);
    bolt.update();  // the head moves to x = 0.84
    bolt.update();
    EXPECT_EQ(bolt.getPlacedCount(), 4u);
    // Particles 1 to 3 sit 0.1 from the head, and particle 4 is still parked.
    for (uint64_t i = 1; i < 4; ++i) {
        EXPECT_NEAR((positionOf(bolt.particles[i]) - Vec3d(0.84, 0, 0)).length(), 0.1, 1e-5) << i;
    }
    EXPECT_LT(bolt.particles[4].position[0], -9999.0f);
    bolt.update();
    EXPECT_TRUE(near(positionOf(bolt.particles[0]), Vec3d(0.84, 0, 0))) << "the head comes back";

    // A stalled frame far along places only the last ring's worth.
    at(1.0);
    // At 1 s the head is at x = 60, so 60 / 0.2 = 300 stamps count as placed, but the kStamps
    // slots hold only the most recent ones, all within 0.2 of x = 60.
    bolt.update();
    bolt.update();
    EXPECT_EQ(bolt.getPlacedCount(), static_cast<uint64_t>(60.0 / 0.2));
    for (uint64_t i = 1; i < EnergyBoltEffect::kStamps; ++i) {
        EXPECT_NEAR(bolt.particles[i].position[0], 60.0, 0.2) << i;
    }
}

struct BoltImpactCase {
    const char* name;
    bool blast;
    int32_t modelImage;
    float modelRed;
};

class BoltImpact : public ImpactTest, public ::testing::WithParamInterface<BoltImpactCase> {};

// The case picks the impact model image and the red expected on the burst model; a 3-unit flight
// is raised to the 0.1 s minimum, so both kinds are done at 0.1.
TEST_P(BoltImpact, dressesItsBurstModel) {
    std::unique_ptr<EnergyBoltEffect> bolt;
    if (GetParam().blast) {
        bolt = std::make_unique<EnergyBlastEffect>(&clock, &terrain, Vec3d(0, 0, 0),
                                                   Vec3d(3, 0, 0), false, 1.2);
    } else {
        bolt = std::make_unique<EnergyBoltEffect>(&clock, &terrain, Vec3d(0, 0, 0),
                                                  Vec3d(3, 0, 0), false, 1.2);
    }
    EXPECT_EQ(bolt->getImpactModelImage(), GetParam().modelImage);
    at(0.1);
    ASSERT_TRUE(bolt->isDone());
    auto bursts = added<GroundBurstEffect>();
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_FLOAT_EQ(bursts[0]->getBurstModel().colour[0], GetParam().modelRed);
    // The burst lands at the target's x and z on the terrain height, with a 16-frame atlas.
    EXPECT_EQ(bursts[0]->getBurstPosition(), Vec3d(3, kGround, 0));
    EXPECT_EQ(bursts[0]->getNumFrames(), 16u);
    EXPECT_EQ(bursts[0]->particles[0].color[0], static_cast<uint8_t>(0.6078f * 255.0f));
}

const BoltImpactCase kBoltImpacts[] = {{"energyBolt", false, 357, 10.0f},
                                       {"energyBlast", true, 291, 1.0f}};
INSTANTIATE_TEST_SUITE_P(Scene, BoltImpact, ::testing::ValuesIn(kBoltImpacts),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ImpactTest, theArrowFormsFlyAlongTheirFlight) {
    // The spin axis is the unit flight direction: (0, 0, 6) gives (0, 0, 1) and (6, 0, 0) gives
    // (1, 0, 0).
    LightningArrowEffect arrow(&clock, &terrain, Vec3d(0, 0, 0), Vec3d(0, 0, 6), false, 1.0);
    EXPECT_TRUE(near(arrow.getSpinAxis(), Vec3d(0, 0, 1), 1e-12));
    EXPECT_TRUE(near(scaleOf(arrow.getModel()), Vec3d(0.1, 0.3, 0.1), 1e-12));
    MagicArrowEffect magic(&clock, &terrain, Vec3d(0, 0, 0), Vec3d(6, 0, 0), false, 1.0);
    EXPECT_TRUE(near(magic.getSpinAxis(), Vec3d(1, 0, 0), 1e-12));
}

TEST_F(ImpactTest, lightningGrowsForAFifthAndLightsFourFifthsUpTheBolt) {
    // The bolt runs from (0, 10, 0) to (6, 2, 0), length sqrt(36 + 64) = 10, and lasts 0.25 s,
    // growing over its first fifth, 0.05 s.
    LightningEffect bolt(&clock, Vec3d(0, 10, 0), Vec3d(6, 2, 0), 1.0);
    EXPECT_DOUBLE_EQ(bolt.getDuration(), 0.25);
    ASSERT_EQ(bolt.getBoltLengths().size(), 1u);
    EXPECT_DOUBLE_EQ(bolt.getBoltLengths()[0], 10.0);
    ASSERT_NE(bolt.getLight(), nullptr);
    at(0.025);
    bolt.update();
    // At 0.025 s the bolt is 5 long and its particle sits at the middle of that part: (0, 10, 0) +
    // (0.6, -0.8, 0) x 2.5 = (1.5, 8, 0).
    EXPECT_FLOAT_EQ(bolt.particles[0].size[1], 5.0f) << "half grown at a tenth";
    EXPECT_TRUE(near(positionOf(bolt.particles[0]), Vec3d(1.5, 8, 0)));
    at(0.05);
    bolt.update();
    EXPECT_FLOAT_EQ(bolt.particles[0].size[1], 10.0f);
    // Fully grown at 0.05 s, the light's y is 10 - 8 x 0.8 = 3.6, and the particle's up is the
    // reversed direction, so its y is 0.8.
    EXPECT_TRUE(near(bolt.getLight()->position, Vec3d(6, 10 - 8 * 0.8, 0), 1e-9));
    EXPECT_FLOAT_EQ(bolt.particles[0].up[1], 0.8f) << "up runs back along the bolt";

    // Built from a target instead, the bolt starts at the target's x and its length reaches
    // exactly down to the terrain height.
    LightningEffect spell(&clock, &terrain, &camera, Vec3d(16, 0, 16), 1.0);
    EXPECT_DOUBLE_EQ(spell.getBoltStarts()[0].x, 16.0);
    EXPECT_NEAR(spell.getBoltStarts()[0].y - spell.getBoltLengths()[0], kGround, 1e-9)
        << "the bolt falls onto the ground under the target";
}

TEST_F(ImpactTest, aLightningBoltLeavesOneBurstPerBoltOnce) {
    const Vec3d to(10, kGround, 10);
    // Three bolts of width 1.5: the first ends exactly at the target, the others at the target's
    // height within 1.5 x 1.5 = 2.25 on x and z.
    LightningBoltEffect bolts(&clock, &terrain, &camera, Vec3d(4, 8, 4), to, 3, 1.5);
    ASSERT_EQ(bolts.getBoltStarts().size(), 3u);
    EXPECT_TRUE(near(bolts.getBoltStarts()[0] + bolts.getBoltDirections()[0] *
                                                    bolts.getBoltLengths()[0],
                     to, 1e-9));
    for (uint64_t i = 1; i < 3; ++i) {
        const Vec3d end = bolts.getBoltStarts()[i] + bolts.getBoltDirections()[i] *
                                                         bolts.getBoltLengths()[i];
        EXPECT_NEAR(end.y, to.y, 1e-9);
        EXPECT_LE(std::abs(end.x - to.x), 1.5 * 1.5 + 1e-9);
        EXPECT_LE(std::abs(end.z - to.z), 1.5 * 1.5 + 1e-9);
    }
    // No burst by 0.06 s, three at 0.07 s, and still three at 0.2 s: each bolt leaves its burst
    // only once.
    at(0.06);
    bolts.update();
    EXPECT_TRUE(added<GroundBurstEffect>().empty());
    at(0.07);
    bolts.update();
    EXPECT_EQ(added<GroundBurstEffect>().size(), 3u);
    at(0.2);
    bolts.update();
    EXPECT_EQ(added<GroundBurstEffect>().size(), 3u);
    EXPECT_EQ(added<GroundBurstEffect>()[0]->getCapacity(), 18u) << "size is twice the width";
}

TEST_F(ImpactTest, aTripleBoltLightsItsFirstAndLastChildren) {
    const Vec3d to(12, kGround, 12);
    // The volley starts with one child and sets its own duration to 60 s.
    TripleEnergyBoltEffect volley(&clock, &terrain, Vec3d(4, kGround, 4), to);
    EXPECT_EQ(volley.getChildCount(), 1u);
    EXPECT_DOUBLE_EQ(volley.getDuration(), 60.0);
    // Five updates 0.05 s apart bring the count to 3; only the first and last children carry
    // lights.
    for (double t : {0.05, 0.1, 0.15, 0.2, 0.25}) {
        at(t);
        volley.update();
    }
    ASSERT_EQ(volley.getChildCount(), 3u);
    EXPECT_NE(volley.getChild(0).getLight(), nullptr);
    EXPECT_EQ(volley.getChild(1).getLight(), nullptr);
    EXPECT_NE(volley.getChild(2).getLight(), nullptr);
    EXPECT_EQ(volley.getChild(0).getTo(), to);
    // The later children aim at the target's height within 1.5 on x and z.
    for (uint64_t i = 1; i < 3; ++i) {
        const Vec3d end = volley.getChild(i).getTo();
        EXPECT_LE(std::abs(end.x - to.x), 1.5);
        EXPECT_LE(std::abs(end.z - to.z), 1.5);
        EXPECT_EQ(end.y, to.y);
    }
}

TEST_F(ImpactTest, anEnergyStrikeLaunchesOneBlastPerFrameAtMost) {
    // One child exists from the start and each update adds at most one, so the ninth needs 8
    // updates, the last at 0.8 s.
    EnergyStrikeEffect strike(&clock, &terrain, Vec3d(4, 0, 4), Vec3d(20, 0, 20));
    int frames = 0;
    while (strike.getChildCount() < 9) {
        ++frames;
        at(frames * 0.1);
        strike.update();
    }
    EXPECT_EQ(frames, 8) << "the ninth leaves at 0.8 s at 10 frames per second";
    EXPECT_FALSE(strike.isDone());
}

TEST_F(ImpactTest, aVolleyEndsWhenAllHaveArrivedOrAfterAMinute) {
    const Vec3d start(5, 0, 5);
    // From and to are equal, so each arrow's flight is 0.1 s; the third leaves at 0.2 s, so the
    // volley is done only after 0.3 s.
    MassLightningArrowEffect still(&clock, &terrain, start, start);
    at(0.1);
    still.update();
    EXPECT_FALSE(still.isDone()) << "the third is still to come";
    at(0.2);
    still.update();
    at(0.301);
    EXPECT_TRUE(still.isDone());
    EXPECT_EQ(added<GroundBurstEffect>().size(), 3u) << "every child was asked";

    // Without updates only one child of nine exists, so this volley ends only on its 60-second
    // limit.
    EnergyStrikeEffect waiting(&clock, &terrain, start, Vec3d(9, 0, 9));
    at(59.9);
    EXPECT_FALSE(waiting.isDone()) << "one child of nine";
    at(60.31);
    EXPECT_TRUE(waiting.isDone());
}

}  // namespace
