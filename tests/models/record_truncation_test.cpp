/*
 * Checks that each record reader rejects every strict prefix of a valid record and still accepts
 * the whole record. Each case pairs a writer that produces one full record with a reader that
 * loads into a fresh object. The parameterized test cuts the payload to every length from zero up
 * to one byte short, expects each of those loads to fail, and then expects the full record to
 * load. Stderr is captured while the cut records are read, and the captured text is discarded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "models/animation.h"
#include "models/bone_mesh.h"
#include "models/mesh.h"
#include "models/model.h"
#include "models/skeleton.h"
#include "record_bytes.h"

namespace {

// A full record of each kind, written by its own writer, and a fresh reader.
struct TruncationCase {
    const char* name;
    // Called once per run; its record type is copied onto every cut, so only the length differs.
    std::function<BinaryData()> write;
    std::function<bool(BinaryData&)> read;
};

BinaryData skinnedMeshRecord() {
    BoneMesh mesh(true);
    const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Three vertices, one index triple, and twelve bone ids and weights, so every array the
    // skinned record holds is non-empty and gets cut somewhere.
    std::copy(p, p + 9, mesh.allocateVertices(3));
    std::fill_n(mesh.allocateNormals(3), 9, 0.5f);
    std::fill_n(mesh.allocateTexCoords(3), 6, 0.25f);
    std::fill_n(mesh.allocateIndices(3), 3, 1u);
    std::fill_n(mesh.allocateBoneIds(12), 12, 3);
    std::fill_n(mesh.allocateBoneWeights(12), 12, 0.25f);
    mesh.setOffsetMatrix(1, Matrix4x4());
    return mesh.getBinary();
}

BinaryData skeletonRecord() {
    Skeleton skeleton;
    Bone* root = skeleton.addBone(nullptr);
    root->addMeshIndex(2);
    skeleton.addBone(root)->boneId = 4;
    skeleton.addSkinnedMesh(0);
    return skeleton.getBinary();
}

BinaryData animationRecord() {
    Animation a;
    a.setName("walk");
    a.addPositionKey(1, 0.0, {1, 2, 3});
    a.addRotationKey(1, 0.5, {});
    a.addScaleKey(2, 1.0, {1, 1, 1});
    return a.getBinary();
}

const TruncationCase kCases[] = {
    {"skinnedMesh", skinnedMeshRecord, [](BinaryData& b) { return BoneMesh(true).load(b); }},
    {"plainMesh",
     [] {
         BinaryData full = skinnedMeshRecord();
         BinaryData part;
         // The first nested record of the skinned mesh is read out and used as a plain mesh
         // record. An EXPECT inside this lambda still fails the calling test.
         EXPECT_TRUE(full.readData(part));
         return part;
     },
     [](BinaryData& b) { return Mesh(true).load(b); }},
    {"skeleton", skeletonRecord, [](BinaryData& b) { return Skeleton().load(b); }},
    {"animation", animationRecord, [](BinaryData& b) { return Animation().load(b); }},
    // A model record may end before its colour; every cut inside the meshes fails.
    {"modelMeshes",
     [] {
         Model model(true);
         model.createMesh();
         BinaryData mesh = skinnedMeshRecord();
         auto* skinned = new BoneMesh(true);
         EXPECT_TRUE(skinned->load(mesh));
         model.addMesh(skinned);
         BinaryData full = model.getBinary();
         // The record is rebuilt as type 6 without its last 16 bytes, which leaves the shortest
         // record the model reader accepts.
         return BinaryData(6, full.size() - 16, full.payload());
     },
     [](BinaryData& b) { return Model(true).load(b); }},
};

class RecordTruncation : public ::testing::TestWithParam<TruncationCase> {};

TEST_P(RecordTruncation, everyShorterRecordFailsAndTheWholeOneLoads) {
    BinaryData full = GetParam().write();
    ASSERT_GT(full.size(), 0u);
    testing::internal::CaptureStderr();
    for (uint64_t n = 0; n < full.size(); ++n) {
        // Each cut points at the same payload as the full record, with only the length set to n.
        BinaryData cut(static_cast<uint32_t>(full.getType()), n, full.payload());
        EXPECT_FALSE(GetParam().read(cut)) << "accepted the first " << n << " bytes";
    }
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(GetParam().read(full));
}

INSTANTIATE_TEST_SUITE_P(Models, RecordTruncation, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
