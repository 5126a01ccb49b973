// The ground renderer's tree, vertices and culling, built without GL.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <tuple>

#include "core/config_mgr.h"
#include "core/timer.h"
#include "gfx/camera.h"
#include "models/mesh.h"
#include "scene/terrain_gfx.h"

namespace {

// A grid of rows x cols points at stride 1 from (0, 0), heights from f.
template <typename F>
TerrainGrid grid(uint32_t rows, uint32_t cols, F height) {
    // Points are stored row by row as x, y, z triples, with x the column and z the row.
    TerrainGrid g;
    g.rows = rows;
    g.cols = cols;
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < cols; ++c) {
            g.vertices.insert(g.vertices.end(),
                              {float(c), float(height(r, c)), float(r)});
        }
    }
    // One tile per square; a grid of one row or one column gets no tiles.
    if (rows > 1 && cols > 1) {
        g.tiles.assign(uint64_t{rows - 1} * (cols - 1), 0);
    }
    return g;
}

TerrainGrid flat(uint32_t rows, uint32_t cols) {
    return grid(rows, cols, [](uint32_t, uint32_t) { return 0.0; });
}

// Sets the chunk settings for one test and puts the defaults back.
class ChunkSettings {
public:
    // The third setValue argument is false for every call in this file.
    ChunkSettings(const char* edge, const char* children) {
        ConfigMgr::getInstance()->setValue(ConfigKey::TERRAIN_MAX_EDGE_SIZE_PER_CHUNK, edge, false);
        ConfigMgr::getInstance()->setValue(ConfigKey::TERRAIN_NUM_CHILDREN_PER_CHUNK, children,
                                           false);
    }
    // Puts back edge 20 and 8 children, the values that the 100-point tests expect. Copying is
    // deleted, so the restore runs once.
    ~ChunkSettings() {
        ConfigMgr::getInstance()->setValue(ConfigKey::TERRAIN_MAX_EDGE_SIZE_PER_CHUNK, "20", false);
        ConfigMgr::getInstance()->setValue(ConfigKey::TERRAIN_NUM_CHILDREN_PER_CHUNK, "8", false);
    }
    ChunkSettings(const ChunkSettings&) = delete;
    ChunkSettings& operator=(const ChunkSettings&) = delete;
};

// Depth-first, so leaves come out in child order.
void collectLeaves(const TerrainGfx& node, std::vector<const TerrainGfx*>& out) {
    if (node.getChildren().empty()) {
        out.push_back(&node);
        return;
    }
    for (const auto& child : node.getChildren()) {
        collectLeaves(*child, out);
    }
}

// 100 points per side give 99 x 99 squares. Inserting into the set fails if two leaves share a
// square, and the final size shows that none is missing.
TEST(TerrainChunks, aHundredPointSquareMapSplitsIntoSixteenAndCoversEverySquareOnce) {
    TerrainGfx root;
    root.buildTree(flat(100, 100));
    EXPECT_EQ(root.getChildren().size(), 16u);
    std::vector<const TerrainGfx*> leaves;
    collectLeaves(root, leaves);
    std::set<std::pair<uint32_t, uint32_t>> squares;
    for (const TerrainGfx* leaf : leaves) {
        const ChunkRange& r = leaf->getRange();
        EXPECT_LE(r.r1 - r.r0 + 1, 20u);
        EXPECT_LE(r.c1 - r.c0 + 1, 20u);
        // Two triangles of three indices per square; a leaf of 20 x 20 points has 19 x 19 squares
        // and 2166 indices.
        EXPECT_EQ(leaf->getIndexCount(), 6u * (r.r1 - r.r0) * (r.c1 - r.c0));
        for (uint32_t row = r.r0; row < r.r1; ++row) {
            for (uint32_t col = r.c0; col < r.c1; ++col) {
                EXPECT_TRUE(squares.insert({row, col}).second) << row << "," << col;
            }
        }
    }
    EXPECT_EQ(squares.size(), 99u * 99u);
}

