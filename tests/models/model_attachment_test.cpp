// Children at attach points and the four attached effects of a model handle,
// without a GL context: the effects only log what the handle does to them.
#include <gtest/gtest.h>

#include <memory>

#include "logging_effect.h"
#include "models/model_access.h"
#include "support/common/manual_clock.h"
#include "two_bone_model.h"

namespace {

// Each test gets fresh models, a fresh log and a timer that the manual clock drives. The detail
// level is set through static calls, so TearDown puts it back to high. Otherwise a ModelDetail
// case at low or medium would change what later tests see drawn.
class ModelAttachments : public ::testing::Test {
protected:
    void TearDown() override { ModelAccess::setHighDetail(); }

    // Hands the handle a logging effect in each slot, lasting 1, 2, 3 and 4 s.
    void fillSlots(ModelAccess& handle) {
        // The handle deletes these effects when it replaces, clears or drops them, and the
        // destroyed counts in every test rely on that. The distinct durations let updateEffects
        // end the slots one after another as the manual clock advances.
        handle.setGroundEffect(new LoggingEffect(&clock, 1.0, log, "ground"));
        handle.setPoisonedEffect(new LoggingEffect(&clock, 2.0, log, "poisoned"));
        handle.setCastStarEffect(new LoggingEffect(&clock, 3.0, log, "star"));
        // The glow is kept so tests can read its position and direction after handing it over. It
        // is valid only while the handle still holds it.
        glow = new LoggingGlow(&clock, 4.0, log, 1);
        handle.setEntityEffect(glow);
    }

