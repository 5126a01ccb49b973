#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "models/mesh.h"

// A mesh whose vertices are moved by bones (record type 2): four bone ids and
// four weights per vertex and an offset matrix per bone id. It draws with the
// skinning program (4) and uploads, on every draw, bone matrix i x offset
// matrix i for the ids 0 up to the highest one its vertices name (all 150
// without bone arrays): the shader reads no other. Only the offsets of the
// ids up to the highest one set are stored; the ids above share one matrix.
class BoneMesh : public virtual Mesh {
public:
    static constexpr uint32_t kRecordType = 2;
    static constexpr int32_t kBoneShader = 4;
    // Size of the bone matrix array of the model and of the shader's "u_bones".
    static constexpr int kMaxBones = 150;
    static constexpr uint64_t kInfluencesPerVertex = 4;

    explicit BoneMesh(bool development);
    ~BoneMesh() override;

    void initialize() override;
    void terminate() override;
    void setupDraw() override;
    // Scales the 150 offset matrices; the vertices stay as they are.
    void scale(const Vec3d& s) override;
    // The model's 150 bone matrices (not owned), read at every setupDraw.
    void setBones(const Matrix4x4* bones) override;
    [[nodiscard]] BinaryData getBinary() const override;
    bool load(BinaryData& b) override;
    using Mesh::equals;
    // Mesh part, bone arrays, numBones and the first numBones offsets, exactly.
    [[nodiscard]] virtual bool equals(const BoneMesh& other) const;
    void destroyVBOs() override;

    int32_t* allocateBoneIds(uint64_t n);
    float* allocateBoneWeights(uint64_t n);
    // Stores the offset of a bone id 0..149 and raises numBones to id + 1.
    void setOffsetMatrix(int boneId, const Matrix4x4& m);

    [[nodiscard]] uint16_t getNumBones() const { return numBones; }
    // Offset of a bone id 0..149.
    [[nodiscard]] const Matrix4x4& getOffsetMatrix(int boneId) const {
        return static_cast<size_t>(boneId) < offsetMatrices.size() ? offsetMatrices[boneId]
                                                                   : otherOffsets;
    }
    [[nodiscard]] const int32_t* getBoneIds() const { return data(boneIds); }
    [[nodiscard]] const float* getBoneWeights() const { return data(boneWeights); }
    [[nodiscard]] const Matrix4x4* getBoneMatrices() const { return boneMatrices; }

private:
    void createBoneVBOs();
    // Both bone arrays present with four entries per vertex.
    [[nodiscard]] bool hasBoneArrays() const;
    // One past the highest valid id the vertices name, at least 1.
    [[nodiscard]] int bonesNamed() const;

    MeshArray<int32_t> boneIds;
    MeshArray<float> boneWeights;
    // Offsets of ids 0 up to the highest id set or loaded.
    std::vector<Matrix4x4> offsetMatrices;
    // The offset of every id above those: the identity until the mesh is scaled.
    Matrix4x4 otherOffsets;
    uint16_t numBones = 0;
    const Matrix4x4* boneMatrices = nullptr;
    uint32_t boneIdsVbo = 0;
    uint32_t boneWeightsVbo = 0;
    // "u_bones" in the normal-pass and the shadow-pass program of shaderNum:
    // the two programs are linked apart, so their locations may differ.
    int32_t bonesUniform = -1;
    int32_t shadowBonesUniform = -1;
    // How many bone matrices a draw uploads, set when the mesh is initialised.
    int uploadedBones = kMaxBones;
};
