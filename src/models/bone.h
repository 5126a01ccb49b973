#pragma once

#include <cstdint>
#include <vector>

#include "core/binary_data.h"
#include "core/matrix4x4.h"

// One bone of a skeleton (record type 4): its rest transform relative to the
// parent, the left factor of its skinning matrix, the meshes drawn rigidly with
// it, and the world and skinning matrices of the last update. Owned by its
// Skeleton; the parent link does not own.
class Bone {
public:
    static constexpr uint32_t kRecordType = 4;
    // Bone ids index the owning model's 150 bone matrices.
    static constexpr int32_t kMaxBoneIds = 150;

    explicit Bone(Bone* parentBone = nullptr) : parent(parentBone) {}

    // worldMatrix = parent's worldMatrix (identity for a root) x local;
    // skinMatrix = globalInverse x worldMatrix. No allocation.
    void update(const Matrix4x4& local);

    [[nodiscard]] BinaryData getBinary() const;
    // Replaces boneId, channelKey, both stored matrices and meshIndices; the
    // parent is the caller's business. Rejects bone ids of 150 or more.
    bool load(BinaryData& b);
    // Ids, channel keys, stored matrices within 1e-7 and the same mesh indices
    // in any order; the parent and the working matrices are not compared.
    [[nodiscard]] bool equals(const Bone& other) const;

    void addMeshIndex(uint64_t index) { meshIndices.push_back(index); }
    // Removes the index and moves the indices above it down by one.
    void removeMesh(uint64_t index);

    Bone* parent = nullptr;
    // Index 0..149 into the model's bone matrices; negative = drives no skinned vertex.
    int32_t boneId = -1;
    int64_t channelKey = 0;
    Matrix4x4 localMatrix;
    Matrix4x4 globalInverse;
    std::vector<uint64_t> meshIndices;
    Matrix4x4 worldMatrix;
    Matrix4x4 skinMatrix;
};

// Removes every entry equal to index and decreases the entries above it, keeping
// the order: [0, 2, 3] without 2 is [0, 2].
void removeMeshIndex(std::vector<uint64_t>& indices, uint64_t index);
// Same length, and every entry of each list occurs in the other.
[[nodiscard]] bool sameIndexEntries(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b);