    // Advancing this clock moves the time the effects see. The tests step it in milliseconds, so
    // advance(1000) ends the 1 s ground effect.
    ManualClock manual;
    Timer clock;
    // Collects each effect call as "<name> <method>" in calls, and counts the effects destroyed.
    EffectLog log;
    LoggingGlow* glow = nullptr;
    std::unique_ptr<SkeletalModel> skeletal = makeTwoBoneModel(1);
    Model plain{true};
    Model other{true};
};

TEST_F(ModelAttachments, onlyASkeletalHandleTakesChildrenAndNeverItself) {
    ModelAccess onPlain(&plain, 5);
    const ModelAccess source(&other, 9);
    // A plain model has no attach points, so both kinds of attach fail and leave children empty.
    EXPECT_FALSE(onPlain.attachCopy(0, source));
    EXPECT_FALSE(onPlain.attachModel(0, &other));
    EXPECT_TRUE(onPlain.children.empty());

    ModelAccess onSkeleton(skeletal.get(), 5);
    // Attaching a copy of the handle to itself is refused before anything changes.
    EXPECT_FALSE(onSkeleton.attachCopy(0, onSkeleton));
    EXPECT_TRUE(onSkeleton.children.empty());
    ASSERT_TRUE(onSkeleton.attachCopy(0, source));
    ASSERT_NE(onSkeleton.getChild(0), nullptr);
    EXPECT_EQ(onSkeleton.getChild(0)->getModel(), &other);
    EXPECT_EQ(onSkeleton.getChild(0)->getObjectId(), 5) << "a child carries its parent's id";
    EXPECT_EQ(onSkeleton.getChild(1), nullptr);
    // A plain handle still answers for any point, here 3, with a zero at element 12 of the attach
    // matrix.
    EXPECT_EQ(onPlain.getAttachMatrix(3).values[12], 0.0);
}

TEST_F(ModelAttachments, attachingAgainAtAPointDestroysTheFirstChild) {
    ModelAccess handle(skeletal.get(), 1);
    ASSERT_TRUE(handle.attachModel(4, &plain));
    handle.getChild(4)->setGroundEffect(new LoggingEffect(&clock, 1.0, log, "first"));
    // The second attach at point 4 deletes the first child and with it the "first" effect, so
    // destroyed goes to 1 and the point holds a single child.
    ASSERT_TRUE(handle.attachModel(4, &other));
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(handle.getChild(4)->getModel(), &other);
    EXPECT_EQ(handle.children.size(), 1u);

    // A copy of the child that sits at the point itself is made before the
    // old child goes.
    handle.getChild(4)->setGroundEffect(new LoggingEffect(&clock, 1.0, log, "second"));
    ASSERT_TRUE(handle.attachCopy(4, *handle.getChild(4)));
    // Only the old child's "second" effect is destroyed, because the copy starts without effects.
    EXPECT_EQ(log.destroyed, 2);
    EXPECT_EQ(handle.getChild(4)->getModel(), &other);
    EXPECT_EQ(handle.getChild(4)->getGroundEffect(), nullptr) << "effects are not copied";

    // A child without a model empties the point.
    EXPECT_TRUE(handle.attachModel(4, nullptr));
    EXPECT_EQ(handle.getChild(4), nullptr);
    EXPECT_TRUE(handle.children.empty());
}

TEST_F(ModelAttachments, clearingAndDestroyingWalkTheWholeTree) {
    {
        // The handle lives in this block so that its destructor runs before the final count.
        ModelAccess handle(skeletal.get(), 1);
        ASSERT_TRUE(handle.attachModel(0, skeletal.get()));
        ASSERT_TRUE(handle.attachModel(5, &plain));
        ModelAccess* middle = handle.getChild(0);
        ASSERT_TRUE(middle->attachModel(2, &plain));
        middle->getChild(2)->setCastStarEffect(new LoggingEffect(&clock, 1.0, log, "deep"));
        handle.getChild(5)->setPoisonedEffect(new LoggingEffect(&clock, 1.0, log, "side"));
        // Alpha goes down the whole tree, reaching the grandchild at point 2 of the middle child.
        handle.setAlphaRecursive(0.25);
        EXPECT_FLOAT_EQ(middle->getChild(2)->colour[3], 0.25f);
        // Clearing deletes children of every depth together with their effects: "deep" and "side"
        // make 2.
        handle.clearChildren();
        EXPECT_TRUE(handle.children.empty());
        EXPECT_EQ(log.destroyed, 2);

        ASSERT_TRUE(handle.attachModel(0, skeletal.get()));
        ASSERT_TRUE(handle.getChild(0)->attachModel(1, &plain));
        handle.getChild(0)->getChild(1)->setGroundEffect(
            new LoggingEffect(&clock, 1.0, log, "again"));
        // The tree now holds "again" on a grandchild and four slot effects on the handle, so
        // leaving the block adds 5 to reach 7.
        fillSlots(handle);
    }
    EXPECT_EQ(log.destroyed, 7) << "the grandchild's effect and the handle's four";
}

TEST_F(ModelAttachments, effectsAreReplacedPlacedAndInitialisedInSlotOrder) {
    ModelAccess handle(&plain, 1);
    handle.setPosition(Vec3d(4, 5, 6));
    // The handle is initialised before it has any effect, so the later initialize call shows that
    // setting effects makes it due again.
    handle.initialize();
    EXPECT_TRUE(handle.isInitialized());
    fillSlots(handle);
    // Setting each effect places it at the handle's position exactly once.
    for (const char* slot : {"ground", "poisoned", "star"}) {
        EXPECT_EQ(log.count(std::string(slot) + " setPosition"), 1) << slot;
    }
    // The glow's base setPosition is its own here; the handle calls it once.
    EXPECT_EQ(log.count("entity setPosition"), 1);
    EXPECT_EQ(glow->position, Vec3d(4, 5, 6));

    log.calls.clear();
    handle.initialize();  // the new effects made it due again
    EXPECT_EQ(log.calls, (std::vector<std::string>{"ground initialize", "poisoned initialize",
                                                   "star initialize", "entity initialize"}));

    // Replacing a slot deletes the effect it held, as clearing does.
    handle.setGroundEffect(new LoggingEffect(&clock, 1.0, log, "ground2"));
    EXPECT_EQ(log.destroyed, 1);
    handle.clearPoisonedEffect();
    EXPECT_EQ(log.destroyed, 2);
    EXPECT_EQ(handle.getPoisonedEffect(), nullptr);

    // Moving the handle moves the ground-bound effects, not the glow.
    log.calls.clear();
    handle.setPosition(Vec3d(7, 0, 7));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"ground2 setPosition", "star setPosition"}));
    EXPECT_EQ(glow->position, Vec3d(4, 5, 6));

    ModelAccess replacement(&other, 2);
    // Assignment deletes ground2, star and the glow, adding 3 to the 2 already destroyed. From
    // here glow points at a deleted effect and is not read again.
    handle = replacement;
    EXPECT_EQ(log.destroyed, 5) << "assignment drops the effects it held";
    EXPECT_FALSE(handle.hasEntityEffect());
}

