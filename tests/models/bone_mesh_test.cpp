/*
 * Tests BoneMesh, a Mesh that adds four bone ids and weights per vertex and a table of offset
 * matrices. The record tests compare getBinary's payload byte for byte with layouts built by
 * Bytes, then load those bytes and check equality both ways. The failure tests feed truncated or
 * out-of-range records and check the stderr messages and that positions and bone arrays are
 * dropped. Further tests cover the id limit below 150, how numBones follows the highest offset
 * set, and how scale, rotation and equality treat the bone data.
 */
#include "models/bone_mesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "record_bytes.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The default Matrix4x4 is the identity, as the expected bytes show; the translation fills
// column-major slots 12 to 14.
Matrix4x4 translation(double x, double y, double z) {
    Matrix4x4 m;
    m.values[12] = x;
    m.values[13] = y;
    m.values[14] = z;
    return m;
}

// One triangle (0,0,0), (1,0,0), (0,1,0) with zero normals, texture coordinates all 0.5 and
// indices 0, 1, 2.
void fillTriangle(Mesh& mesh) {
    float* v = mesh.allocateVertices(3);
    const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::copy(p, p + 9, v);
    float* n = mesh.allocateNormals(3);
    std::fill(n, n + 9, 0.0f);
    float* t = mesh.allocateTexCoords(3);
    std::fill(t, t + 6, 0.5f);
    uint32_t* idx = mesh.allocateIndices(3);
    idx[0] = 0;
    idx[1] = 1;
    idx[2] = 2;
}

// Byte image of fillTriangle's mesh in record order: a u8 and u16, four u64 counts of 3, nine
// position floats, 36 zero bytes of normals, six texture floats and three indices; 143 bytes in
// all.
Bytes trianglePart() {
    Bytes b;
    b.u8(0).u16(132).u64(3).u64(3).u64(3).u64(3);
    b.f32(0).f32(0).f32(0).f32(0).f32(0).f32(1).f32(0).f32(1).f32(0);
    b.zeros(3 * 12);
    for (int i = 0; i < 6; ++i) {
        b.f32(0.5f);
    }
    b.u32(0).u32(1).u32(2);
    return b;
}

// Every vertex on bones 0 and 1 (ids 0, 1, 149, 2), weights 0.5, 0.5, 0, 0.
std::unique_ptr<BoneMesh> skinnedTriangle() {
    auto mesh = std::make_unique<BoneMesh>(true);
    fillTriangle(*mesh);
    int32_t* ids = mesh->allocateBoneIds(12);
    float* weights = mesh->allocateBoneWeights(12);
    for (int v = 0; v < 3; ++v) {
        const int32_t vid[4] = {0, 1, 149, 2};
        const float w[4] = {0.5f, 0.5f, 0.0f, 0.0f};
        std::copy(vid, vid + 4, ids + v * 4);
        std::copy(w, w + 4, weights + v * 4);
    }
    // Only offset 1 is set, so numBones is 2 even though the vertices name id 149.
    mesh->setOffsetMatrix(1, translation(1, 2, 3));
    return mesh;
}

// After the nested mesh part come the count 12 (3 vertices × 4), all ids, then all weights,
// numBones as u16 and numBones offsets of 16 doubles; offset 1 is the column-major translation
// (1,2,3).
Bytes skinnedTriangleBytes() {
    Bytes b;
    b.record(1, trianglePart()).u64(12);
    for (int v = 0; v < 3; ++v) {
        b.i32(0).i32(1).i32(149).i32(2);
    }
    for (int v = 0; v < 3; ++v) {
        b.f32(0.5f).f32(0.5f).f32(0).f32(0);
    }
    b.u16(2).identity();
    for (int i = 0; i < 12; ++i) {
        b.f64(i % 5 == 0 ? 1.0 : 0.0);
    }
    b.f64(1).f64(2).f64(3).f64(1);
    return b;
}

struct RecordCase {
    const char* name;
    std::function<std::unique_ptr<BoneMesh>()> build;
    Bytes expected;
};

class BoneMeshRecord : public ::testing::TestWithParam<RecordCase> {};

