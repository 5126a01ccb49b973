/*
 * Tests the Model record. It has type 6, holds a 64-bit mesh count and one nested record per mesh
 * (type 1 for a plain mesh, 2 for a skinned one), and ends with four colour floats. Expected bytes
 * are built with Bytes, compared with getBinary and loaded back. Further tests cover failing
 * loads, removing meshes, the settings a Model passes to its meshes, equality and saving to a
 * file.
 */
#include "models/model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "models/bone_mesh.h"
#include "models/mesh.h"
#include "record_bytes.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// A mesh payload with every count zero: a flag byte, the u16 that holds the image id in
// pointMeshBytes, and four u64 counts, 35 bytes.
const Bytes kEmptyMesh = Bytes().u8(0).u16(132).u64(0).u64(0).u64(0).u64(0);

// One point with one index, image 5.
Mesh* pointMesh(bool development) {
    // The development flag goes to the mesh.
    auto* mesh = new Mesh(development);
    float* v = mesh->allocateVertices(1);
    v[0] = 1;
    v[1] = 2;
    v[2] = 3;
    float* n = mesh->allocateNormals(1);
    std::fill(n, n + 3, 0.0f);
    float* t = mesh->allocateTexCoords(1);
    std::fill(t, t + 2, 1.0f);
    mesh->allocateIndices(1)[0] = 0;
    mesh->setImage(5);
    return mesh;
}

// The payload of pointMesh: flag byte, image 5 and four counts of 1. Then come the position floats
// written as 3, 2, 1, a 12-byte zero normal, texture point 1, 1 and index 0, 71 bytes in all.
Bytes pointMeshBytes() {
    return Bytes()
        .u8(0)
        .u16(5)
        .u64(1)
        .u64(1)
        .u64(1)
        .u64(1)
        .f32(3)
        .f32(2)
        .f32(1)
        .zeros(12)
        .f32(1)
        .f32(1)
        .u32(0);
}

Bytes colour(float r, float g, float b, float a) {
    return Bytes().f32(r).f32(g).f32(b).f32(a);
}

TEST(ModelRecord, emptyModelIsCountAndColour) {
    Model model(true);
    model.setColour({0.5f, 0.25f, 1.0f, 0.75f});
    BinaryData record = model.getBinary();
    // 24 bytes: the 8-byte count of 0 and the 16-byte colour.
    EXPECT_EQ(record.getType(), 6u);
    EXPECT_EQ(payloadOf(record), Bytes().u64(0).append(colour(0.5f, 0.25f, 1.0f, 0.75f)).out);
    EXPECT_EQ(record.size(), 24u);

    Model loaded(true);
    ASSERT_TRUE(loaded.load(record));
    EXPECT_EQ(loaded.numMeshes(), 0u);
    EXPECT_EQ(loaded.getColour(), (Model::Colour{0.5f, 0.25f, 1.0f, 0.75f}));
}

TEST(ModelRecord, nestsPlainAndSkinnedMeshesWhole) {
    Model model(true);
    model.addMesh(pointMesh(true));
    model.addMesh(new BoneMesh(true));
    const Bytes expected = Bytes()
                               .u64(2)
                               .record(1, pointMeshBytes())
                               .record(2, Bytes().record(1, kEmptyMesh).u64(0).u16(0))
                               .append(colour(1, 1, 1, 1));
    BinaryData record = model.getBinary();
    EXPECT_EQ(payloadOf(record), expected.out);

    // The meshes take the loading model's flag, off here. equals still holds, so equality does not
    // compare the flag.
    Model loaded(false);
    BinaryData bytes = expected.asRecord(6);
    ASSERT_TRUE(loaded.load(bytes));
    ASSERT_EQ(loaded.numMeshes(), 2u);
    EXPECT_EQ(dynamic_cast<BoneMesh*>(loaded.getMesh(0)), nullptr);
    EXPECT_NE(dynamic_cast<BoneMesh*>(loaded.getMesh(1)), nullptr);
    EXPECT_FALSE(loaded.getMesh(0)->isDevelopment());
    EXPECT_TRUE(loaded.equals(model));
    EXPECT_TRUE(model.equals(loaded));
}