TEST_F(ModelAttachments, updateEffectsDeletesEachEffectOnceItIsDone) {
    ModelAccess handle(&plain, 1);
    fillSlots(handle);
    // The first update runs every slot once, with the entity effect last.
    handle.updateEffects();
    EXPECT_EQ(log.calls.back(), "entity update");
    EXPECT_EQ(log.count("ground update"), 1);
    // At 1000 ms the 1 s ground effect is gone: an effect ends when its time is reached, not after
    // it.
    manual.advance(1000);
    handle.updateEffects();
    EXPECT_EQ(handle.getGroundEffect(), nullptr);
    EXPECT_NE(handle.getPoisonedEffect(), nullptr);
    // At 3000 ms both the 2 s and the 3 s effects are gone, leaving only the 4 s glow.
    manual.advance(2000);
    handle.updateEffects();
    EXPECT_EQ(handle.getPoisonedEffect(), nullptr);
    EXPECT_EQ(handle.getCastStarEffect(), nullptr);
    EXPECT_TRUE(handle.hasEntityEffect());
    manual.advance(1000);
    handle.updateEffects();
    EXPECT_FALSE(handle.hasEntityEffect());
    EXPECT_EQ(log.destroyed, 4);
}

// The glow sits on its bone: the bone's place in the world and its x axis.
TEST_F(ModelAttachments, theEntityEffectIsPlacedOnItsBoneAtDraw) {
    ModelAccess handle(skeletal.get(), 1);
    handle.setPosition(Vec3d(5, 0, 2));
    fillSlots(handle);
    // The upper bone turned 90 degrees about z: its x axis points up.
    skeletal->evaluateBones(skeletal->getAnimation(0), 1.0);
    handle.drawEffects();
    // Drawing asks the glow whether it is attached and then places it on the bone.
    EXPECT_TRUE(glow->askedAttached);
    // The x and z come straight from the handle's position; the y of 1 comes from the bone's place
    // in the pose.
    EXPECT_NEAR(glow->position.x, 5.0, 1e-9);
    EXPECT_NEAR(glow->position.y, 1.0, 1e-9);
    EXPECT_NEAR(glow->position.z, 2.0, 1e-9);
    EXPECT_NEAR(glow->direction.x, 0.0, 1e-9);
    EXPECT_NEAR(glow->direction.y, 1.0, 1e-9);
    EXPECT_NEAR(glow->direction.z, 0.0, 1e-9);

    // On a plain model the bone is the identity.
    ModelAccess onPlain(&plain, 1);
    auto* flat = new LoggingGlow(&clock, 1.0, log, 31);
    onPlain.setEntityEffect(flat);
    onPlain.setPosition(Vec3d(1, 2, 3));
    onPlain.drawEffects();
    EXPECT_EQ(flat->position, Vec3d(1, 2, 3));
    EXPECT_EQ(flat->direction, Vec3d(1, 0, 0));
}

// One detail level: its static setter and the draw calls expected at that level, in order.
struct DetailCase {
    const char* name;
    void (*set)();
    std::vector<std::string> drawn;
};

class ModelDetail : public ModelAttachments, public ::testing::WithParamInterface<DetailCase> {};

TEST_P(ModelDetail, drawsOnlyTheEffectsOfItsLevelButAllExpire) {
    // The level is set before the handle is made, and TearDown resets it.
    GetParam().set();
    ModelAccess handle(&plain, 1);
    fillSlots(handle);
    log.calls.clear();
    handle.drawEffects();
    std::vector<std::string> draws;
    // Keeps only the draw calls and drops the other logged calls.
    for (const std::string& call : log.calls) {
        if (call.ends_with(" draw")) {
            draws.push_back(call);
        }
    }
    EXPECT_EQ(draws, GetParam().drawn);
    // 4000 ms ends even the 4 s glow, so all four are deleted whether or not the level drew them.
    manual.advance(4000);
    handle.updateEffects();
    EXPECT_EQ(log.destroyed, 4);
}

// Low draws nothing, medium only the entity glow, high all four in slot order.
const DetailCase kDetailCases[] = {
    {"low", &ModelAccess::setLowDetail, {}},
    {"medium", &ModelAccess::setMediumDetail, {"entity draw"}},
    {"high",
     &ModelAccess::setHighDetail,
     {"ground draw", "poisoned draw", "star draw", "entity draw"}},
};

// Each instance is named after its case, such as low or medium.
INSTANTIATE_TEST_SUITE_P(Levels, ModelDetail, ::testing::ValuesIn(kDetailCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
