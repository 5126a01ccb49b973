/*
 * Checks Mesh without GL: the exact bytes of its record, loads that fail, transforms, equality and
 * default values. Expected payloads are built with Bytes and wrapped as type 1 records with
 * asRecord, and written records are compared through payloadOf. The payload is a flag byte set by
 * drawBackside, a 16-bit image id, and four 64-bit counts for vertices, normals, texture
 * coordinates and indices, followed by each array in that order. Most cases start from triangle()
 * and change one thing.
 */
#include "models/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "record_bytes.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// A triangle with positions (1,2,3), (4,5,6), (7,8,9), up normals and
// texture coordinates (0.25,0.5), (0.75,0.5), (0.5,1).
std::unique_ptr<Mesh> triangle(bool development = true) {
    auto mesh = std::make_unique<Mesh>(development);
    float* v = mesh->allocateVertices(3);
    for (int i = 0; i < 9; ++i) {
        v[i] = static_cast<float>(i + 1);
    }
    float* n = mesh->allocateNormals(3);
    for (int i = 0; i < 3; ++i) {
        n[i * 3] = 0.0f;
        n[i * 3 + 1] = 1.0f;
        n[i * 3 + 2] = 0.0f;
    }
    float* t = mesh->allocateTexCoords(3);
    const float uv[6] = {0.25f, 0.5f, 0.75f, 0.5f, 0.5f, 1.0f};
    std::copy(uv, uv + 6, t);
    uint32_t* idx = mesh->allocateIndices(3);
    idx[0] = 0;
    idx[1] = 1;
    idx[2] = 2;
    mesh->setImage(7);
    return mesh;
}

Bytes triangleBytes() {
    Bytes b;
    // After the flag 0 and image id 7 come the counts for vertices, normals, texture coordinates
    // and indices, 3 each.
    b.u8(0).u16(7).u64(3).u64(3).u64(3).u64(3);
    // Each position is one reversed 12-byte block: z, y, x.
    b.f32(3).f32(2).f32(1).f32(6).f32(5).f32(4).f32(9).f32(8).f32(7);
    for (int i = 0; i < 3; ++i) {
        // Normals (0, 1, 0) read the same when reversed, so these bytes do not show their order.
        b.f32(0).f32(1).f32(0);
    }
    // Texture coordinates are reversed in pairs the same way: (0.25, 0.5) goes out as 0.5 then
    // 0.25.
    b.f32(0.5f).f32(0.25f).f32(0.5f).f32(0.75f).f32(1.0f).f32(0.5f);
    b.u32(0).u32(1).u32(2);
    return b;
}

struct RecordCase {
    const char* name;
    std::function<std::unique_ptr<Mesh>()> build;
    Bytes expected;
    const char* writerMessages;
};

class MeshRecord : public ::testing::TestWithParam<RecordCase> {};

// One case checks both directions. The mesh writes the expected bytes, those bytes load into a
// mesh equal to it either way round, and that mesh writes the same bytes with the same messages.
TEST_P(MeshRecord, writesExactBytesAndReadsThemBack) {
    const RecordCase& c = GetParam();
    auto mesh = c.build();
    CaptureStderr();
    BinaryData record = mesh->getBinary();
    EXPECT_EQ(GetCapturedStderr(), c.writerMessages);
    EXPECT_EQ(record.getType(), 1u);
    EXPECT_EQ(payloadOf(record), c.expected.out);

    Mesh loaded(true);
    BinaryData bytes = c.expected.asRecord(1);
    ASSERT_TRUE(loaded.load(bytes));
    EXPECT_TRUE(loaded.equals(*mesh));
    EXPECT_TRUE(mesh->equals(loaded));
    CaptureStderr();
    EXPECT_EQ(payloadOf(loaded.getBinary()), c.expected.out);
    EXPECT_EQ(GetCapturedStderr(), c.writerMessages);
}

