// Heights, squares, rays, connect groups and tiles of a map.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "scene/terrain.h"
#include "scene_test_support.h"

namespace {

// Used to check that non-finite coordinates are handled by the bounds checks.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Loads a record silently; the record must be good.
void load(Terrain& map, const MapRecord& r) {
    // Stderr is captured so that a good load stays quiet. The captured text only becomes the
    // failure message when load returns false.
    BinaryData bytes = r.build();
    testing::internal::CaptureStderr();
    const bool ok = map.load(bytes);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok) << err;
}

// A square (0, 0)-(1, 1) whose far corner is raised to 1.
MapRecord raisedCorner() {
    MapRecord r;
    // Without rows and columns set, four elevations make one square: points (0,0), (1,0) and (0,1)
    // are at 0, and (1,1) is at 1.
    r.elevations = {0, 0, 0, 1};
    return r;
}

// 4 x 4 points, 3 x 3 squares; walkable squares by index (row by row).
MapRecord threeByThree(std::initializer_list<int> walkable) {
    MapRecord r;
    r.rows = 4;
    r.columns = 4;
    // Square i sets bit i of a 16-bit mask, split into low and high bytes. For example, {4} gives
    // {0x10, 0x00}, and square 8 sets 0x01 in the second byte.
    uint16_t bits = 0;
    for (const int i : walkable) {
        bits = static_cast<uint16_t>(bits | (1u << i));
    }
    r.walkable = {static_cast<uint8_t>(bits & 0xFF), static_cast<uint8_t>(bits >> 8)};
    return r;
}

struct HeightCase {
    const char* name;
    double x;
    double z;
};

class FlatHeight : public ::testing::TestWithParam<HeightCase> {};