// One square: two triangles of per-triangle vertex copies (layer L of point
// (r, c) is vertex L x 4 + r x 2 + c).
TEST(TerrainChunks, aTwoByTwoMapIsOneLeafOfSixIndices) {
    TerrainGfx root;
    TerrainGrid g = flat(2, 2);
    g.tiles = {14};
    root.buildTree(g);
    EXPECT_TRUE(root.getChildren().empty());
    // Taking the indices as layer, point pairs: 0 = (0,0) in layer 0, 6 = (1,0) in layer 1, 13 =
    // (0,1) in layer 3, 21 = (0,1) in layer 5, 18 = (1,0) in layer 4 and 11 = (1,1) in layer 2.
    // Six layers of four points make 24 vertices.
    EXPECT_EQ(root.getLeafIndices(), (std::vector<uint32_t>{0, 6, 13, 21, 18, 11}));
    const Mesh* mesh = root.getMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNumVertices(), 24u);
    EXPECT_EQ(mesh->getShaderNum(), 3);
    // Tile 14 is atlas cell (1, 1); corners sit 2.5 texels (of 256) inside it.
    const float* uv = mesh->getTexCoords();
    // With 13 cells per side, the inset is 2.5 texels of 256 taken as a fraction of one cell.
    // Vertex 0 gets the low u edge of column 1 and vertex 11 gets the high v edge of row 1.
    const double inset = 2.5 / 256.0 / 13.0;
    EXPECT_NEAR(uv[0 * 2], 1.0 / 13.0 + inset, 1e-7);
    EXPECT_NEAR(uv[11 * 2 + 1], 2.0 / 13.0 - inset, 1e-7);
    // A flat square's faces point straight up: the identity turns +Y onto them.
    const float* turn = mesh->getNormalRotMats();
    for (const uint32_t v : root.getLeafIndices()) {
        for (int e = 0; e < 16; ++e) {
            // e % 5 == 0 picks entries 0, 5, 10 and 15, the diagonal of a 4 x 4 matrix.
            EXPECT_FLOAT_EQ(turn[v * 16 + e], e % 5 == 0 ? 1.0f : 0.0f) << v << ":" << e;
        }
    }
    EXPECT_NEAR(root.getCentre().x, 0.5, 1e-12);
    // The centre of the unit square is at x 0.5, and half its diagonal is sqrt(0.5).
    EXPECT_NEAR(root.getRadius(), std::sqrt(0.5), 1e-12);
}

