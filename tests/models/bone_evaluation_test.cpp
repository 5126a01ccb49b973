/*
 * Exercises the key sampling helpers and the skeleton walk that turns a pose into matrices. Key
 * tracks hold their end keys outside their time range and blend linearly between keys, with
 * rotations normalised before blending. channelTransform builds translation × rotation × scale
 * from one channel. evaluateBones composes each bone's rest or animated matrix with its parent's,
 * writes the world matrix combined with globalInverse into the slot named by the bone's id (id -1
 * writes none) and collects rigid mesh draws. Points are checked through a column-major apply.
 */
#include "models/bone_evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "models/animation.h"
#include "models/bone.h"
#include "models/mesh.h"
#include "models/model.h"
#include "models/skeleton.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One time to sample the three-key track at, and the value expected there.
struct SampleCase {
    const char* name;
    double t;
    Vec3d expected;
};

// Keys at 0 (0,0,0), 1 (1,1,1) and 3 (3,5,7).
const SampleCase kSampleCases[] = {
    {"beforeFirstKey", -1.0, {0, 0, 0}},   {"onFirstKey", 0.0, {0, 0, 0}},
    {"betweenKeys", 0.5, {0.5, 0.5, 0.5}}, {"onInteriorKey", 1.0, {1, 1, 1}},
    {"betweenLaterKeys", 2.0, {2, 3, 4}},  {"onLastKey", 3.0, {3, 5, 7}},
    {"afterLastKey", 9.0, {3, 5, 7}},      {"notANumber", kNaN, {0, 0, 0}},
};

class SampleVectorKeys : public ::testing::TestWithParam<SampleCase> {};