// This mesh has no normals and no indices. drawBackside true makes the first byte 1, and the image
// id stays at the default 132.
std::unique_ptr<Mesh> withoutNormals() {
    auto mesh = triangle();
    // Rebuild without normals: a mesh made from code may lack them.
    auto bare = std::make_unique<Mesh>(true);
    float* v = bare->allocateVertices(3);
    std::copy(mesh->getVertices(), mesh->getVertices() + 9, v);
    float* t = bare->allocateTexCoords(3);
    std::copy(mesh->getTexCoords(), mesh->getTexCoords() + 6, t);
    bare->setDrawBackside(true);
    return bare;
}

const RecordCase kRecordCases[] = {
    {"triangle", [] { return triangle(); }, triangleBytes(), ""},
    {"emptyMeshWritesOnlyTheHeaderFields", [] { return std::make_unique<Mesh>(true); },
     Bytes().u8(0).u16(132).u64(0).u64(0).u64(0).u64(0), ""},
    // A missing array goes out with a count of 0, so the record still loads.
    {"missingNormalsWrittenAsAbsent", withoutNormals,
     [] {
         Bytes b;
         // Counts 3, 0, 3, 0: vertices and texture coordinates are present, normals and indices
         // are absent.
         b.u8(1).u16(132).u64(3).u64(0).u64(3).u64(0);
         b.f32(3).f32(2).f32(1).f32(6).f32(5).f32(4).f32(9).f32(8).f32(7);
         b.f32(0.5f).f32(0.25f).f32(0.5f).f32(0.75f).f32(1.0f).f32(0.5f);
         return b;
     }(),
     "error 55: normals is null\n"},
};

INSTANTIATE_TEST_SUITE_P(Models, MeshRecord, ::testing::ValuesIn(kRecordCases),
                         [](const auto& i) { return std::string(i.param.name); });

// 35 header bytes (1 + 2 + 4 * 8), plus 36 for positions, 36 for normals, 24 for texture
// coordinates and 12 for indices, give 143. A mesh with no arrays is the 35 header bytes alone.
TEST(MeshRecordSize, triangleRecordIs143PayloadBytes) {
    EXPECT_EQ(triangle()->getBinary().size(), 143u);
    EXPECT_EQ(std::make_unique<Mesh>(false)->getBinary().size(), 35u);
}

struct BadRecord {
    const char* name;
    Bytes bytes;
    const char* messages;
    int32_t imageId;
};

class MeshLoadFailure : public ::testing::TestWithParam<BadRecord> {};

TEST_P(MeshLoadFailure, returnsFalse) {
    const BadRecord& c = GetParam();
    Mesh mesh(true);
    BinaryData record = c.bytes.asRecord(1);
    CaptureStderr();
    EXPECT_FALSE(mesh.load(record));
    EXPECT_EQ(GetCapturedStderr(), c.messages);
    EXPECT_EQ(mesh.getImageId(), c.imageId);
    // A failed load leaves the read position at the start of the payload, but fields read before
    // the failure stay set. The expected image id shows this: 132 when the id itself is cut, 7
    // otherwise.
    EXPECT_EQ(record.getReadPos(), BinaryData::kHeaderSize);
}

// The cut cases keep 20, 55 and 141 of the triangle's 143 bytes, ending inside the counts, 20
// bytes into the positions, and 2 bytes short of the last index. The mismatched case carries all
// the bytes its counts ask for (3 * 12 + 2 * 12 + 3 * 8 = 84) and is refused only because it has 2
// normals for 3 vertices.
const BadRecord kBadRecords[] = {
    {"imageIdCutOff", Bytes().u8(0).u8(7), "", 132},
    {"countsCutOff", triangleBytes().cut(20), "", 7},
    {"positionsCutOff", triangleBytes().cut(35 + 20), "", 7},
    {"lastIndexCutOff", triangleBytes().cut(141), "", 7},
    // A count larger than the bytes behind it is refused before anything is allocated.
    {"vertexCountBeyondRecord",
     Bytes().u8(0).u16(7).u64(1ull << 60).u64(1ull << 60).u64(1ull << 60).u64(0), "", 7},
    {"indexCountBeyondRecord", Bytes().u8(0).u16(7).u64(0).u64(0).u64(0).u64(~0ull), "", 7},
    {"normalCountDiffersFromVertexCount",
     Bytes().u8(0).u16(7).u64(3).u64(2).u64(3).u64(0).zeros(3 * 12 + 2 * 12 + 3 * 8),
     "Mesh error: 2 normals and 3 texture coordinates for 3 vertices\n", 7},
};

