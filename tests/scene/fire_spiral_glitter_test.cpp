// Fireballs, ground flames, bloody shock waves, spirals, the resurrection and
// glitter, without GL.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "impact_test_support.h"
#include "scene/fire_effects.h"
#include "scene/glitter_effect.h"
#include "scene/ground_burst_effect.h"
#include "scene/spiral_effects.h"

namespace {

// The fireball covers its 30 units in 1 s, so at 0.1 s its head is at x = 3. Each update places
// one smoke stamp at the head; stamps it passed over are parked far below the scene instead of
// filled in. The smoke's alpha loses 0.8 of 255 per second of age: one frame of 0.1 s gives 255 ×
// 0.92 = 234. Once the ball is done it drops its light and adds exactly one ground flame to the
// environment.
TEST_F(ImpactTest, aFireballLeavesSmokeGapsFadesItAndSetsAFlameBurning) {
    FireballEffect ball(&clock, &terrain, Vec3d(0, 5, 0), Vec3d(30, 5, 0), 0.2, 1.5, 2);
    EXPECT_DOUBLE_EQ(ball.getDuration(), 1.0);
    EXPECT_EQ(ball.getCapacity(), 100u);
    EXPECT_NE(ball.getLight(), nullptr);
    // Both updates run at the same clock time. The second one is what places stamp 5, which is why
    // the position is checked only after it.
    at(0.1);
    ball.update();  // to x = 3
    ball.update();  // n = 6: stamp 5 placed, the five before it skipped for good
    EXPECT_TRUE(near(positionOf(ball.particles[5]), Vec3d(3, 5, 0)));
    for (uint64_t i = 0; i < 5; ++i) {
        EXPECT_LT(ball.particles[i].position[1], -9999.0f) << i;
    }
    at(0.2);
    ball.update();
    // Stamp 5 was placed at y = 5 at 0.1 s; after another 0.1 s it is at 5.1.
    EXPECT_NEAR(ball.particles[5].position[1], 5.1, 1e-5) << "smoke rises a unit a second";
    EXPECT_EQ(ball.particles[5].color[3], static_cast<uint8_t>(255 * (1 - 0.8 * 0.1)));
    at(1.0);
    // The check is made without another update, so being done depends only on the clock reaching
    // the 1 s duration.
    ASSERT_TRUE(ball.isDone());
    EXPECT_EQ(ball.getLight(), nullptr);
    auto flames = added<GroundFlameEffect>();
    ASSERT_EQ(flames.size(), 1u);
    EXPECT_DOUBLE_EQ(flames[0]->getDuration(), 0.5);
    EXPECT_EQ(flames[0]->getCapacity(), 3u);
    EXPECT_NE(flames[0]->getLight(), nullptr);
    // Asking again after the flame was added still reports done, and the count below shows no
    // second flame was added.
    EXPECT_TRUE(ball.isDone());
    EXPECT_EQ(env->getEffectCount(), 1u);

    // The weapon form: no terrain, so no flame; a frame longer than 1.25 s
    // takes the smoke's alpha to 0, not round the byte.
    FireballEffect weapon(&clock, Vec3d(0, 1, 0), Vec3d(30, 1, 0), 3.0, 0.2, 1.0, 0);
    // Fewer stamps and a 10 s life for the weapon form than for the terrain form. These numbers
    // come from its own constructor arguments.
    EXPECT_EQ(weapon.getCapacity(), 25u);
    EXPECT_DOUBLE_EQ(weapon.getDuration(), 10.0);
    at(2.0);
    weapon.update();
    weapon.update();
    // Two updates at 2.0 s place stamp 5 with some alpha left. The later frame is 1.3 s long, so
    // the fade is 1.04 of full, and the result must clamp to 0.
    ASSERT_GT(weapon.particles[5].color[3], 0);
    at(3.3);
    weapon.update();
    EXPECT_EQ(weapon.particles[5].color[3], 0);
    at(11.0);
    EXPECT_TRUE(weapon.isDone());
    EXPECT_EQ(env->getEffectCount(), 1u) << "the weapon form leaves no flame";
}

// A count of 0 gives a single flame exactly on the point, with its y snapped to the terrain height
// and the particle lifted 0.5 above it. The false flag leaves it without a light.
TEST_F(ImpactTest, oneGroundFlameStandsExactlyOnThePoint) {
    GroundFlameEffect flame(&clock, 0.5, 2.0, &terrain, Vec3d(7.3, 0, 8.6), 0, false);
    ASSERT_EQ(flame.getFlamePositions().size(), 1u);
    EXPECT_EQ(flame.getFlamePositions()[0], Vec3d(7.3, kGround, 8.6));
    EXPECT_TRUE(near(positionOf(flame.particles[0]), Vec3d(7.3, kGround + 0.5, 8.6)));
    EXPECT_FLOAT_EQ(flame.particles[0].size[0], 1.0f);
    EXPECT_EQ(flame.getLight(), nullptr);

    // A count of 3 gives 4 flame positions: the point itself first, then three scattered ones. The
    // true flag adds a light one unit above the point.
    GroundFlameEffect four(&clock, 0.5, 2.0, &terrain, Vec3d(7.3, 0, 8.6), 3, true);
    ASSERT_EQ(four.getFlamePositions().size(), 4u);
    for (uint64_t i = 1; i < 4; ++i) {
        const Vec3d offset = four.getFlamePositions()[i] - Vec3d(7.3, kGround, 8.6);
        EXPECT_LE(std::abs(offset.x), 1.5) << "within 0.75 x size of the point";
        EXPECT_LE(std::abs(offset.z), 1.5);
    }
    EXPECT_TRUE(near(four.getLight()->position, Vec3d(7.3, kGround + 1, 8.6), 1e-9));
}

// The wave moves at 50 units a second, so 10 units take 0.2 s, and it drops one ground blast for
// each 1.25 units passed. By 0.19 s it has gone 9.5 units, which is 7.6 spans, so 7 blasts. Only
// the blast at the light index gets a light.
TEST_F(ImpactTest, aShockWaveDropsABlastPerUnitAndAQuarterWithTheFourthLit) {
    BloodyShockWaveEffect wave(&clock, &terrain, Vec3d(4, 0, 4), Vec3d(14, 0, 4));
    EXPECT_DOUBLE_EQ(wave.getDuration(), 0.2);
    EXPECT_EQ(wave.getLightIndex(), 3u);
    for (double t : {0.02, 0.05, 0.1, 0.15, 0.19}) {
        at(t);
        wave.update();
    }
    EXPECT_FALSE(wave.isDone());
    auto blasts = added<GroundBlastEffect>();
    EXPECT_EQ(blasts.size(), 7u);
    for (uint64_t i = 0; i < blasts.size(); ++i) {
        EXPECT_EQ(blasts[i]->getLight() != nullptr, i == 3) << i;
        EXPECT_LE(std::abs(blasts[i]->getBurstPosition().z - 4.0), 1.5);
    }
    at(0.2);
    EXPECT_TRUE(wave.isDone());

    // Made at clock time 0.2, this wave covers its 1.2 units by 0.224 s. That is under one
    // 1.25-unit span, so no blast is added.
    BloodyShockWaveEffect shortWave(&clock, &terrain, Vec3d(4, 0, 4), Vec3d(5.2, 0, 4));
    EXPECT_EQ(shortWave.getLightIndex(), 0u);
    at(0.2 + 1.2 / 50.0);
    shortWave.update();
    EXPECT_EQ(added<GroundBlastEffect>().size(), 7u) << "under 1.25 units: no blast";

    // Far-apart points in one frame: a bounded number of blasts.
    BloodyShockWaveEffect farWave(&clock, &terrain, Vec3d(0, 0, 0), Vec3d(1000, 0, 0));
    at(10.0);
    farWave.update();
    EXPECT_EQ(added<GroundBlastEffect>().size(), 7u + BloodyShockWaveEffect::kMaxBlastsPerUpdate);
    EXPECT_EQ(farWave.getBlastCount(), static_cast<uint64_t>(50 * (10.0 - 0.224) * 0.8));
}

// Duration is the height over the absolute vertical speed: 2.0 / 4.0 = 0.5 both upward and
// downward. The green byte of 127 is 0.5 × 255 from the colour argument.
TEST_F(EffectTest, aSpiralLastsItsHeightOverItsSpeedEitherWay) {
    const Vec3d at0(3.3, 1, 4.4);
    SpiralUpFromGroundEffect up(&clock, nullptr, at0, 286, 5, 2.0, 4.0, 180.0, 0.4,
                                Vec3d(1, 0.5, 0), 0.5, 1, 1, 30.0);
    EXPECT_DOUBLE_EQ(up.getDuration(), 0.5);
    EXPECT_EQ(up.getBase(), at0) << "no terrain: exactly at the point";
    SpiralUpFromGroundEffect down(&clock, nullptr, at0, 286, 1, 2.0, -4.0, 0.0, 0.4,
                                  Vec3d(1, 1, 1), 0.0, 1, 1, 30.0);
    EXPECT_DOUBLE_EQ(down.getDuration(), 0.5);
    EXPECT_EQ(up.particles[0].color[3], 255);
    EXPECT_EQ(up.particles[1].color[3], 127);
    EXPECT_EQ(up.particles[4].color[3], 85);
    EXPECT_FLOAT_EQ(up.particles[1].size[0], 0.3f);
    EXPECT_EQ(up.particles[0].color[1], 127);

    // At 0.25 s the leading particle has risen 4 × 0.25. The next two particles show the heights
    // of 0.15 s and 0.10 s of travel. Particles that have not started yet share particle 2's
    // position.
    at(0.25);
    up.update();
    EXPECT_NEAR(up.particles[0].position[1], 1 + 4 * 0.25, 1e-5);
    EXPECT_NEAR(up.particles[1].position[1], 1 + 4 * 0.15, 1e-5);
    EXPECT_NEAR(up.particles[2].position[1], 1 + 4 * 0.10, 1e-5);
    for (uint64_t i = 3; i < 5; ++i) {
        EXPECT_EQ(positionOf(up.particles[i]), positionOf(up.particles[2])) << i;
    }
    // The angle turns at 180 degrees a second, so π/4 after 0.25 s. The particle sits on a radius
    // of 0.5 around the base, with sin on x and cos on z.
    const double a = up.getStartAngle() + std::acos(-1.0) * 0.25;
    EXPECT_NEAR(up.particles[0].position[0], 3.3 + 0.5 * std::sin(a), 1e-5);
    EXPECT_NEAR(up.particles[0].position[2], 4.4 + 0.5 * std::cos(a), 1e-5);
    // The downward spiral falls 4 × 0.25 = 1 from its base height of 1.
    down.update();
    EXPECT_NEAR(down.particles[0].position[1], 0.0, 1e-5) << "goes into the ground";

    // The drain is given a speed of 1.5 and stores it as downward. With terrain its base is the
    // centre of the square holding the point, raised by the 2.0 height.
    StaminaDrainEffect drain(&clock, &terrain, at0, 286, 3, 2.0, 1.5, 500.0, 0.5,
                             Vec3d(0, 0.4, 0), 0.33333, 1, 1, 0.00001);
    EXPECT_EQ(drain.getVerticalSpeed(), -1.5);
    EXPECT_EQ(drain.getBase(), Vec3d(3.5, kGround + 2.0, 4.5)) << "square centre, raised";
    EXPECT_NEAR(drain.getDuration(), 2.0 / 1.5, 1e-12);
}

// The ring starts parked 1000 units below the point. Each 0.04 s step respawns one of the 16 ring
// particles, which then rise 3 units a second.
TEST_F(EffectTest, theResurrectionRingReappearsEachTimeACellWraps) {
    ResurrectionEffect revive(&clock, nullptr, &camera, Vec3d(6, 1, 6));
    EXPECT_EQ(revive.getRingCentre(), Vec3d(6, 1 - 1000, 6));
    EXPECT_DOUBLE_EQ(revive.getSpiral().getDuration(), 1.0);
    auto ringHeight = [&](uint64_t i) { return revive.particles[i].position[1]; };
    double t = 0.0;
    for (int step = 1; step <= 16; ++step) {
        t += 0.04;
        at(t);
        revive.update();
        // After the first step only the particle that began at the last cell has been placed;
        // particle 15 is still parked.
        if (step == 1) {
            EXPECT_NEAR(ringHeight(0), 1 + 3 * t, 1e-4) << "the one that began at cell 15";
            EXPECT_LT(ringHeight(15), -900.0);
        }
    }
    // After 16 steps particle 15 has come round. It sits at the current rise height, 0.7
    // horizontally from the centre.
    EXPECT_NEAR(ringHeight(15), 1 + 3 * t, 1e-4) << "respawned at its 16th step";
    EXPECT_NEAR(std::hypot(revive.particles[15].position[0] - 6, revive.particles[15].position[2] - 6),
                0.7, 1e-5);
}

// The red byte 251 is 5 × 255 = 1275 kept to its low byte (1275 − 1024). Particles start at alpha
// 30, reach 75 at 0.375 s and return to 30 by 0.75 s.
TEST_F(EffectTest, glitterTwinklesInItsBoxAndCatchesUpItsSteps) {
    GlitterEffect glitter(&clock, &terrain, Vec3d(5, 0, 5), 2.0, 0.5, Vec3d(5, 5, 5),
                          Vec3d(1, 2, 3), 0.5);
    ASSERT_EQ(glitter.getCapacity(), 50u);
    for (uint64_t i = 0; i < 50; ++i) {
        const Particle& p = glitter.particles[i];
        EXPECT_EQ(p.color[0], 251) << "the low byte of 5 x 255";
        EXPECT_EQ(p.color[3], 30);
        EXPECT_LE(std::abs(p.position[0] - 5.0f), 0.5f);
        EXPECT_LE(std::abs(p.position[2] - 5.0f), 1.0f);
        EXPECT_GE(p.position[1], kGround + 0.5 - 1e-5);
        EXPECT_LE(p.position[1], kGround + 3.5 + 1e-5);
        EXPECT_FLOAT_EQ(p.size[0], 0.5f);
    }
    // Three steps are due by 0.375 s, but one update advances only one step. The two extra updates
    // at the same time take the other two.
    at(0.375);
    glitter.update();
    EXPECT_EQ(glitter.particles[0].color[3], 75);
    EXPECT_EQ(glitter.getStepCount(), 1u) << "a slow frame takes one step";
    glitter.update();
    glitter.update();
    EXPECT_EQ(glitter.getStepCount(), 3u) << "and the next frames catch up";
    at(0.75);
    glitter.update();
    EXPECT_EQ(glitter.particles[0].color[3], 30);

    std::unique_ptr<GlitterEffect> faint;
    // A density too small for even one particle reports the error on stderr and still builds one
    // particle. With a zero box, that particle sits on the ground at the point.
    EXPECT_EQ(stderrOf([&] {
                  faint = std::make_unique<GlitterEffect>(&clock, &terrain, Vec3d(5, 0, 5), 1.0,
                                                          0.001, Vec3d(1, 1, 1), Vec3d(), 0.0);
              }),
              "ParticleGfx error: zero particles makes no sense\n");
    EXPECT_EQ(faint->getCapacity(), 1u);
    EXPECT_EQ(positionOf(faint->particles[0]), Vec3d(5, kGround, 5));
    // A density of 200 gives a capacity of 10000; the stderr output is captured but not checked.
    std::unique_ptr<GlitterEffect> dense;
    stderrOf([&] {
        dense = std::make_unique<GlitterEffect>(&clock, &terrain, Vec3d(5, 0, 5), 1.0, 200.0,
                                                Vec3d(1, 1, 1), Vec3d(1, 1, 1), 0.0);
    });
    EXPECT_EQ(dense->getCapacity(), 10000u);
}

}  // namespace
