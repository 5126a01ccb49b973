/*
 * Keeps the CPU side of a skinned mesh: per-vertex bone ids and weights, plus offset matrices.
 * Offsets are stored densely only up to the highest id set or loaded, and otherOffsets stands for
 * every id beyond. The record nests the whole Mesh record as one data block, then writes the
 * influence count, the ids, the weights, numBones and that many offset matrices. load reads them
 * in the same order, first handing the nested block to Mesh::load so numVertices is known before
 * the count is checked.
 */
#include "models/bone_mesh.h"

#include <iostream>

#include "models/record_io.h"

using recordio::at;
using recordio::get;
using recordio::getMatrix;
using recordio::put;
using recordio::putMatrix;

namespace {

// 16 doubles per offset matrix; used to check that the bytes left can hold count matrices before
// the offset list grows.
constexpr uint64_t kMatrixBytes = 16 * 8;

}  // namespace

BoneMesh::BoneMesh(bool isDevelopment) : Mesh(isDevelopment) {
    // Selects the skinning program in which initialize later looks up u_bones.
    shaderNum = kBoneShader;
}

BoneMesh::~BoneMesh() {
    // Releases only buffers that exist: no GL call for a mesh that never met GL.
    BoneMesh::destroyVBOs();
    destroyVAOs();
}

int32_t* BoneMesh::allocateBoneIds(uint64_t n) {
    return allocate(boneIds, n);
}

float* BoneMesh::allocateBoneWeights(uint64_t n) {
    return allocate(boneWeights, n);
}

bool BoneMesh::hasBoneArrays() const {
    return holds(boneIds, kInfluencesPerVertex) && holds(boneWeights, kInfluencesPerVertex);
}

void BoneMesh::setOffsetMatrix(int boneId, const Matrix4x4& m) {
    if (boneId < 0 || boneId >= kMaxBones) {
        std::cerr << "BoneMesh error: bad boneId: " << boneId << std::endl;
        return;
    }
    if (offsetMatrices.size() <= static_cast<size_t>(boneId)) {
        // New slots take otherOffsets, so ids between the old size and boneId keep the matrix they
        // already had. Example: with two stored offsets, setting id 5 grows the list to six, fills
        // ids 2 to 4 with otherOffsets and raises numBones to 6.
        offsetMatrices.resize(static_cast<size_t>(boneId) + 1, otherOffsets);
    }
    offsetMatrices[static_cast<size_t>(boneId)] = m;
    if (numBones < boneId + 1) {
        numBones = static_cast<uint16_t>(boneId + 1);
    }
}

void BoneMesh::setBones(const Matrix4x4* bones) {
    boneMatrices = bones;
}

void BoneMesh::scale(const Vec3d& s) {
    Matrix4x4 factors;
    at(factors, 0, 0) = s.x;
    at(factors, 1, 1) = s.y;
    at(factors, 2, 2) = s.z;
    for (Matrix4x4& offset : offsetMatrices) {
        // Multiplying on the right scales the vertex before its offset applies, so the skinned
        // result scales while the stored positions stay as they are.
        offset = offset * factors;
    }
    // Ids with no stored offset follow the same scale through this shared matrix.
    otherOffsets = otherOffsets * factors;
}

BinaryData BoneMesh::getBinary() const {
    BinaryData b(kRecordType);
    if (!canWriteBinary()) {
        std::cerr << "BoneMesh error: cannot generate binary after initialization" << std::endl;
        return b;
    }
    b.appendData(Mesh::getBinary());
    // Without bone arrays the count is 0 and the ids and weights are left out;
    // numBones and the offsets follow in both cases, so the reader takes both forms.
    const bool arrays = hasBoneArrays();
    // Example: 100 vertices give a count of 400, then 400 ids and 400 weights.
    const uint64_t n = arrays ? kInfluencesPerVertex * numVertices : 0;
    put(b, n);
    if (arrays) {
        for (uint64_t i = 0; i < n; ++i) {
            put(b, boneIds[i]);
        }
        for (uint64_t i = 0; i < n; ++i) {
            put(b, boneWeights[i]);
        }
    }
    // numBones is written as a 16-bit count, which load reads back as uint16_t.
    put(b, numBones);
    for (int i = 0; i < numBones; ++i) {
        putMatrix(b, getOffsetMatrix(i));
    }
    return b;
}

