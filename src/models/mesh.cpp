/*
 * Holds a mesh's CPU arrays and moves them between memory and the binary record. The record
 * carries a backside flag, the image id, four 64-bit counts for positions, normals, texture
 * coordinates and indices, then those arrays in that order. getBinary writes it, and load reads it
 * back, checking every count against the bytes left before allocating. The geometric edits all go
 * through transform, which bakes a matrix into the positions, runs the virtual getBinary and load
 * over the mesh, and rebuilds GL objects when the mesh had them.
 */
#include "models/mesh.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "core/config_mgr.h"
#include "models/bone_evaluation.h"
#include "models/record_io.h"

using recordio::at;
using recordio::get;
using recordio::put;

namespace {

// Bytes per entry: three floats per position or normal, two per texture coordinate, one 32-bit
// index.
constexpr uint64_t kPositionBytes = 12;
constexpr uint64_t kTexCoordBytes = 8;
constexpr uint64_t kIndexBytes = 4;

float configuredShadowDegrade() {
    const std::string text = ConfigMgr::getInstance()->getValue(ConfigKey::SHADOW_DEGRADE);
    // Text that is not a number gives 0.
    return std::strtof(text.c_str(), nullptr);
}

}  // namespace

Mesh::Mesh(bool isDevelopment)
    : development(isDevelopment), shadowDegrade(configuredShadowDegrade()) {}

Mesh::~Mesh() {
    // Both release only GL objects that exist, so a mesh that never met GL makes no GL call.
    Mesh::destroyVBOs();
    destroyVAOs();
}

// The counts stay as they were; only the arrays go.
void Mesh::freeCpuArrays() {
    vertices.reset();
    normals.reset();
    texCoords.reset();
    normalRotMats.reset();
    indices.reset();
}

float* Mesh::allocateVertices(uint64_t n) {
    // Only positions set the vertex count; the other per-vertex allocators take it as given.
    numVertices = n;
    return allocate(vertices, n * 3);
}

float* Mesh::allocateNormals(uint64_t n) {
    return allocate(normals, n * 3);
}

float* Mesh::allocateTexCoords(uint64_t n) {
    return allocate(texCoords, n * 2);
}

float* Mesh::allocateNormalRotMats(uint64_t n) {
    // A mismatch is only reported; the array is still allocated for n matrices of 16 floats.
    if (n != numVertices) {
        std::cerr << "error: " << numVertices << " vertices but only " << n << " normalRotMats"
                  << std::endl;
    }
    return allocate(normalRotMats, n * 16);
}

uint32_t* Mesh::allocateIndices(uint64_t n) {
    numIndices = n;
    return allocate(indices, n);
}

Vec3d Mesh::getVertex(uint64_t i) const {
    if (!vertices || i >= numVertices || (i + 1) * 3 > vertices.size()) {
        std::cerr << "Mesh error: " << i << " greater than num vertices " << numVertices
                  << std::endl;
        // When i is out of range or the array is too short, the result is a default Vec3d after
        // the message.
        return {};
    }
    const float* p = vertices.data() + i * 3;
    return {p[0], p[1], p[2]};
}

// A plain mesh has no bones to take.
void Mesh::setBones(const Matrix4x4* /*bones*/) {}

void Mesh::translate(const Vec3d& t) {
    transform(translationMatrix(t));
}

void Mesh::rotateX(double degrees) {
    transform(axisRotationMatrix(0, degrees));
}
void Mesh::rotateY(double degrees) {
    transform(axisRotationMatrix(1, degrees));
}
void Mesh::rotateZ(double degrees) {
    transform(axisRotationMatrix(2, degrees));
}

void Mesh::scale(const Vec3d& s) {
    transform(scaleMatrix(s));
}

