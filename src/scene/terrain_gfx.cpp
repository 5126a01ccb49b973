/*
 * Turns a map grid into a chunked ground mesh with per-triangle texture coordinates and normals.
 * buildTree reads the chunk settings and makes the mesh. buildVertices writes six copies of every
 * point and gives each square's two triangles their own copies with atlas coordinates. split then
 * cuts the grid recursively into a tree of nodes, each with a bounding sphere; leaves store index
 * lists and write a normal rotation matrix per triangle corner. The vertex and matrix pointers of
 * the root's mesh are passed to the children only while building and are nulled afterwards.
 * forEachVisibleLeaf culls the tree against the camera planes, nearest siblings first.
 */
#include "scene/terrain_gfx.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "core/config_mgr.h"
#include "core/matrix4x4.h"
#include "gfx/camera.h"
#include "gfx/shader_mgr.h"
#include "models/mesh.h"

namespace {

// These values are shared by every instance. Each buildTree overwrites them, and split reads them
// during that build.
uint64_t maxEdge = 20;
uint64_t numChildren = 8;

// Read once per process: the texel insets that keep a tile's neighbours in
// the atlas from bleeding into it.
struct TileInsets {
    double plus;
    double minus;
};

// The static local is built on the first call only. A setting that strtod cannot parse becomes 0,
// which means no inset.
const TileInsets& tileInsets() {
    static const TileInsets insets = [] {
        ConfigMgr* config = ConfigMgr::getInstance();
        return TileInsets{
            std::strtod(config->getValue(ConfigKey::TRN_TILE_PIXEL_PLUS_BUFFER).c_str(), nullptr),
            std::strtod(config->getValue(ConfigKey::TRN_TILE_PIXEL_MINUS_BUFFER).c_str(), nullptr)};
    }();
    return insets;
}

// v & (v - 1) clears the lowest set bit, so the result is zero only for a single bit: 8 & 7 = 0,
// but 6 & 5 = 4. Zero and negative values fail the first test.
bool isPowerOfTwo(long long v) {
    return v > 0 && (v & (v - 1)) == 0;
}

// The bounds are inclusive: points 0..19 give 20.
uint32_t pointsAlong(uint32_t lo, uint32_t hi) {
    return hi - lo + 1;
}

// One halving: rows are cut when there are more rows than columns, else
// (ties too) columns; both halves keep the cut line.
void halve(const ChunkRange& r, ChunkRange& first, ChunkRange& second) {
    first = r;
    second = r;
    const uint32_t rowsIn = pointsAlong(r.r0, r.r1);
    const uint32_t colsIn = pointsAlong(r.c0, r.c1);
    if (rowsIn > colsIn) {
        // For rows 0..39 (40 points) the cut is at 20, so the first half is 0..20 and the second
        // is 20..39. Both halves keep row 20, so no square is lost between them.
        const uint32_t cut = r.r0 + rowsIn / 2;
        first.r1 = cut;
        second.r0 = cut;
    } else {
        const uint32_t cut = r.c0 + colsIn / 2;
        first.c1 = cut;
        second.c0 = cut;
    }
}

}  // namespace

uint64_t TerrainGfx::chunkMaxEdge() {
    return maxEdge;
}

uint64_t TerrainGfx::chunkNumChildren() {
    return numChildren;
}

TerrainGfx::TerrainGfx() : shaderMgr(ShaderMgr::instance()) {}

TerrainGfx::TerrainGfx(float* vertices, float* rotMats)
    : shaderMgr(ShaderMgr::instance()), groundVertices(vertices), normalRotMats(rotMats) {}

TerrainGfx::~TerrainGfx() {
    clear();
}

// Layer L starts at L x rows x cols. With a 3 x 4 grid (n = 12), vertexOf(2, 1, 3) = 24 + 4 + 3 =
// 31. It reads range.rows and range.cols, so range must be set first.
uint32_t TerrainGfx::vertexOf(uint32_t layer, uint32_t r, uint32_t c) const {
    const auto n = static_cast<uint32_t>(range.rows) * static_cast<uint32_t>(range.cols);
    return layer * n + r * static_cast<uint32_t>(range.cols) + c;
}