INSTANTIATE_TEST_SUITE_P(Models, MeshLoadFailure, ::testing::ValuesIn(kBadRecords),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(MeshLoad, keepsNormalImageAndClearsOldArrays) {
    auto mesh = triangle();
    mesh->setNormalImage(40);
    BinaryData empty = Bytes().u8(0).u16(132).u64(0).u64(0).u64(0).u64(0).asRecord(1);
    // Loading an empty record clears every array, while the normal image id, which the record does
    // not carry, keeps its 40.
    ASSERT_TRUE(mesh->load(empty));
    EXPECT_EQ(mesh->getNumVertices(), 0u);
    EXPECT_EQ(mesh->getVertices(), nullptr);
    EXPECT_EQ(mesh->getIndices(), nullptr);
    EXPECT_EQ(mesh->getNormalImageId(), 40);
}

struct TransformCase {
    const char* name;
    std::function<void(Mesh&)> apply;
    Vec3d from;
    Vec3d to;
};

class MeshTransform : public ::testing::TestWithParam<TransformCase> {};

TEST_P(MeshTransform, movesPositionsOnly) {
    const TransformCase& c = GetParam();
    auto mesh = triangle();
    // getVertices gives read-only access; the cast writes the start point straight into vertex 0,
    // so only that vertex needs checking.
    float* v = const_cast<float*>(mesh->getVertices());
    v[0] = static_cast<float>(c.from.x);
    v[1] = static_cast<float>(c.from.y);
    v[2] = static_cast<float>(c.from.z);
    const std::vector<float> normals(mesh->getNormals(), mesh->getNormals() + 9);
    const std::vector<float> uv(mesh->getTexCoords(), mesh->getTexCoords() + 6);
    c.apply(*mesh);
    const Vec3d p = mesh->getVertex(0);
    EXPECT_NEAR(p.x, c.to.x, 1e-6);
    EXPECT_NEAR(p.y, c.to.y, 1e-6);
    EXPECT_NEAR(p.z, c.to.z, 1e-6);
    EXPECT_EQ(std::vector<float>(mesh->getNormals(), mesh->getNormals() + 9), normals);
    EXPECT_EQ(std::vector<float>(mesh->getTexCoords(), mesh->getTexCoords() + 6), uv);
    EXPECT_EQ(mesh->getNumIndices(), 3u);
    EXPECT_EQ(mesh->getImageId(), 7);
}

// Angles are in degrees: a quarter turn about y takes +x to -z, about x takes +y to +z, and about
// z takes +x to +y. Scaling keeps the sign: (1, -1, 1) times (2, 3, 4) is (2, -3, 4).
const TransformCase kTransforms[] = {
    {"rotateYQuarterTurn", [](Mesh& m) { m.rotateY(90); }, {1, 0, 0}, {0, 0, -1}},
    {"rotateXQuarterTurn", [](Mesh& m) { m.rotateX(90); }, {0, 1, 0}, {0, 0, 1}},
    {"rotateZQuarterTurn", [](Mesh& m) { m.rotateZ(90); }, {1, 0, 0}, {0, 1, 0}},
    {"translate",
     [](Mesh& m) {
         m.translate({1, 2, 3});
     },
     {1, 1, 1},
     {2, 3, 4}},
    {"scale",
     [](Mesh& m) {
         m.scale({2, 3, 4});
     },
     {1, -1, 1},
     {2, -3, 4}},
};

INSTANTIATE_TEST_SUITE_P(Models, MeshTransform, ::testing::ValuesIn(kTransforms),
                         [](const auto& i) { return std::string(i.param.name); });

struct EqualityCase {
    const char* name;
    std::function<void(Mesh&)> change;
    bool stillEqual;
};

class MeshEquality : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(MeshEquality, comparesGeometryAndImages) {
    const EqualityCase& c = GetParam();
    auto a = triangle();
    auto b = triangle();
    c.change(*b);
    EXPECT_EQ(a->equals(*b), c.stillEqual);
    // Each comparison runs both ways, so equality must hold symmetrically.
    EXPECT_EQ(b->equals(*a), c.stillEqual);
}

// equals ignores drawBackside, shader number, shadow degrade and the development flag. It compares
// both image ids, every array value, the index count, and whether normal rotation matrices exist.
const EqualityCase kEqualityCases[] = {
    {"identical", [](Mesh&) {}, true},
    {"drawBacksideIgnored", [](Mesh& m) { m.setDrawBackside(true); }, true},
    {"shaderIgnored", [](Mesh& m) { m.setShaderNum(4); }, true},
    {"shadowDataIgnored", [](Mesh& m) { m.setShadowDegrade(0.1f); }, true},
    {"developmentFlagIgnored",
     [](Mesh& m) {
         Mesh plain(false);
         BinaryData r = m.getBinary();
         // An ASSERT inside the lambda returns from the lambda only. This case checks that a
         // non-development mesh loaded from m's record equals m, and it leaves m itself unchanged.
         ASSERT_TRUE(plain.load(r));
         ASSERT_TRUE(plain.equals(m));
     },
     true},
    {"imageDiffers", [](Mesh& m) { m.setImage(8); }, false},
    {"normalImageDiffers", [](Mesh& m) { m.setNormalImage(9); }, false},
    {"positionDiffers", [](Mesh& m) { const_cast<float*>(m.getVertices())[8] = 9.5f; }, false},
    {"nanPositionNeverEqual",
     [](Mesh& m) {
         const_cast<float*>(m.getVertices())[0] = std::numeric_limits<float>::quiet_NaN();
     },
     false},
    {"normalDiffers", [](Mesh& m) { const_cast<float*>(m.getNormals())[4] = 0.5f; }, false},
    {"texCoordDiffers", [](Mesh& m) { const_cast<float*>(m.getTexCoords())[5] = 0.0f; }, false},
    {"indexDiffers", [](Mesh& m) { const_cast<uint32_t*>(m.getIndices())[2] = 1; }, false},
    {"normalRotMatsOnOneSide", [](Mesh& m) { m.allocateNormalRotMats(3); }, false},
    {"fewerIndices", [](Mesh& m) { m.allocateIndices(0); }, false},
};

INSTANTIATE_TEST_SUITE_P(Models, MeshEquality, ::testing::ValuesIn(kEqualityCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(MeshEquality, nanPositionDiffersEvenFromItself) {
    auto mesh = triangle();
    const_cast<float*>(mesh->getVertices())[4] = std::numeric_limits<float>::quiet_NaN();
    // A NaN position makes a mesh unequal even to itself, so equals compares floats by value
    // rather than by their bytes.
    EXPECT_FALSE(mesh->equals(*mesh));
}

TEST(MeshBuilding, reportsMismatchedArraysAndMissingVertices) {
    auto mesh = triangle();
    CaptureStderr();
    // Allocating 2 normal rotation matrices for 3 vertices prints a message but goes on. getVertex
    // past the last vertex also prints a message and returns the zero vector.
    mesh->allocateNormalRotMats(2);
    EXPECT_EQ(mesh->getVertex(3), Vec3d());
    EXPECT_EQ(GetCapturedStderr(),
              "error: 3 vertices but only 2 normalRotMats\n"
              "Mesh error: 3 greater than num vertices 3\n");
    // getVertex returns x, y, z in order, though the record stores them reversed.
    EXPECT_EQ(mesh->getVertex(2), Vec3d(7, 8, 9));
}

TEST(MeshDefaults, startWithoutTextureAndWithConfiguredShadowDegrade) {
    Mesh mesh(false);
    // 132 is the id both images start with, and the same value the empty mesh writes.
    EXPECT_EQ(mesh.getImageId(), 132);
    EXPECT_EQ(mesh.getNormalImageId(), 132);
    EXPECT_EQ(mesh.getShaderNum(), 2);
    EXPECT_FLOAT_EQ(mesh.getShadowDegrade(), 0.7f);
    EXPECT_FALSE(mesh.isInitialized());
}

}  // namespace
