#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "core/matrix4x4.h"
#include "core/vec3d.h"

class ArrayArena;
class Mesh;

// The shared, drawable 3D object (record type 6): an ordered list of owned
// meshes, plain or skinned, and one RGBA colour. Loaded on any thread; GL work
// (initialize, terminate, draw, destroying an initialised model) on the main thread.
class Model {
public:
    static constexpr uint32_t kRecordType = 6;
    using Colour = std::array<float, 4>;

    explicit Model(bool development);
    // A model of one mesh, which it takes over.
    Model(Mesh* mesh, bool development);
    // Terminates and deletes every mesh.
    virtual ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    virtual void initialize();
    virtual void terminate();
    // Pushes the colour stack and sets the model's colour.
    virtual void setupDraw();
    virtual void draw();
    // Pops the colour stack.
    virtual void endDraw();
    virtual void translate(const Vec3d& t);
    virtual void rotateX(double degrees);
    virtual void rotateY(double degrees);
    virtual void rotateZ(double degrees);
    virtual void scale(const Vec3d& s);
    [[nodiscard]] virtual Colour getColour() const { return colour; }
    // GL texture of mesh i; 0 past the end.
    [[nodiscard]] virtual uint32_t getMeshTexture(uint64_t i) const;
    // The 150 bone matrices of a skeletal model; none here.
    [[nodiscard]] virtual Matrix4x4* getBones() { return nullptr; }
    virtual void setColour(const Colour& c) { colour = c; }
    // Writes the GL texture into every mesh, without an image lookup.
    virtual void setTexture(uint32_t texture);
    virtual void setBones(const Matrix4x4* bones);
    virtual void removeMesh(uint64_t i);
    // Appends the mesh and takes ownership of it.
    virtual void addMesh(Mesh* mesh);
    virtual void drawBacksideMesh(uint64_t i);
    [[nodiscard]] virtual BinaryData getBinary() const;
    virtual bool load(BinaryData& b);
    // Writes the record compressed; false, without touching the file, when a
    // mesh can no longer write its record.
    virtual bool saveToFile(const std::string& fileName) const;
    // Same meshes in the same order; the colours are not compared.
    [[nodiscard]] virtual bool equals(const Model& other) const;
    // A new plain mesh with the model's development flag, added and returned.
    virtual Mesh* createMesh();
    // False when a mesh (or, in a derived model, other data) cannot be written any more.
    [[nodiscard]] virtual bool canWriteBinary() const;

    // The arena the meshes' arrays are loaded into (see Mesh::setArrayArena),
    // for the meshes now held and those a load makes; null for none.
    void setArrayArena(ArrayArena* source);

    void setShadowMatrix(const Matrix4x4& m);
    // The first mesh's shadow degrade; 0 without meshes.
    [[nodiscard]] float getShadowDegrade() const;
    void setShadowDegrade(float degrade);

    [[nodiscard]] bool isDevelopment() const { return development; }
    [[nodiscard]] bool isInitialized() const { return initialized; }
    [[nodiscard]] uint64_t numMeshes() const { return meshes.size(); }
    // Mesh i, or null past the end.
    [[nodiscard]] Mesh* getMesh(uint64_t i) const;

protected:
    bool development;
    bool initialized = false;
    Colour colour{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<std::unique_ptr<Mesh>> meshes;
    ArrayArena* arena = nullptr;
};