void TerrainGfx::build(const TerrainGrid& grid) {
    buildTree(grid);
    createVBOs();
}

void TerrainGfx::buildTree(const TerrainGrid& grid) {
    clear();
    ConfigMgr* config = ConfigMgr::getInstance();
    const long long edge =
        std::strtoll(config->getValue(ConfigKey::TERRAIN_MAX_EDGE_SIZE_PER_CHUNK).c_str(), nullptr, 10);
    const long long kids =
        std::strtoll(config->getValue(ConfigKey::TERRAIN_NUM_CHILDREN_PER_CHUNK).c_str(), nullptr, 10);
    // A child count of 0 would leave every inner node without children.
    if (edge < 2 || !isPowerOfTwo(kids)) {
        std::cerr << "TerrainGfx:error: bad chunk edge/child size" << std::endl;
        std::cerr << edge << " " << kids << std::endl;
        // Bad settings fall back to 2-point edges and 8 children, and the build goes on.
        maxEdge = 2;
        numChildren = 8;
    } else {
        maxEdge = static_cast<uint64_t>(edge);
        numChildren = static_cast<uint64_t>(kids);
    }
    rows = grid.rows;
    cols = grid.cols;
    mesh = std::make_unique<Mesh>(false);
    mesh->setShaderNum(SHADER_NORM);
    mesh->setShadowDegrade(
        std::strtof(config->getValue(ConfigKey::GROUND_SHADOW_DEGRADE).c_str(), nullptr));
    // Set before buildVertices because vertexOf reads range.rows and range.cols.
    range = ChunkRange{static_cast<int32_t>(rows), static_cast<int32_t>(cols), 0, 0, 0, 0};
    buildVertices(grid);
    // groundVertices is still null when buildVertices rejected the grid. No tree is built then,
    // and createVBOs later finds no vertices.
    if (rows == 0 || cols == 0 || groundVertices == nullptr) {
        return;
    }
    split(ChunkRange{static_cast<int32_t>(rows), static_cast<int32_t>(cols), 0, rows - 1, 0,
                     cols - 1});
    groundVertices = nullptr;
    normalRotMats = nullptr;
}

void TerrainGfx::buildVertices(const TerrainGrid& grid) {
    const uint64_t n = uint64_t{rows} * cols;
    // Every vertex number must fit the 32-bit indices, and the grid must
    // hold every point it claims.
    if (n == 0 || n * 6 > std::numeric_limits<uint32_t>::max() || grid.vertices.size() < n * 3) {
        return;
    }
    const TileInsets& insets = tileInsets();
    // Each setting is divided by 256 to give the fraction of one atlas cell trimmed on the near
    // side (p) and on the far side (m).
    const double p = insets.plus / 256.0;
    const double m = insets.minus / 256.0;
    groundVertices = mesh->allocateVertices(n * 6);
    float* uv = mesh->allocateTexCoords(n * 6);
    normalRotMats = mesh->allocateNormalRotMats(n * 6);
    // Every layer starts as a full copy of all n points; the loop below then sets each copy's
    // texture coordinates.
    for (uint32_t layer = 0; layer < 6; ++layer) {
        std::copy(grid.vertices.begin(), grid.vertices.begin() + static_cast<ptrdiff_t>(n * 3),
                  groundVertices + layer * n * 3);
    }
    auto setUv = [&](uint32_t vertex, double u, double v) {
        uv[vertex * 2] = static_cast<float>(u);
        uv[vertex * 2 + 1] = static_cast<float>(v);
    };
    for (uint32_t r = 0; r + 1 < rows; ++r) {
        for (uint32_t c = 0; c + 1 < cols; ++c) {
            // Squares are counted cols - 1 per row, which matches the tile order of TerrainGrid.
            const uint64_t square = uint64_t{r} * (cols - 1) + c;
            // A map whose tile list is short shows tile 0 on the rest.
            const uint32_t t = square < grid.tiles.size() ? grid.tiles[square] : 0;
            // The tile picks an atlas cell row by row. With 13 cells across, tile 27 is column 1
            // and row 2, so u0 = 1/13 and v0 = 2/13.
            const double u0 = (t % kAtlasCells) / static_cast<double>(kAtlasCells);
            const double v0 = (t / kAtlasCells) / static_cast<double>(kAtlasCells);
            const double lo = 1.0 / kAtlasCells;
            const double nearU = u0 + p * lo;
            const double nearV = v0 + p * lo;
            const double farU = u0 + (1.0 - m) * lo;
            const double farV = v0 + (1.0 - m) * lo;
            // These six corners are the same copies that buildLeafIndices uses for the square's
            // two triangles. Each layer copy of a point belongs to only one square, so
            // neighbouring squares never overwrite each other's coordinates.
            setUv(vertexOf(0, r, c), nearU, nearV);
            setUv(vertexOf(1, r + 1, c), nearU, farV);
            setUv(vertexOf(3, r, c + 1), farU, nearV);
            setUv(vertexOf(5, r, c + 1), farU, nearV);
            setUv(vertexOf(4, r + 1, c), nearU, farV);
            setUv(vertexOf(2, r + 1, c + 1), farU, farV);
        }
    }
}