TEST(TerrainChunks, aSlopeTurnsTheNormalsOffUp) {
    TerrainGfx root;
    // Height equals the column, so the square rises 1 per unit of x and its face normal leans
    // toward -x.
    root.buildTree(grid(2, 2, [](uint32_t, uint32_t c) { return double(c); }));
    const float* turn = root.getMesh()->getNormalRotMats();
    // Column 1 of the turn is where +Y goes: the face normal (-1, 1, 0) / sqrt 2.
    const uint32_t v = root.getLeafIndices()[0];
    // Entries 4 and 5 are the x and y of column 1 in a matrix stored by columns.
    EXPECT_NEAR(turn[v * 16 + 4], -std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(turn[v * 16 + 5], std::sqrt(0.5), 1e-6);
}

TEST(TerrainChunks, aSingleRowIsALeafWithoutTrianglesThatComplainsEachDraw) {
    TerrainGfx root;
    root.buildTree(flat(1, 10));
    EXPECT_TRUE(root.getChildren().empty());
    EXPECT_EQ(root.getIndexCount(), 0u);
    Timer clock;
    Camera camera(&clock, 0.0, -45.0, 30.0);
    camera.update();
    // Two frames show the line is printed on every draw, not only the first.
    for (int frame = 0; frame < 2; ++frame) {
        testing::internal::CaptureStderr();
        int drawn = 0;
        root.forEachVisibleLeaf(camera, false, [&](const TerrainGfx&) { ++drawn; });
        EXPECT_EQ(drawn, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "TerrainGfx error: tried to draw with bad buffer id\n");
    }
}

struct BadSettings {
    const char* name;
    const char* edge;
    const char* children;
};

class TerrainChunkSettings : public ::testing::TestWithParam<BadSettings> {};

TEST_P(TerrainChunkSettings, areReplacedByEdgeTwoAndEightChildren) {
    const ChunkSettings settings(GetParam().edge, GetParam().children);
    TerrainGfx root;
    testing::internal::CaptureStderr();
    root.buildTree(flat(3, 3));
    const std::string err = testing::internal::GetCapturedStderr();
    // rfind(..., 0) == 0 checks that the output starts with the line.
    EXPECT_EQ(err.rfind("TerrainGfx:error: bad chunk edge/child size\n", 0), 0u) << err;
    EXPECT_EQ(TerrainGfx::chunkMaxEdge(), 2u);
    EXPECT_EQ(TerrainGfx::chunkNumChildren(), 8u);
}

// Edge 1, a negative edge, six, zero or negative children, and text that is not a number.
const BadSettings kBadSettings[] = {
    {"edgeOne", "1", "8"},          {"negativeEdge", "-4", "8"},   {"sixChildren", "20", "6"},
    {"zeroChildren", "20", "0"},    {"negativeChildren", "20", "-8"}, {"notANumber", "x", "y"},
};
INSTANTIATE_TEST_SUITE_P(Scene, TerrainChunkSettings, ::testing::ValuesIn(kBadSettings),
                         [](const auto& i) { return std::string(i.param.name); });

struct HalvingCase {
    const char* name;
    uint32_t rows;
    uint32_t cols;
    std::vector<ChunkRange> parts;
};

class TerrainHalving : public ::testing::TestWithParam<HalvingCase> {};

// With one child per node a split is a single halving, cut across the
// longer side (columns on a tie); both halves keep the cut line.
TEST_P(TerrainHalving, cutsTheLongerSide) {
    // Edge 2 and one child make each split a single halving.
    const ChunkSettings settings("2", "1");
    TerrainGfx root;
    testing::internal::CaptureStderr();
    root.buildTree(flat(GetParam().rows, GetParam().cols));
    // Captured output is discarded so that settings messages do not reach the test log.
    testing::internal::GetCapturedStderr();
    const auto& children = root.getChildren();
    ASSERT_EQ(children.size(), GetParam().parts.size());
    for (size_t i = 0; i < children.size(); ++i) {
        const ChunkRange& got = children[i]->getRange();
        const ChunkRange& want = GetParam().parts[i];
        EXPECT_EQ(std::tie(got.r0, got.r1, got.c0, got.c1),
                  std::tie(want.r0, want.r1, want.c0, want.c1))
            << i;
    }
}

// The first two values repeat the grid size. With 3 x 3 the tie cuts columns 0..1 and 1..2,
// sharing column 1. With 2 x 5 the columns split 0..2 and 2..4. With 5 x 2 the rows split 0..2 and
// 2..4.
const HalvingCase kHalvingCases[] = {
    {"threeByThreeCutsColumnsAfterTheFirst", 3, 3, {{3, 3, 0, 2, 0, 1}, {3, 3, 0, 2, 1, 2}}},
    {"twoByFiveCutsColumns", 2, 5, {{2, 5, 0, 1, 0, 2}, {2, 5, 0, 1, 2, 4}}},
    {"fiveByTwoCutsRows", 5, 2, {{5, 2, 0, 2, 0, 1}, {5, 2, 2, 4, 0, 1}}},
};
INSTANTIATE_TEST_SUITE_P(Scene, TerrainHalving, ::testing::ValuesIn(kHalvingCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Looking straight down on a 100 x 100 map from high above.
Camera overhead(Timer* clock, double height) {
    // A pitch of 89 looks almost straight down on the middle of the map.
    Camera camera(clock, 0.0, 89.0, height);
    camera.setTarget(Vec3d(50.0, 0.0, 50.0));
    camera.update();
    return camera;
}

TEST(TerrainCulling, belowANodeWhollyInsideNoPlaneIsTested) {
    TerrainGfx root;
    root.buildTree(flat(100, 100));
    Timer clock;
    const Camera far = overhead(&clock, 400.0);
    uint64_t tests = 0;
    int leaves = 0;
    root.forEachVisibleLeaf(far, false, [&](const TerrainGfx&) { ++leaves; }, &tests);
    std::vector<const TerrainGfx*> all;
    collectLeaves(root, all);
    EXPECT_EQ(leaves, static_cast<int>(all.size()));
    // The far camera holds the whole map: six plane tests for each of the 16 root children, and
    // none below them, while every leaf is drawn.
    EXPECT_EQ(tests, 16u * 6u);

    const Camera near = overhead(&clock, 30.0);
    tests = 0;
    leaves = 0;
    root.forEachVisibleLeaf(near, false, [&](const TerrainGfx&) { ++leaves; }, &tests);
    // Up close some root children cross a plane, so their subtrees are tested and some leaves are
    // culled.
    EXPECT_GT(tests, 16u * 6u);
    EXPECT_GT(leaves, 0);
    EXPECT_LT(leaves, static_cast<int>(all.size()));
}

TEST(TerrainCulling, leavesComeNearestFirstAndNoneBehindTheCamera) {
    TerrainGfx root;
    root.buildTree(flat(100, 100));
    Timer clock;
    Camera camera(&clock, 0.0, 20.0, 10.0);
    camera.setTarget(Vec3d(50.0, 0.0, 50.0));
    camera.update();
    std::vector<const TerrainGfx*> order;
    root.forEachVisibleLeaf(camera, false, [&](const TerrainGfx& leaf) { order.push_back(&leaf); });
    ASSERT_GT(order.size(), 2u);
    // The first leaf visited must be nearer the eye than the last.
    EXPECT_LT(order.front()->getCentre().distance(camera.eye),
              order.back()->getCentre().distance(camera.eye));

    // Turned to look away from the map, off its edge.
    camera.setTarget(Vec3d(-30.0, 5.0, 50.0));
    // The target is moved off the map's edge and the camera turned a quarter turn, so no leaf may
    // remain in view.
    camera.setYaw(std::numbers::pi / 2.0);
    camera.update();
    int leaves = 0;
    root.forEachVisibleLeaf(camera, false, [&](const TerrainGfx&) { ++leaves; });
    EXPECT_EQ(leaves, 0);
}

}  // namespace
