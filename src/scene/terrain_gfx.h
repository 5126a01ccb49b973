#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/vec3d.h"

class Camera;
class Mesh;
class ShaderMgr;

// What a map hands its renderer: rows x cols grid points (x, height, z) in
// single precision at index r x cols + c, and one ground tile per square
// (row by row, cols - 1 per row).
struct TerrainGrid {
    std::vector<float> vertices;
    uint32_t rows = 0;
    uint32_t cols = 0;
    std::vector<uint16_t> tiles;
};

// A node's part of the grid: points r0..r1 x c0..c1 (inclusive) of a grid of
// rows x cols points, squares r0..r1 - 1 x c0..c1 - 1.
struct ChunkRange {
    int32_t rows;
    int32_t cols;
    uint32_t r0;
    uint32_t r1;
    uint32_t c0;
    uint32_t c1;
};

// The ground of one map: a single mesh holding every vertex of the map (six
// copies of each grid point, one per triangle using it, so texture
// coordinates and normals can differ per triangle) and a tree of chunks over
// the grid whose leaves own index buffers. Drawing walks the tree, drops
// chunks whose bounding sphere lies outside the view frustum and draws the
// visible leaves nearest first; no level of detail.
//
// buildTree, the culling walk and the accessors are headless; build,
// createVBOs, draw, clear and destroyVBOs touch GL (main thread). With the
// default chunk settings (edge 20 points, 8 children) a node is halved four
// times, so it gets up to 16 children.
class TerrainGfx {
public:
    // Tile atlas cells across and down.
    static constexpr int kAtlasCells = 13;
    static constexpr int32_t kTileImage = 503;
    static constexpr int32_t kTileNormalImage = 504;

    // An empty root: no mesh, no children, sphere at the origin, radius 0.
    TerrainGfx();
    ~TerrainGfx();
    TerrainGfx(const TerrainGfx&) = delete;
    TerrainGfx& operator=(const TerrainGfx&) = delete;

    // buildTree, then createVBOs.
    void build(const TerrainGrid& grid);
    // Clears, reads the chunk settings, makes the mesh and its vertices and
    // splits the root over the whole grid. No GL call.
    void buildTree(const TerrainGrid& grid);
    // Uploads the mesh and every leaf's indices (root only).
    void createVBOs();
    // Draws the tree; the root is called with parentInside false.
    void draw(Camera* camera, bool parentInside);
    // Deletes the children, the index arrays, the mesh's GL objects and the
    // index buffers; the mesh object stays.
    void clear();
    void destroyVBOs();

    // The culling walk of draw without drawing: calls leaf for every visible
    // leaf in drawing order (nearest first among siblings). planeTests, when
    // given, counts the sphere-against-plane tests made. A node with neither
    // indices nor children prints its error, as drawing does.
    void forEachVisibleLeaf(const Camera& camera, bool parentInside,
                            const std::function<void(const TerrainGfx&)>& leaf,
                            uint64_t* planeTests = nullptr) const;

    [[nodiscard]] const std::vector<std::unique_ptr<TerrainGfx>>& getChildren() const {
        return children;
    }
    [[nodiscard]] Mesh* getMesh() const { return mesh.get(); }
    [[nodiscard]] uint64_t getIndexCount() const { return indexCount; }
    [[nodiscard]] const std::vector<uint32_t>& getLeafIndices() const { return leafIndices; }
    [[nodiscard]] const ChunkRange& getRange() const { return range; }
    [[nodiscard]] const Vec3d& getCentre() const { return centre; }
    [[nodiscard]] double getRadius() const { return radius; }
    [[nodiscard]] uint32_t getIndexBuffer() const { return indexBuffer; }
    [[nodiscard]] bool isLeaf() const { return !leafIndices.empty() || indexBuffer != 0; }

    // The chunk settings of the last build (process-wide).
    [[nodiscard]] static uint64_t chunkMaxEdge();
    [[nodiscard]] static uint64_t chunkNumChildren();

private:
    TerrainGfx(float* vertices, float* rotMats);
    void buildVertices(const TerrainGrid& grid);
    void split(const ChunkRange& r);
    void buildLeafIndices();
    void createIndexBuffers();
    // Index of the vertex copy of point (r, c) in layer L.
    [[nodiscard]] uint32_t vertexOf(uint32_t layer, uint32_t r, uint32_t c) const;

    std::vector<std::unique_ptr<TerrainGfx>> children;
    std::unique_ptr<Mesh> mesh;
    uint32_t indexBuffer = 0;
    ShaderMgr* shaderMgr;
    uint64_t indexCount = 0;
    std::vector<uint32_t> leafIndices;
    // Borrowed from the mesh while building; null afterwards.
    float* groundVertices = nullptr;
    float* normalRotMats = nullptr;
    uint32_t rows = 0;
    uint32_t cols = 0;
    ChunkRange range{0, 0, 0, 0, 0, 0};
    Vec3d centre;
    double radius = 0.0;
};
