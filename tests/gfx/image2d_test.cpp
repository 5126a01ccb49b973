/*
 * Tests Image2dGfx without drawing anything. They check how it holds or shares object ids from
 * ShaderMgr's allocator, what happens to the id on a move, and the smallest rotation that counts.
 * They also check the instance fields that placeOnScreen and placeInWorld compute from the camera,
 * the texture rectangle, the crop rectangle and the rotation. Placement is compared against a
 * camera that has no clock and is ten units out, using its near and far corners.
 */
#include "gfx/image2d_gfx.h"

#include "gfx/camera.h"
#include "gfx/shader_mgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

// Turns the float[3] instance fields into Vec3d so that they can be compared component by
// component.
Vec3d vec(const float v[3]) {
    return Vec3d(v[0], v[1], v[2]);
}

void expectNear(const Vec3d& expected, const Vec3d& actual, double tolerance = 1e-5) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(Image2d, releasesItsOwnObjectIdExactlyOnce) {
    ShaderMgr* shaders = ShaderMgr::instance();
    int own = -1;
    int reused = -1;
    int fresh = -1;
    {
        Image2dGfx quad;
        own = quad.objId;
        ASSERT_GE(own, 0);
        // The probe allocation that follows shows the quad's own id is really held, since the
        // allocator hands out a different one.
        quad.setObjId(own);  // its own id: nothing happens
        EXPECT_FALSE(quad.sharedObjId);
        const int probe = shaders->allocObjId();
        EXPECT_NE(own, probe);
        // The probe goes back at once; the test then expects own, the id released most recently,
        // to be the first one handed out again.
        shaders->releaseObjId(static_cast<uint32_t>(probe));

        // Taking a foreign id releases the quad's own id and marks the quad as sharing.
        quad.setObjId(99990);
        EXPECT_TRUE(quad.sharedObjId);
        EXPECT_EQ(99990, quad.objId);
        reused = shaders->allocObjId();  // the released id comes back first
        EXPECT_EQ(own, reused);
        // While shared, a further setObjId must not release anything, so the next allocation is
        // not own.
        quad.setObjId(99991);  // no second release
        fresh = shaders->allocObjId();
        EXPECT_NE(own, fresh);
    }
    // Nor on destruction: the shared ids belong to their owners.
    const int after = shaders->allocObjId();
    EXPECT_NE(own, after);
    EXPECT_NE(99991, after);
    // Returns the ids this test allocated.
    for (const int id : {reused, fresh, after}) {
        shaders->releaseObjId(static_cast<uint32_t>(id));
    }
}

TEST(Image2d, aMovedQuadTakesItsIdAlong) {
    ShaderMgr* shaders = ShaderMgr::instance();
    Image2dGfx first;
    const int id = first.objId;
    // The moved-from quad is marked shared, so its destructor releases nothing, while second owns
    // the id; other ≠ id shows the id is still taken.
    Image2dGfx second(std::move(first));
    EXPECT_EQ(id, second.objId);
    EXPECT_TRUE(first.sharedObjId);  // the moved-from quad releases nothing
    EXPECT_FALSE(second.sharedObjId);
    const int other = shaders->allocObjId();
    EXPECT_NE(id, other);
    shaders->releaseObjId(static_cast<uint32_t>(other));
}

struct RotationCase {
    double radians;
    bool rotated;
};

TEST(Image2d, onlyAnglesOfAHundredThousandthTurnTheQuad) {
    // The threshold is a magnitude of 0.00001, and both signs count. 0.000005 and 0 leave the quad
    // unturned, yet rotation still stores the angle as given.
    const RotationCase cases[] = {
        {0.00001, true}, {-0.00001, true}, {0.000005, false}, {0.0, false}, {M_PI, true}};
    for (const RotationCase& c : cases) {
        Image2dGfx quad;
        quad.setRotation(c.radians);
        EXPECT_EQ(c.rotated, quad.rotated) << c.radians;
        EXPECT_EQ(c.radians, quad.rotation);
    }
}

class Image2dPlacement : public ::testing::Test {
protected:
    // No clock is passed; placement uses only the camera's corners.
    Camera camera{nullptr, 0, 0, 10};

    // The view rectangle one unit beyond the near plane: bottom-left, bottom-right, top-right.
    [[nodiscard]] Vec3d viewCorner(int nearIndex, int farIndex) const {
        const Vec3d& n = camera.nearCorners[nearIndex];
        // The near corner plus a unit vector toward the far corner is the point one unit out along
        // that edge ray.
        return n + (camera.farCorners[farIndex] - n).normalized();
    }
};

TEST_F(Image2dPlacement, wholeViewCoversTheViewRectangle) {
    Image2dGfx quad;
    // The arguments cover the whole view. The test reads the arguments in the order left, bottom,
    // right, top.
    quad.placeOnScreen(camera, 0, 0, 1, 1);
    const Vec3d bl = viewCorner(1, 3);
    const Vec3d br = viewCorner(2, 2);
    const Vec3d tr = viewCorner(3, 1);
    expectNear(bl, vec(quad.instance.bottomLeft));
    // The direction fields are unit vectors and the sizes carry the lengths.
    expectNear((br - bl).normalized(), vec(quad.instance.rightDir));
    expectNear((tr - br).normalized(), vec(quad.instance.upDir));
    EXPECT_NEAR((br - bl).length(), quad.instance.sizeRight, 1e-5);
    EXPECT_NEAR((tr - br).length(), quad.instance.sizeUp, 1e-5);
    EXPECT_EQ(0.0f, quad.instance.texCoord[0]);
    EXPECT_EQ(1.0f, quad.instance.uPct);
}