bool BoneMesh::load(BinaryData& b) {
    b.rewind();
    BinaryData part;
    if (!b.readView(part)) {
        std::cerr << "BoneMesh error: load failed" << std::endl;
        b.rewind();
        return false;
    }
    if (!Mesh::load(part)) {
        b.rewind();
        return false;
    }
    bool ok = [&] {
        uint64_t n = 0;
        if (!get(b, n)) {
            return false;
        }
        // numVertices comes from the nested record that was just loaded.
        const uint64_t expected = kInfluencesPerVertex * numVertices;
        // A count of 0 stands for a mesh without bone arrays.
        if (n != expected && n != 0) {
            std::cerr << "BoneMesh error: expected " << expected << " but got " << n << std::endl;
            return false;
        }
        boneIds.reset();
        boneWeights.reset();
        // With zero vertices, empty arrays are still allocated; otherwise a count of 0 leaves both
        // arrays absent.
        if (n != 0 || expected == 0) {
            // Eight bytes per influence (four for the id, four for the weight) must remain before
            // either array is allocated.
            if (!recordio::fits(b, n, sizeof(int32_t) + sizeof(float))) {
                return false;
            }
            int32_t* ids = allocateBoneIds(n);
            float* weights = allocateBoneWeights(n);
            if (!recordio::getBlocks(b, ids, n, 1)) {
                return false;
            }
            // The shader holds 150 bone matrices; a larger id would read past them.
            for (uint64_t i = 0; i < n; ++i) {
                if (ids[i] >= kMaxBones) {
                    std::cerr << "BoneMesh error: bad boneId: " << ids[i] << std::endl;
                    return false;
                }
            }
            if (!recordio::getBlocks(b, weights, n, 1)) {
                return false;
            }
        }
        uint16_t count = 0;
        if (!get(b, count)) {
            return false;
        }
        if (count > kMaxBones) {
            std::cerr << "BoneMesh error: too many offset matrices: " << count << std::endl;
            return false;
        }
        if (!recordio::fits(b, count, kMatrixBytes)) {
            return false;
        }
        if (offsetMatrices.size() < count) {
            // Grows with otherOffsets as filler; the list is never shrunk here.
            offsetMatrices.resize(count, otherOffsets);
        }
        for (int i = 0; i < count; ++i) {
            if (!getMatrix(b, offsetMatrices[i])) {
                return false;
            }
        }
        numBones = count;
        return true;
    }();
    // A failed load drops the positions and both bone arrays.
    if (!ok) {
        std::cerr << "BoneMesh error: load failed" << std::endl;
        vertices.reset();
        boneIds.reset();
        boneWeights.reset();
    }
    b.rewind();
    return ok;
}

bool BoneMesh::equals(const BoneMesh& other) const {
    if (!Mesh::equals(other)) {
        return false;
    }
    const bool mine = boneIds && boneWeights;
    const bool theirs = other.boneIds && other.boneWeights;
    const uint64_t n = kInfluencesPerVertex * numVertices;
    // With zero vertices there are no bone entries, so presence is not compared.
    if (n != 0) {
        // Two meshes without bone arrays are alike in that respect.
        if (mine != theirs) {
            return false;
        }
        if (mine) {
            if (!hasBoneArrays() || !other.hasBoneArrays()) {
                return false;
            }
            for (uint64_t i = 0; i < n; ++i) {
                // Weights are compared with ==, so a NaN weight never matches, not even itself.
                if (boneIds[i] != other.boneIds[i] || !(boneWeights[i] == other.boneWeights[i])) {
                    return false;
                }
            }
        }
    }
    if (numBones != other.numBones) {
        return false;
    }
    for (int i = 0; i < numBones; ++i) {
        for (int k = 0; k < 16; ++k) {
            // getOffsetMatrix is used on both sides, so an id stored in one mesh and covered by
            // otherOffsets in the other still matches when the matrices are equal.
            if (!(getOffsetMatrix(i).values[k] == other.getOffsetMatrix(i).values[k])) {
                return false;
            }
        }
    }
    return true;
}
