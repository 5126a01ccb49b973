/*
 * Checks that loading a SkeletalModel record fails when the skeleton names a mesh index beyond the
 * model's meshes. The writer has one plain mesh and one bone mesh, plus a two-bone skeleton. Each
 * case points a bone's rigid mesh index or a skinned mesh slot at an index, then reloads the
 * record. The expected result is either success with empty stderr or failure with one exact
 * message.
 */
#include <gtest/gtest.h>

#include <functional>

#include "models/mesh.h"
#include "models/skeletal_model.h"
#include "models/skeleton.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

struct IndexCase {
    const char* name;
    std::function<void(Skeleton&)> point;
    bool loads;
};

class SkeletalMeshIndices : public ::testing::TestWithParam<IndexCase> {};

TEST_P(SkeletalMeshIndices, mustNameMeshesOfTheModel) {
    SkeletalModel writer(true);
    writer.createMesh();
    writer.createBoneMesh();
    Skeleton& skeleton = writer.getSkeleton();
    Bone* root = skeleton.addBone(nullptr);
    skeleton.addBone(root);
    GetParam().point(skeleton);
    BinaryData record = writer.getBinary();
    ASSERT_EQ(record.getType(), 7u);

    SkeletalModel reader(true);
    CaptureStderr();
    EXPECT_EQ(reader.load(record), GetParam().loads);
    EXPECT_EQ(GetCapturedStderr(),
              GetParam().loads ? "" : "SkeletalModel error: mesh index beyond 2 meshes\n");
    // The reader holds two meshes either way, because the meshes are read before the indices are
    // checked.
    EXPECT_EQ(reader.numMeshes(), 2u);
}

const IndexCase kIndexCases[] = {
    {"inRange",
     [](Skeleton& s) {
         s.getBone(1)->addMeshIndex(0);
         s.addSkinnedMesh(1);
     },
     true},
    {"rigidMeshPastTheList", [](Skeleton& s) { s.getBone(2)->addMeshIndex(2); }, false},
    {"skinnedMeshPastTheList", [](Skeleton& s) { s.addSkinnedMesh(7); }, false},
};

INSTANTIATE_TEST_SUITE_P(Models, SkeletalMeshIndices, ::testing::ValuesIn(kIndexCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
