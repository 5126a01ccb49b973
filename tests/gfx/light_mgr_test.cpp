/*
 * Tests LightMgr without a GL context by putting the shader manager into its shadow pass around
 * each test. The tests cover the state before initialisation, the 30-light limit, the order after
 * removal, how upload packs light data into flat arrays, and what dump prints.
 */
#include "gfx/light_mgr.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/shader_mgr.h"

namespace {

// Runs a test in the shadow pass, where upload makes no GL call.
class LightsHeadless : public ::testing::Test {
protected:
    void SetUp() override { ShaderMgr::instance()->setShadowPass(true); }
    void TearDown() override { ShaderMgr::instance()->setShadowPass(false); }
    LightMgr mgr;
};

TEST_F(LightsHeadless, beforeInitializeThereIsNoDefaultLightNoSunAndNoLitProgram) {
    EXPECT_EQ(mgr.defaultLight, nullptr);
    EXPECT_EQ(mgr.sunLight, nullptr);
    EXPECT_EQ(LightMgr::instance()->sunLight, nullptr);
    EXPECT_TRUE(mgr.litPrograms.empty());
    EXPECT_TRUE(mgr.lights.empty());
}

TEST_F(LightsHeadless, holdsAtMostThirtyLights) {
    // Each new light starts with white diffuse and an ambient alpha of 0; the 31st add returns
    // nullptr and leaves the list at 30.
    for (int i = 0; i < LightMgr::kMaxLights; ++i) {
        Light* l = mgr.addLight(Vec3d(i, 0, 0));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->diffuse[0], 1.0);
        EXPECT_EQ(l->ambient[3], 0.0);
    }
    EXPECT_EQ(mgr.addLight(Vec3d()), nullptr);
    EXPECT_EQ(mgr.lights.size(), 30u);
}

TEST_F(LightsHeadless, removingKeepsTheOrderAndNeverTheDefaultLight) {
    mgr.defaultLight = mgr.addLight(Vec3d(0, 100, 0));
    Light* a = mgr.addLight(Vec3d(1, 0, 0));
    Light* b = mgr.addLight(Vec3d(2, 0, 0));
    Light* c = mgr.addLight(Vec3d(3, 0, 0));
    // removeLight ignores the default light and lights the manager does not hold, and it closes
    // the gap without reordering the rest.
    mgr.removeLight(mgr.defaultLight);
    mgr.removeLight(b);
    Light stranger;
    mgr.removeLight(&stranger);
    EXPECT_EQ(mgr.lights, (std::vector<Light*>{mgr.defaultLight, a, c}));
}

TEST_F(LightsHeadless, uploadFillsTheArraysButUploadsNothingInTheShadowPass) {
    mgr.addLight(Vec3d(1, 2, 3));
    mgr.addLight(Vec3d(4, 5, 6))->diffuse[1] = 0.5;
    mgr.addLight(Vec3d(7, 8, 9))->ambient[2] = 0.25;
    // A nonzero current shader before upload lets the test check that upload leaves it unchanged.
    ShaderMgr::instance()->currentNum = 7;
    mgr.upload();
    EXPECT_EQ(ShaderMgr::instance()->currentShader(), 7);
    // Reset so that later tests do not inherit shader 7.
    ShaderMgr::instance()->currentNum = 0;
    for (int i = 0; i < LightMgr::kMaxLights; ++i) {
        EXPECT_EQ(mgr.enabledArray[i], i < 3 ? 1 : 0) << i;
    }
    // Positions take three floats per light and colours take four, so position 3 is light 1's x,
    // position 8 is light 2's z, diffuse 5 is light 1's green and ambient 10 is light 2's blue.
    EXPECT_EQ(mgr.positionArray[3], 4.0f);
    EXPECT_EQ(mgr.positionArray[8], 9.0f);
    EXPECT_EQ(mgr.diffuseArray[5], 0.5f);
    EXPECT_EQ(mgr.ambientArray[10], 0.25f);
    // Removing a light switches its entry off at the next upload.
    mgr.removeLight(mgr.lights[1]);
    mgr.upload();
    EXPECT_EQ(mgr.enabledArray[2], 0);
    EXPECT_EQ(mgr.positionArray[3], 7.0f);
}

TEST_F(LightsHeadless, dumpPrintsOneLinePerLight) {
    mgr.addLight(Vec3d(1, 2, 3));
    ::testing::internal::CaptureStdout();
    mgr.dump();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "light 0: [1, 2, 3] dr1 dg1 db1 da1 ar0 ag0 ab0 aa0\n");
}

}  // namespace
