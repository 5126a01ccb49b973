/*
 * Holds one skeleton bone: its id, channel key, local and inverse bind matrices, and the indices
 * of the meshes it affects. Its record is written and read in one fixed order: id as a signed
 * 64-bit value, channel key, the two matrices, the index count, then the indices. update must run
 * on a parent before its children, because a child's world matrix is built from the parent's.
 */
#include "models/bone.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "models/record_io.h"

using recordio::fits;
using recordio::get;
using recordio::getMatrix;
using recordio::put;
using recordio::putMatrix;

namespace {

// Stored matrices of two bones closer than this per element are equal.
constexpr double kMatrixTolerance = 1e-7;

bool closeMatrices(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 16; ++i) {
        // The negated <= makes a NaN element count as unequal.
        if (!(std::abs(a.values[i] - b.values[i]) <= kMatrixTolerance)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Same length and every entry of each list found in the other, ignoring order. Duplicates are
// matched loosely: {1,1,2} and {1,2,2} compare equal.
bool sameIndexEntries(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    auto inOther = [](const std::vector<uint64_t>& from, const std::vector<uint64_t>& in) {
        return std::all_of(from.begin(), from.end(), [&](uint64_t v) {
            return std::find(in.begin(), in.end(), v) != in.end();
        });
    };
    return inOther(a, b) && inOther(b, a);
}

// Drops every occurrence of index and moves higher indices down by one: removing 2 from {0,2,3}
// gives {0,2}.
void removeMeshIndex(std::vector<uint64_t>& indices, uint64_t index) {
    std::vector<uint64_t> kept;
    kept.reserve(indices.size());
    for (uint64_t v : indices) {
        if (v == index) {
            continue;
        }
        kept.push_back(v > index ? v - 1 : v);
    }
    indices = std::move(kept);
}

void Bone::update(const Matrix4x4& local) {
    if (parent != nullptr) {
        worldMatrix = parent->worldMatrix * local;
    } else {
        worldMatrix = local;
    }
    // The skinning matrix applies the inverse bind matrix to the world matrix.
    skinMatrix = globalInverse * worldMatrix;
}

void Bone::removeMesh(uint64_t index) {
    removeMeshIndex(meshIndices, index);
}

BinaryData Bone::getBinary() const {
    BinaryData b(kRecordType);
    put(b, static_cast<int64_t>(boneId));
    put(b, channelKey);
    putMatrix(b, localMatrix);
    putMatrix(b, globalInverse);
    put(b, static_cast<uint64_t>(meshIndices.size()));
    for (uint64_t index : meshIndices) {
        put(b, index);
    }
    return b;
}

bool Bone::load(BinaryData& b) {
    b.rewind();
    meshIndices.clear();
    bool ok = [&] {
        int64_t id = 0;
        uint64_t count = 0;
        if (!get(b, id)) {
            return false;
        }
        // Keeps the low 32 bits of the stored value as a signed id.
        boneId = static_cast<int32_t>(static_cast<uint32_t>(id));
        if (boneId >= kMaxBoneIds) {
            // The shader holds 150 bone matrices; a larger id would write past them.
            std::cerr << "Bone error: bad boneId: " << boneId << std::endl;
            return false;
        }
        if (!get(b, channelKey) || !getMatrix(b, localMatrix) || !getMatrix(b, globalInverse) ||
            !get(b, count) || !fits(b, count, sizeof(uint64_t))) {
            return false;
        }
        meshIndices.reserve(count);
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t index = 0;
            if (!get(b, index)) {
                return false;
            }
            meshIndices.push_back(index);
        }
        return true;
    }();
    if (!ok) {
        std::cerr << "Bone error: load failed" << std::endl;
    }
    // Rewound on success and on failure alike, so the same buffer can be read again.
    b.rewind();
    return ok;
}

bool Bone::equals(const Bone& other) const {
    return boneId == other.boneId && channelKey == other.channelKey &&
           closeMatrices(localMatrix, other.localMatrix) &&
           closeMatrices(globalInverse, other.globalInverse) &&
           sameIndexEntries(meshIndices, other.meshIndices);
}
