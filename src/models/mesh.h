#pragma once

#include <cstdint>

#include "core/binary_data.h"
#include "core/matrix4x4.h"
#include "core/vec3d.h"
#include "models/array_arena.h"

class ShaderMgr;

// A static triangle mesh (record type 1): CPU arrays of positions, normals,
// texture coordinates, per-vertex normal-rotation matrices and triangle
// indices; a texture and an optional normal map from the image table; the
// shadow data it draws with; and the GL objects made from the arrays.
// Constructors, loading, transforms and equality make no GL call and run on
// any thread; initialize, the draw sequence, terminate and the destroy
// operations run on the main thread with the GL context current.
class Mesh {
public:
    static constexpr uint32_t kRecordType = 1;
    // Image 132 is the empty image: no texture, or no normal map.
    static constexpr int32_t kNoImage = 132;
    static constexpr int32_t kDefaultShader = 2;

    explicit Mesh(bool development);
    virtual ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Makes the GL objects once; a non-development mesh then frees its CPU arrays.
    virtual void initialize();
    // Releases the GL objects for good; the mesh stays marked as initialised.
    virtual void terminate();
    virtual void setupDraw();
    // setupDraw, the indexed triangles, endDraw.
    virtual void draw();
    virtual void endDraw();
    // Transforms baked into the positions (degrees for the rotations).
    virtual void translate(const Vec3d& t);
    virtual void rotateX(double degrees);
    virtual void rotateY(double degrees);
    virtual void rotateZ(double degrees);
    virtual void scale(const Vec3d& s);
    // Only skinned meshes use bone matrices.
    virtual void setBones(const Matrix4x4* bones);
    // An empty record once a non-development mesh has freed its arrays.
    [[nodiscard]] virtual BinaryData getBinary() const;
    // True when every field was read; the header type is not checked.
    virtual bool load(BinaryData& b);
    // Equal counts, image ids and geometry.
    [[nodiscard]] virtual bool equals(const Mesh& other) const;
    virtual void destroyVBOs();

    void createVBOs();
    void destroyVAOs();

    // Arrays loaded or allocated while an arena is set are carved from it;
    // null (the default) gives each array an allocation of its own. The
    // arena must outlive the calls made while it is set, not the arrays.
    void setArrayArena(ArrayArena* source) { arena = source; }

    // Building from code: each returns the new array for the caller to fill.
    float* allocateVertices(uint64_t n);
    float* allocateNormals(uint64_t n);
    float* allocateTexCoords(uint64_t n);
    float* allocateNormalRotMats(uint64_t n);
    uint32_t* allocateIndices(uint64_t n);

    void setImage(int32_t id) { imageId = id; }
    void setNormalImage(int32_t id) { normalImageId = id; }
    void setShadowMatrix(const Matrix4x4& m) { depthBiasMatrix = m; }
    // Position i; (0, 0, 0) with a printed line when there is none.
    [[nodiscard]] Vec3d getVertex(uint64_t i) const;

    // False once a non-development mesh has given its arrays up to the GPU:
    // its record writer then refuses.
    [[nodiscard]] bool canWriteBinary() const { return development || !initialized; }

    [[nodiscard]] bool isDevelopment() const { return development; }
    [[nodiscard]] bool isInitialized() const { return initialized; }
    [[nodiscard]] int32_t getShaderNum() const { return shaderNum; }
    // Owners choose the program before initialize.
    void setShaderNum(int32_t num) { shaderNum = num; }
    [[nodiscard]] uint64_t getNumVertices() const { return numVertices; }
    [[nodiscard]] uint64_t getNumIndices() const { return numIndices; }
    [[nodiscard]] int32_t getImageId() const { return imageId; }
    [[nodiscard]] int32_t getNormalImageId() const { return normalImageId; }
    [[nodiscard]] bool getDrawBackside() const { return drawBackside; }
    void setDrawBackside(bool on) { drawBackside = on; }
    [[nodiscard]] uint32_t getTexture() const { return texture; }
    // Overrides the texture without an image lookup.
    void setTexture(uint32_t tex) { texture = tex; }
    [[nodiscard]] float getShadowDegrade() const { return shadowDegrade; }
    void setShadowDegrade(float degrade) { shadowDegrade = degrade; }
    [[nodiscard]] const Matrix4x4& getDepthBiasMatrix() const { return depthBiasMatrix; }
    [[nodiscard]] uint32_t getVao() const { return vao; }
    // CPU arrays, null when absent.
    [[nodiscard]] const float* getVertices() const { return data(vertices); }
    [[nodiscard]] const float* getNormals() const { return data(normals); }
    [[nodiscard]] const float* getTexCoords() const { return data(texCoords); }
    [[nodiscard]] const float* getNormalRotMats() const { return data(normalRotMats); }
    [[nodiscard]] const uint32_t* getIndices() const { return data(indices); }

protected:
    template <typename T>
    static const T* data(const MeshArray<T>& a) {
        return a ? a.data() : nullptr;
    }
    // Present and holding `entries` values for each of the numVertices vertices.
    template <typename T>
    bool holds(const MeshArray<T>& a, uint64_t entries) const {
        return a && a.size() >= numVertices * entries;
    }
    // Replaces the array by one of n values (from the arena when one is set,
    // else zeroed) and returns them.
    template <typename T>
    T* allocate(MeshArray<T>& array, uint64_t n) {
        array = arena != nullptr ? arena->take<T>(n) : ownArray<T>(n);
        return array.data();
    }
    // Replaces every position p by m x (p, 1), then rebuilds through the
    // record so a skinned mesh keeps its own data.
    void transform(const Matrix4x4& m);
    void freeCpuArrays();

    bool development;
    bool initialized = false;
    ShaderMgr* renderer = nullptr;
    uint32_t program = 0;
    uint32_t vao = 0;
    int32_t shaderNum = kDefaultShader;
    ArrayArena* arena = nullptr;
    MeshArray<float> vertices;       // x, y, z per vertex
    MeshArray<float> normals;        // x, y, z per vertex
    MeshArray<float> texCoords;      // u, v per vertex
    MeshArray<float> normalRotMats;  // 16 per vertex, column after column
    MeshArray<uint32_t> indices;     // three per triangle
    uint64_t numVertices = 0;
    uint64_t numIndices = 0;
    int32_t imageId = kNoImage;
    int32_t normalImageId = kNoImage;
    bool drawBackside = false;
    uint32_t positionBuffer = 0;
    uint32_t normalBuffer = 0;
    uint32_t texCoordBuffer = 0;
    uint32_t normalRotBuffer = 0;
    uint32_t indexBuffer = 0;
    uint32_t texture = 0;
    uint32_t normalTexture = 0;
    int32_t samplerLoc = 0;
    int32_t normalSamplerLoc = 0;
    int32_t depthBiasLoc = 0;
    int32_t nearLoc = 0;
    int32_t farLoc = 0;
    int32_t degradeLoc = 0;
    float shadowDegrade;
    Matrix4x4 depthBiasMatrix;
    int32_t savedShader = 0;
};