TEST_P(FlatHeight, isTheSameInsideOutsideAndForNonFiniteCoordinates) {
    // createFlat(-4, 2, 5, 6, 5.0) spans x -4 to 0 and z 2 to 7. Every case, including NaN,
    // infinite and far-off coordinates, must return 5 and print nothing.
    Terrain map(true);
    map.createFlat(-4.0, 2.0, 5, 6, 5.0);
    testing::internal::CaptureStderr();
    EXPECT_DOUBLE_EQ(map.getHeight(GetParam().x, GetParam().z), 5.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

const HeightCase kHeightCases[] = {
    {"inside", -1.3, 4.4},         {"onAGridPoint", -2.0, 3.0},   {"minimumCorner", -4.0, 2.0},
    {"maximumCorner", 0.0, 7.0},   {"farOutside", 1e9, -1e9},     {"nanX", kNaN, 3.0},
    {"infiniteZ", -2.0, kInf},     {"bothNan", kNaN, kNaN},
};
INSTANTIATE_TEST_SUITE_P(Scene, FlatHeight, ::testing::ValuesIn(kHeightCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(TerrainHeight, followsTheTriangleUnderThePoint) {
    Terrain map(true);
    load(map, raisedCorner());
    // The square splits along x + z = 1. At (0.75, 0.75) the far triangle gives height x + z - 1 =
    // 0.5, while (0.25, 0.25) lies in the flat near triangle.
    EXPECT_DOUBLE_EQ(map.getHeight(0.75, 0.75), 0.5);
    EXPECT_DOUBLE_EQ(map.getHeight(0.25, 0.25), 0.0);
    EXPECT_DOUBLE_EQ(map.getHeight(1.0, 1.0), 1.0);
}

// At the square's centre both corners are equally near: the near corner's
// triangle (flat here) is used, as its normal shows.
TEST(TerrainHeight, aTieTakesTheNearCornersTriangle) {
    Terrain map(true);
    load(map, raisedCorner());
    // At the centre, x + z = 1 exactly, so the tie picks the flat triangle and gives an upright
    // normal. At 0.51 the point is in the sloped triangle, so the normal leans in x.
    EXPECT_EQ(map.getNormal(0.5, 0.5), Vec3d(0.0, 1.0, 0.0));
    const Vec3d farSide = map.getNormal(0.51, 0.51);
    EXPECT_NE(farSide.x, 0.0);
}

// The last column and row of points belong to the last square, not to a
// square past the edge.
TEST(TerrainHeight, theMaximumEdgeUsesTheLastSquare) {
    Terrain map(true);
    MapRecord r;
    r.rows = 3;
    r.columns = 3;
    r.elevations = {0, 1, 2, 0, 1, 2, 0, 1, 2};  // height = x
    load(map, r);
    testing::internal::CaptureStderr();
    // Points on x = 2 or z = 2 would index a third square that does not exist; they resolve into
    // square 1 instead, with no error logged.
    EXPECT_DOUBLE_EQ(map.getHeight(2.0, 0.5), 2.0);
    EXPECT_DOUBLE_EQ(map.getHeight(1.5, 2.0), 1.5);
    EXPECT_DOUBLE_EQ(map.getHeight(2.0, 2.0), 2.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Corners come in the order (x1,z1), (x1,z2), (x2,z2), (x2,z1). Each y equals x because height
    // = x here.
    const std::array<Vec3d, 4> c = map.getSquareCorners(2.0, 2.0);
    EXPECT_EQ(c[0], Vec3d(1.0, 1.0, 1.0));
    EXPECT_EQ(c[1], Vec3d(1.0, 1.0, 2.0));
    EXPECT_EQ(c[2], Vec3d(2.0, 2.0, 2.0));
    EXPECT_EQ(c[3], Vec3d(2.0, 2.0, 1.0));
    EXPECT_EQ(map.getSquareCentre(PointXZ{2.0, 2.0}), Vec3d(1.5, 1.5, 1.5));
    // (1.4, 0.6) rounds to grid point (1, 1). (-5, 9) is clamped to (0, 2), whose height is 0.
    EXPECT_EQ(map.getNearestPoint(1.4, 0.6), Vec3d(1.0, 1.0, 1.0));
    EXPECT_EQ(map.getNearestPoint(-5.0, 9.0), Vec3d(0.0, 0.0, 2.0));
}

TEST(TerrainHeight, missingPointsFallBackWithALine) {
    Terrain empty(true);
    testing::internal::CaptureStderr();
    // An empty map still answers 10.0, but logs the missing triangle points. Its bounds read 0 and
    // log one line each.
    EXPECT_DOUBLE_EQ(empty.getHeight(3.0, 4.0), 10.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("terrain issue getting p1/p2/p3 "), std::string::npos) << err;
    testing::internal::CaptureStderr();
    EXPECT_EQ(empty.getMinXZ().x, 0.0);
    EXPECT_EQ(empty.getMaxXZ().z, 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Terrain error: no terrain to getMinXZ\nTerrain error: no terrain to getMaxXZ\n");
}

struct RayCase {
    const char* name;
    Ray ray;
    Vec3d want;
    double tolerance;
};

class TerrainRay : public ::testing::TestWithParam<RayCase> {};

TEST_P(TerrainRay, meetsTheGround) {
    Terrain map(true);
    MapRecord r;
    r.rows = 3;
    r.columns = 3;
    // With heightScale 0.5 and originY 2, elevation 2 becomes 2 + 2 * 0.5 = 3. The origins at -1
    // put the points at x and z of -1, 0 and 1.
    r.heightScale = 0.5;
    r.originY = 2.0;
    r.originX = -1.0;
    r.originZ = -1.0;
    r.elevations = {0, 0, 0, 0, 0, 2, 0, 0, 2};  // 2, rising to 3 along x = 1 for z >= 0
    load(map, r);
    const Vec3d p = map.intersectRay(GetParam().ray);
    EXPECT_NEAR(p.x, GetParam().want.x, GetParam().tolerance);
    EXPECT_NEAR(p.y, GetParam().want.y, GetParam().tolerance);
    EXPECT_NEAR(p.z, GetParam().want.z, GetParam().tolerance);
}

const RayCase kRayCases[] = {
    {"horizontalGivesTheOrigin", Ray(Vec3d(0, 10, 0), Vec3d(1, 0, 0)), Vec3d(0, 0, 0), 0.0},
    {"straightDownInOneStep", Ray(Vec3d(0, 10, 0), Vec3d(0, -1, 0)), Vec3d(0, 2, 0), 0.0},
    {"slantedOntoFlatGround", Ray(Vec3d(-1, 4, -1), Vec3d(0.5, -2, 0.25)), Vec3d(-0.5, 2, -0.75),
     1e-9},
    // Crossing the slope twice makes it turn back at half the step each time.
    {"slantedOntoTheSlope", Ray(Vec3d(-1, 6, -1), Vec3d(1, -2, 1)),
     Vec3d(2.0 / 3.0, 8.0 / 3.0, 2.0 / 3.0), 0.01},
};
INSTANTIATE_TEST_SUITE_P(Scene, TerrainRay, ::testing::ValuesIn(kRayCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(TerrainSquares, indicesRunRowByRowAndPointsOffTheMapHaveNone) {
    Terrain map(true);
    load(map, threeByThree({4}));
    EXPECT_EQ(map.getSquareIndex(PointXZ{0.5, 0.5}), 0u);
    // Indices run row times 3 plus column: (2.5, 1.5) is in row 1, column 2, so 1 * 3 + 2 = 5.
    EXPECT_EQ(map.getSquareIndex(PointXZ{2.5, 1.5}), 5u);
    for (const PointXZ p : {PointXZ{-0.1, 1.0}, PointXZ{1.0, 3.5}, PointXZ{kNaN, 1.0},
                            PointXZ{1.0, -kInf}}) {
        EXPECT_EQ(map.getSquareIndex(p), Terrain::kNoSquare) << p;
        EXPECT_FALSE(map.isWalkable(p));
    }
    EXPECT_TRUE(map.isWalkable(PointXZ{1.5, 1.5}));
    // Fishable and walkable are separate flags: setting one leaves the other unchanged, so square
    // 4 can be fishable and blocked at once.
    EXPECT_FALSE(map.isFishable(PointXZ{1.5, 1.5}));
    map.setFishable(1.5, 1.5, true);
    map.setWalkable(1.5, 1.5, false);
    EXPECT_TRUE(map.isFishable(PointXZ{1.5, 1.5}));
    EXPECT_FALSE(map.isWalkable(PointXZ{1.5, 1.5}));
    testing::internal::CaptureStderr();
    map.setWalkable(9.0, 9.0, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Terrain error: walkIdx 18446744073709551615 out of bounds\n");
    testing::internal::CaptureStderr();
    // A NaN x logs a bounds error and falls back to column 0. 2.9 lies inside the map, so it gives
    // row 2 with no message.
    EXPECT_EQ(map.getColumnOf(kNaN), 0u);
    EXPECT_EQ(map.getRowOf(2.9), 2u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Terrain error: nan is out of x bounds [0, 0] [3, 3]\n");
}

TEST(TerrainSquares, withoutFlagsEveryQuerySaysSo) {
    Terrain map(true);
    testing::internal::CaptureStderr();
    // A map that was never loaded answers false to each query and logs one line per query.
    EXPECT_FALSE(map.isWalkable(PointXZ{}));
    EXPECT_FALSE(map.isFishable(PointXZ{}));
    EXPECT_FALSE(map.isConnected(PointXZ{}, PointXZ{}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Terrain error: m_walkableSquares not initialized\n"
              "Terrain error getting fishable: m_fishableSquares not initialized\n"
              "error: m_connectGroups not initialized\n");
}

struct GroupCase {
    const char* name;
    std::vector<int> walkable;
    int groups;
    std::vector<std::pair<int, int>> connected;
    std::vector<std::pair<int, int>> apart;
};

class ConnectGroups : public ::testing::TestWithParam<GroupCase> {};

// Maps a square index of the 3 x 3 grid to its centre; for example, 5 gives (2.5, 1.5).
PointXZ centreOf(int square) {
    return PointXZ{square % 3 + 0.5, square / 3 + 0.5};
}

TEST_P(ConnectGroups, joinWalkableSquaresThroughAllEightNeighbours) {
    Terrain map(true);
    MapRecord r;
    r.rows = 4;
    r.columns = 4;
    uint16_t bits = 0;
    for (const int i : GetParam().walkable) {
        bits = static_cast<uint16_t>(bits | (1u << i));
    }
    r.walkable = {static_cast<uint8_t>(bits & 0xFF), static_cast<uint8_t>(bits >> 8)};
    load(map, r);
    const std::vector<int32_t>& groups = *map.getConnectGroups();
    // Each blocked square gets its own group, and walkable squares share a group when they touch,
    // even at a corner. So {4} gives 1 + 8 = 9 groups, {0, 4, 8} gives 1 + 6 = 7, and {0, 2, 6, 8}
    // gives 4 + 5 = 9.
    EXPECT_EQ(std::set<int32_t>(groups.begin(), groups.end()).size(),
              static_cast<size_t>(GetParam().groups));
    for (const auto& [a, b] : GetParam().connected) {
        EXPECT_TRUE(map.isConnected(centreOf(a), centreOf(b))) << a << "-" << b;
    }
    for (const auto& [a, b] : GetParam().apart) {
        EXPECT_FALSE(map.isConnected(centreOf(a), centreOf(b))) << a << "-" << b;
    }
}

const GroupCase kGroupCases[] = {
    {"oneWalkableAmongEightWalls", {4}, 9, {{4, 4}}, {{4, 0}, {4, 8}}},
    {"cornerTouchJoins", {0, 4, 8}, 7, {{0, 8}}, {{0, 1}}},
    {"twoDiagonalRegions", {0, 2, 6, 8}, 9, {}, {{0, 2}, {0, 8}, {2, 6}}},
    {"allWalkable", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 1, {{0, 8}, {2, 6}}, {}},
};
INSTANTIATE_TEST_SUITE_P(Scene, ConnectGroups, ::testing::ValuesIn(kGroupCases),
                         [](const auto& i) { return std::string(i.param.name); });

// No cap at 32767: every one of 40000 blocked squares has its own group.
TEST(ConnectGroupsLimits, aMapOfManyRegionsNumbersThemAll) {
    Terrain map(true);
    // 201 points per side make 200 x 200 squares. Only squares with both coordinates even are
    // walkable, so 10000 walkable squares sit apart with no corner contact, next to 30000 blocked
    // ones. That makes 40000 groups, and the largest group number equals that count.
    map.createFlat(0.0, 0.0, 201, 201, 0.0);
    for (int z = 0; z < 200; ++z) {
        for (int x = 0; x < 200; ++x) {
            map.setWalkable(x + 0.5, z + 0.5, (x % 2 == 0) && (z % 2 == 0));
        }
    }
    // The groups are recomputed here, after the setWalkable edits.
    map.initializeConnectGroups();
    const std::vector<int32_t>& groups = *map.getConnectGroups();
    EXPECT_EQ(*std::max_element(groups.begin(), groups.end()), 40000);
    EXPECT_FALSE(map.isConnected(PointXZ{0.5, 0.5}, PointXZ{2.5, 0.5}));
}

TEST(ConnectGroupsLimits, pointsOffTheMapAreNeverConnected) {
    Terrain map(true);
    load(map, threeByThree({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    testing::internal::CaptureStderr();
    // A point off the map is never connected, even when the other point is walkable; the error
    // names both points.
    EXPECT_FALSE(map.isConnected(PointXZ{0.5, 0.5}, PointXZ{4.0, 0.5}));
    EXPECT_FALSE(map.isConnected(PointXZ{kNaN, 0.5}, PointXZ{0.5, 0.5}));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("error checking point connection: [0.5, 0.5] or [4, 0.5] is out of bounds"),
              std::string::npos)
        << err;
}

struct TileCase {
    const char* name;
    uint32_t image;
    PointXZ point;
    bool ok;
    const char* line;
};

class SetTile : public ::testing::TestWithParam<TileCase> {};

TEST_P(SetTile, storesOnlyValidImagesOnSquaresOfTheMap) {
    Terrain map(true);
    load(map, threeByThree({}));
    testing::internal::CaptureStderr();
    EXPECT_EQ(map.setTile(GetParam().image, GetParam().point), GetParam().ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), GetParam().line);
    if (GetParam().ok) {
        EXPECT_EQ(map.getTiles()[map.getSquareIndex(GetParam().point)], GetParam().image);
    } else {
        // A failed setTile must leave all nine tiles at 0.
        EXPECT_EQ(map.getTiles(), std::vector<uint16_t>(9, 0));
    }
}

const TileCase kTileCases[] = {
    {"lastImage", 168, {1.5, 2.5}, true, ""},
    {"imagePastTheAtlas", 169, {1.5, 2.5}, false, "error setTile 169 >= 169\n"},
    {"leftOfTheMap", 3, {-0.5, 2.5}, false, "error setTile sq 5 >= 9\n"},
    {"belowTheMap", 3, {0.5, -0.5}, false, "error setTile sq -3 >= 9\n"},
    {"nanPoint", 3, {kNaN, 1.0}, false, "error setTile sq nan >= 9\n"},
};
INSTANTIATE_TEST_SUITE_P(Scene, SetTile, ::testing::ValuesIn(kTileCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(TerrainEditing, flatAndRandomMapsAreConsistent) {
    Terrain map(true);
    // 4 columns and 3 rows of points make 3 x 2 = 6 squares, all walkable and none fishable. The
    // default position starts at the origin x of 10.
    map.createFlat(10.0, 20.0, 4, 3, 2.5);
    EXPECT_EQ(map.getNumColumns(), 4u);
    EXPECT_EQ(map.getNumRows(), 3u);
    EXPECT_EQ(map.getNumSquares(), 6u);
    EXPECT_EQ(*map.getWalkableSquares(), std::vector<uint8_t>(6, 1));
    EXPECT_EQ(*map.getFishableSquares(), std::vector<uint8_t>(6, 0));
    EXPECT_EQ(map.getTiles(), (std::vector<uint16_t>{0, 1, 0, 2, 3, 2}));
    EXPECT_EQ(map.getDefaultPosition().x, 10.0);
    testing::internal::CaptureStderr();
    map.setHeight(PointXZ{11.0, 21.0}, 4.0);
    // (11.5, 21) is not a grid point, so setHeight refuses it. The bounds [10, 20]:[13, 22] are
    // the origin plus 3 columns and 2 rows, which leaves x 14 outside them.
    map.setHeight(PointXZ{11.5, 21.0}, 4.0);
    map.setDefaultPosition(12.0, 21.5);
    map.setDefaultPosition(14.0, 21.5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Terrain error: Cannot modify (11.5,21) because it is not in the map\n"
              "Terrain error setting default: [14, 21.5] is out of bounds [10, 20]:[13, 22]\n");
    EXPECT_DOUBLE_EQ(map.getHeight(11.0, 21.0), 4.0);
    EXPECT_EQ(map.getDefaultPosition().x, 12.0);

    Terrain random(true);
    random.setHeightScale(0.0);
    testing::internal::CaptureStderr();
    // A height scale of 0 is replaced by 0.1. Every height then lies between 0 and 32767 steps of
    // 0.1, and 5 x 5 points give 16 squares, each with a group entry.
    random.createRandom(5, 5);
    testing::internal::GetCapturedStderr();
    EXPECT_DOUBLE_EQ(random.getHeightScale(), 0.1);
    for (const auto& [key, height] : random.getPoints()) {
        const double steps = height / 0.1;
        EXPECT_GE(steps, 0.0);
        EXPECT_LE(steps, 32767.0 + 1e-6);
    }
    EXPECT_EQ(random.getConnectGroups()->size(), 16u);
}

// A stride that is no power of two accumulates a little error; the grid
// still counts its points right.
TEST(TerrainEditing, anInexactStrideKeepsEveryColumn) {
    Terrain map(true);
    MapRecord r;
    // Adding 0.1 ten times does not land exactly on 1.0, yet all 11 points per row must still be
    // counted.
    r.stride = 0.1;
    r.rows = 11;
    r.columns = 11;
    load(map, r);
    EXPECT_EQ(map.getPoints().size(), 121u);
    EXPECT_EQ(map.getNumColumns(), 11u);
    EXPECT_EQ(map.getNumRows(), 11u);
    EXPECT_EQ(map.getNumSquares(), 100u);
}

}  // namespace