// The default (9,9,9) never comes back since the track has keys; NaN yields the first key. Between
// keys the blend is linear: t = 2 is halfway from 1 to 3, so (1,1,1) to (3,5,7) gives (2,3,4).
TEST_P(SampleVectorKeys, blendsTheKeysAroundTheTime) {
    const KeyTrack<Vec3d> keys{{0.0, {0, 0, 0}}, {1.0, {1, 1, 1}}, {3.0, {3, 5, 7}}};
    const Vec3d v = sampleVectorKeys(keys, GetParam().t, Vec3d(9, 9, 9));
    EXPECT_NEAR(v.x, GetParam().expected.x, 1e-12);
    EXPECT_NEAR(v.y, GetParam().expected.y, 1e-12);
    EXPECT_NEAR(v.z, GetParam().expected.z, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Keys, SampleVectorKeys, ::testing::ValuesIn(kSampleCases),
                         [](const auto& i) { return std::string(i.param.name); });

// t = 0.5 is a quarter of the way from 0 to 2, so each coordinate of (2,4,6) is multiplied by
// 0.25.
TEST(SampleKeys, positionKeysAtHalfASecondGiveTheQuarterWayTranslation) {
    const KeyTrack<Vec3d> keys{{0.0, {0, 0, 0}}, {2.0, {2, 4, 6}}};
    const Vec3d v = sampleVectorKeys(keys, 0.5, Vec3d());
    EXPECT_EQ(v, Vec3d(0.5, 1, 1.5));
}

TEST(SampleKeys, aSingleKeyHoldsAtEveryTimeAndAnEmptyListGivesTheDefault) {
    const KeyTrack<Vec3d> one{{1.0, {4, 5, 6}}};
    for (const double t : {-5.0, 1.0, 100.0}) {
        EXPECT_EQ(sampleVectorKeys(one, t, Vec3d()), Vec3d(4, 5, 6));
    }
    EXPECT_EQ(sampleVectorKeys({}, 1.0, Vec3d(1, 1, 1)), Vec3d(1, 1, 1));
}

// Outside the range the nearest key comes back as stored: w stays 2 and y stays 3 rather than 1.
TEST(SampleKeys, endRotationsAreTakenUnnormalised) {
    const KeyTrack<Quaternion> keys{{0.0, {2, 0, 0, 0}}, {1.0, {0, 0, 3, 0}}};
    EXPECT_DOUBLE_EQ(sampleRotationKeys(keys, -1).w, 2.0);
    EXPECT_DOUBLE_EQ(sampleRotationKeys(keys, 5).y, 3.0);
    // Between the keys both are normalised before the blend.
    const Quaternion mid = sampleRotationKeys(keys, 0.5);
    EXPECT_NEAR(mid.magnitude(), 1.0, 1e-12);
}

// Quaternions are (w, x, y, z); (0,0,1,0) is a half turn about y, so halfway gives a quarter turn
// with w = y = √0.5.
TEST(Slerp, identityToHalfTurnAtHalfwayIsAQuarterTurn) {
    const Quaternion q = slerp({1, 0, 0, 0}, {0, 0, 1, 0}, 0.5);
    EXPECT_NEAR(q.w, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(q.x, 0.0, 1e-12);
    EXPECT_NEAR(q.y, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(q.z, 0.0, 1e-12);
}

// The target negates a quarter turn about y; halfway along the short arc is an eighth turn, whose
// w has magnitude cos(π/8).
TEST(Slerp, takesTheShorterArc) {
    // -q1 is q1's rotation; the blend must not swing the long way round.
    const Quaternion quarter = slerp({1, 0, 0, 0}, {-std::sqrt(0.5), 0, -std::sqrt(0.5), 0}, 0.5);
    EXPECT_NEAR(std::fabs(quarter.w), std::cos(std::numbers::pi / 8), 1e-12);
}

// q and -q are one rotation, so once the shorter arc is taken there is nothing to blend and every
// fraction returns q.
TEST(Slerp, oppositeQuaternionsStayOnTheFirst) {
    const Quaternion q{0.5, 0.5, 0.5, 0.5};
    for (const double f : {0.0, 0.3, 0.7, 1.0}) {
        const Quaternion r = slerp(q, q.negated(), f);
        EXPECT_NEAR(r.w, 0.5, 1e-12) << f;
        EXPECT_NEAR(r.x, 0.5, 1e-12) << f;
        EXPECT_NEAR(r.y, 0.5, 1e-12) << f;
        EXPECT_NEAR(r.z, 0.5, 1e-12) << f;
    }
}

// Sampling at 0.5 blends the keys at 0 and 1, and normalising the zero quaternion at 1 prints to
// stderr; only that line is looked for.
TEST(Slerp, aZeroKeyNextToTheTimePrintsItsMagnitude) {
    const KeyTrack<Quaternion> keys{
        {0.0, {1, 0, 0, 0}}, {1.0, {0, 0, 0, 0}}, {2.0, {1, 0, 0, 0}}};
    testing::internal::CaptureStderr();
    (void)sampleRotationKeys(keys, 0.5);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Quaternion err: magnitude of 0\n"), std::string::npos) << err;
}

// Applies m to p with w = 1: element (r, c) is stored at c * 4 + r, so the translation is
// values[12..14] and the bottom row is ignored.
Vec3d apply(const Matrix4x4& m, const Vec3d& p) {
    auto at = [&](int r, int c) { return m.values[c * 4 + r]; };
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

void expectNear(const Vec3d& a, const Vec3d& b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

// The channel composes as translation × rotation × scale, so the scale acts on the point first.
TEST(ChannelTransform, composesTranslationRotationAndScaleScaleFirst) {
    AnimationChannel channel;
    channel.positionKeys[0.0] = Vec3d(10, 0, 0);
    channel.rotationKeys[0.0] =
        Quaternion(std::sqrt(0.5), 0, std::sqrt(0.5), 0);  // quarter turn about y
    channel.scaleKeys[0.0] = Vec3d(2, 2, 2);
    // (1,0,0) scaled to (2,0,0), turned to (0,0,-2), moved to (10,0,-2).
    expectNear(apply(channelTransform(channel, 0.0), Vec3d(1, 0, 0)), Vec3d(10, 0, -2));
}

// Indices 0, 5, 10 and 15 are the diagonal, so i % 5 == 0 marks the identity's ones.
TEST(ChannelTransform, anEmptyChannelIsTheIdentity) {
    const Matrix4x4 m = channelTransform(AnimationChannel{}, 1.0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m.values[i], i % 5 == 0 ? 1.0 : 0.0);
    }
}

// Root (key 1, id 0, channel 1) at (0, 1, 0); child (key 2, id -1, channel 2)
// carrying rigid mesh 0; grandchild (key 3, id 2, channel 3) carrying a mesh
// index past the mesh list.
class EvaluateBones : public ::testing::Test {
protected:
    // At rest the root is at (0,1,0), the child at (0,3,0) and the grandchild at (1,3,0); the
    // grandchild's globalInverse undoes (1,3,0), so its skinning matrix at rest is the identity.
    // Mesh 0 is the model's only mesh.
    void SetUp() override {
        model.addMesh(new Mesh(true));
        root = skeleton.addBone(nullptr);
        root->boneId = 0;
        root->channelKey = 1;
        root->localMatrix = translationMatrix(Vec3d(0, 1, 0));
        child = skeleton.addBone(root);
        child->boneId = -1;
        child->channelKey = 2;
        child->localMatrix = translationMatrix(Vec3d(0, 2, 0));
        child->addMeshIndex(0);
        grandchild = skeleton.addBone(child);
        grandchild->boneId = 2;
        grandchild->channelKey = 3;
        grandchild->localMatrix = translationMatrix(Vec3d(1, 0, 0));
        grandchild->globalInverse = translationMatrix(Vec3d(-1, -3, 0));
        grandchild->addMeshIndex(7);
        // Marking only values[0] of each slot is enough to tell whether evaluateBones wrote that
        // slot.
        for (int i = 0; i < kBoneMatrixCount; ++i) {
            matrices[i].values[0] = -42;  // a marker no evaluation writes
        }
    }

    Model model{true};
    Skeleton skeleton;
    Bone* root = nullptr;
    Bone* child = nullptr;
    Bone* grandchild = nullptr;
    Matrix4x4 matrices[kBoneMatrixCount];
    std::vector<RigidMeshDraw> rigid;
};

// The root has no globalInverse set here, so its slot still maps the origin to its own (0,1,0).
TEST_F(EvaluateBones, withoutAnimationEveryBoneTakesItsRestPose) {
    evaluateBones(skeleton, nullptr, 0.0, matrices, model, rigid);
    expectNear(apply(grandchild->worldMatrix, Vec3d()), Vec3d(1, 3, 0));
    // The skinning matrix of the bind pose is the identity for id 2.
    expectNear(apply(matrices[2], Vec3d(5, 6, 7)), Vec3d(5, 6, 7));
    expectNear(apply(matrices[0], Vec3d()), Vec3d(0, 1, 0));
}

// No bone has id 1 and the child's id -1 writes nothing; slots above 2 stay untouched too. The
// rigid draw uses the child's world matrix, (0,1,0) + (0,2,0).
TEST_F(EvaluateBones, aBoneWithoutIdWritesNoMatrixButStillCarriesItsMeshesAndChildren) {
    evaluateBones(skeleton, nullptr, 0.0, matrices, model, rigid);
    EXPECT_EQ(matrices[1].values[0], -42);
    for (int i = 3; i < kBoneMatrixCount; ++i) {
        ASSERT_EQ(matrices[i].values[0], -42) << i;
    }
    ASSERT_EQ(rigid.size(), 1u);  // index 7 is past the mesh list and skipped
    EXPECT_EQ(rigid[0].mesh, model.getMesh(0));
    expectNear(apply(rigid[0].matrix, Vec3d()), Vec3d(0, 3, 0));
}

// Only channel 1, the root, is keyed: t = 1 is halfway from (0,1,0) to (4,1,0), so the root sits
// at (2,1,0). The grandchild follows with its rest offsets to (3,3,0), and its globalInverse
// (-1,-3,0) leaves a skinning translation of (2,0,0).
TEST_F(EvaluateBones, aChannelReplacesTheRestPoseAndParentsMoveTheirChildren) {
    Animation animation;
    animation.addPositionKey(1, 0.0, Vec3d(0, 1, 0));
    animation.addPositionKey(1, 2.0, Vec3d(4, 1, 0));
    evaluateBones(skeleton, &animation, 1.0, matrices, model, rigid);
    expectNear(apply(root->worldMatrix, Vec3d()), Vec3d(2, 1, 0));
    expectNear(apply(grandchild->worldMatrix, Vec3d()), Vec3d(3, 3, 0));
    expectNear(apply(matrices[2], Vec3d()), Vec3d(2, 0, 0));
}

TEST_F(EvaluateBones, aChannelWithNoKeysGivesTheIdentityNotTheRestPose) {
    // Channel 1 (the root) present with three empty key lists; channel 2
    // keeps the child's offset.
    BinaryData withEmpty(Animation::kRecordType);
    // The record is written by hand: duration, channel count, then per channel its key and three
    // list counts, with channel 2 alone followed by one position entry, time 0 and (0,2,0).
    double duration = 0.0;
    withEmpty.append(duration);
    withEmpty.append(uint64_t{2});
    for (const uint64_t key : {uint64_t{1}, uint64_t{2}}) {
        withEmpty.append(key);
        withEmpty.append(uint64_t{key == 2 ? 1u : 0u});
        withEmpty.append(uint64_t{0});
        withEmpty.append(uint64_t{0});
        if (key == 2) {
            withEmpty.append(0.0);
            withEmpty.append(0.0);
            withEmpty.append(2.0);
            withEmpty.append(0.0);
        }
    }
    withEmpty.appendString("");
    Animation loaded;
    ASSERT_TRUE(loaded.load(withEmpty));
    evaluateBones(skeleton, &loaded, 0.0, matrices, model, rigid);
    // The empty root channel yields the identity, so the root sits at the origin instead of its
    // rest (0,1,0), and only channel 2's (0,2,0) moves the child.
    expectNear(apply(root->worldMatrix, Vec3d()), Vec3d(0, 0, 0));
    expectNear(apply(child->worldMatrix, Vec3d()), Vec3d(0, 2, 0));
}

}  // namespace