struct BadRecord {
    const char* name;
    Bytes bytes;
    const char* messages;
    uint64_t meshesKept;
};

class ModelLoadFailure : public ::testing::TestWithParam<BadRecord> {};

TEST_P(ModelLoadFailure, keepsMeshesReadBeforeTheFailure) {
    const BadRecord& c = GetParam();
    Model model(true);
    // The model starts with one mesh. fourBytesAfterColour ends with none, which shows that load
    // drops the existing meshes first.
    model.addMesh(pointMesh(true));
    BinaryData record = c.bytes.asRecord(6);
    CaptureStderr();
    EXPECT_FALSE(model.load(record));
    EXPECT_EQ(GetCapturedStderr(), c.messages);
    EXPECT_EQ(model.numMeshes(), c.meshesKept);
    // On failure, load puts the read position back to just after the header.
    EXPECT_EQ(record.getReadPos(), BinaryData::kHeaderSize);
}

const Bytes kTwoMeshes =
    Bytes().u64(2).record(1, pointMeshBytes()).record(1, kEmptyMesh).append(colour(1, 1, 1, 1));

// In every case the printed remainder is the whole payload length: 28 bytes of count, colour and
// u32; the 115-byte cut; the bare 4-byte u32; and the 24 bytes of count and colour. The cut keeps
// the count (8), the first mesh record and 20 bytes of the second.
const BadRecord kBadRecords[] = {
    {"fourBytesAfterColour", Bytes().u64(0).append(colour(1, 1, 1, 1)).u32(0),
     "Model error: binary remaining after finished load: 28\nModel error: load failed\n", 0},
    {"secondMeshCutOff", kTwoMeshes.cut(8 + 16 + 71 + 20),
     "Model error: binary remaining after finished load: 115\nModel error: load failed\n", 1},
    {"secondMeshUnreadable", Bytes().u64(2).record(1, pointMeshBytes()).record(1, Bytes().u8(0)),
     "Model error: mesh load failed\nModel error: load failed\n", 1},
    {"countMissing", Bytes().u32(0),
     "Model error: binary remaining after finished load: 4\nModel error: load failed\n", 0},
    // A count larger than the bytes behind it stops the load before any mesh is made.
    {"countBeyondRecord", Bytes().u64(1ull << 62).append(colour(1, 1, 1, 1)),
     "Model error: binary remaining after finished load: 24\nModel error: load failed\n", 0},
};