TEST_F(Image2dPlacement, zeroWidthDrawsNothing) {
    Image2dGfx quad;
    // Left and right are both 0.3, so the width is 0 while the height is still positive.
    quad.placeOnScreen(camera, 0.3f, 0.1f, 0.3f, 0.9f);
    EXPECT_EQ(0.0f, quad.instance.sizeRight);
    EXPECT_GT(quad.instance.sizeUp, 0.0f);
}

TEST_F(Image2dPlacement, textureRectTakesEffectAtTheNextPlacement) {
    Image2dGfx quad;
    // u runs from 0.25 to 0.5, so uPct is 0.5 − 0.25 = 0.25 and v spans 1.
    quad.setTexRect(0.25f, 0, 0.5f, 1);
    quad.placeOnScreen(camera, 0, 0, 1, 1);
    EXPECT_EQ(0.25f, quad.instance.texCoord[0]);
    EXPECT_EQ(0.0f, quad.instance.texCoord[1]);
    EXPECT_EQ(0.25f, quad.instance.uPct);
    EXPECT_EQ(1.0f, quad.instance.vPct);
    quad.setTexRect(0, 0, 1, 1);
    // setTexRect only stores the rectangle; instance changes on the next placeOnScreen.
    EXPECT_EQ(0.25f, quad.instance.texCoord[0]);  // not placed again yet
    quad.placeOnScreen(camera, 0, 0, 1, 1);
    EXPECT_EQ(0.0f, quad.instance.texCoord[0]);
}

TEST_F(Image2dPlacement, cropCutsPlaceAndTextureAlike) {
    Image2dGfx whole;
    whole.placeOnScreen(camera, 0, 0, 1, 1);
    Image2dGfx right;
    // Keeping u from 0.5 to 1 moves bottomLeft to the middle, halves sizeRight and starts the
    // texture at 0.5 with uPct 0.5.
    right.setCropRect(0.5f, 0, 1, 1);
    right.placeOnScreen(camera, 0, 0, 1, 1);
    const Vec3d middle = vec(whole.instance.bottomLeft) +
                         vec(whole.instance.rightDir) * (whole.instance.sizeRight / 2.0);
    expectNear(middle, vec(right.instance.bottomLeft));
    EXPECT_NEAR(whole.instance.sizeRight / 2, right.instance.sizeRight, 1e-5);
    EXPECT_EQ(0.5f, right.instance.texCoord[0]);
    EXPECT_EQ(0.5f, right.instance.uPct);
}

TEST_F(Image2dPlacement, turnsAboutTheCentreOfTheDrawnPart) {
    Image2dGfx plain;
    plain.setCropRect(0.5f, 0, 1, 1);
    plain.placeOnScreen(camera, 0, 0, 1, 1);
    Image2dGfx turned;
    turned.setCropRect(0.5f, 0, 1, 1);
    turned.setRotation(M_PI);
    turned.placeOnScreen(camera, 0, 0, 1, 1);
    const Vec3d corner = vec(plain.instance.bottomLeft);
    const Vec3d centre = corner + vec(plain.instance.rightDir) * (plain.instance.sizeRight / 2.0) +
                         vec(plain.instance.upDir) * (plain.instance.sizeUp / 2.0);
    // Half a turn: the corner goes to the opposite corner of the drawn half.
    expectNear(centre * 2.0 - corner, vec(turned.instance.bottomLeft));
    expectNear(vec(plain.instance.rightDir).negated(), vec(turned.instance.rightDir));
    EXPECT_EQ(plain.instance.sizeRight, turned.instance.sizeRight);

    // A quarter turn on the screen is counter-clockwise: right becomes up.
    Image2dGfx quarter;
    quarter.setRotation(M_PI / 2);
    quarter.placeOnScreen(camera, 0, 0, 1, 1);
    // A counter-clockwise quarter turn makes the new right direction equal the unturned up
    // direction.
    expectNear(vec(plain.instance.upDir), vec(quarter.instance.rightDir));
}

TEST(Image2d, placedInTheWorldByThreeCorners) {
    Image2dGfx quad;
    quad.setCropRect(0.5f, 0, 1, 0.5f);
    // The corners span 4 along x and 2 along y. Cropping to the right half and the bottom half
    // starts the quad at x = 2, with a size of 2 by 1.
    quad.placeInWorld(Vec3d(0, 2, 0), Vec3d(0, 0, 0), Vec3d(4, 0, 0));
    expectNear(Vec3d(2, 0, 0), vec(quad.instance.bottomLeft));
    expectNear(Vec3d(1, 0, 0), vec(quad.instance.rightDir));
    expectNear(Vec3d(0, 1, 0), vec(quad.instance.upDir));
    EXPECT_FLOAT_EQ(2.0f, quad.instance.sizeRight);
    EXPECT_FLOAT_EQ(1.0f, quad.instance.sizeUp);
}

}  // namespace