// Writing must be silent and match the layout; loading that layout must give a mesh equal both
// ways that writes the same bytes again.
TEST_P(BoneMeshRecord, writesExactBytesAndRoundTrips) {
    const RecordCase& c = GetParam();
    auto mesh = c.build();
    CaptureStderr();
    BinaryData record = mesh->getBinary();
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(record.getType(), 2u);
    EXPECT_EQ(payloadOf(record), c.expected.out);

    BoneMesh loaded(true);
    BinaryData bytes = c.expected.asRecord(2);
    CaptureStderr();
    ASSERT_TRUE(loaded.load(bytes));
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_TRUE(loaded.equals(*mesh));
    EXPECT_TRUE(mesh->equals(loaded));
    EXPECT_EQ(payloadOf(loaded.getBinary()), c.expected.out);
}

const RecordCase kRecordCases[] = {
    {"skinnedTriangle", skinnedTriangle, skinnedTriangleBytes()},
    {"emptyMesh", [] { return std::make_unique<BoneMesh>(true); },
     Bytes().record(1, Bytes().u8(0).u16(132).u64(0).u64(0).u64(0).u64(0)).u64(0).u16(0)},
    // Without bone arrays the count is 0; numBones and the offsets still follow.
    {"withoutBoneArrays",
     [] {
         auto mesh = std::make_unique<BoneMesh>(true);
         fillTriangle(*mesh);
         mesh->setOffsetMatrix(0, translation(4, 5, 6));
         return mesh;
     },
     [] {
         Bytes b;
         b.record(1, trianglePart()).u64(0).u16(1);
         for (int i = 0; i < 12; ++i) {
             b.f64(i % 5 == 0 ? 1.0 : 0.0);
         }
         b.f64(4).f64(5).f64(6).f64(1);
         return b;
     }()},
};

