// Ground images: fades, growth, atlas steps, turning and climbing, placing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "effect_test_support.h"
#include "gfx/light_mgr.h"
#include "scene/ground_image_effects.h"

namespace {

// With 0.001 frames a second the image effectively holds its first cell. The fades are fractions
// of the 10 s life.
struct ImageShape {
    double duration = 10.0;
    double framesPerSecond = 0.001;
    uint64_t across = 1;
    uint64_t down = 1;
    float startSize = 1.0f;
    float endSize = 1.0f;
    double growthTime = 1.0;
    double fadeIn = 0.2;
    double fadeOut = 0.8;
};

// Every image uses atlas image 300 at (4.3, 9, 6.8), lifted 0.05. The colour (0.5, 1, 0.2, 1)
// shows as bytes 127, 255, 51.
std::unique_ptr<AnimatedGroundImageEffect> image(Timer* clock, const Terrain* terrain,
                                                 const ImageShape& s) {
    return std::make_unique<AnimatedGroundImageEffect>(
        clock, s.duration, 300, s.framesPerSecond, s.across, s.down, terrain, Vec3d(4.3, 9, 6.8),
        0.05, s.startSize, s.endSize, s.growthTime, s.fadeIn, s.fadeOut, 0.5f, 1.0f, 0.2f, 1.0f);
}

struct FadeCase {
    const char* name;
    double fadeIn;
    double fadeOut;
    double seconds;
    uint8_t alpha;
};

class GroundImageFade : public EffectTest, public ::testing::WithParamInterface<FadeCase> {};

// With a 10 s life, fade-in 0.2 means full alpha by 2 s, and fade-out 0.8 means fading from 8 s.
// At 1 s and at 9 s the alpha is halfway, 127. A fade-out fraction of 1.0 keeps full alpha to the
// end.
TEST_P(GroundImageFade, alphaRisesHoldsAndFallsOverTheLife) {
    const FadeCase& c = GetParam();
    ImageShape shape;
    shape.fadeIn = c.fadeIn;
    shape.fadeOut = c.fadeOut;
    auto effect = image(&clock, &terrain, shape);
    EXPECT_EQ(effect->particle().color[3], 0) << "unseen until the first update";
    at(c.seconds);
    effect->update();
    EXPECT_EQ(effect->particle().color[3], c.alpha);
}

const FadeCase kFadeCases[] = {
    {"risingAtOneSecond", 0.2, 0.8, 1.0, 127},    {"fullAtTwoSeconds", 0.2, 0.8, 2.0, 255},
    {"fullAtEightSeconds", 0.2, 0.8, 8.0, 255},   {"fallingAtNineSeconds", 0.2, 0.8, 9.0, 127},
    {"noFadeInIsFullAtOnce", 0.0, 0.8, 0.0, 255}, {"noFadeOutIsFullToTheEnd", 0.2, 1.0, 9.99, 255},
};

INSTANTIATE_TEST_SUITE_P(Scene, GroundImageFade, ::testing::ValuesIn(kFadeCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct GrowthCase {
    const char* name;
    float startSize;
    float endSize;
    double growthTime;
    double seconds;
    float size;
};

class GroundImageGrowth : public EffectTest, public ::testing::WithParamInterface<GrowthCase> {};

// Both size components move linearly from the start size to the end size over growthTime and then
// hold. For example 0 → 2 over 0.5 s gives 1 at 0.25 s, and 3 → 1 over 1 s gives 2 at 0.5 s. A
// growth time of 0 jumps straight to the end size.
TEST_P(GroundImageGrowth, growsToTheEndSizeAndHoldsIt) {
    const GrowthCase& c = GetParam();
    ImageShape shape;
    shape.startSize = c.startSize;
    shape.endSize = c.endSize;
    shape.growthTime = c.growthTime;
    auto effect = image(&clock, nullptr, shape);
    at(c.seconds);
    effect->update();
    EXPECT_FLOAT_EQ(effect->particle().size[0], c.size);
    EXPECT_FLOAT_EQ(effect->particle().size[1], c.size);
}

const GrowthCase kGrowthCases[] = {
    {"halfWay", 0.0f, 2.0f, 0.5, 0.25, 1.0f},
    {"atTheGrowthTime", 0.0f, 2.0f, 0.5, 0.5, 2.0f},
    {"heldAfterwards", 0.0f, 2.0f, 0.5, 3.0, 2.0f},
    {"noGrowthTimeJumpsToTheEnd", 0.0f, 2.0f, 0.0, 0.001, 2.0f},
    {"shrinking", 3.0f, 1.0f, 1.0, 0.5, 2.0f},
    {"shrinkingHeld", 3.0f, 1.0f, 1.0, 2.0, 1.0f},
};

INSTANTIATE_TEST_SUITE_P(Scene, GroundImageGrowth, ::testing::ValuesIn(kGrowthCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A 4×4 atlas at 10 frames a second gives cell 3 at 0.35 s and cell 15 at 1.55 s. At 1.6 s, cell
// 16 wraps back to 0.
TEST_F(EffectTest, aGroundImageStepsThroughItsAtlasAndLoops) {
    ImageShape shape;
    shape.framesPerSecond = 10.0;
    shape.across = 4;
    shape.down = 4;
    auto effect = image(&clock, nullptr, shape);
    const auto cellAt = [&](double seconds) {
        at(seconds);
        effect->update();
        return effect->getFrameAt(effect->particle().uv[0], effect->particle().uv[1]);
    };
    EXPECT_EQ(cellAt(0.0), 0u);
    EXPECT_EQ(cellAt(0.35), 3u);
    EXPECT_EQ(cellAt(1.55), 15u);
    EXPECT_EQ(cellAt(1.6), 0u);
}

// With terrain, the first placing snaps x and z to the centre of the square, (4.5, 6.5). A later
// setPosition keeps the exact x and z but still takes its height from the terrain. Without terrain
// the point is used as given, plus the 0.05 lift.
TEST_F(EffectTest, aGroundImageSitsOnItsSquareThenFollowsExactPoints) {
    auto onMap = image(&clock, &terrain, ImageShape{});
    EXPECT_TRUE(near(positionOf(onMap->particle()), Vec3d(4.5, kGround + 0.05, 6.5)));
    EXPECT_EQ(onMap->particle().right[2], 1.0f) << "flat, facing up";
    EXPECT_EQ(onMap->particle().up[0], 1.0f);
    onMap->setPosition(Vec3d(10.25, 40, 3.75));
    EXPECT_TRUE(near(positionOf(onMap->particle()), Vec3d(10.25, kGround + 0.05, 3.75)));

    auto loose = image(&clock, nullptr, ImageShape{});
    EXPECT_TRUE(near(positionOf(loose->particle()), Vec3d(4.3, 9.05, 6.8)));
    loose->setPosition(Vec3d(1, 2, 3));
    EXPECT_TRUE(near(positionOf(loose->particle()), Vec3d(1, 2.05, 3)));
    EXPECT_EQ(loose->particle().color[0], 127);
    EXPECT_EQ(loose->particle().color[1], 255);
    EXPECT_EQ(loose->particle().color[2], 51);
}

// The image climbs 1 unit and turns 90 degrees each second of the time since its previous update.
// After the 2 s pause the one update adds 2 units of climb at once.
TEST_F(EffectTest, aSpinningImageTurnsAndClimbsForTheTimeSinceItsLastUpdate) {
    SpinningAnimatedGroundImageEffect effect(&clock, 10.0, 300, 1.0, 1, 1, nullptr, Vec3d(0, 0, 0),
                                             0.0, 1.0f, 1.0f, 1.0, 0.1, 0.9, 1.0f, 1.0f, 1.0f, 1.0f,
                                             90.0, 1.0);
    at(1.0);
    effect.update();
    EXPECT_NEAR(effect.particle().position[1], 1.0, 1e-6);
    // A quarter turn: right (-cos, 0, -sin) and up (-sin, 0, cos) at 90 degrees.
    EXPECT_NEAR(effect.particle().right[0], 0.0, 1e-6);
    EXPECT_NEAR(effect.particle().right[2], -1.0, 1e-6);
    EXPECT_NEAR(effect.particle().up[0], -1.0, 1e-6);
    // A pause without updates shows as one jump of the whole missed climb.
    at(3.0);
    effect.update();
    EXPECT_NEAR(effect.particle().position[1], 3.0, 1e-6);
    EXPECT_DOUBLE_EQ(effect.getLastUpdateTime(), 3.0);
}

// The named effects are distinct classes. The poisoned image is a plain animated ground image and
// not a cast star, and the berserk one is the spinning kind.
TEST_F(EffectTest, namedGroundImagesAreTypesOfTheirOwn) {
    PoisonedEffect poisoned(&clock, 1.0, 300, 1.0, 1, 1, nullptr, Vec3d(), 0.0, 1.0f, 1.0f, 1.0,
                            0.1, 0.9, 1.0f, 1.0f, 1.0f, 1.0f);
    BerzerkGroundEffect berzerk(&clock, 1.0, 281, 0.001, 1, 1, nullptr, Vec3d(), 0.05, 1.5f, 2.0f,
                                1.0, 0.1, 0.9, 1.0f, 1.0f, 1.0f, 0.7f, 90.0, 0.0);
    TimedEffect* asEffect = &poisoned;
    EXPECT_EQ(dynamic_cast<CastStarEffect*>(asEffect), nullptr);
    EXPECT_NE(dynamic_cast<AnimatedGroundImageEffect*>(asEffect), nullptr);
    asEffect = &berzerk;
    EXPECT_NE(dynamic_cast<SpinningAnimatedGroundImageEffect*>(asEffect), nullptr);
}

// The still image uses a 4×2 atlas and a 0.1 lift. setFrame picks the shown cell directly. place
// takes x and z exactly and the height from the terrain.
TEST_F(EffectTest, aStillGroundImageShowsTheCellItIsGivenWhereItIsPlaced) {
    GroundImageEffect still(300, 4, 2, 0.1);
    EXPECT_TRUE(near(positionOf(still.particles[0]), Vec3d(0, 0.1, 0)));
    still.setFrame(6);
    EXPECT_EQ(still.getFrameAt(still.particles[0].uv[0], still.particles[0].uv[1]), 6u);
    still.place(&terrain, Vec3d(3.5, 99, 4.5));
    EXPECT_TRUE(near(positionOf(still.particles[0]), Vec3d(3.5, kGround + 0.1, 4.5)));
}

// The effect registers one light with LightMgr when built and removes it when it goes out of
// scope. The light stays on the arrow. setPosition moves the arrow's x and z but keeps its height,
// and it puts the star on the ground plus 0.05.
TEST_F(EffectTest, theArrowRisesOutOfItsStarWithALightThatGoesWithIt) {
    const size_t lightsBefore = LightMgr::instance()->lights.size();
    {
        CastStarWithArrowEffect effect(&clock, &terrain, Vec3d(8.2, 0, 8.7));
        ASSERT_NE(effect.getLight(), nullptr);
        EXPECT_EQ(LightMgr::instance()->lights.size(), lightsBefore + 1);
        EXPECT_EQ(effect.getDuration(), 1.0);
        at(0.5);
        effect.update();
        EXPECT_NEAR(effect.particles[0].position[1], kGround + 1.5, 1e-5);
        EXPECT_EQ(effect.getLight()->position, positionOf(effect.particles[0]));
        EXPECT_FLOAT_EQ(effect.getStar().particle().size[0], 2.0f);
        effect.setPosition(Vec3d(3, 50, 4));
        EXPECT_FLOAT_EQ(effect.particles[0].position[0], 3.0f);
        EXPECT_NEAR(effect.particles[0].position[1], kGround + 1.5, 1e-5) << "keeps its height";
        EXPECT_TRUE(near(positionOf(effect.getStar().particle()), Vec3d(3, kGround + 0.05, 4)));
    }
    EXPECT_EQ(LightMgr::instance()->lights.size(), lightsBefore);
}

}  // namespace