void TerrainGfx::split(const ChunkRange& r) {
    range = r;
    const auto pointAt = [&](uint64_t index) {
        const float* v = groundVertices + index * 3;
        return Vec3d(v[0], v[1], v[2]);
    };
    const auto columns = static_cast<uint64_t>(r.cols);
    // The flat range runs from the chunk's first point to its last, widened by one point on each
    // side when not at a grid edge. The scan covers every point in between, including points of
    // other columns, so the height bounds can be wider than the chunk.
    uint64_t lo = r.r0 * columns + r.c0;
    if (r.c0 > 0) {
        lo -= 1;
    }
    uint64_t hi = r.r1 * columns + r.c1;
    if (r.c1 + 1 < columns) {
        hi += 1;
    }
    // Start values that any real height replaces.
    double minY = 999999.9;
    double maxY = -999999.9;
    for (uint64_t i = lo; i <= hi; ++i) {
        const double y = groundVertices[i * 3 + 1];
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const Vec3d pLo = pointAt(lo);
    const Vec3d pHi = pointAt(hi);
    // The box takes its x and z from the two end points and its heights from the scan. The sphere
    // is centred on the box middle, and its radius is half the diagonal.
    const Vec3d a(pLo.x, minY, pLo.z);
    const Vec3d b(pHi.x, maxY, pHi.z);
    centre = a + (b - a) * 0.5;
    radius = (b - centre).length();

    // A node becomes a leaf when both of its sides fit the edge: with an edge of 20, a 20 x 20
    // node is a leaf but a 21 x 20 node is split.
    if (pointsAlong(r.r0, r.r1) <= maxEdge && pointsAlong(r.c0, r.c1) <= maxEdge) {
        buildLeafIndices();
        return;
    }
    if (numChildren == 0) {
        return;
    }
    std::vector<ChunkRange> parts{r};
    // counter runs 1, 2, 4, ... while it is no more than numChildren, and every part is halved in
    // each round. A power of two 2^k therefore gives k + 1 rounds.
    for (uint64_t counter = 1; numChildren >= counter; counter *= 2) {
        const size_t count = parts.size();
        for (size_t i = 0; i < count; ++i) {
            ChunkRange first{};
            ChunkRange second{};
            halve(parts[i], first, second);
            if (pointsAlong(first.r0, first.r1) < 2 || pointsAlong(first.c0, first.c1) < 2) {
                std::cerr << "TerrainGfx: Error, split left insufficient terrain!" << std::endl;
            }
            parts[i] = first;
            // A second half that is a single row or column of points is dropped. The first half
            // replaces the part in place.
            if (second.r0 != second.r1 && second.c0 != second.c1) {
                parts.push_back(second);
            }
        }
    }
    for (const ChunkRange& part : parts) {
        // The private constructor passes on the borrowed arrays. Children get no mesh, which is
        // how draw tells the root apart.
        auto child = std::unique_ptr<TerrainGfx>(new TerrainGfx(groundVertices, normalRotMats));
        child->rows = rows;
        child->cols = cols;
        child->split(part);
        child->groundVertices = nullptr;
        child->normalRotMats = nullptr;
        children.push_back(std::move(child));
    }
}

void TerrainGfx::buildLeafIndices() {
    leafIndices.clear();
    indexCount = 0;
    // Two triangles per square: points 0..19 x 0..19 give 2 x 19 x 19 = 722.
    const int64_t expected =
        2 * (int64_t{range.r1} - range.r0) * (int64_t{range.c1} - range.c0);
    if (expected <= 0) {
        return;
    }
    leafIndices.reserve(static_cast<size_t>(expected) * 3);
    // The same six layer copies per square as the texture coordinates, in the same corner order.
    for (uint32_t r = range.r0; r < range.r1; ++r) {
        for (uint32_t c = range.c0; c < range.c1; ++c) {
            leafIndices.insert(leafIndices.end(),
                               {vertexOf(0, r, c), vertexOf(1, r + 1, c), vertexOf(3, r, c + 1),
                                vertexOf(5, r, c + 1), vertexOf(4, r + 1, c),
                                vertexOf(2, r + 1, c + 1)});
        }
    }
    indexCount = leafIndices.size();
    const auto vertexAt = [&](uint32_t i) {
        const float* v = groundVertices + uint64_t{i} * 3;
        return Vec3d(v[0], v[1], v[2]);
    };
    int64_t triangles = 0;
    for (size_t t = 0; t + 2 < leafIndices.size(); t += 3) {
        const Vec3d a = vertexAt(leafIndices[t]);
        const Vec3d b = vertexAt(leafIndices[t + 1]);
        const Vec3d c = vertexAt(leafIndices[t + 2]);
        // The triangle's normal rotation is written to all three of its vertex copies, 16 floats
        // each. Each copy belongs to one triangle only, so no other triangle overwrites it.
        const Matrix4x4 turn = rotationFromYAxis((b - a).normalizedCross(c - a));
        for (size_t k = 0; k < 3; ++k) {
            float* out = normalRotMats + uint64_t{leafIndices[t + k]} * 16;
            for (int e = 0; e < 16; ++e) {
                out[e] = static_cast<float>(turn.values[e]);
            }
        }
        ++triangles;
    }
    if (triangles != expected) {
        std::cerr << "TerrainGfx error: Indexed " << triangles << " triangles, but expected "
                  << expected << std::endl;
    }
}

void TerrainGfx::forEachVisibleLeaf(const Camera& camera, bool parentInside,
                                    const std::function<void(const TerrainGfx&)>& leaf,
                                    uint64_t* planeTests) const {
    // A node with indices or a buffer is handed to leaf without testing its own sphere; spheres
    // are tested only on children, by their parent.
    if (indexBuffer != 0 || !leafIndices.empty()) {
        leaf(*this);
        return;
    }
    if (children.empty()) {
        std::cerr << "TerrainGfx error: tried to draw with bad buffer id" << std::endl;
        return;
    }
    struct Kept {
        double distance;
        const TerrainGfx* node;
        bool inside;
    };
    std::vector<Kept> kept;
    for (const auto& child : children) {
        bool inside = true;
        bool skipped = false;
        // Once a node lies inside every plane, its children are not tested at all, because they
        // lie within it.
        if (!parentInside) {
            for (const Plane& plane : camera.planes) {
                if (planeTests != nullptr) {
                    ++*planeTests;
                }
                // s is the centre's signed distance to the plane. With radius 5, s = -7 drops the
                // child, s = 3 means it straddles the plane, and s = 8 means it is inside that
                // plane.
                const double s =
                    (child->centre.dot(plane.normal) - plane.d) / plane.normal.length();
                if (s < -child->radius) {
                    skipped = true;
                    break;
                }
                if (s < child->radius) {
                    inside = false;
                }
            }
        }
        if (!skipped) {
            kept.push_back(Kept{camera.eye.distance(child->centre), child.get(), inside});
        }
    }
    // The stable sort keeps the children's own order when their distances are equal.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Kept& a, const Kept& b) { return a.distance < b.distance; });
    for (const Kept& k : kept) {
        k.node->forEachVisibleLeaf(camera, k.inside, leaf, planeTests);
    }
}
