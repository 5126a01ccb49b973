// The environment's ground layers (fire, spikes, poison cloud) and the rain.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "effect_test_support.h"
#include "scene/environment2d_effects_gfx.h"
#include "scene/rain_gfx.h"

namespace {

// Fixture holding one fire layer built on the shared clock and terrain; each test starts with an
// empty layer at time zero.
class GroundLayer : public EffectTest {
protected:
    GroundLayer()
        : fire(&clock, &terrain, 318, 8, 4, 30.0, 1.0f, 1.0f, 1.0f, 0.4f, 1.0, 1.0, Vec3d(0, 0, 1),
               Vec3d(1, 0, 0), Vec3d(0, 0.5, 0)) {}

    // Maps particle i's uv back to its atlas cell through getFrameAt, so tests can check animation
    // steps without knowing the atlas layout.
    uint64_t cellOf(uint64_t i) const {
        return fire.getFrameAt(fire.particles[i].uv[0], fire.particles[i].uv[1]);
    }

    Fire2dEffectsGfx fire;
};

TEST_F(GroundLayer, anElementShowsUntilItsTimeHasPassedAndGoesAtTheNextUpdate) {
    EXPECT_EQ(fire.getDrawCount(), 0u) << "nothing before the first update";
    // The particle colour is set at construction, before any element exists: 102 is 0.4f × 255
    // truncated, the fourth float passed to the constructor.
    EXPECT_EQ(fire.particles[0].color[3], 102);
    fire.addElement(Vec3d(3.3, 0, 4.6), 5.0);
    at(1.0);
    fire.update();
    ASSERT_EQ(fire.getDrawCount(), 1u);
    // The point (3.3, 4.6) is snapped to the centre of its square, (3.5, 4.5), and raised by the
    // 0.5 of the last constructor vector above the terrain height.
    EXPECT_TRUE(near(positionOf(fire.particles[0]), Vec3d(3.5, kGround + 0.5, 4.5)));
    at(5.0);
    fire.update();
    EXPECT_EQ(fire.getDrawCount(), 1u) << "still there at its expiry";
    // An element added at time 0 for 5 s is still drawn at exactly 5.0 and is removed only once
    // the clock is past it; the empty layer still does not report done.
    at(5.001);
    fire.update();
    EXPECT_EQ(fire.getDrawCount(), 0u);
    EXPECT_EQ(fire.getElementCount(), 0u);
    EXPECT_FALSE(fire.isDone());
}

TEST_F(GroundLayer, twoPointsOfOneSquareShareAnElementAndRenewIt) {
    // The points (3.1, 4.1) and (3.9, 7, 4.9) floor to the same square (3, 4), and their y is
    // ignored, so the second call renews the expiry to 1.5 + 2.0 = 3.5 instead of adding an
    // element.
    fire.addElement(Vec3d(3.1, 0, 4.1), 2.0);
    at(1.5);
    fire.addElement(Vec3d(3.9, 7, 4.9), 2.0);
    EXPECT_EQ(fire.getElementCount(), 1u);
    at(3.0);
    fire.update();
    EXPECT_EQ(fire.getDrawCount(), 1u) << "renewed until 3.5 s";
    // Here x = 2.9 floors to square 2, so this point is a separate element.
    fire.addElement(Vec3d(2.9, 0, 4.1), 2.0);
    EXPECT_EQ(fire.getElementCount(), 2u);
    // Elements run in z, then x order.
    fire.addElement(Vec3d(9.5, 0, 1.5), 2.0);
    fire.update();
    // The new square (9, 1) has z = 1.5 and sorts first; square (2, 4) sorts before (3, 4), so the
    // second particle sits at x = 2.5.
    EXPECT_FLOAT_EQ(fire.particles[0].position[2], 1.5f);
    EXPECT_FLOAT_EQ(fire.particles[1].position[0], 2.5f);
}

TEST_F(GroundLayer, theThousandAndFirstSquareIsRefused) {
    // Square i is (i % 32, i / 32): rows 0 to 30 are full, and row 31 holds only x = 0 to 7 (i =
    // 992..999), so (31, 31) is a new square.
    for (int i = 0; i < 1000; ++i) {
        fire.addElement(Vec3d(i % 32 + 0.5, 0, i / 32 + 0.5), 10.0);
    }
    EXPECT_EQ(fire.getElementCount(), 1000u);
    EXPECT_EQ(stderrOf([&] { fire.addElement(Vec3d(31.5, 0, 31.5), 10.0); }),
              "Environment2dEffectsGfx: error: already have max elements (1000)\n");
    EXPECT_EQ(fire.getElementCount(), 1000u);
    fire.update();
    EXPECT_EQ(fire.getDrawCount(), 1000u);
    // Known squares are still renewed.
    EXPECT_EQ(stderrOf([&] { fire.addElement(Vec3d(0.5, 0, 0.5), 20.0); }), "");
}

TEST_F(GroundLayer, theAnimationStepsAtMostOnceAnUpdate) {
    fire.addElement(Vec3d(3.3, 0, 4.6), 50.0);
    fire.update();
    const uint64_t start = cellOf(0);
    // At 0.02 s less than 1/30 s has passed, so the cell holds. At 0.04 s it steps once, wrapping
    // modulo 32. The 1.96 s gap to 2.0 still gives only one step.
    at(0.02);
    fire.update();
    EXPECT_EQ(cellOf(0), start) << "1/30 s has not passed";
    at(0.04);
    fire.update();
    EXPECT_EQ(cellOf(0), (start + 1) % 32);
    at(2.0);
    fire.update();
    EXPECT_EQ(cellOf(0), (start + 2) % 32) << "one step for a long frame";
}

TEST_F(GroundLayer, theNearestElementDistance) {
    // With no elements the distance is the sentinel 999999.0.
    EXPECT_EQ(fire.nearestElementDistance(Vec3d(1, 2, 3)), 999999.0);
    fire.addElement(Vec3d(10.2, 0, 10.7), 5.0);
    fire.addElement(Vec3d(20.2, 0, 10.7), 5.0);
    // The elements snap to (10.5, 10.5) and (20.5, 10.5). The query sits at their height, so the
    // nearest distance is 13.5 − 10.5 = 3, against 7 for the other element.
    EXPECT_DOUBLE_EQ(fire.nearestElementDistance(Vec3d(13.5, kGround + 0.5, 10.5)), 3.0);
}

TEST_F(GroundLayer, positionsAndTimesThatAreNotNumbersAddNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A NaN or infinite x or z, or a NaN duration, is refused and nothing is added.
    fire.addElement(Vec3d(nan, 0, 3), 5.0);
    fire.addElement(Vec3d(3, 0, inf), 5.0);
    fire.addElement(Vec3d(3, 0, 3), nan);
    EXPECT_EQ(fire.getElementCount(), 0u);
}

TEST_F(EffectTest, thePoisonCloudLiesFlatWhileFireFacesTheCamera) {
    PoisonCloud2dEffectsGfx cloud(&clock, &terrain, 331, 8, 4, 20.0, 0.3f, 1.0f, 0.3f, 0.3f, 2.0,
                                  2.0, Vec3d(0, 0, 1), Vec3d(1, 0, 0), Vec3d());
    // Both 76s are 0.3f × 255 = 76.5 truncated.
    EXPECT_EQ(cloud.particles[0].color[0], 76);
    EXPECT_EQ(cloud.particles[0].color[3], 76);
    cloud.addElement(Vec3d(5.5, 0, 5.5), 3.0);
    cloud.update();
    // The cloud's offset vector is zero, so it lies at ground height; its right vector keeps the
    // +z direction it was given instead of facing the camera.
    EXPECT_TRUE(near(positionOf(cloud.particles[0]), Vec3d(5.5, kGround, 5.5)));
    EXPECT_EQ(cloud.particles[0].right[2], 1.0f);
    EXPECT_FLOAT_EQ(cloud.particles[0].size[0], 2.0f);
}

// --- rain -------------------------------------------------------------------

class Rain : public EffectTest {
protected:
    // Every drop is parked at y = −1000 so that dropsAbove counts only drops an update has
    // launched or moved. The camera looks at the map centre from 20 units away.
    Rain() {
        for (uint64_t i = 0; i < rain.getCapacity(); ++i) {
            rain.particles[i].position[1] = -1000.0f;
        }
        camera.setTarget(Vec3d(16, kGround, 16));
        camera.setDistance(20.0);
        camera.update();
    }
    // Counts the drops strictly above height.
    uint64_t dropsAbove(float height) const {
        uint64_t n = 0;
        for (uint64_t i = 0; i < rain.getCapacity(); ++i) {
            n += rain.particles[i].position[1] > height ? 1 : 0;
        }
        return n;
    }

