/*
 * Unit tests of SkeletalModel that need no GL context. They cover defaults, the animation-type
 * table, timers and speed, pose-time clamping, type-7 round trips and failed loads, file loading,
 * mesh-list bookkeeping and animation editing. Most tests start from makeTwoBoneModel(n), where
 * animation i lasts i + 1 seconds, as the durations checked below show. ManualClock sets elapsed
 * time. captureStderrOf collects error output so exact messages can be compared.
 */
#include "models/skeletal_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "models/bone_mesh.h"
#include "models/mesh.h"
#include "support/common/manual_clock.h"
#include "support/common/temp_dir.h"
#include "two_bone_model.h"

namespace {

// The expectations inside fn still report normally; only the error text is returned.
std::string captureStderrOf(const std::function<void()>& fn) {
    testing::internal::CaptureStderr();
    fn();
    return testing::internal::GetCapturedStderr();
}

TEST(SkeletalModel, startsWithEmptyAttachPointsTypesOnAnimationZeroAndNoAnimations) {
    SkeletalModel model(true);
    for (int p = 0; p < SkeletalModel::kAttachPointCount; ++p) {
        EXPECT_EQ(model.getAttachBoneIndex(p), SkeletalModel::kNoBone);
        EXPECT_EQ(model.getAttachBone(p), nullptr);
        for (int i = 0; i < 16; ++i) {
            // i % 5 == 0 picks out indices 0, 5, 10 and 15, the diagonal of a 4x4 matrix, so this
            // checks for the identity.
            ASSERT_EQ(model.getAttachOffset(p).values[i], i % 5 == 0 ? 1.0 : 0.0);
        }
    }
    EXPECT_EQ(model.getDuration(0), 0.0);
    EXPECT_EQ(model.getDurationForType(CharAnimType::WALK_PEACE), 0.0);
    EXPECT_EQ(model.getAnimationIndexForType(CharAnimType::GREET), 0u);
    EXPECT_EQ(model.getCurrentAnimationIndex(), 0u);
    EXPECT_EQ(model.getAnimationName(), "");
    EXPECT_EQ(model.currentTimer, &model.timer);
    // Its 150 bone matrices are the identity until the model is posed; asked
    // for twice, they are the same matrices.
    Matrix4x4* bones = model.getBones();
    ASSERT_NE(bones, nullptr);
    EXPECT_EQ(model.getBones(), bones);
    for (int b = 0; b < 150; ++b) {
        for (int i = 0; i < 16; ++i) {
            ASSERT_EQ(bones[b].values[i], i % 5 == 0 ? 1.0 : 0.0) << b;
        }
    }
}

TEST(SkeletalModel, typeQueriesOutsideTheTableOrPastTheAnimationsGiveZero) {
    auto model = makeTwoBoneModel(5);
    // Type values 15 and -1 lie outside the table and read as index 0.
    EXPECT_EQ(model->getAnimationIndexForType(static_cast<CharAnimType>(15)), 0u);
    EXPECT_EQ(model->getAnimationIndexForType(static_cast<CharAnimType>(-1)), 0u);
    ASSERT_TRUE(model->setCharAnimIndex(static_cast<int>(CharAnimType::ATTACK), 7));
    EXPECT_EQ(model->getAnimationIndexForType(CharAnimType::ATTACK), 7u);
    // ATTACK maps to 7, past the five animations, so the index is kept but its duration reads 0.
    // DIE maps to 2, which lasts 3 s.
    EXPECT_EQ(model->getDurationForType(CharAnimType::ATTACK), 0.0);
    ASSERT_TRUE(model->setCharAnimIndex(static_cast<int>(CharAnimType::DIE), 2));
    EXPECT_EQ(model->getDurationForType(CharAnimType::DIE), 3.0);
}

TEST(SkeletalModel, aRefusedAnimationStillTakesTheTimer) {
    auto model = makeTwoBoneModel(5);
    Timer handleTimer;
    EXPECT_TRUE(model->setAnimation(4, nullptr));
    // Index 5 is past the end, so the call fails; the timer still switches while the current index
    // stays 4.
    EXPECT_FALSE(model->setAnimation(5, &handleTimer));
    EXPECT_EQ(model->currentTimer, &handleTimer);
    EXPECT_EQ(model->getCurrentAnimationIndex(), 4u);
    EXPECT_EQ(model->getAnimationName(), "bend4");
    model->clearAnimation();
    // After clearAnimation, the current index equals the animation count.
    EXPECT_EQ(model->getCurrentAnimationIndex(), 5u);
}

TEST(SkeletalModel, speedWithoutATimerGoesToTheModelsOwnTimer) {
    auto model = makeTwoBoneModel(1);
    Timer handleTimer;
    model->setAnimation(0, &handleTimer);
    // With no timer given, the speed goes to the model's own timer, while the current timer stays
    // the handle's.
    model->setAnimationSpeed(2.0, nullptr);
    EXPECT_EQ(model->timer.getSpeed(), 2.0);
    EXPECT_EQ(handleTimer.getSpeed(), 1.0);
    EXPECT_EQ(model->currentTimer, &handleTimer);
    Timer other;
    model->setAnimationSpeed(3.0, &other);
    EXPECT_EQ(other.getSpeed(), 3.0);
    EXPECT_EQ(model->currentTimer, &other);
}

TEST(SkeletalModel, poseTimeClampsToTheDurationInsteadOfWrapping) {
    ManualClock clock;
    auto model = makeTwoBoneModel(2);  // animation 1 lasts 2 s
    Timer handleTimer;
    model->setAnimation(1, &handleTimer);
    clock.advance(2500);
    // 2.5 s have passed but animation 1 lasts 2 s, so the pose time stops at 2.0. With no
    // animation there is no duration to clamp to, and the raw 2.5 shows.
    EXPECT_DOUBLE_EQ(model->currentPoseTime(), 2.0);
    model->clearAnimation();
    EXPECT_DOUBLE_EQ(model->currentPoseTime(), 2.5);
}

TEST(SkeletalModel, typeSevenRecordsRoundTrip) {
    auto model = makeTwoBoneModel(3);
    // Attach index 1 is the bone returned by getBone(2), as the check after loading shows.
    model->setAttachBone(2, 1);
    Matrix4x4 offset = translationMatrix(Vec3d(0.25, -0.5, 1));
    model->setAttachOffset(2, offset);
    ASSERT_TRUE(model->setCharAnimIndex(static_cast<int>(CharAnimType::GREET), 2));
    model->createMesh();  // a plain mesh beside the skinned one
    BinaryData record = model->getBinary();
    ASSERT_EQ(record.getType(), SkeletalModel::kRecordType);

    SkeletalModel loaded(true);
    ASSERT_TRUE(loaded.load(record));
    EXPECT_TRUE(loaded.equals(*model));
    EXPECT_EQ(loaded.getAnimationCount(), 3u);
    EXPECT_EQ(loaded.getAttachBone(2), loaded.getSkeleton().getBone(2));
    ASSERT_EQ(loaded.getBoneMeshes().size(), 2u);
    EXPECT_NE(loaded.getBoneMeshes()[0], nullptr);
    // The bone-mesh list runs parallel to the meshes, with null in the plain mesh's slot.
    EXPECT_EQ(loaded.getBoneMeshes()[1], nullptr);

    loaded.setAttachOffset(2, Matrix4x4());
    // The attach offset takes part in equals, so changing it alone breaks equality.
    EXPECT_FALSE(loaded.equals(*model));
}

TEST(SkeletalModel, fewerThanTwoBonesWritesAPlainModelRecordThatLoadsBack) {
    SkeletalModel model(true);
    model.createMesh();
    model.getSkeleton().addBone(nullptr);
    BinaryData record = model.getBinary();
    // With a single bone, the record is written as a plain model record.
    EXPECT_EQ(record.getType(), Model::kRecordType);
    SkeletalModel loaded(true);
    ASSERT_TRUE(loaded.load(record));
    EXPECT_EQ(loaded.getSkeleton().numBones(), 0u);
    EXPECT_EQ(loaded.getAnimationCount(), 0u);
    EXPECT_EQ(loaded.numMeshes(), 1u);
    // The mesh list stays parallel, so the mesh can still be removed.
    loaded.removeMesh(0);
    EXPECT_EQ(loaded.numMeshes(), 0u);
}

TEST(SkeletalModel, loadFromFileRefusesAPlainModelFile) {
    TempDir dir;
    Model plain(true);
    plain.createMesh();
    ASSERT_TRUE(plain.saveToFile(dir.file("plain.tle")));
    auto model = makeTwoBoneModel(1);
    const std::string err =
        captureStderrOf([&] { EXPECT_FALSE(model->loadFromFile(dir.file("plain.tle"))); });
    // Type 6 is refused with this exact message, and the model keeps its two bones and one
    // animation.
    EXPECT_EQ(err, "SkeletalModel error: loaded bad data type: 6\n");
    EXPECT_EQ(model->getSkeleton().numBones(), 2u);
    EXPECT_EQ(model->getAnimationCount(), 1u);

    ASSERT_TRUE(model->saveToFile(dir.file("bar.tle")));
    // Constructing from a path loads the file just as loadFromFile would.
    SkeletalModel fromFile(dir.file("bar.tle"), true);
    EXPECT_TRUE(fromFile.equals(*model));
}

TEST(SkeletalModel, aRecordCutInsideTheAttachPointsKeepsWhatWasReadAndFails) {
    auto model = makeTwoBoneModel(2);
    const BinaryData full = model->getBinary();
    // Keep the model, skeleton and animations and 3 bytes of attach point 0.
    const uint64_t tail = 14 * (2 + 128) + 15 * 2;
    BinaryData cut(SkeletalModel::kRecordType, full.size() - tail + 3, full.payload());
    SkeletalModel loaded(true);
    bool ok = true;
    const std::string err = captureStderrOf([&] { ok = loaded.load(cut); });
    EXPECT_FALSE(ok);
    EXPECT_NE(err.find("SkeletalModel error: load failed\n"), std::string::npos) << err;
    // Everything read before the attach points stays loaded, and the bone-mesh list still matches
    // the single mesh.
    EXPECT_EQ(loaded.numMeshes(), 1u);
    EXPECT_EQ(loaded.getSkeleton().numBones(), 2u);
    EXPECT_EQ(loaded.getAnimationCount(), 2u);
    EXPECT_EQ(loaded.getBoneMeshes().size(), 1u);
}

TEST(SkeletalModel, aFailedModelPartLeavesNoStaleMeshPointers) {
    auto model = makeTwoBoneModel(1);
    BinaryData broken(SkeletalModel::kRecordType);
    broken.append(uint64_t{6});
    // Header of a nested type-6 record whose stated length of 1000 runs past the data.
    broken.append(uint64_t{1000});  // a nested record longer than the data
    testing::internal::CaptureStderr();
    EXPECT_FALSE(model->load(broken));
    testing::internal::GetCapturedStderr();
    // Even after the failed load, the bone-mesh list has one entry per mesh.
    EXPECT_EQ(model->getBoneMeshes().size(), model->numMeshes());
}

TEST(SkeletalModel, removeMeshKeepsTheListsParallelAndRefusesAnIndexPastTheEnd) {
    auto model = makeTwoBoneModel(1);
    model->createMesh();
    model->getSkeleton().getBone(2)->addMeshIndex(1);
    // Index 2 is past two meshes, so removal is refused with this message and nothing changes.
    const std::string err = captureStderrOf([&] { model->removeMesh(2); });
    EXPECT_EQ(err, "SkeletalModel error: unable to remove mesh 2\n");
    EXPECT_EQ(model->numMeshes(), 2u);
    model->removeMesh(1);
    EXPECT_EQ(model->numMeshes(), 1u);
    EXPECT_EQ(model->getBoneMeshes().size(), 1u);
    // Removing mesh 1 also takes it out of the bone that listed it.
    EXPECT_TRUE(model->getSkeleton().getBone(2)->meshIndices.empty());
}

TEST(SkeletalModel, copyAnimationsAppendsDeepCopiesAfterItsOwn) {
    auto source = makeTwoBoneModel(3);
    auto target = makeTwoBoneModel(2);
    ASSERT_TRUE(target->copyAnimations(*source));
    ASSERT_EQ(target->getAnimationCount(), 5u);
    for (uint64_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(target->getAnimation(i + 2)->equals(*source->getAnimation(i))) << i;
        // The appended animations equal the source's but are separate objects.
        EXPECT_NE(target->getAnimation(i + 2), source->getAnimation(i));
    }
    SkeletalModel empty(true);
    // A model with no animations has nothing to copy, so the call fails.
    EXPECT_FALSE(target->copyAnimations(empty));
}

TEST(SkeletalModel, transformsMoveTheRootBoneOnceThereAreTwoBones) {
    auto model = makeTwoBoneModel(1);
    model->translate(Vec3d(1, 2, 3));
    const Bone* root = model->getSkeleton().getBone(1);
    // The root bone's translation moves by (1, 2, 3), and its globalInverse moves by the negated
    // amount.
    EXPECT_EQ(root->localMatrix.values[12], 1.0);
    EXPECT_EQ(root->globalInverse.values[13], -2.0);
    const Vec3d firstVertex = model->getMesh(0)->getVertex(0);
    EXPECT_FLOAT_EQ(static_cast<float>(firstVertex.x), -0.2f);
}

TEST(CharAnimType, namesAndUnknownValues) {
    EXPECT_EQ(charAnimTypeName(CharAnimType::IDLE_PEACE), "IDLE_PEACE");
    EXPECT_EQ(charAnimTypeName(CharAnimType::DIE), "DIE");
    EXPECT_EQ(charAnimTypeName(CharAnimType::SPECIAL1), "SPECIAL1");
    EXPECT_EQ(charAnimTypeName(CharAnimType::GREET), "GREET");
    std::string name;
    const std::string err =
        captureStderrOf([&] { name = charAnimTypeName(static_cast<CharAnimType>(15)); });
    EXPECT_EQ(name, "none");
    EXPECT_EQ(err, "error: Unknown char animation type: 15\n");
}

// --- editing ------------------------------------------------------------------

TEST(SkeletalModelEditing, pruneKeepsOnlyReferencedAnimationsRenumbered) {
    auto model = makeTwoBoneModel(6);
    for (int t = 0; t < kCharAnimTypeCount; ++t) {
        // Types 0 and 1 map to animation 4, and every other type maps to animation 2.
        ASSERT_TRUE(model->setCharAnimIndex(t, t < 2 ? 4 : 2));
    }
    Animation* former4 = model->getAnimation(4);
    Animation* former2 = model->getAnimation(2);
    model->pruneAnimations();
    ASSERT_EQ(model->getAnimationCount(), 2u);
    // Only animations 4 and 2 survive. They are renumbered 0 and 1, and the type table is
    // rewritten to match.
    EXPECT_EQ(model->getAnimation(0), former4);
    EXPECT_EQ(model->getAnimation(1), former2);
    EXPECT_EQ(model->getAnimationIndexForType(CharAnimType::IDLE_PEACE), 0u);
    EXPECT_EQ(model->getAnimationIndexForType(CharAnimType::IDLE_BATTLE), 0u);
    EXPECT_EQ(model->getAnimationIndexForType(CharAnimType::GREET), 1u);
}

TEST(SkeletalModelEditing, pruningTheCurrentAnimationFallsBackToTheBindPose) {
    auto model = makeTwoBoneModel(3);
    ASSERT_TRUE(model->setAnimation(1, nullptr));
    model->pruneAnimations();  // every type maps to animation 0
    EXPECT_EQ(model->getAnimationCount(), 1u);
    // Animation 1 is removed, so the model is left with no current animation.
    EXPECT_FALSE(model->hasAnimation());
}

TEST(SkeletalModelEditing, composeAppendsTheListedAnimations) {
    auto model = makeTwoBoneModel(4);
    // An index past the list refuses the whole composition without appending anything, and an
    // empty list is refused as well.
    EXPECT_FALSE(model->composeAnimation("bad", {1, 9}));
    EXPECT_EQ(model->getAnimationCount(), 4u);
    EXPECT_FALSE(model->composeAnimation("none", {}));
    ASSERT_TRUE(model->composeAnimation("both", {1, 3}));
    ASSERT_EQ(model->getAnimationCount(), 5u);
    const Animation* composed = model->getAnimation(4);
    EXPECT_EQ(composed->getName(), "both");
    // Animation 1 lasts 2 s; animation 3 (4 s) follows it after 1e-5 s.
    EXPECT_NEAR(composed->getDuration(), 2.0 + 1e-5 + 4.0, 1e-9);
}

TEST(SkeletalModelEditing, typeIndicesAreCheckedOnlyAgainstTheTypeRange) {
    auto model = makeTwoBoneModel(1);
    EXPECT_FALSE(model->setCharAnimIndex(15, 0));
    EXPECT_FALSE(model->setCharAnimIndex(-1, 0));
    // Only the type is range-checked: animation 200 is stored though the model has one animation.
    EXPECT_TRUE(model->setCharAnimIndex(14, 200));
    EXPECT_EQ(model->getAnimationIndexForType(CharAnimType::GREET), 200u);
}

TEST(SkeletalModelEditing, settingAnAttachBoneResetsItsOffset) {
    auto model = makeTwoBoneModel(1);
    model->setAttachOffset(5, translationMatrix(Vec3d(1, 1, 1)));
    model->setAttachBone(5, 0);
    // Setting the bone resets the earlier translation offset to identity. Attach index 0 is the
    // bone returned by getBone(1).
    EXPECT_EQ(model->getAttachOffset(5).values[12], 0.0);
    EXPECT_EQ(model->getAttachBone(5), model->getSkeleton().getBone(1));
}

TEST(SkeletalModelEditing, forwardersRefuseIndicesPastTheAnimations) {
    auto model = makeTwoBoneModel(3);
    // An animation index past the end returns the given time unchanged.
    EXPECT_EQ(model->nextKeyTime(9, 1.5), 1.5);
    EXPECT_EQ(model->previousKeyTime(9, 1.5), 1.5);
    // The next key after 0.5 s in animation 1 is at 2.0, its end.
    EXPECT_EQ(model->nextKeyTime(1, 0.5), 2.0);
    EXPECT_FALSE(model->scaleTime(3, 2.0));
    EXPECT_TRUE(model->scaleTime(0, 2.0));
    // Scaling the 1 s animation 0 by 2 makes it last 2 s.
    EXPECT_EQ(model->getDuration(0), 2.0);
    EXPECT_FALSE(model->addPositionKey(3, 2, 0.0, Vec3d()));
    EXPECT_FALSE(model->removeChannel(0, 99));
    EXPECT_TRUE(model->removeChannel(0, 2));
}

TEST(SkeletalModelEditing, flipBoneYMirrorsBothStoredMatrices) {
    auto model = makeTwoBoneModel(1);
    // Index 2 is past the two bones, so the flip is refused; index 1 is the bone returned by
    // getBone(2).
    EXPECT_FALSE(model->flipBoneY(2));
    ASSERT_TRUE(model->flipBoneY(1));
    const Bone* upper = model->getSkeleton().getBone(2);
    EXPECT_EQ(upper->localMatrix.values[5], -1.0);
    EXPECT_EQ(upper->globalInverse.values[5], -1.0);
    EXPECT_EQ(upper->localMatrix.values[13], 1.0);
}

TEST(SkeletalModelEditing, boneMeshMapListsRigidMeshesByBoneIndex) {
    auto model = makeTwoBoneModel(1);
    model->createMesh();
    model->createMesh();
    model->getSkeleton().getBone(2)->addMeshIndex(2);
    model->getSkeleton().getBone(2)->addMeshIndex(1);
    const auto map = model->getBoneMeshMap();
    ASSERT_EQ(map.size(), 1u);
    // Keys are bone indices, and bones with no rigid meshes are absent. The mesh list keeps the
    // order the meshes were added: 2, then 1.
    EXPECT_EQ(map.at(1), (std::vector<uint64_t>{2, 1}));
}

TEST(SkeletalModelEditing, meshCopiesKeepTheirKind) {
    auto model = makeTwoBoneModel(1);
    model->createMesh();
    // copyMesh returns a new mesh that the caller owns.
    std::unique_ptr<Mesh> skinned(model->copyMesh(0));
    std::unique_ptr<Mesh> plain(model->copyMesh(1));
    ASSERT_NE(dynamic_cast<BoneMesh*>(skinned.get()), nullptr);
    EXPECT_TRUE(dynamic_cast<BoneMesh*>(skinned.get())->equals(*model->getBoneMeshes()[0]));
    // Mesh 1 is plain, so its copy is not a BoneMesh.
    EXPECT_EQ(dynamic_cast<BoneMesh*>(plain.get()), nullptr);
    std::unique_ptr<Model> single(model->modelFromMesh(0, false));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->numMeshes(), 1u);
    // Index 2 is past both meshes, so the result is null and this message is printed.
    const std::string err = captureStderrOf([&] { EXPECT_EQ(model->copyMesh(2), nullptr); });
    EXPECT_EQ(err, "SkeletalModel error: mesh out of range 2\n");
}

}  // namespace