void Mesh::transform(const Matrix4x4& m) {
    if (!development && initialized) {
        std::cerr << "Mesh error: cannot transform initialized model outside development"
                  << std::endl;
        return;
    }
    if (holds(vertices, 3)) {
        for (uint64_t i = 0; i < numVertices; ++i) {
            float* p = vertices.data() + i * 3;
            const double x = p[0];
            const double y = p[1];
            const double z = p[2];
            for (int r = 0; r < 3; ++r) {
                // Each position is a point, so the fourth column adds the translation; normals are
                // not touched here. Example: translation (1, 2, 3) moves (0, 0, 0) to (1, 2, 3).
                p[r] = static_cast<float>(at(m, r, 0) * x + at(m, r, 1) * y + at(m, r, 2) * z +
                                          at(m, r, 3));
            }
        }
    }
    // load clears initialized, so whether GL objects must be rebuilt is read before it runs.
    const bool wasInitialized = initialized;
    // getBinary and load are virtual, so a derived mesh rebuilds its whole record, not only the
    // Mesh part.
    BinaryData record = getBinary();
    load(record);
    if (wasInitialized) {
        // The rebuilt mesh gets fresh GL objects; the old ones go first.
        destroyVBOs();
        destroyVAOs();
        initialize();
    }
}

BinaryData Mesh::getBinary() const {
    BinaryData b(kRecordType);
    if (!canWriteBinary()) {
        std::cerr << "Mesh error: cannot generate binary after initialization" << std::endl;
        return b;
    }
    // An array that is missing is written with a count of 0 so the record stays readable.
    const bool hasNormals = holds(normals, 3);
    const bool hasTexCoords = holds(texCoords, 2);
    put(b, static_cast<uint8_t>(drawBackside ? 1 : 0));
    put(b, static_cast<uint16_t>(imageId));
    put(b, numVertices);
    // Example: four vertices with normals but no texture coordinates write counts 4, 4 and 0 for
    // positions, normals and texture coordinates.
    put(b, hasNormals || numVertices == 0 ? numVertices : uint64_t{0});
    put(b, hasTexCoords || numVertices == 0 ? numVertices : uint64_t{0});
    put(b, numIndices);
    if (numVertices != 0) {
        if (holds(vertices, 3)) {
            for (uint64_t i = 0; i < numVertices; ++i) {
                // Each position is written as 12 raw bytes, its three floats together.
                b.appendNumber(vertices.data() + i * 3, kPositionBytes);
            }
        } else {
            std::cerr << "error 54: vertices is null" << std::endl;
        }
        if (hasNormals) {
            for (uint64_t i = 0; i < numVertices; ++i) {
                b.appendNumber(normals.data() + i * 3, kPositionBytes);
            }
        } else {
            std::cerr << "error 55: normals is null" << std::endl;
        }
        if (hasTexCoords) {
            for (uint64_t i = 0; i < numVertices; ++i) {
                b.appendNumber(texCoords.data() + i * 2, kTexCoordBytes);
            }
        } else {
            std::cerr << "error 56: texCoords is null" << std::endl;
        }
    }
    if (numIndices != 0) {
        if (indices && indices.size() >= numIndices) {
            for (uint64_t i = 0; i < numIndices; ++i) {
                put(b, indices[i]);
            }
        } else {
            std::cerr << "error 57: indices is null" << std::endl;
        }
    }
    return b;
}