INSTANTIATE_TEST_SUITE_P(Models, ModelLoadFailure, ::testing::ValuesIn(kBadRecords),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ModelLoad, recordEndingBeforeColourKeepsTheColour) {
    Model model(true);
    model.setColour({0.1f, 0.2f, 0.3f, 0.4f});
    BinaryData record = Bytes().u64(0).asRecord(6);
    // A record that ends after the count still loads, and the colour stays as it was.
    EXPECT_TRUE(model.load(record));
    EXPECT_EQ(model.getColour(), (Model::Colour{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST(Model, removeMeshClosesTheGapAndRefusesBadIndices) {
    Model model(true);
    for (int image : {1, 2, 3}) {
        model.createMesh()->setImage(image);
    }
    CaptureStderr();
    // Index 3 is one past the end of three meshes, so both calls print an error and change
    // nothing.
    model.removeMesh(3);
    model.drawBacksideMesh(3);
    EXPECT_EQ(GetCapturedStderr(),
              "Model error: removeMesh idx 3 out of range\nModel error: drawBacksideMesh idx 3 out "
              "of range\n");
    ASSERT_EQ(model.numMeshes(), 3u);
    // Removing index 1 moves the mesh with image 3 down to index 1.
    model.removeMesh(1);
    ASSERT_EQ(model.numMeshes(), 2u);
    EXPECT_EQ(model.getMesh(0)->getImageId(), 1);
    EXPECT_EQ(model.getMesh(1)->getImageId(), 3);
    model.drawBacksideMesh(1);
    EXPECT_TRUE(model.getMesh(1)->getDrawBackside());
    EXPECT_FALSE(model.getMesh(0)->getDrawBackside());
}

TEST(Model, forwardsTexturesShadowsAndTransformsToEveryMesh) {
    Model model(true);
    model.addMesh(pointMesh(true));
    model.addMesh(pointMesh(true));
    // A new model's shadow degrade matches its new mesh's value.
    EXPECT_EQ(model.getShadowDegrade(), model.getMesh(0)->getShadowDegrade());
    model.setShadowDegrade(0.25f);
    model.setTexture(77);
    Matrix4x4 shadow;
    shadow.values[3] = 5;
    model.setShadowMatrix(shadow);
    // Each mesh's vertex (1, 2, 3) moves to (2, 2, 3).
    model.translate({1, 0, 0});
    for (uint64_t i = 0; i < 2; ++i) {
        EXPECT_EQ(model.getMesh(i)->getShadowDegrade(), 0.25f);
        EXPECT_EQ(model.getMeshTexture(i), 77u);
        // The shadow matrix reaches each mesh as its depth-bias matrix.
        EXPECT_EQ(model.getMesh(i)->getDepthBiasMatrix().values[3], 5.0);
        EXPECT_EQ(model.getMesh(i)->getVertex(0), Vec3d(2, 2, 3));
    }
    // Past the last mesh the texture is 0.
    EXPECT_EQ(model.getMeshTexture(2), 0u);
    EXPECT_EQ(model.getBones(), nullptr);
    EXPECT_EQ(Model(true).getShadowDegrade(), 0.0f);
}

TEST(Model, createMeshUsesTheModelsDevelopmentFlag) {
    Model model(false);
    // The mesh takes the model's flag and is appended as a plain Mesh.
    Mesh* mesh = model.createMesh();
    EXPECT_FALSE(mesh->isDevelopment());
    EXPECT_EQ(model.getMesh(0), mesh);
    EXPECT_EQ(dynamic_cast<BoneMesh*>(mesh), nullptr);
}

TEST(ModelEquality, ignoresColourButNotMeshOrder) {
    Model a(true);
    Model b(true);
    a.addMesh(pointMesh(true));
    a.addMesh(new Mesh(true));
    b.addMesh(pointMesh(true));
    b.addMesh(new Mesh(true));
    // The colours differ, yet the models are still equal.
    b.setColour({0, 0, 0, 0});
    EXPECT_TRUE(a.equals(b));
    // Removing the first mesh and appending it again puts it second, and that order alone makes
    // the models unequal.
    b.removeMesh(0);
    b.addMesh(pointMesh(true));
    EXPECT_FALSE(a.equals(b));
    // With one mesh fewer they stay unequal.
    b.removeMesh(1);
    EXPECT_FALSE(a.equals(b));
}

TEST(ModelFile, savesCompressedAndLoadsBack) {
    const auto path = std::filesystem::temp_directory_path() / "eq_models_save_test.tle";
    Model model(true);
    model.addMesh(pointMesh(true));
    model.setColour({0.5f, 0.5f, 0.5f, 1.0f});
    ASSERT_TRUE(model.saveToFile(path.string()));
    // BinaryData reads the saved file back as a type 6 record.
    BinaryData file(path.string());
    EXPECT_EQ(file.getType(), 6u);
    Model loaded(true);
    ASSERT_TRUE(loaded.load(file));
    EXPECT_TRUE(loaded.equals(model));
    EXPECT_EQ(loaded.getColour(), model.getColour());
    // The file is removed only if every assertion before this line passed.
    std::filesystem::remove(path);
}

}  // namespace
