// Chill wind, ice strike, blizzard and ice storm.
#include <gtest/gtest.h>

#include <cmath>

#include "effect_test_support.h"
#include "scene/ice_effects.h"

namespace {

// Shards not yet released are parked far below the map; this threshold tells them apart.
bool hidden(const Particle& p) {
    return p.position[1] < -999000.0f;
}

// The atlas cell of particle i, found from its uv.
uint64_t cellOf(const ParticleGfx& batch, uint64_t i) {
    return batch.getFrameAt(batch.particles[i].uv[0], batch.particles[i].uv[1]);
}

TEST_F(EffectTest, theChillWindLastsForItsLastShardOnAnyGround) {
    // The same wind is built over flat ground at 0 and at 5. Duration, capacity and cells do not
    // change; only the lead shard's height follows the ground, 3.5 above it.
    for (const double height : {0.0, 5.0}) {
        terrain.createFlat(0.0, 0.0, 33, 33, height);
        ChillWindEffect wind(&clock, &terrain, Vec3d(10, 0, 10), 0.5, 2.0, 1.2, 4);
        EXPECT_DOUBLE_EQ(wind.getDuration(), 0.775) << height;
        EXPECT_EQ(wind.getCapacity(), 304u);
        EXPECT_TRUE(near(positionOf(wind.particles[0]), Vec3d(10, height + 3.5, 10)));
        EXPECT_TRUE(hidden(wind.particles[1]));
        EXPECT_EQ(cellOf(wind, 0), 1u);
        // Particles from index 4 on are specks and use cell 0; the shards before them use cell 1.
        EXPECT_EQ(cellOf(wind, 4), 0u) << "specks";
    }
}

TEST_F(EffectTest, aSlowFrameReleasesEveryShardWhoseTimeHasCome) {
    ChillWindEffect wind(&clock, &terrain, Vec3d(10, 0, 10), 0.5, 2.0, 1.2, 4);
    // One late update at 0.25 s releases all three shards due by then, not just one; the fourth
    // stays hidden until 0.35 s.
    at(0.25);
    wind.update();
    EXPECT_EQ(wind.getReleasedCount(), 3u);
    EXPECT_FALSE(hidden(wind.particles[2]));
    EXPECT_TRUE(hidden(wind.particles[3]));
    at(0.35);
    wind.update();
    EXPECT_EQ(wind.getReleasedCount(), 4u);
    // Released shards scatter within the spread around the first.
    for (uint64_t i = 1; i < 4; ++i) {
        EXPECT_LE(std::fabs(wind.particles[i].position[0] - 10.0f), 1.0f);
        EXPECT_LE(std::fabs(wind.particles[i].position[2] - 10.0f), 1.0f);
    }

    // The strike is checked the same way: one update at 0.455 s releases 11 of its 15 shards
    // together.
    IceStrikeEffect strike(&clock, &terrain, &camera, Vec3d(10, 0, 10), 0.35, 3.0, 0.35, 15);
    at(0.35 + 0.105);
    strike.update();
    EXPECT_EQ(strike.getReleasedCount(), 11u);
}

TEST_F(EffectTest, specksCircleTheTargetAndFadeToAFloor) {
    ChillWindEffect wind(&clock, &terrain, Vec3d(10, 0, 10), 0.5, 2.0, 1.2, 4);
    at(0.1);
    wind.update();
    for (uint64_t s = 4; s < wind.getCapacity(); ++s) {
        const double dx = wind.particles[s].position[0] - 10.0;
        const double dz = wind.particles[s].position[2] - 10.0;
        const double r = std::sqrt(dx * dx + dz * dz);
        // After 0.1 s every speck lies 0.6 to 1.6 units from the target in the x-z plane.
        EXPECT_GE(r, 0.6 - 1e-4);
        EXPECT_LE(r, 1.6 + 1e-4);
    }
    // Speck alpha fades linearly over the duration: 80 × (1 − 0.1 / 0.775) ≈ 69.7, stored as 69.
    EXPECT_EQ(wind.particles[4].color[3], static_cast<uint8_t>(80 * (1 - 0.1 / 0.775)));
    at(0.7);
    wind.update();
    // At 0.7 s the linear value, 80 × (1 − 0.7 / 0.775) ≈ 7.7, falls below the floor, so alpha
    // holds at 30.
    EXPECT_EQ(wind.particles[4].color[3], 30);
}

TEST_F(EffectTest, iceStrikeTimingShakeAndShatter) {
    IceStrikeEffect strike(&clock, &terrain, &camera, Vec3d(10, 0, 10), 0.35, 3.0, 0.35, 15);
    EXPECT_DOUBLE_EQ(strike.getDuration(), 0.915);
    EXPECT_DOUBLE_EQ(strike.getLandHeight(), kGround + 0.1);
    // Shard 0 falls 3.5 units at 20 a second in frames of 1/50 s.
    double t = 0.0;
    bool sawFirstCell = false;
    bool sawShatter = false;
    // Steps in frames of 0.02 s until the landing shakes the camera; 3.5 / 20 = 0.175 s, so the
    // shake comes near 0.2.
    while (!strike.hasShakenCamera() && t < 1.0) {
        t += 0.02;
        at(t);
        strike.update();
    }
    ASSERT_TRUE(strike.hasShakenCamera());
    EXPECT_NEAR(t, 0.2, 0.03);
    EXPECT_NEAR(camera.shakeAmplitude, 0.2855 * 0.35, 1e-12);
    EXPECT_DOUBLE_EQ(camera.shakeFrequency, 8.0);
    // The shake lasts half of what remains of the effect after the landing frame.
    EXPECT_NEAR(camera.shakeDuration, (0.915 - t) * 0.5, 1e-9);
    // Amplitude is zeroed so that any second shake would show at the end.
    camera.shakeAmplitude = 0.0;
    // Shard 0: t' = 1 - (D - 0.01 x 15 - age) / 0.6; cell 1 until t' passes 1/6.
    while (t < 0.91) {
        t += 0.02;
        at(t);
        strike.update();
        // Example: at t = 0.2, t' = 1 − 0.565 / 0.6 ≈ 0.058, so cell 1. At t' = 0.5 the cell is 6
        // × 0.5 + 1 = 4, and alpha is 127.
        const double tShard = 1.0 - (0.915 - 0.15 - t) / 0.6;
        const Particle& p = strike.particles[0];
        EXPECT_FLOAT_EQ(p.position[1], static_cast<float>(kGround + 0.1));
        // Frames within 1e-9 of the boundary t' = 1/6 fall in neither branch and are skipped.
        if (tShard <= 1.0 / 6.0 - 1e-9) {
            sawFirstCell = true;
            EXPECT_EQ(cellOf(strike, 0), 1u) << t;
            EXPECT_FLOAT_EQ(p.size[0], 0.35f);
            EXPECT_EQ(p.color[3], 105);
        } else if (tShard > 1.0 / 6.0 + 1e-9 && tShard < 1.0) {
            sawShatter = true;
            EXPECT_EQ(cellOf(strike, 0), static_cast<uint64_t>(6 * tShard + 1)) << t;
            const auto alpha = static_cast<int>((1 - tShard) * 255);
            // Shatter alpha is (1 − t') × 255, but any value of 19 or less shows as 20; for t' =
            // 0.95, 12 becomes 20.
            EXPECT_EQ(p.color[3], alpha <= 19 ? 20 : alpha) << t;
        }
    }
    EXPECT_TRUE(sawFirstCell);
    EXPECT_TRUE(sawShatter);
    EXPECT_EQ(camera.shakeAmplitude, 0.0) << "one shake per strike";
}

TEST_F(EffectTest, aShortBlizzardPathKeepsDroppingAroundItsEnd) {
    Vec3d from(5, 0, 10);
    Vec3d to(7, 0, 10);
    // From and to are taken by reference and raised to 3.5 above the ground.
    BlizzardEffect blizzard(&clock, &terrain, &camera, from, to, 1.0, 3.0, 0.45, 20);
    EXPECT_DOUBLE_EQ(from.y, kGround + 3.5);
    EXPECT_DOUBLE_EQ(to.y, kGround + 3.5);
    EXPECT_DOUBLE_EQ(blizzard.getPathLength(), 2.0);
    // The path starts 0.75 along the line from `from` and runs 2.0 units.
    EXPECT_EQ(blizzard.getPathStart(), Vec3d(5.75, kGround + 3.5, 10));
    // 19 × 0.03 + 3.4 / 30 + 0.6 = 0.57 + 0.1133 + 0.6 ≈ 1.283 s.
    EXPECT_NEAR(blizzard.getDuration(), 19 * 0.03 + 3.4 / 30 + 0.6, 1e-12);
    at(0.6);
    blizzard.update();
    EXPECT_EQ(blizzard.getReleasedCount(), 20u);
    // The drop point has long passed the path's end (20 units a second).
    for (uint64_t i = 1; i < 20; ++i) {
        // Every released shard lands within 0.75 of the point 2.0 units along the path, whatever
        // its release time.
        const double along = blizzard.particles[i].position[0] - 5.75;
        EXPECT_GE(along, 2.0 - 0.75 - 1e-4) << i;
        EXPECT_LE(along, 2.0 + 0.75 + 1e-4) << i;
    }
    // Snow drifts along the path and down.
    const Vec3d snow = positionOf(blizzard.particles[25]);
    at(0.7);
    blizzard.update();
    // Particle 25, a snow particle, moves +0.1 in x and −0.1 in y over 0.1 s: one unit a second in
    // each.
    EXPECT_NEAR(blizzard.particles[25].position[0], snow.x + 0.1, 1e-4);
    EXPECT_NEAR(blizzard.particles[25].position[1], snow.y - 0.1, 1e-4);
}

TEST_F(EffectTest, theIceStormTurnsFasterTowardsItsAxis) {
    IceStormEffect storm(&clock, &terrain, Vec3d(10.5, 40, 12.5), 10.0);
    // The centre keeps its x and z but drops to ground height; the given y of 40 is ignored.
    EXPECT_EQ(storm.getCentre(), Vec3d(10.5, kGround, 12.5));
    at(1.0);
    storm.update();
    const auto w = static_cast<float>(1.0 * 4.799655442984406);
    for (uint64_t i = 0; i < IceStormEffect::kSpecks; ++i) {
        const float r = storm.radiusOf(i);
        ASSERT_GE(r, 0.1f - 1e-6f);
        ASSERT_LE(r, 2.05f + 1e-6f);
        // Angular speed goes as 1 / r²: a speck at r = 0.1 turns 100 w in a second, one at r = 2
        // only w / 4.
        const float angle = storm.angleOf(i) + w / (r * r);
        EXPECT_NEAR(storm.particles[i].position[0], 10.5 + std::cos(angle) * r, 1e-3) << i;
        EXPECT_NEAR(storm.particles[i].position[2], 12.5 + std::sin(angle) * r, 1e-3) << i;
        EXPECT_EQ(storm.particles[i].color[3], 135);
    }
    // Particle 0 uses cell 6 at size 0.3, particle 10 uses cell 1, and particle 1 uses cell 0.
    EXPECT_EQ(cellOf(storm, 0), 6u);
    EXPECT_FLOAT_EQ(storm.particles[0].size[0], 0.3f);
    EXPECT_EQ(cellOf(storm, 10), 1u);
    EXPECT_EQ(cellOf(storm, 1), 0u);
    at(9.9);
    storm.update();
    // Near the end of its 10 s life the storm's specks have faded to alpha 10.
    EXPECT_EQ(storm.particles[1].color[3], 10);
}

}  // namespace