bool Mesh::load(BinaryData& b) {
    b.rewind();
    bool ok = [&] {
        uint8_t backside = 0;
        uint16_t image = 0;
        // Set before reading, so a record cut short after the flag leaves no image.
        imageId = kNoImage;
        if (!get(b, backside)) {
            return false;
        }
        drawBackside = backside == 1;
        if (!get(b, image)) {
            return false;
        }
        imageId = image;
        uint64_t nVertices = 0;
        uint64_t nNormals = 0;
        uint64_t nTexCoords = 0;
        uint64_t nIndices = 0;
        if (!get(b, nVertices) || !get(b, nNormals) || !get(b, nTexCoords) || !get(b, nIndices)) {
            return false;
        }
        // The old arrays go before validation, so a record rejected by the checks below leaves an
        // empty mesh with zero counts.
        numVertices = 0;
        numIndices = 0;
        vertices.reset();
        normals.reset();
        texCoords.reset();
        indices.reset();
        // Each per-vertex array has one entry per vertex or is absent.
        if ((nNormals != 0 && nNormals != nVertices) ||
            (nTexCoords != 0 && nTexCoords != nVertices)) {
            std::cerr << "Mesh error: " << nNormals << " normals and " << nTexCoords
                      << " texture coordinates for " << nVertices << " vertices" << std::endl;
            return false;
        }
        // Every count must be backed by the bytes left before anything is allocated.
        uint64_t left = b.bytesLeft();
        for (const auto& [count, bytes] :
             {std::pair{nVertices, kPositionBytes}, std::pair{nNormals, kPositionBytes},
              std::pair{nTexCoords, kTexCoordBytes}, std::pair{nIndices, kIndexBytes}}) {
            // Dividing instead of multiplying keeps a huge count from overflowing. Example: 10
            // positions, 10 normals, no texture coordinates and 30 indices need 120 + 120 + 0 +
            // 120 = 360 bytes.
            if (count > left / bytes) {
                return false;
            }
            left -= count * bytes;
        }
        numVertices = nVertices;
        numIndices = nIndices;
        // Each array is allocated once and decoded in one pass.
        auto readArray = [&](auto& array, uint64_t count, uint64_t width) {
            // Entries are four bytes each: a position is 3 of them, a texture coordinate 2, an
            // index 1.
            const uint64_t perEntry = width / 4;
            return count == 0 ||
                   recordio::getBlocks(b, allocate(array, count * perEntry), count, perEntry);
        };
        return readArray(vertices, nVertices, kPositionBytes) &&
               readArray(normals, nNormals, kPositionBytes) &&
               readArray(texCoords, nTexCoords, kTexCoordBytes) &&
               readArray(indices, nIndices, kIndexBytes);
    }();
    // Set whether or not the load succeeded, so a loaded mesh counts as not initialised.
    initialized = false;
    b.rewind();
    return ok;
}

bool Mesh::equals(const Mesh& other) const {
    if (numVertices != other.numVertices || numIndices != other.numIndices ||
        imageId != other.imageId || normalImageId != other.normalImageId) {
        return false;
    }
    // A mesh with an array and one without it never match, even when the counts agree.
    const auto bothOrNeither = [](const auto& a, const auto& b) {
        return static_cast<bool>(a) == static_cast<bool>(b);
    };
    if (!bothOrNeither(vertices, other.vertices) || !bothOrNeither(normals, other.normals) ||
        !bothOrNeither(texCoords, other.texCoords) ||
        !bothOrNeither(normalRotMats, other.normalRotMats) ||
        !bothOrNeither(indices, other.indices)) {
        return false;
    }
    // Compares `entries` floats of vertex i; a shorter array than the vertex count never matches.
    auto sameFloats = [&](const MeshArray<float>& a, const MeshArray<float>& b, uint64_t i,
                          uint64_t entries) {
        if (!a) {
            // Presence already matched above, so both arrays are absent here.
            return true;
        }
        if (a.size() < (i + 1) * entries || b.size() < (i + 1) * entries) {
            return false;
        }
        for (uint64_t k = i * entries; k < (i + 1) * entries; ++k) {
            // Floats are compared with ==, so a NaN never matches and 0 equals -0.
            if (!(a[k] == b[k])) {
                return false;
            }
        }
        return true;
    };
    if (numVertices != 0) {
        // A nonzero vertex count with no positions never matches.
        if (!vertices) {
            return false;
        }
        for (uint64_t i = 0; i < numVertices; ++i) {
            if (!sameFloats(vertices, other.vertices, i, 3) ||
                !sameFloats(normalRotMats, other.normalRotMats, i, 16) ||
                !sameFloats(normals, other.normals, i, 3) ||
                !sameFloats(texCoords, other.texCoords, i, 2)) {
                return false;
            }
        }
    }
    if (numIndices != 0) {
        // Both index arrays must hold numIndices entries before they are compared.
        if (!indices || indices.size() < numIndices || other.indices.size() < numIndices) {
            return false;
        }
        for (uint64_t i = 0; i < numIndices; ++i) {
            if (indices[i] != other.indices[i]) {
                return false;
            }
        }
    }
    return true;
}