INSTANTIATE_TEST_SUITE_P(Models, BoneMeshRecord, ::testing::ValuesIn(kRecordCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct BadRecord {
    const char* name;
    Bytes bytes;
    const char* messages;
};

class BoneMeshLoadFailure : public ::testing::TestWithParam<BadRecord> {};

// Whichever part fails, the load leaves no vertices, bone ids or weights behind.
TEST_P(BoneMeshLoadFailure, dropsPositionsAndBoneArrays) {
    const BadRecord& c = GetParam();
    BoneMesh mesh(true);
    BinaryData record = c.bytes.asRecord(2);
    CaptureStderr();
    EXPECT_FALSE(mesh.load(record));
    EXPECT_EQ(GetCapturedStderr(), c.messages);
    EXPECT_EQ(mesh.getVertices(), nullptr);
    EXPECT_EQ(mesh.getBoneIds(), nullptr);
    EXPECT_EQ(mesh.getBoneWeights(), nullptr);
}

Bytes skinnedWith(size_t cutAt) {
    return skinnedTriangleBytes().cut(cutAt);
}

// 143 is trianglePart's length, so this is where the bone count begins in skinnedTriangleBytes;
// the cuts below are measured from it.
const size_t kMeshPartEnd = 16 + 143;

// countDiffersFromVertices holds 8 ids and 8 weights (64 zero bytes) where 3 vertices need 12;
// weightsCutOff stops after the count (8), the 12 ids (48) and five weights (20);
// offsetCountBeyondRecord claims 3 offsets but holds one.
const BadRecord kBadRecords[] = {
    {"countDiffersFromVertices", Bytes().record(1, trianglePart()).u64(8).zeros(8 * 8).u16(0),
     "BoneMesh error: expected 12 but got 8\nBoneMesh error: load failed\n"},
    {"countMissing", skinnedWith(kMeshPartEnd), "BoneMesh error: load failed\n"},
    {"weightsCutOff", skinnedWith(kMeshPartEnd + 8 + 48 + 20), "BoneMesh error: load failed\n"},
    {"offsetCutOff", skinnedWith(skinnedTriangleBytes().size() - 1),
     "BoneMesh error: load failed\n"},
    {"meshPartCutOff", skinnedWith(100), "BoneMesh error: load failed\n"},
    {"boneIdOf150",
     Bytes().record(1, trianglePart()).u64(12).i32(150).zeros(11 * 4 + 12 * 4).u16(0),
     "BoneMesh error: bad boneId: 150\nBoneMesh error: load failed\n"},
    {"moreThan150Offsets",
     [] {
         // 151 offsets, one more than acceptsAllOffsetsUpTo150 shows is allowed.
         Bytes b;
         b.record(1, trianglePart()).u64(12).zeros(12 * 4 + 12 * 4).u16(151);
         for (int i = 0; i < 151; ++i) {
             b.identity();
         }
         return b;
     }(),
     "BoneMesh error: too many offset matrices: 151\nBoneMesh error: load failed\n"},
    {"offsetCountBeyondRecord",
     Bytes().record(1, trianglePart()).u64(12).zeros(12 * 4 + 12 * 4).u16(3).identity(),
     "BoneMesh error: load failed\n"},
};

INSTANTIATE_TEST_SUITE_P(Models, BoneMeshLoadFailure, ::testing::ValuesIn(kBadRecords),
                         [](const auto& i) { return std::string(i.param.name); });

// A one-byte mesh part fails, yet nothing is printed, unlike meshPartCutOff.
TEST(BoneMeshLoad, brokenMeshPartFailsWithoutMessageOfItsOwn) {
    BoneMesh mesh(true);
    BinaryData record = Bytes().record(1, Bytes().u8(0)).asRecord(2);
    CaptureStderr();
    EXPECT_FALSE(mesh.load(record));
    EXPECT_EQ(GetCapturedStderr(), "");
}

// Each of the 150 offsets is values[0] = i followed by 15 zero doubles, so offset 149 can be
// recognised.
TEST(BoneMeshLoad, acceptsAllOffsetsUpTo150) {
    Bytes b;
    b.record(1, Bytes().u8(0).u16(132).u64(0).u64(0).u64(0).u64(0)).u64(0).u16(150);
    for (int i = 0; i < 150; ++i) {
        b.f64(i).zeros(15 * 8);
    }
    BoneMesh mesh(true);
    BinaryData record = b.asRecord(2);
    ASSERT_TRUE(mesh.load(record));
    EXPECT_EQ(mesh.getNumBones(), 150);
    EXPECT_EQ(mesh.getOffsetMatrix(149).values[0], 149.0);
}

// No bones exist until setBones is called through the Mesh interface, after which getBoneMatrices
// returns that same array.
TEST(BoneMesh, drawsWithTheSkinningProgram) {
    BoneMesh mesh(false);
    EXPECT_EQ(mesh.getShaderNum(), 4);
    EXPECT_EQ(mesh.getNumBones(), 0);
    EXPECT_EQ(mesh.getBoneMatrices(), nullptr);
    Matrix4x4 bones[150];
    Mesh& asMesh = mesh;
    asMesh.setBones(bones);
    EXPECT_EQ(mesh.getBoneMatrices(), bones);
}

// Unset offsets 0, 2 and 149 are identities and become diag(2,2,2,1). Offset 1 keeps its
// translation of 1 because the scale applies before it; vertices and numBones are unchanged.
TEST(BoneMesh, scaleChangesEveryOffsetButNoVertex) {
    auto mesh = skinnedTriangle();
    Mesh& asMesh = *mesh;
    asMesh.scale({2, 2, 2});
    for (int id : {0, 2, 149}) {
        const Matrix4x4& m = mesh->getOffsetMatrix(id);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(m.values[i], i == 15 ? 1.0 : (i % 5 == 0 ? 2.0 : 0.0)) << id << " " << i;
        }
    }
    // The translation of offset 1 is untouched: the scale applies first.
    EXPECT_EQ(mesh->getOffsetMatrix(1).values[0], 2.0);
    EXPECT_EQ(mesh->getOffsetMatrix(1).values[12], 1.0);
    EXPECT_EQ(mesh->getVertex(1), Vec3d(1, 0, 0));
    EXPECT_EQ(mesh->getNumBones(), 2);
}

// Turning 90 degrees about z moves vertex (1,0,0) to y ≈ 1 but leaves the bone ids and offset 1's
// y translation of 2 alone.
TEST(BoneMesh, rotationKeepsTheBoneData) {
    auto mesh = skinnedTriangle();
    Mesh& asMesh = *mesh;
    asMesh.rotateZ(90);
    EXPECT_NEAR(mesh->getVertex(1).y, 1.0, 1e-6);
    EXPECT_EQ(mesh->getNumBones(), 2);
    ASSERT_NE(mesh->getBoneIds(), nullptr);
    EXPECT_EQ(mesh->getBoneIds()[2], 149);
    EXPECT_EQ(mesh->getOffsetMatrix(1).values[13], 2.0);
}

// numBones is one past the highest id set and never shrinks; 150 and -1 are rejected with a
// message and change nothing.
TEST(BoneMesh, setOffsetMatrixAcceptsIdsBelow150) {
    BoneMesh mesh(true);
    mesh.setOffsetMatrix(149, translation(1, 1, 1));
    EXPECT_EQ(mesh.getNumBones(), 150);
    mesh.setOffsetMatrix(3, translation(2, 2, 2));
    EXPECT_EQ(mesh.getNumBones(), 150);
    CaptureStderr();
    mesh.setOffsetMatrix(150, translation(3, 3, 3));
    mesh.setOffsetMatrix(-1, translation(3, 3, 3));
    EXPECT_EQ(GetCapturedStderr(),
              "BoneMesh error: bad boneId: 150\nBoneMesh error: bad boneId: -1\n");
    EXPECT_EQ(mesh.getNumBones(), 150);
}

struct EqualityCase {
    const char* name;
    std::function<void(BoneMesh&)> change;
};

class BoneMeshInequality : public ::testing::TestWithParam<EqualityCase> {};

// Each change makes the two BoneMeshes unequal while their Mesh parts stay equal.
TEST_P(BoneMeshInequality, findsTheDifference) {
    auto a = skinnedTriangle();
    auto b = skinnedTriangle();
    ASSERT_TRUE(a->equals(*b));
    GetParam().change(*b);
    EXPECT_FALSE(a->equals(*b));
    // A model compares only the mesh part of a skinned mesh.
    const Mesh& plain = *b;
    EXPECT_TRUE(static_cast<const Mesh&>(*a).equals(plain));
}

// Raising numBones with an identity offset 2 counts as a difference, and so does moving offset 0
// by only 1e-9.
const EqualityCase kInequalities[] = {
    {"boneId", [](BoneMesh& m) { const_cast<int32_t*>(m.getBoneIds())[5] = 3; }},
    {"weight", [](BoneMesh& m) { const_cast<float*>(m.getBoneWeights())[11] = 0.25f; }},
    {"numBones", [](BoneMesh& m) { m.setOffsetMatrix(2, Matrix4x4()); }},
    {"offset", [](BoneMesh& m) { m.setOffsetMatrix(0, translation(0, 0, 1e-9)); }},
    {"boneArraysMissing",
     [](BoneMesh& m) {
         // Loading a record written without bone arrays drops b's ids and weights, while its
         // offsets still match a's.
         BoneMesh bare(true);
         fillTriangle(bare);
         bare.setOffsetMatrix(1, translation(1, 2, 3));
         BinaryData r = bare.getBinary();
         ASSERT_TRUE(m.load(r));
     }},
};

INSTANTIATE_TEST_SUITE_P(Models, BoneMeshInequality, ::testing::ValuesIn(kInequalities),
                         [](const auto& i) { return std::string(i.param.name); });

// Setting offset 5 raises numBones to 6; loading resets it to 2 but leaves offset 5's (9,9,9),
// which equality then ignores.
TEST(BoneMeshEquality, offsetsBeyondNumBonesAreNotCompared) {
    auto a = skinnedTriangle();
    auto b = skinnedTriangle();
    b->setOffsetMatrix(5, translation(9, 9, 9));
    // Loading reads numBones offsets and leaves the others as they were.
    BinaryData record = skinnedTriangleBytes().asRecord(2);
    ASSERT_TRUE(b->load(record));
    EXPECT_EQ(b->getNumBones(), 2);
    EXPECT_EQ(b->getOffsetMatrix(5).values[12], 9.0);
    EXPECT_TRUE(a->equals(*b));
}

}  // namespace
