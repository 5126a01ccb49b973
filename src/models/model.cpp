/*
 * Holds an ordered list of owned meshes and one RGBA colour, and passes each draw, transform,
 * texture, bone and shadow call to every mesh in list order. load rebuilds the list from a record
 * made of a mesh count, one nested record per mesh and four colour floats; getBinary writes that
 * same layout. The arena set on the model reaches the meshes it holds and each mesh a load
 * creates. terminate and the destructor both release every mesh's GL objects.
 */
#include "models/model.h"

#include <iostream>

#include "models/bone_mesh.h"
#include "models/mesh.h"
#include "models/record_io.h"

using recordio::get;
using recordio::put;

Model::Model(bool isDevelopment) : development(isDevelopment) {}

Model::Model(Mesh* mesh, bool isDevelopment) : development(isDevelopment) {
    meshes.emplace_back(mesh);
}

// Each mesh's GL objects are released before the unique_ptrs delete the meshes.
Model::~Model() {
    for (auto& mesh : meshes) {
        mesh->terminate();
    }
}

// Once set, the flag makes later calls do nothing, even after meshes are added. After terminate
// clears it, a plain Mesh still counts as initialised and skips its own work.
void Model::initialize() {
    if (initialized) {
        return;
    }
    for (auto& mesh : meshes) {
        mesh->initialize();
    }
    initialized = true;
}

void Model::terminate() {
    initialized = false;
    for (auto& mesh : meshes) {
        mesh->terminate();
    }
}

// setupDraw and endDraw bracket the meshes, so every mesh draws under the model's colour.
void Model::draw() {
    setupDraw();
    for (auto& mesh : meshes) {
        mesh->draw();
    }
    endDraw();
}

void Model::translate(const Vec3d& t) {
    for (auto& mesh : meshes) {
        mesh->translate(t);
    }
}

void Model::rotateX(double degrees) {
    for (auto& mesh : meshes) {
        mesh->rotateX(degrees);
    }
}

void Model::rotateY(double degrees) {
    for (auto& mesh : meshes) {
        mesh->rotateY(degrees);
    }
}

void Model::rotateZ(double degrees) {
    for (auto& mesh : meshes) {
        mesh->rotateZ(degrees);
    }
}

void Model::scale(const Vec3d& s) {
    for (auto& mesh : meshes) {
        mesh->scale(s);
    }
}

uint32_t Model::getMeshTexture(uint64_t i) const {
    return i < meshes.size() ? meshes[i]->getTexture() : 0;
}

void Model::setTexture(uint32_t texture) {
    for (auto& mesh : meshes) {
        mesh->setTexture(texture);
    }
}

void Model::setBones(const Matrix4x4* bones) {
    for (auto& mesh : meshes) {
        mesh->setBones(bones);
    }
}

void Model::removeMesh(uint64_t i) {
    if (i >= meshes.size()) {
        std::cerr << "Model error: removeMesh idx " << i << " out of range" << std::endl;
        return;
    }
    // Erasing deletes the mesh through its unique_ptr without calling terminate on it.
    meshes.erase(meshes.begin() + static_cast<std::ptrdiff_t>(i));
}

void Model::addMesh(Mesh* mesh) {
    meshes.emplace_back(mesh);
}

void Model::drawBacksideMesh(uint64_t i) {
    if (i >= meshes.size()) {
        std::cerr << "Model error: drawBacksideMesh idx " << i << " out of range" << std::endl;
        return;
    }
    meshes[i]->setDrawBackside(true);
}

Mesh* Model::createMesh() {
    auto* mesh = new Mesh(development);
    addMesh(mesh);
    return mesh;
}

Mesh* Model::getMesh(uint64_t i) const {
    return i < meshes.size() ? meshes[i].get() : nullptr;
}

void Model::setArrayArena(ArrayArena* source) {
    arena = source;
    for (auto& mesh : meshes) {
        mesh->setArrayArena(source);
    }
}

void Model::setShadowMatrix(const Matrix4x4& m) {
    for (auto& mesh : meshes) {
        mesh->setShadowMatrix(m);
    }
}

float Model::getShadowDegrade() const {
    return meshes.empty() ? 0.0f : meshes.front()->getShadowDegrade();
}

void Model::setShadowDegrade(float degrade) {
    for (auto& mesh : meshes) {
        mesh->setShadowDegrade(degrade);
    }
}

bool Model::canWriteBinary() const {
    for (const auto& mesh : meshes) {
        if (!mesh->canWriteBinary()) {
            return false;
        }
    }
    return true;
}

BinaryData Model::getBinary() const {
    BinaryData b(kRecordType);
    // Layout: a uint64 count, each mesh's record, then four colour floats in RGBA order. Two
    // meshes give count 2, two nested records and 16 bytes of colour.
    put(b, static_cast<uint64_t>(meshes.size()));
    for (const auto& mesh : meshes) {
        b.appendData(mesh->getBinary());
    }
    for (float component : colour) {
        put(b, component);
    }
    return b;
}

bool Model::saveToFile(const std::string& fileName) const {
    // The record is built before the check and simply discarded when a mesh has freed its arrays.
    const BinaryData record = getBinary();
    if (!canWriteBinary()) {
        std::cerr << "Model error: not saved, a mesh has no data to write: " << fileName
                  << std::endl;
        return false;
    }
    return record.save(fileName, true);
}

bool Model::load(BinaryData& b) {
    // Reading always starts at the front. The old meshes are deleted before any read, so a failed
    // load keeps only the meshes read before the failure.
    b.rewind();
    meshes.clear();
    bool ok = [&] {
        uint64_t count = 0;
        // Every nested mesh record needs at least its 16-byte header.
        if (!get(b, count) || !recordio::fits(b, count, BinaryData::kHeaderSize)) {
            return false;
        }
        for (uint64_t i = 0; i < count; ++i) {
            BinaryData nested;
            // Each nested record's header type picks the class: BoneMesh's type gives a BoneMesh,
            // and any other type gives a plain Mesh.
            if (!b.readView(nested)) {
                return false;
            }
            std::unique_ptr<Mesh> mesh;
            if (nested.getType() == BoneMesh::kRecordType) {
                mesh = std::make_unique<BoneMesh>(development);
            } else {
                mesh = std::make_unique<Mesh>(development);
            }
            // Set before load, so the mesh's arrays are carved from the model's arena.
            mesh->setArrayArena(arena);
            if (!mesh->load(nested)) {
                std::cerr << "Model error: mesh load failed" << std::endl;
                return false;
            }
            meshes.push_back(std::move(mesh));
        }
        // The colour's reads are not checked: a record that ends before it keeps the current
        // colour.
        for (float& component : colour) {
            float value = 0.0f;
            if (get(b, value)) {
                component = value;
            }
        }
        // Trailing bytes after the colour make the load fail, though the meshes read stay in
        // place.
        return b.bytesLeft() == 0;
    }();
    if (!ok) {
        // The extra message appears only when bytes remain; a short read gives just the general
        // one.
        if (b.bytesLeft() > 0) {
            std::cerr << "Model error: binary remaining after finished load: " << b.size()
                      << std::endl;
        }
        std::cerr << "Model error: load failed" << std::endl;
    }
    // Rewound again so the caller can reread the record.
    b.rewind();
    return ok;
}

bool Model::equals(const Model& other) const {
    if (meshes.size() != other.meshes.size()) {
        return false;
    }
    // Compared pairwise in order, so the same meshes in another order are unequal.
    for (size_t i = 0; i < meshes.size(); ++i) {
        if (!meshes[i]->equals(*other.meshes[i])) {
            return false;
        }
    }
    return true;
}
