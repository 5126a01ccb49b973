#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/binary_data.h"
#include "core/vec3d.h"
#include "models/bone.h"

// The bone hierarchy of a skeletal model (record type 5): bones under keys 1..n
// (a parent's key below its children's, 0 = no parent), the parent key of every
// bone, and the indices of the model's skinned meshes. Filled by one thread
// before the model is handed to the main thread.
class Skeleton {
public:
    static constexpr uint32_t kRecordType = 5;

    Skeleton() = default;
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    // A new bone under key (number of bones + 1), its parent key looked up.
    Bone* addBone(Bone* parent);
    void addSkinnedMesh(uint64_t index) { skinnedMeshIndices.push_back(index); }
    // Renumbers the mesh indices of every bone and of the skinned-mesh list
    // after mesh `index` left the model's mesh list.
    void removeMesh(uint64_t index);

    // Transforms of the first bone (the root); nothing without bones.
    void translate(const Vec3d& v);
    void rotateX(double degrees);
    void rotateY(double degrees);
    void rotateZ(double degrees);
    void scale(const Vec3d& s);

    [[nodiscard]] BinaryData getBinary() const;
    // Fills an empty skeleton from a type 5 record; keys must run 1..n in order.
    bool load(BinaryData& b);
    [[nodiscard]] bool equals(const Skeleton& other) const;

    [[nodiscard]] uint64_t numBones() const { return bones.size(); }
    // The bone under a key, or null.
    [[nodiscard]] Bone* getBone(uint64_t key) const;
    [[nodiscard]] const std::map<uint64_t, std::unique_ptr<Bone>>& getBones() const {
        return bones;
    }
    [[nodiscard]] const std::vector<uint64_t>& getSkinnedMeshIndices() const {
        return skinnedMeshIndices;
    }
    // The recorded parent key of a bone; 0 when it has none recorded.
    [[nodiscard]] uint64_t parentKeyOf(const Bone* bone) const;
    // True when every bone's mesh index and every skinned-mesh index is below
    // meshCount: the owning model checks a loaded skeleton against its meshes.
    [[nodiscard]] bool meshIndicesBelow(uint64_t meshCount) const;

private:
    void rotate(int axis, double degrees);

    std::map<uint64_t, std::unique_ptr<Bone>> bones;
    std::map<const Bone*, uint64_t> parentKeys;
    std::vector<uint64_t> skinnedMeshIndices;
};
