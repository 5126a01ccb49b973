// Tremor, earth shock wave, footsteps and the earthworm.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "effect_test_support.h"
#include "models/model_access.h"
#include "models/skeletal_model.h"
#include "scene/earth_effects.h"

namespace {

TEST_F(EffectTest, aTremorsRingIsLeftOpenByOneStepAndShakesOnlyWhenAsked) {
    // Arguments after the centre are taken as given; with the last one false, the camera's shake
    // duration stays zero.
    TremorEffect tremor(&clock, &terrain, &camera, Vec3d(10, 0, 10), 0.4, 0.5, 1.5, 2.0, 6, 0.5,
                        false);
    EXPECT_EQ(camera.shakeDuration, 0.0);
    // Puff 0 sits at the centre, 0.5 above the ground.
    EXPECT_TRUE(near(positionOf(tremor.particles[0]), Vec3d(10, kGround + 0.5, 10)));
    // Puffs 1 to 5 at angles 0 to 240 degrees on a circle of radius 1: 300 stays empty.
    for (uint64_t i = 1; i < 6; ++i) {
        // Six particles: the five ring puffs step by pi/3, so they cover 0, 60, 120, 180 and 240
        // degrees.
        const double a = static_cast<double>(i - 1) * std::numbers::pi / 3.0;
        EXPECT_NEAR(tremor.particles[i].position[0], 10 + std::cos(a), 1e-5) << i;
        EXPECT_NEAR(tremor.particles[i].position[2], 10 + std::sin(a), 1e-5) << i;
    }
    at(0.2);
    tremor.update();
    // At 0.2 s puff 3 is one unit wide, with alpha 112.
    EXPECT_FLOAT_EQ(tremor.particles[3].size[0], 1.0f);
    EXPECT_EQ(tremor.particles[3].color[3], 112);

    TremorEffect shaking(&clock, &terrain, &camera, Vec3d(10, 0, 10), 0.4, 0.1, 1.0, 3.0, 6, 0.3,
                         true);
    // Asking for a shake sets all three of the camera's shake values: amplitude 0.04, frequency 10
    // and duration 0.4.
    EXPECT_DOUBLE_EQ(camera.shakeAmplitude, 0.04);
    EXPECT_DOUBLE_EQ(camera.shakeFrequency, 10.0);
    EXPECT_DOUBLE_EQ(camera.shakeDuration, 0.4);
}

TEST_F(EffectTest, aShockWaveOnAShortLineStillThrowsAllItsQuadsNearTheEnd) {
    EarthShockWaveEffect wave(&clock, &terrain, &camera, Vec3d(10, 0, 10), Vec3d(10.6, 0, 10));
    // Every shock wave shakes the camera with amplitude 0.3 for 0.75 s.
    EXPECT_DOUBLE_EQ(camera.shakeAmplitude, 0.3);
    EXPECT_DOUBLE_EQ(camera.shakeDuration, 0.75);
    for (uint64_t i = 0; i < EarthShockWaveEffect::kQuads; ++i) {
        // On a line only 0.6 long, every quad still falls between 0.4 before the start and the
        // end, within the last unit up to the end.
        const double along = wave.particles[i].position[0] - 10.0;
        EXPECT_GE(along, 0.6 - 1.0 - 1e-5) << i;
        EXPECT_LE(along, 0.6 + 1e-5) << i;
        EXPECT_LT(wave.particles[i].position[1], kGround) << "starts below the ground";
        EXPECT_GE(wave.velocityOf(i).y, 19.0);
        EXPECT_LE(wave.velocityOf(i).y, 21.0);
    }
    // Quad 40 is dark red (100) and quad 41 is full red.
    EXPECT_EQ(wave.particles[40].color[0], 100) << "every fortieth quad is a rock";
    EXPECT_EQ(wave.particles[41].color[0], 255);
}

TEST_F(EffectTest, aShockWaveReleasesFiftyQuadsAUnitAtFortyUnitsASecond) {
    EarthShockWaveEffect wave(&clock, &terrain, &camera, Vec3d(2, 0, 10), Vec3d(30, 0, 10));
    // Quad i stands near floor(i / 50) + 0.5 along the line.
    EXPECT_NEAR(wave.particles[120].position[0], 2 + 2.5 + 0.5, 0.5 + 1e-5);
    // A quad counts as released once its width has reached 1.0.
    const auto moved = [&](uint64_t i) { return wave.particles[i].size[0] == 1.0f; };
    // At 40 units a second, 0.01 s covers only 0.4 units; still the first 50 quads go at once.
    at(0.01);
    wave.update();
    EXPECT_TRUE(moved(49));
    EXPECT_FALSE(moved(50)) << "at least 50 at once";
    // At 0.1 s the wave has covered 4 units, so 4 x 50 = 200 quads have gone; at 0.5 s it is 20
    // units, so 1000.
    at(0.1);
    wave.update();
    EXPECT_TRUE(moved(199));
    EXPECT_FALSE(moved(200));
    at(0.5);
    wave.update();
    EXPECT_TRUE(moved(999));
}

TEST_F(EffectTest, footstepsAlternateAlongTheWalk) {
    // A walk of 3 units with 1.2 gives 6 steps, 0.2 s apart, and the effect lasts 2.2 s.
    FootstepEffect steps(&clock, &terrain, &camera, Vec3d(4, 0, 10), Vec3d(7, 0, 10), 1.2);
    ASSERT_EQ(steps.getStepCount(), 6u);
    EXPECT_DOUBLE_EQ(steps.getStepTime(), 0.2);
    EXPECT_DOUBLE_EQ(steps.getDuration(), 2.2);
    EXPECT_EQ(steps.getDrawCount(), 0u) << "nothing before the first update";
    for (uint64_t i = 0; i < 6; ++i) {
        const Vec3d p = positionOf(steps.particles[i]);
        // Steps are 0.5 apart along x, alternate 0.2 to either side of z 10, and sit 0.1 above the
        // ground.
        EXPECT_NEAR(p.x, 4.0 + 0.5 * static_cast<double>(i), 1e-5) << i;
        EXPECT_NEAR(p.z, i % 2 == 0 ? 9.8 : 10.2, 1e-5) << i;
        EXPECT_NEAR(p.y, kGround + 0.1, 1e-5);
    }
    steps.update();
    EXPECT_EQ(steps.getDrawCount(), 1u) << "puff 0 starts on the first update";
    at(0.5);
    steps.update();
    // By 0.5 s the puffs that started at 0, 0.2 and 0.4 s are being drawn.
    EXPECT_EQ(steps.getDrawCount(), 3u);

    FootstepEffect far(&clock, &terrain, &camera, Vec3d(0, 0, 0), Vec3d(60, 0, 0), 3.0);
    // A 60-unit walk counts 100 steps; a walk that starts and ends on the same point has none and
    // draws nothing.
    EXPECT_EQ(far.getStepCount(), 100u);
    FootstepEffect none(&clock, &terrain, &camera, Vec3d(3, 0, 3), Vec3d(3, 0, 3), 1.0);
    EXPECT_EQ(none.getStepCount(), 0u);
    none.update();
    EXPECT_EQ(none.getDrawCount(), 0u);
}

struct PuffCase {
    double seconds;
    float size;
    uint8_t alpha;
};

TEST_F(EffectTest, aPuffGrowsHoldsShrinksAndIsGoneAfterHalfASecond) {
    FootstepEffect steps(&clock, &terrain, &camera, Vec3d(4, 0, 10), Vec3d(7, 0, 10), 6.0);
    // Puff 0 grows 0.1 every 0.05 s to 0.2 by 0.1 s, holds until 0.4 s, and is back to 0.1 by 0.45
    // s; by 0.6 s it is 0.0001 wide and transparent.
    const PuffCase timeline[] = {{0.05, 0.1f, 180}, {0.1, 0.2f, 180},  {0.3, 0.2f, 180},
                                 {0.4, 0.2f, 180},  {0.45, 0.1f, 180}, {0.6, 0.0001f, 0}};
    double last = 0.0;
    for (const PuffCase& c : timeline) {
        at(c.seconds);
        steps.update();
        const Particle& p = steps.particles[0];
        EXPECT_NEAR(p.size[0], c.size, 1e-5) << c.seconds;
        EXPECT_EQ(p.color[3], c.alpha) << c.seconds;
        last = c.seconds;
    }
    // It rises one unit a second from 0.1 above the ground, so at the last time, 0.6 s, it is 0.7
    // above.
    EXPECT_NEAR(steps.particles[0].position[1], kGround + 0.1 + last, 1e-5) << "a unit a second";
    EXPECT_EQ(steps.getFrameAt(steps.particles[0].uv[0], steps.particles[0].uv[1]), 28u)
        << "the last cell shown, at 0.45 s";
}

TEST_F(EffectTest, theEarthwormFadesInOverMostOfItsLifeAndOutAtTheEnd) {
    // The given height of 30 is ignored: the centre is dropped onto the ground.
    EarthwormStrikeEffect worm(&clock, &terrain, Vec3d(12.3, 30, 7.7));
    EXPECT_EQ(worm.getCentre(), Vec3d(12.3, kGround, 7.7));
    ASSERT_NE(worm.getWorm().getSkeletalModel(), nullptr) << "model 49 is the giant worm";
    EXPECT_EQ(worm.getWorm().getAnimationIndex(),
              worm.getWorm().getAnimationIndexForType(CharAnimType::SPECIAL1));
    EXPECT_TRUE(worm.getWorm().blend);
    EXPECT_FLOAT_EQ(worm.getWorm().colour[3], 0.8f);
    const Vec3d dust = positionOf(worm.particles[0]);
    const struct {
        double seconds;
        float alpha;
    } ramp[] = {{0.119, 0.2f}, {0.357, 0.6f}, {0.595, 1.0f}, {0.658, 0.4f}, {0.7, 0.0f}};
    for (const auto& r : ramp) {
        at(r.seconds);
        worm.update();
        EXPECT_NEAR(worm.getWorm().colour[3], r.alpha, 1e-3) << r.seconds;
        // Before about 0.14 s the dust stays where it started; before 0.4 s it must already be
        // higher.
        if (r.seconds < 0.14) {
            EXPECT_EQ(positionOf(worm.particles[0]), dust) << "the dust waits in the ground";
        } else if (r.seconds < 0.4) {
            EXPECT_GT(worm.particles[0].position[1], dust.y) << "then flies up";
        }
    }
}

}  // namespace
