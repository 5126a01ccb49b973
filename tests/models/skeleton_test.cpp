/*
 * Pins down the Bone (type 4) and Skeleton (type 5) records byte by byte, then checks loading,
 * failure messages, parent links, mesh-index bookkeeping, transforms and equality. Expected
 * payloads are built by hand with Bytes and compared with getBinary, and those same hand-built
 * bytes are fed back to load, so reading is checked against the layout and not only against the
 * writer. A bone payload holds boneId and channelKey as eight-byte integers, the local and
 * global-inverse matrices as sixteen doubles each, then a count and that many eight-byte mesh
 * indices. A skeleton payload holds a bone count, then for each bone its key, its parent's key (0
 * for a root) and a nested bone record, then the skinned mesh count and its indices.
 */
#include "models/skeleton.h"

#include <gtest/gtest.h>

#include <functional>

#include "record_bytes.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Starts from a default Matrix4x4, which these tests treat as identity, and writes x, y, z into
// indices 12 to 14, where the tests also read translations back, as in a column-major layout.
Matrix4x4 translation(double x, double y, double z) {
    Matrix4x4 m;
    m.values[12] = x;
    m.values[13] = y;
    m.values[14] = z;
    return m;
}

// Writes the sixteen values in array order as doubles, 128 bytes in all, which is how both bone
// matrices appear in a record.
Bytes matrixBytes(const Matrix4x4& m) {
    Bytes b;
    for (double v : m.values) {
        b.f64(v);
    }
    return b;
}

// One bone to write and reload; meshes is the expected mesh index list in insertion order, and the
// record keeps that order.
struct BoneCase {
    const char* name;
    int32_t boneId;
    int64_t channelKey;
    Matrix4x4 local;
    std::vector<uint64_t> meshes;
};

class BoneRecord : public ::testing::TestWithParam<BoneCase> {};

TEST_P(BoneRecord, writesExactBytesAndRoundTrips) {
    const BoneCase& c = GetParam();
    Bone bone;
    bone.boneId = c.boneId;
    bone.channelKey = c.channelKey;
    bone.localMatrix = c.local;
    // The global inverse is the same fixed translation in every case, so the second matrix's place
    // in the record is checked apart from the local one.
    bone.globalInverse = translation(-1, -2, -3);
    for (uint64_t m : c.meshes) {
        bone.addMeshIndex(m);
    }
    Bytes expected;
    // Expected layout: id and channel key sign-extended to eight bytes each, local matrix, global
    // inverse, mesh count, then each index.
    expected.i64(c.boneId).i64(c.channelKey).append(matrixBytes(c.local));
    expected.append(matrixBytes(translation(-1, -2, -3))).u64(c.meshes.size());
    for (uint64_t m : c.meshes) {
        expected.u64(m);
    }
    BinaryData record = bone.getBinary();
    EXPECT_EQ(record.getType(), 4u);
    EXPECT_EQ(payloadOf(record), expected.out);

    Bone loaded;
    // Loads the hand-built bytes rather than the written record, so a reader that only mirrors the
    // writer cannot pass on symmetry alone.
    BinaryData bytes = expected.asRecord(4);
    ASSERT_TRUE(loaded.load(bytes));
    EXPECT_EQ(loaded.boneId, c.boneId);
    EXPECT_TRUE(loaded.equals(bone));
    // The mesh list is also compared directly, order included.
    EXPECT_EQ(loaded.meshIndices, c.meshes);
}

// 149 is the largest id these tests accept; the failure cases below refuse 150.
const BoneCase kBoneCases[] = {
    // -1 goes out sign-extended: eight bytes of FF.
    {"noSkinnedVertexIsAllOnes", -1, 0, Matrix4x4(), {}},
    {"lastBoneIdWithMeshes", 149, 12, translation(1, 2, 3), {4, 0, 7}},
};

