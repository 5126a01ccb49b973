/*
 * Exercises a camera that orbits a target, driven by a hand-set clock. It covers construction and
 * the frustum, yaw wrapping, the pitch, distance and viewport limits, and the far plane's switch
 * at steep pitch. It also covers deriving angles from an eye position, timed shake, pixel-to-plane
 * points and the hand-over to the shader manager. Each test builds its own Camera around a
 * ManualTimer, so time moves only when a test writes clock.now and calls update(). The
 * parameterized suites keep inputs and expected values in small structs, and each case shows in
 * the test output under its name field.
 */
#include "gfx/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/timer.h"
#include "gfx/shader_mgr.h"

namespace {

// Turns the degree inputs of the cases into the radians the camera stores and reports.
constexpr double kPi = 3.14159265358979323846;

// A clock whose reading the test sets.
class ManualTimer : public Timer {
public:
    // The camera reads time only through this override, so a test sets shake timing exactly by
    // assigning now before calling update().
    double getSeconds() const override { return now; }
    double now = 0.0;
};

// Compares component by component with one tolerance; the default 1e-6 fits the seven-digit
// frustum expectations.
void expectNear(const Vec3d& a, const Vec3d& b, double eps = 1e-6) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The expected sizes follow from a 45-degree vertical field, near distance 0.1 and aspect
// 1386/780, as in the projection test: height 2 * 0.1 * tan(22.5°) = 0.0828427, width 0.0828427 *
// 1386 / 780 = 0.1472051.
TEST(CameraConstruction, placesTheEyeAndTheNearRectangle) {
    ManualTimer clock;
    Camera cam(&clock, 0.0, 0.0, 10.0);
    expectNear(cam.eye, Vec3d(0.0, 0.0, 10.0));
    EXPECT_EQ(cam.zFar, 1000.0);
    // Corners are ordered top-left, bottom-left, bottom-right, an order the pixel tests below also
    // rely on.
    const Vec3d& tl = cam.nearCorners[0];
    const Vec3d& bl = cam.nearCorners[1];
    const Vec3d& br = cam.nearCorners[2];
    EXPECT_NEAR((tl - bl).length(), 0.0828427, 1e-6);
    EXPECT_NEAR((br - bl).length(), 0.1472051, 1e-6);
    // Top-left sits half a width left and half a height up, 0.1 in front of the eye along -z: z =
    // 10 - 0.1 = 9.9.
    expectNear(tl, Vec3d(-0.0736025, 0.0414213, 9.9));
}

TEST(CameraConstruction, frustumPlanesContainTheTargetAndExcludeTheEye) {
    ManualTimer clock;
    Camera cam(&clock, 30.0, 20.0, 10.0);
    // A point counts as inside a plane when normal·point is at least d; the target must pass for
    // every plane, while the eye must fail plane 0.
    for (const Plane& p : cam.planes) {
        EXPECT_GE(p.normal.dot(cam.target), p.d);
    }
    EXPECT_LT(cam.planes[0].normal.dot(cam.eye), cam.planes[0].d);
}

struct AngleCase {
    const char* name;
    double startYawDeg;
    double addYawDeg;
    double expectedYaw;
};

class CameraYaw : public ::testing::TestWithParam<AngleCase> {};

TEST_P(CameraYaw, wrapsIntoOneTurn) {
    ManualTimer clock;
    // The first constructor argument is the starting yaw in degrees, while yaw is read back in
    // radians.
    Camera cam(&clock, GetParam().startYawDeg, 0.0, 10.0);
    cam.addYawDeg(GetParam().addYawDeg);
    EXPECT_NEAR(cam.yaw, GetParam().expectedYaw, 1e-12);
}

// The cases pin both ends of the range: +360 wraps to 0, yet -720 is expected to land exactly on
// 2π; 370 reduces to 10 degrees and -90 to 270.
INSTANTIATE_TEST_SUITE_P(Camera, CameraYaw,
                         ::testing::Values(AngleCase{"plus370", 0, 370, 10 * kPi / 180},
                                           AngleCase{"minus90", 0, -90, 3 * kPi / 2},
                                           AngleCase{"minus720LandsOnAFullTurn", 0, -720, 2 * kPi},
                                           AngleCase{"exactlyOneTurn", 0, 360, 0.0}),
                         [](const auto& i) { return std::string(i.param.name); });

// Pitch is clamped to the same exact magnitude on both sides; distance is held between 0.5 and
// 1000 whether it is set directly or added to.
TEST(CameraLimits, clampPitchAndDistance) {
    ManualTimer clock;
    Camera cam(&clock, 0.0, 0.0, 10.0);
    cam.setPitch(2.0);
    EXPECT_EQ(cam.pitch, 1.5690509975429023);
    cam.setPitch(-2.0);
    EXPECT_EQ(cam.pitch, -1.5690509975429023);
    cam.setDistance(0.1);
    EXPECT_EQ(cam.distance, 0.5);
    cam.addDistance(5000.0);
    EXPECT_EQ(cam.distance, 1000.0);
}

struct ViewportCase {
    const char* name;
    int w;
    int h;
    int expectedW;
    int expectedH;
};

class CameraViewport : public ::testing::TestWithParam<ViewportCase> {};

TEST_P(CameraViewport, keepsWithinTheAspectLimits) {
    ManualTimer clock;
    Camera cam(&clock, 0.0, 0.0, 10.0);
    cam.setViewport(GetParam().w, GetParam().h);
    EXPECT_EQ(cam.viewportWidth, GetParam().expectedW);
    EXPECT_EQ(cam.viewportHeight, GetParam().expectedH);
}

// The cases show the longer side being cut while the other stays: 2560x1080 becomes 1920x1080 and
// 10x1000 becomes 10x100; a zero size becomes 1x1.
INSTANTIATE_TEST_SUITE_P(Camera, CameraViewport,
                         ::testing::Values(ViewportCase{"zeroBecomesOne", 0, 0, 1, 1},
                                           ViewportCase{"exactLimitStays", 1920, 1080, 1920, 1080},
                                           ViewportCase{"tooWide", 2560, 1080, 1920, 1080},
                                           ViewportCase{"tooTall", 10, 1000, 10, 100}),
                         [](const auto& i) { return std::string(i.param.name); });

struct FarCase {
    const char* name;
    double pitchDeg;
    double targetY;
    double expectedFar;
};

class CameraFarPlane : public ::testing::TestWithParam<FarCase> {};

TEST_P(CameraFarPlane, followsTheEyeOnlyAboveFiftyDegrees) {
    ManualTimer clock;
    Camera cam(&clock, 0.0, 0.0, 14.0);
    cam.setTarget(Vec3d(0.0, GetParam().targetY, 0.0));
    cam.setPitch(GetParam().pitchDeg * kPi / 180.0);
    // update() is what recomputes zFar, so the pitch set just before takes effect only here.
    cam.update();
    EXPECT_NEAR(cam.zFar, GetParam().expectedFar, 1e-9);
}

// At exactly 50 degrees zFar stays at the default 1000, so the switch needs pitch strictly above
// 50; a downward pitch with the target mirrored below gives the same 34 as the upward one.
INSTANTIATE_TEST_SUITE_P(Camera, CameraFarPlane,
                         ::testing::Values(FarCase{"steep", 65.0, 3.0, 34.0},
                                           FarCase{"exactlyFifty", 50.0, 3.0, 1000.0},
                                           FarCase{"steepDownward", -65.0, -3.0, 34.0}),
                         [](const auto& i) { return std::string(i.param.name); });

struct EyeCase {
    const char* name;
    Vec3d eye;
    double pitch;
    double yaw;
};

class CameraSetEye : public ::testing::TestWithParam<EyeCase> {};

TEST_P(CameraSetEye, derivesPitchAndYaw) {
    ManualTimer clock;
    Camera cam(&clock, 0.0, 0.0, 10.0);
    cam.setEye(GetParam().eye);
    EXPECT_NEAR(cam.pitch, GetParam().pitch, 1e-12);
    EXPECT_NEAR(cam.yaw, GetParam().yaw, 1e-12);
    // Distance is taken as the eye's length, so these cases expect the target at the origin.
    EXPECT_NEAR(cam.distance, GetParam().eye.length(), 1e-12);
}

// Yaw is measured from +z toward +x: +x gives π/2 and -x gives 3π/2. An eye straight above yields
// the clamped pitch and yaw π, and an eye 2000 away keeps that distance although addDistance caps
// at 1000.
INSTANTIATE_TEST_SUITE_P(
    Camera, CameraSetEye,
    ::testing::Values(EyeCase{"straightAbove", Vec3d(0, 5, 0), 1.5690509975429023, kPi},
                      EyeCase{"plusZ", Vec3d(0, 0, 5), 0.0, 0.0},
                      EyeCase{"minusX", Vec3d(-5, 0, 0), 0.0, 3 * kPi / 2},
                      EyeCase{"plusX", Vec3d(5, 0, 0), 0.0, kPi / 2},
                      EyeCase{"farAwayKeepsItsDistance", Vec3d(0, 0, 2000), 0.0, 0.0}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(CameraSetEyeErrors, refusesAnEyeTooCloseToTheTarget) {
    ManualTimer clock;
    Camera cam(&clock, 20.0, 10.0, 10.0);
    const double yaw = cam.yaw;
    const double pitch = cam.pitch;
    const Vec3d eye = cam.eye;
    ::testing::internal::CaptureStderr();
    // 0.3 is below the 0.5 minimum distance, so setEye only reports the value on stderr and leaves
    // distance, yaw, pitch and eye as they were.
    cam.setEye(Vec3d(0.3, 0.0, 0.0));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error setting eye 0.3\n");
    EXPECT_EQ(cam.distance, 10.0);
    EXPECT_EQ(cam.yaw, yaw);
    EXPECT_EQ(cam.pitch, pitch);
    EXPECT_EQ(cam.eye, eye);
}

TEST(CameraShake, movesTheEyeSidewaysUntilItsDurationHasPassed) {
    ManualTimer clock;
    Camera cam(&clock, 0.0, 0.0, 10.0);
    clock.now = 5.0;
    // Started at 5.0. The checks below treat 0.5 as the sideways amplitude, 10 as cycles per
    // second (period 0.1 s) and 1.0 as the duration in seconds.
    cam.shake(0.5, 10.0, 1.0);
    clock.now = 5.025;  // a quarter period: full amplitude
    cam.update();
    expectNear(cam.eye, Vec3d(0.5, 0.0, 10.0), 1e-9);
    // At 6.0 the whole duration has passed, so update() zeroes shakeDuration and puts the eye back
    // exactly where it was before the shake.
    clock.now = 6.0;
    cam.update();
    EXPECT_EQ(cam.shakeDuration, 0.0);
    expectNear(cam.eye, Vec3d(0.0, 0.0, 10.0), 1e-12);
}

TEST(CameraPoints, cornerPixelsGiveTheCorners) {
    ManualTimer clock;
    Camera cam(&clock, 40.0, 25.0, 12.0);
    // nearPlanePoint counts pixels from the top-left, nearPlanePointFromBottom from the
    // bottom-left, and the far point at (width, height) lands on far corner 2, the bottom-right.
    expectNear(cam.nearPlanePoint(0, 0), cam.nearCorners[0]);
    expectNear(cam.nearPlanePointFromBottom(0, 0), cam.nearCorners[1]);
    expectNear(cam.farPlanePoint(cam.viewportWidth, cam.viewportHeight), cam.farCorners[2]);
}

TEST(CameraPoints, verticalTopPlaneGivesHeightMinusSeven) {
    ManualTimer clock;
    Camera cam(&clock, 0.0, 0.0, 10.0);
    // Overwrites plane 4 directly with a vertical plane, one whose normal has no y part; the test
    // pins y = -7 for the point (1, 2, 3) in that case.
    cam.planes[4] = Plane(Vec3d(1.0, 0.0, 0.0), 5.0);
    EXPECT_EQ(cam.heightOnPlane(Vec3d(1.0, 2.0, 3.0)).y, -7.0);
}

TEST(CameraHandOver, changesNothingBeforeTheShadersAreLoaded) {
    ShaderMgr mgr;
    mgr.selectProjectionStack();
    ManualTimer clock;
    Camera cam(&clock, 30.0, 30.0, 10.0);
    // With no shaders loaded, setCamera leaves both matrices at identity (i % 5 == 0 marks the
    // diagonal entries 0, 5, 10 and 15 of a 4x4), camFwd at zero, and the projection stack still
    // selected.
    mgr.setCamera(cam);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(mgr.viewMatrix.values[i], (i % 5 == 0) ? 1.0 : 0.0);
        EXPECT_EQ(mgr.projectionStack.top().values[i], (i % 5 == 0) ? 1.0 : 0.0);
    }
    EXPECT_EQ(mgr.camFwd, Vec3d());
    EXPECT_EQ(mgr.activeStack, &mgr.projectionStack);
}

TEST(CameraProjection, matchesTheKnownFrustum) {
    Matrix4x4 m;
    const double t = 0.1 * std::tan(0.5 * 45.0 * kPi / 180.0);
    const double a = 1386.0 / 780.0;
    ShaderMgr::frustumMatrix(m, -t * a, t * a, -t, t, 0.1, 1000.0);
    // cells holds pointers indexed row * 4 + column. The values match a standard frustum: 2n/(t-b)
    // = 1/tan(22.5°) = 2.414214, which divided by 1386/780 gives 1.358648; -(f+n)/(f-n) =
    // -1000.1/999.9 = -1.000200; -2fn/(f-n) = -200/999.9 = -0.200020.
    EXPECT_NEAR(*m.cells[1 * 4 + 1], 2.414214, 1e-6);
    EXPECT_NEAR(*m.cells[0 * 4 + 0], 1.358648, 1e-6);
    EXPECT_NEAR(*m.cells[2 * 4 + 2], -1.000200, 1e-6);
    EXPECT_NEAR(*m.cells[2 * 4 + 3], -0.200020, 1e-6);
    EXPECT_EQ(*m.cells[3 * 4 + 2], -1.0);
    EXPECT_EQ(*m.cells[3 * 4 + 3], 0.0);
}

}  // namespace
