/*
 * Tests ModelAccess, a per-instance handle on a shared Model: its draw colour and pulse, what
 * copies and assignment keep or reset, animation queries, lookups by model id, and the calls it
 * refuses. Tests that read timers create a ManualClock first and advance it in milliseconds, so
 * 3000 shows up as 3.0 seconds on the pulse timer. makeTwoBoneModel supplies a skeletal model
 * whose animation count and durations the animation tests rely on.
 */
#include "models/model_access.h"

#include <gtest/gtest.h>

#include <functional>

#include "models/model_mgr.h"
#include "models/model_table.h"
#include "support/common/manual_clock.h"
#include "two_bone_model.h"

namespace {

std::string captureStderrOf(const std::function<void()>& fn) {
    testing::internal::CaptureStderr();
    fn();
    return testing::internal::GetCapturedStderr();
}

void expectColour(const ModelAccess::Colour& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c[0], r, 1e-6);
    EXPECT_NEAR(c[1], g, 1e-6);
    EXPECT_NEAR(c[2], b, 1e-6);
    EXPECT_NEAR(c[3], a, 1e-6);
}

TEST(ModelAccessColour, pulseRunsBetweenAQuarterAndFullBrightnessWithAWarmTint) {
    // The peak is (1.3, 1.3, 1.0). At 0 s every colour channel is a quarter of it (0.325 = 0.25 *
    // 1.3), and 1.5 s gives the same colour as 0.5 s.
    expectColour(ModelAccess::pulseColour(0.5), 1.3f, 1.3f, 1.0f, 1.0f);
    expectColour(ModelAccess::pulseColour(0.0), 0.325f, 0.325f, 0.25f, 1.0f);
    expectColour(ModelAccess::pulseColour(1.5), 1.3f, 1.3f, 1.0f, 1.0f);
}

TEST(ModelAccessColour, instanceColourMultipliesTheModelsOwn) {
    ManualClock clock;
    Model model(true);
    ModelAccess handle(&model, -1);
    handle.colour = {1.0f, 0.0f, 0.0f, 0.5f};
    // Channel by channel, (1, 0, 0, 0.5) times (0.5, 0.5, 0.5, 1) gives (0.5, 0, 0, 0.5).
    expectColour(handle.drawColour({0.5f, 0.5f, 0.5f, 1.0f}), 0.5f, 0.0f, 0.0f, 0.5f);
    handle.setPulsing(true);
    handle.pulseTimer.setSeconds(0.5);
    handle.colour = {1.0f, 1.0f, 1.0f, 1.0f};
    handle.setBaseColour({0.5f, 1.0f, 1.0f, 1.0f});
    // While pulsing at 0.5 s, the base colour joins the product: 0.5 * 1.3 = 0.65 for red, 1 * 1.3
    // for green, and 1 * 1.0 for blue.
    expectColour(handle.drawColour({1.0f, 1.0f, 1.0f, 1.0f}), 0.65f, 1.3f, 1.0f, 1.0f);
}

TEST(ModelAccessCopy, aCopyStartsItsOwnAnimationAtTheOriginUninitialised) {
    ManualClock clock;
    auto model = makeTwoBoneModel(2);
    ModelAccess source(model.get(), 17);
    source.setPosition(Vec3d(5, 6, 7));
    source.up = Vec3d(1, 0, 0);
    source.setAnimation(1);
    source.setScale(2, 2, 2);
    source.colour = {0.1f, 0.2f, 0.3f, 0.4f};
    source.castsShadow = false;
    source.setPulsing(true);
    clock.advance(3000);

    // An id of -1 keeps the source's object id, while 4 replaces it.
    const ModelAccess copy(source, -1);
    EXPECT_EQ(copy.getObjectId(), 17);
    EXPECT_EQ(copy.getModel(), model.get());
    EXPECT_EQ(copy.getSkeletalModel(), model.get());
    EXPECT_EQ(copy.getAnimationIndex(), 1u);
    EXPECT_EQ(copy.getScaleMatrix().values[0], 2.0);
    EXPECT_EQ(copy.colour, source.colour);
    EXPECT_FALSE(copy.castsShadow);
    // A copy keeps the model, animation, scale, colour and shadow flag. It starts at the origin
    // with up (0, 1, 0), not pulsing, uninitialised, and with its animation timer at 0, while the
    // pulse timer's 3 seconds carry over.
    EXPECT_EQ(copy.getPosition(), Vec3d(0, 0, 0));
    EXPECT_EQ(copy.up, Vec3d(0, 1, 0));
    EXPECT_FALSE(copy.isPulsing());
    EXPECT_FALSE(copy.isInitialized());
    EXPECT_DOUBLE_EQ(const_cast<ModelAccess&>(copy).animationTimer.getSeconds(), 0.0);
    EXPECT_DOUBLE_EQ(const_cast<ModelAccess&>(copy).pulseTimer.getSeconds(), 3.0);
    EXPECT_EQ(ModelAccess(source, 4).getObjectId(), 4);
}

TEST(ModelAccessCopy, assignmentKeepsItsOwnPositionAndTimer) {
    ManualClock clock;
    auto model = makeTwoBoneModel(1);
    ModelAccess source(model.get(), 3);
    source.setPosition(Vec3d(1, 1, 1));
    source.up = Vec3d(0, 0, 1);
    source.setPulsing(true);
    ModelAccess target(nullptr, 9);
    target.setPosition(Vec3d(4, 4, 4));
    clock.advance(1000);
    target.animationTimer.setSeconds(0.25);
    target = source;
    EXPECT_EQ(target.getObjectId(), 3);
    EXPECT_EQ(target.getModel(), model.get());
    // Unlike the copy constructor, assignment takes the source's up vector and pulsing, but it
    // keeps the target's own position and animation timer.
    EXPECT_EQ(target.getPosition(), Vec3d(4, 4, 4));
    EXPECT_EQ(target.up, Vec3d(0, 0, 1));
    EXPECT_TRUE(target.isPulsing());
    EXPECT_DOUBLE_EQ(target.animationTimer.getSeconds(), 0.25);
}