INSTANTIATE_TEST_SUITE_P(Models, BoneRecord, ::testing::ValuesIn(kBoneCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(BoneRecordBytes, minusOneIsEightBytesOfFF) {
    Bone bone;
    // A default Bone writes boneId first, so its first eight bytes show the default id of -1.
    const auto payload = payloadOf(bone.getBinary());
    EXPECT_EQ(std::vector<uint8_t>(payload.begin(), payload.begin() + 8),
              std::vector<uint8_t>(8, 0xFF));
}

TEST(BoneLoad, keepsTheLow32BitsOfTheId) {
    Bytes b;
    // 0x100000005 has bit 32 set above a low value of 5; loading narrows the eight-byte id to the
    // 32-bit field and gets 5 instead of failing. The two identity() calls are the two matrices,
    // and u64(0) means no mesh indices.
    b.u64(0x100000005ull).i64(0).identity().identity().u64(0);
    Bone bone;
    BinaryData record = b.asRecord(4);
    ASSERT_TRUE(bone.load(record));
    EXPECT_EQ(bone.boneId, 5);
}

// A root bone payload of 288 bytes: 16 for id and channel key 3, 256 for two identity matrices, 8
// for a mesh count of one and 8 for mesh index 0.
Bytes rootBoneBytes(int64_t boneId) {
    return Bytes().i64(boneId).i64(3).identity().identity().u64(1).u64(0);
}

// messages is the whole expected stderr text, newlines included.
struct BadRecord {
    const char* name;
    Bytes bytes;
    const char* messages;
};

class BoneLoadFailure : public ::testing::TestWithParam<BadRecord> {};

TEST_P(BoneLoadFailure, printsOneLine) {
    Bone bone;
    BinaryData record = GetParam().bytes.asRecord(4);
    CaptureStderr();
    EXPECT_FALSE(bone.load(record));
    EXPECT_EQ(GetCapturedStderr(), GetParam().messages);
}

// matrixCutOff stops 60 bytes into the global inverse (after 16 bytes of id and key and 128 of
// local matrix), and 60 is not a multiple of eight, so the cut lands inside a double.
// meshCountBeyondRecord asks for 2^61 indices, whose size in eight-byte units is 2^64 and wraps to
// zero in 64-bit arithmetic; loading must still fail.
const BadRecord kBadBones[] = {
    {"idCutOff", rootBoneBytes(0).cut(7), "Bone error: load failed\n"},
    {"matrixCutOff", rootBoneBytes(0).cut(16 + 128 + 60), "Bone error: load failed\n"},
    {"meshIndexCutOff", rootBoneBytes(0).cut(rootBoneBytes(0).size() - 1),
     "Bone error: load failed\n"},
    {"meshCountBeyondRecord", Bytes().i64(0).i64(0).identity().identity().u64(1ull << 61),
     "Bone error: load failed\n"},
    {"boneIdOf150", rootBoneBytes(150), "Bone error: bad boneId: 150\nBone error: load failed\n"},
};

INSTANTIATE_TEST_SUITE_P(Models, BoneLoadFailure, ::testing::ValuesIn(kBadBones),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SkeletonRecord, oneRootBone) {
    Skeleton skeleton;
    Bone* root = skeleton.addBone(nullptr);
    root->boneId = 0;
    root->channelKey = 3;
    root->addMeshIndex(0);
    skeleton.addSkinnedMesh(1);
    // Bone count 1, key 1, parent key 0 for the root, the nested bone record, then one skinned
    // mesh with index 1.
    const Bytes expected = Bytes().u64(1).u64(1).u64(0).record(4, rootBoneBytes(0)).u64(1).u64(1);
    BinaryData record = skeleton.getBinary();
    EXPECT_EQ(record.getType(), 5u);
    EXPECT_EQ(payloadOf(record), expected.out);

    Skeleton loaded;
    BinaryData bytes = expected.asRecord(5);
    ASSERT_TRUE(loaded.load(bytes));
    EXPECT_TRUE(loaded.equals(skeleton));
    EXPECT_EQ(loaded.getSkinnedMeshIndices(), std::vector<uint64_t>{1});
}

TEST(SkeletonRecord, childrenPointAtTheirParents) {
    Skeleton skeleton;
    // Keys follow addBone order: root 1, arm 2, the arm's child 3, the root's second child 4;
    // getBone takes these keys, starting at 1.
    Bone* root = skeleton.addBone(nullptr);
    Bone* arm = skeleton.addBone(root);
    skeleton.addBone(arm)->boneId = 2;
    skeleton.addBone(root);
    BinaryData record = skeleton.getBinary();
    Skeleton loaded;
    ASSERT_TRUE(loaded.load(record));
    ASSERT_EQ(loaded.numBones(), 4u);
    EXPECT_EQ(loaded.getBone(1)->parent, nullptr);
    EXPECT_EQ(loaded.getBone(2)->parent, loaded.getBone(1));
    EXPECT_EQ(loaded.getBone(3)->parent, loaded.getBone(2));
    EXPECT_EQ(loaded.getBone(4)->parent, loaded.getBone(1));
    EXPECT_EQ(loaded.parentKeyOf(loaded.getBone(3)), 2u);
    EXPECT_TRUE(loaded.equals(skeleton));
    // Writing the loaded skeleton gives back the same bytes, so keys and parent keys survive the
    // round trip.
    EXPECT_EQ(payloadOf(loaded.getBinary()), payloadOf(record));
}

TEST(SkeletonLoad, unknownParentBecomesARootAndKeepsItsKey) {
    // Bone key 2 names parent key 7, which no bone has; load still succeeds, logs one line, links
    // the bone as a root and writes 7 back out unchanged.
    const Bytes bytes = Bytes()
                            .u64(2)
                            .u64(1)
                            .u64(0)
                            .record(4, rootBoneBytes(0))
                            .u64(2)
                            .u64(7)
                            .record(4, rootBoneBytes(1))
                            .u64(0);
    Skeleton skeleton;
    BinaryData record = bytes.asRecord(5);
    CaptureStderr();
    ASSERT_TRUE(skeleton.load(record));
    EXPECT_EQ(GetCapturedStderr(), "Skeleton error: load could not find parent 7\n");
    EXPECT_EQ(skeleton.getBone(2)->parent, nullptr);
    EXPECT_EQ(payloadOf(skeleton.getBinary()), bytes.out);
}

class SkeletonLoadFailure : public ::testing::TestWithParam<BadRecord> {};

TEST_P(SkeletonLoadFailure, printsOneLine) {
    Skeleton skeleton;
    BinaryData record = GetParam().bytes.asRecord(5);
    CaptureStderr();
    EXPECT_FALSE(skeleton.load(record));
    EXPECT_EQ(GetCapturedStderr(), GetParam().messages);
}

// One root bone with two skinned indices, 0 and 1. The cuts below count from its start: 5 falls
// inside the bone count, 20 inside the first parent key (after 16 bytes of count and key), 100
// inside the nested bone record, and size minus 3 inside the last skinned index.
const Bytes kOneBone =
    Bytes().u64(1).u64(1).u64(0).record(4, rootBoneBytes(0)).u64(2).u64(0).u64(1);

// Every skeleton failure is expected to end with the same Bone load failed line, even when the
// fault is outside a bone; boneIdOf150 and keyGap show their own message printed first.
const BadRecord kBadSkeletons[] = {
    {"countCutOff", kOneBone.cut(5), "Bone error: load failed\n"},
    {"parentKeyCutOff", kOneBone.cut(20), "Bone error: load failed\n"},
    {"boneRecordCutOff", kOneBone.cut(100), "Bone error: load failed\n"},
    {"skinnedIndexCutOff", kOneBone.cut(kOneBone.size() - 3), "Bone error: load failed\n"},
    {"boneCountBeyondRecord", Bytes().u64(1ull << 60).u64(0), "Bone error: load failed\n"},
    {"skinnedCountBeyondRecord", Bytes().u64(0).u64(~0ull), "Bone error: load failed\n"},
    {"nestedBoneBroken", Bytes().u64(1).u64(1).u64(0).record(4, Bytes().u32(0)).u64(0),
     "Bone error: load failed\n"},
    {"boneIdOf150", Bytes().u64(1).u64(1).u64(0).record(4, rootBoneBytes(150)).u64(0),
     "Bone error: bad boneId: 150\nBone error: load failed\n"},
    // The model walks keys 1..n: a gap or a repeat is refused.
    {"keyGap", Bytes().u64(1).u64(2).u64(0).record(4, rootBoneBytes(0)).u64(0),
     "Skeleton error: bad bone key 2\nBone error: load failed\n"},
};

INSTANTIATE_TEST_SUITE_P(Models, SkeletonLoadFailure, ::testing::ValuesIn(kBadSkeletons),
                         [](const auto& i) { return std::string(i.param.name); });

// meshIndicesBelow(n) holds only when every bone mesh index and every skinned index is under n:
// bone index 2 passes for 3 and fails for 2, and skinned index 5 then fails 3 as well.
TEST(SkeletonMeshIndices, loadedSkeletonIsCheckedAgainstTheMeshCount) {
    Skeleton skeleton;
    skeleton.addBone(nullptr)->addMeshIndex(2);
    skeleton.addSkinnedMesh(0);
    EXPECT_TRUE(skeleton.meshIndicesBelow(3));
    EXPECT_FALSE(skeleton.meshIndicesBelow(2));
    skeleton.addSkinnedMesh(5);
    EXPECT_FALSE(skeleton.meshIndicesBelow(3));
}

TEST(BoneUpdate, composesParentWorldAndGlobalInverse) {
    Skeleton skeleton;
    Bone* root = skeleton.addBone(nullptr);
    Bone* child = skeleton.addBone(root);
    child->globalInverse = translation(0, -5, 0);
    // Updating the child first uses the parent's previous (identity) world matrix.
    child->update(translation(0, 5, 0));
    EXPECT_EQ(child->worldMatrix.values[13], 5.0);
    root->update(translation(1, 0, 0));
    EXPECT_EQ(root->worldMatrix.values[12], 1.0);
    // After the root moves to (1, 0, 0), the child's world is (1, 5, 0), and its skin matrix, the
    // world combined with the (0, -5, 0) global inverse, comes to (1, 0, 0).
    child->update(translation(0, 5, 0));
    EXPECT_EQ(child->worldMatrix.values[12], 1.0);
    EXPECT_EQ(child->worldMatrix.values[13], 5.0);
    EXPECT_EQ(child->skinMatrix.values[12], 1.0);
    EXPECT_EQ(child->skinMatrix.values[13], 0.0);
}

TEST(MeshIndexRenumbering, removesAndShiftsDown) {
    // removeMeshIndex drops entries equal to the removed index and lowers every larger one by one:
    // {0, 2, 3} loses 2 and 3 becomes 2; {5, 2} loses 2 and 5 becomes 4.
    std::vector<uint64_t> a{0, 2, 3};
    removeMeshIndex(a, 2);
    EXPECT_EQ(a, (std::vector<uint64_t>{0, 2}));
    std::vector<uint64_t> b{5, 2};
    removeMeshIndex(b, 2);
    EXPECT_EQ(b, (std::vector<uint64_t>{4}));

    // removeMesh applies the same renumbering to each bone and to the skinned list, so skinned {1,
    // 4} becomes {1, 3}.
    Skeleton skeleton;
    skeleton.addBone(nullptr)->meshIndices = {0, 2, 3};
    skeleton.addBone(nullptr)->meshIndices = {5, 2};
    skeleton.addSkinnedMesh(1);
    skeleton.addSkinnedMesh(4);
    skeleton.removeMesh(2);
    EXPECT_EQ(skeleton.getBone(1)->meshIndices, (std::vector<uint64_t>{0, 2}));
    EXPECT_EQ(skeleton.getBone(2)->meshIndices, (std::vector<uint64_t>{4}));
    EXPECT_EQ(skeleton.getSkinnedMeshIndices(), (std::vector<uint64_t>{1, 3}));
}

TEST(SkeletonTransform, translateAndScaleTheFirstBoneOnTheRight) {
    Skeleton skeleton;
    Bone* root = skeleton.addBone(nullptr);
    Bone* child = skeleton.addBone(root);
    // Only the first bone changes: its local matrix gets the translation and its global inverse
    // the opposite one, so local (1, 2, 3) pairs with inverse (-1, -2, -3).
    skeleton.translate({1, 2, 3});
    EXPECT_EQ(root->localMatrix.values[12], 1.0);
    EXPECT_EQ(root->localMatrix.values[13], 2.0);
    EXPECT_EQ(root->localMatrix.values[14], 3.0);
    EXPECT_EQ(root->globalInverse.values[12], -1.0);
    EXPECT_EQ(root->globalInverse.values[13], -2.0);
    EXPECT_EQ(root->globalInverse.values[14], -3.0);
    EXPECT_TRUE(child->localMatrix.values[12] == 0.0);

    skeleton.scale({2, 4, 8});
    // On the right: the translation stays, the axes scale.
    EXPECT_EQ(root->localMatrix.values[12], 1.0);
    EXPECT_EQ(root->localMatrix.values[5], 4.0);
    // The inverse takes the reciprocal scale: 1/8 on the z axis is 0.125.
    EXPECT_EQ(root->globalInverse.values[10], 0.125);
}

TEST(SkeletonTransform, rotationMultipliesOnTheLeft) {
    Skeleton skeleton;
    Bone* root = skeleton.addBone(nullptr);
    root->localMatrix = translation(1, 0, 0);
    root->globalInverse = translation(5, 5, 5);
    skeleton.rotateY(90);
    // The rotation applies after the translation: (1, 0, 0) turns to (0, 0, -1).
    EXPECT_NEAR(root->localMatrix.values[12], 0.0, 1e-12);
    EXPECT_NEAR(root->localMatrix.values[14], -1.0, 1e-12);
    // The global inverse keeps its translation of 5.
    EXPECT_EQ(root->globalInverse.values[12], 5.0);

    // Transforms on a skeleton with no bones do nothing and add no bone.
    Skeleton empty;
    empty.translate({1, 1, 1});
    empty.rotateX(10);
    empty.scale({2, 2, 2});
    EXPECT_EQ(empty.numBones(), 0u);
}

TEST(SkeletonEquality, toleratesTinyMatrixDifferencesAndIndexOrder) {
    // build nudges one local-matrix entry by delta: 1e-8 still counts as equal and 1e-6 does not,
    // so the tolerance lies between them. Skinned indices compare regardless of order, but a
    // different or missing index breaks equality.
    auto build = [](double delta, std::vector<uint64_t> skinned) {
        auto s = std::make_unique<Skeleton>();
        Bone* root = s->addBone(nullptr);
        root->localMatrix.values[7] += delta;
        s->addBone(root);
        for (uint64_t i : skinned) {
            s->addSkinnedMesh(i);
        }
        return s;
    };
    auto base = build(0, {1, 2});
    EXPECT_TRUE(base->equals(*build(1e-8, {2, 1})));
    EXPECT_FALSE(base->equals(*build(1e-6, {1, 2})));
    EXPECT_FALSE(base->equals(*build(0, {1, 3})));
    EXPECT_FALSE(base->equals(*build(0, {1})));
}

TEST(SkeletonEquality, comparesParentKeysAndBoneFields) {
    Skeleton a;
    // a has a child under its root while b has two roots, so only the parent keys differ; c has
    // a's shape but one channelKey of 9.
    Bone* aRoot = a.addBone(nullptr);
    a.addBone(aRoot);
    Skeleton b;
    b.addBone(nullptr);
    b.addBone(nullptr);
    EXPECT_FALSE(a.equals(b));
    Skeleton c;
    Bone* cRoot = c.addBone(nullptr);
    c.addBone(cRoot)->channelKey = 9;
    EXPECT_FALSE(a.equals(c));
}

TEST(SkeletonAddBone, unknownParentIsReportedAndRecordedAsRoot) {
    Skeleton skeleton;
    Bone stranger;
    CaptureStderr();
    // A parent the skeleton did not create is logged once and kept in bone->parent, but its parent
    // key is 0, so the bone is written as a root.
    Bone* bone = skeleton.addBone(&stranger);
    EXPECT_EQ(GetCapturedStderr(), "Skeleton error: parent is not mapped\n");
    EXPECT_EQ(bone->parent, &stranger);
    EXPECT_EQ(skeleton.parentKeyOf(bone), 0u);
}

}  // namespace