    RainGfx rain{&clock};
};

TEST_F(Rain, itsLevelIsClampedAndAtNearlyZeroNothingMoves) {
    rain.setLevel(1.5);
    EXPECT_EQ(rain.getLevel(), 1.0);
    rain.setLevel(-0.2);
    EXPECT_EQ(rain.getLevel(), 0.0);
    // A level of 1e-5 is treated as no rain: no drop leaves the parking height, and the fall clock
    // stays at 0.
    rain.setLevel(1e-5);
    at(0.5);
    rain.update(&camera, &terrain, Vec3d());
    EXPECT_EQ(dropsAbove(-1000.0f), 0u);
    EXPECT_DOUBLE_EQ(rain.getLastTime(), 0.0) << "the fall clock stands";
}

TEST_F(Rain, aLongPauseFallsAtMostOneSecondAndLaunchesAtMostAHundred) {
    rain.setLevel(1.0);
    at(0.5);
    rain.update(&camera, &terrain, Vec3d());
    const uint64_t launched = dropsAbove(kGround);
    EXPECT_GT(launched, 0u);
    EXPECT_LE(launched, 100u);
    const float top = rain.particles[0].position[1];
    // The 2 s gap is capped: drop 0 falls 10 units, one second's worth, and at most 100 more drops
    // are launched, yet the last time still moves to 2.5.
    at(2.5);
    rain.update(&camera, &terrain, Vec3d());
    EXPECT_NEAR(rain.particles[0].position[1], top - 10.0f, 1e-3) << "one second of fall";
    EXPECT_LE(dropsAbove(kGround) - launched, 100u);
    EXPECT_DOUBLE_EQ(rain.getLastTime(), 2.5);
}

TEST_F(Rain, theLaunchBoxStandsTenUnitsAheadOfADistantEye) {
    // At distance 20 the box centre lies 10 units along the view direction from the eye, with half
    // depth 5.
    const RainGfx::LaunchBox box = RainGfx::launchBox(camera, Vec3d());
    const Vec3d forward = (camera.target - camera.eye).normalized();
    EXPECT_NEAR((box.centre - (camera.eye + forward * 10.0)).length(), 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(box.halfDepth, 5.0);
    EXPECT_GE(box.width, 6.0);
    // Wind (2, 0, −3) adds 3 both to the half depth (5 → 8) and to the width.
    const RainGfx::LaunchBox windy = RainGfx::launchBox(camera, Vec3d(2, 0, -3));
    EXPECT_DOUBLE_EQ(windy.halfDepth, 8.0);
    EXPECT_DOUBLE_EQ(windy.width, box.width + 3.0);

    // At distance 7 the box centres on the target instead, and its half depth is half the
    // distance, 3.5.
    camera.setDistance(7.0);
    camera.update();
    EXPECT_EQ(RainGfx::launchBox(camera, Vec3d()).centre, camera.target);
    EXPECT_DOUBLE_EQ(RainGfx::launchBox(camera, Vec3d()).halfDepth, 3.5);
}

TEST_F(Rain, aDropStillFallingIsNeverTaken) {
    rain.setLevel(1.0);
    // Drop 0, the next slot to launch, is still at y = 50. The launcher does not reuse it or skip
    // past it, so the cursor stays at 0 and no other drop rises.
    rain.particles[0].position[1] = 50.0f;
    at(0.5);
    rain.update(&camera, &terrain, Vec3d());
    EXPECT_EQ(rain.getNextDrop(), 0u);
    EXPECT_EQ(dropsAbove(kGround), 1u);
}

TEST_F(Rain, noLaunchHeightMeansNoRain) {
    rain.setLevel(1.0);
    // The whole view lies far below zero: so does the launch height.
    camera.setTarget(Vec3d(16, -100, 16));
    // With the target 100 units below zero, no launch height is found, and the update launches
    // nothing.
    camera.setPitch(0.1);
    camera.update();
    at(0.5);
    rain.update(&camera, &terrain, Vec3d());
    EXPECT_EQ(rain.getNextDrop(), 0u);
}

}  // namespace