TEST(ModelAccessCopy, handlesNeverLeaveTheSharedModelOnTheirTimer) {
    auto model = makeTwoBoneModel(1);
    {
        ModelAccess a(model.get(), -1);
        ModelAccess b(a, -1);
        ModelAccess c(nullptr, -1);
        c = b;
        c.setAnimationSpeed(2.0);
        EXPECT_EQ(c.animationTimer.getSpeed(), 2.0);
        // Copying, assigning and changing a handle's speed all leave the model's currentTimer on
        // the model's own timer, so no handle's timer is left behind when the handles go.
        EXPECT_EQ(model->currentTimer, &model->timer);
    }
    // The handles are gone; the model still reads a live timer.
    EXPECT_EQ(model->currentTimer, &model->timer);
}

TEST(ModelAccessAnimation, playOnceRunsPastTheEndAndReportsFinished) {
    ManualClock clock;
    auto model = makeTwoBoneModel(2);
    ModelAccess handle(model.get(), -1);
    handle.playAnimationOnce(1);  // 2 s
    EXPECT_TRUE(handle.isPlayOnce());
    // After 1.5 s the 2 s animation is not finished; after 2.1 s it is past the end.
    clock.advance(1500);
    EXPECT_FALSE(handle.isAnimationFinished());
    clock.advance(600);
    EXPECT_TRUE(handle.isAnimationFinished());
    // Choosing an animation with setAnimation clears play-once.
    handle.setAnimation(0);
    EXPECT_FALSE(handle.isPlayOnce());
    EXPECT_EQ(handle.getAnimationCount(), 2u);
    EXPECT_EQ(handle.getDurationForType(CharAnimType::IDLE_PEACE), 1.0);
}

TEST(ModelAccessAnimation, aPlainModelAnswersWithNeutralValues) {
    Model model(true);
    ModelAccess handle(&model, -1);
    EXPECT_EQ(handle.getAnimationName(), "WTF_ANIMATION_NAME");
    EXPECT_EQ(handle.getAnimationCount(), 0u);
    EXPECT_EQ(handle.getDurationForType(CharAnimType::DIE), 0.0);
    EXPECT_EQ(handle.getAnimationIndexForType(CharAnimType::DIE), 0u);
    EXPECT_FALSE(handle.hasNoAnimation());
    EXPECT_FALSE(handle.isAnimationRunning());
    EXPECT_FALSE(handle.isAnimationFinished());
}

struct IdCase {
    const char* name;
    int id;
    const char* stderrText;
};

// Id 140 fails without a message, while 147, whose table entry holds no model, and ids below 0 or
// past the table each print one.
const IdCase kIdCases[] = {
    {"unused", 140, ""},
    {"pastTheTable", 414, "error getting model 414\n"},
    {"negative", -3, "error getting model -3\n"},
    {"notLoaded", 147, "error uninitialized model 147\n"},
};

class ModelAccessIds : public ::testing::TestWithParam<IdCase> {};

TEST_P(ModelAccessIds, aFailedLookupLeavesNoModelAndWhiteColours) {
    ASSERT_EQ(modelTable[147].model, nullptr);
    Model model(true);
    ModelAccess handle(&model, -1);
    handle.colour = {0.5f, 0.5f, 0.5f, 0.5f};
    handle.setBaseColour({0.2f, 0.2f, 0.2f, 1.0f});
    const std::string err = captureStderrOf([&] { handle.setModelId(GetParam().id); });
    EXPECT_EQ(err, GetParam().stderrText);
    EXPECT_EQ(handle.getModel(), nullptr);
    // Every failed lookup drops the old model and resets both the instance colour and the base
    // colour to white. Constructing a handle from the same id prints the same text.
    expectColour(handle.colour, 1, 1, 1, 1);
    expectColour(handle.getBaseColour(), 1, 1, 1, 1);

    const std::string constructed =
        captureStderrOf([&] { EXPECT_EQ(ModelAccess(GetParam().id, 2).getModel(), nullptr); });
    EXPECT_EQ(constructed, GetParam().stderrText);
}

INSTANTIATE_TEST_SUITE_P(Ids, ModelAccessIds, ::testing::ValuesIn(kIdCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ModelAccessLifecycle, terminateOnlyComplains) {
    Model model(true);
    ModelAccess handle(&model, -1);
    // terminate only prints its error; the handle keeps its model.
    EXPECT_EQ(captureStderrOf([&] { handle.terminate(); }),
              "ModelAccess error: cannot terminate shared gfx\n");
    EXPECT_EQ(handle.getModel(), &model);
}

TEST(ModelAccessLifecycle, setModelFromTakesModelAndBaseColour) {
    Model a(true);
    Model b(true);
    ModelAccess from(&a, -1);
    from.setBaseColour({0.3f, 0.3f, 0.3f, 1.0f});
    ModelAccess handle(&b, -1);
    handle.colour = {0.5f, 0.5f, 0.5f, 1.0f};
    handle.setModelFrom(from);
    // setModelFrom copies the source's model and base colour and resets the instance colour to
    // white.
    EXPECT_EQ(handle.getModel(), &a);
    expectColour(handle.getBaseColour(), 0.3f, 0.3f, 0.3f, 1.0f);
    expectColour(handle.colour, 1, 1, 1, 1);
}

}  // namespace
