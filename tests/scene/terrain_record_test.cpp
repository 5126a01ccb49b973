// The terrain map record: reading, appending, writing and the checks that
// keep a hostile record from running a loop away.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "scene/terrain.h"
#include "scene_test_support.h"

namespace {

// The refused-record cases use these to check that a NaN or infinite scale, origin, default
// position or stride stops the load before any elevation is read.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Holds the load's result together with everything the loader printed to stderr and stdout, so
// that cases can compare whole error lines.
struct Loaded {
    bool ok;
    std::string err;
    std::string out;
};

// Builds the record's bytes and captures both streams around Terrain::load. It also checks the
// read position afterwards, whether the load succeeded or failed.
Loaded loadInto(Terrain& map, const MapRecord& record) {
    BinaryData bytes = record.build();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const bool ok = map.load(bytes);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // After load, the read position must be back at BinaryData::kHeaderSize whether the load
    // succeeded or failed, so the same bytes can be read again.
    EXPECT_EQ(bytes.getReadPos(), BinaryData::kHeaderSize) << "the record is rewound";
    return {ok, err, out};
}

// A 4 x 3 grid (3 x 2 squares) with heights, flags, two objects and tiles,
// every height a whole number of steps, written in the order the writer uses.
MapRecord fullRecord() {
    MapRecord r;
    r.heightScale = 0.5;
    r.originX = -2.0;
    r.originY = 10.0;
    r.originZ = 4.0;
    r.defaultX = -1.0;
    r.defaultZ = 5.0;
    r.stride = 2.0;
    r.image = 200;
    r.normalImage = 201;
    r.rows = 3;
    r.columns = 4;
    // There are twelve points, one for each of the 4 x 3 grid points. With scale 0.5 and origin y
    // 10, step 40 stands at 10 + 40 × 0.5 = 30, and step -2 stands at 9.
    r.elevations = {0, 1, 2, 3, -1, -2, 40, 5, 6, 7, 8, 9};
    // Six squares fit in one flag byte. Least significant bit first, 0b101101 makes squares 0, 2,
    // 3 and 5 walkable.
    r.walkable = {0b101101};
    r.fishable = {0b010010};
    ObjectRecord tree;
    tree.tileX = 1;
    tree.tileZ = 0;
    tree.kind = 5;
    tree.xFraction = 128;
    tree.heightOffset = -300;
    tree.zFraction = 12;
    tree.scale[1] = 2.0f;
    tree.colour[0] = 0.5f;
    tree.rotation[1] = 16384;
    // The rock copies every tree field and then differs in tile, kind and one rotation, so the
    // round trip shows that the fields are kept per object.
    ObjectRecord rock = tree;
    rock.tileX = 2;
    rock.tileZ = 1;
    rock.kind = 20;
    rock.rotation[2] = 999;
    r.objects = {tree, rock};
    // There is one tile for each of the six squares.
    r.tiles = {3, 14, 168, 0, 7, 9};
    return r;
}

class TerrainRecord : public ::testing::Test {
protected:
    // The model pack is installed before every test in this fixture and in each parameterised
    // suite derived from it.
    void SetUp() override { installModelPack(); }
};

// A default record loads as a 2 x 2 point grid, which is four points and one square. So it needs
// one walkable byte, one fishable byte and one tile.
TEST_F(TerrainRecord, oneSquareHasOneFlagByteEachAndOneTile) {
    Terrain map(false);
    MapRecord r;
    r.walkable = {1};
    r.fishable = {1};
    r.tiles = {42};
    const Loaded result = loadInto(map, r);
    ASSERT_TRUE(result.ok) << result.err;
    EXPECT_EQ(map.getNumSquares(), 1u);
    EXPECT_EQ(*map.getWalkableSquares(), std::vector<uint8_t>{1});
    EXPECT_EQ(*map.getFishableSquares(), std::vector<uint8_t>{1});
    EXPECT_EQ(map.getTiles(), std::vector<uint16_t>{42});
    EXPECT_EQ(map.getPoints().size(), 4u);
}

// Each case gives a column count, the raw walkable bytes, and the per-square flags the map should
// expand them to.
struct FlagCase {
    const char* name;
    uint32_t columns;
    std::vector<uint8_t> walkable;
    std::vector<uint8_t> expected;
};

class TerrainFlagBytes : public TerrainRecord, public ::testing::WithParamInterface<FlagCase> {};

// Bits run least significant first; a ninth square starts a second byte.
TEST_P(TerrainFlagBytes, takeOneBitPerSquareInSquareOrder) {
    const FlagCase& c = GetParam();
    Terrain map(false);
    MapRecord r;
    r.columns = c.columns;
    r.walkable = c.walkable;
    // Each square gets tile 7. If the loader read too few or too many flag bytes, these tiles
    // would come out shifted or wrong.
    r.tiles.assign(r.squares(), 7);
    const Loaded result = loadInto(map, r);
    ASSERT_TRUE(result.ok) << result.err;
    EXPECT_EQ(*map.getWalkableSquares(), c.expected);
    // The tiles came after exactly the flag bytes the squares need.
    EXPECT_EQ(map.getTiles(), std::vector<uint16_t>(r.squares(), 7));
}

// With the default rows, 9 columns make 8 squares and 10 make 9. In the second case, bit 1 of byte
// one marks square 1 and bit 0 of byte two marks square 8.
const FlagCase kFlagCases[] = {
    {"eightSquaresOneByte", 9, {0b10000001}, {1, 0, 0, 0, 0, 0, 0, 1}},
    {"nineSquaresTwoBytes", 10, {0b00000010, 0b1}, {0, 1, 0, 0, 0, 0, 0, 0, 1}},
    {"nineSquaresLastClear", 10, {0b11111111, 0b0}, {1, 1, 1, 1, 1, 1, 1, 1, 0}},
};
INSTANTIATE_TEST_SUITE_P(Scene, TerrainFlagBytes, ::testing::ValuesIn(kFlagCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Each case pairs a record with the exact stderr text its failed load must produce.
struct RefusedCase {
    const char* name;
    MapRecord record;
    const char* lines;
};

// Builds a default record and applies one change to it. The cases pass captureless lambdas, which
// convert to the plain function pointer this takes.
MapRecord with(void (*change)(MapRecord&)) {
    MapRecord r;
    change(r);
    return r;
}

class TerrainRefusedRecord : public TerrainRecord,
                             public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(TerrainRefusedRecord, failsBeforeTheElevationsWithItsLine) {
    Terrain map(false);
    const Loaded result = loadInto(map, GetParam().record);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.err, GetParam().lines);
    // A refused record leaves the map with no points at all.
    EXPECT_TRUE(map.getPoints().empty());
}

// This is the common last line. Most refused cases print only this line.
constexpr const char* kBeforeElevations = "Terrain error: load failed before elevation points\n";

// Only a zero scale and a zero stride print a line of their own ahead of the common one.
const RefusedCase kRefusedCases[] = {
    {"zeroScale", with([](MapRecord& r) { r.heightScale = 0.0; }),
     "Terrain error: loaded 0 scale\nTerrain error: load failed before elevation points\n"},
    {"zeroStride", with([](MapRecord& r) { r.stride = 0.0; }),
     "Terrain error: loaded 0 stride\nTerrain error: load failed before elevation points\n"},
    {"zeroRows", with([](MapRecord& r) { r.rows = 0; }), kBeforeElevations},
    {"zeroColumns", with([](MapRecord& r) { r.columns = 0; }), kBeforeElevations},
    {"nanScale", with([](MapRecord& r) { r.heightScale = kNaN; }), kBeforeElevations},
    {"infiniteOrigin", with([](MapRecord& r) { r.originY = kInf; }), kBeforeElevations},
    {"nanOriginX", with([](MapRecord& r) { r.originX = kNaN; }), kBeforeElevations},
    {"infiniteDefault", with([](MapRecord& r) { r.defaultZ = -kInf; }), kBeforeElevations},
    {"nanStride", with([](MapRecord& r) { r.stride = kNaN; }), kBeforeElevations},
    {"negativeStride", with([](MapRecord& r) { r.stride = -1.0; }), kBeforeElevations},
    {"strideTooSmallToMove", with([](MapRecord& r) {
         // The gap between neighbouring doubles near 1e10 is about 1.9e-6, so 1e10 + 1e-9 rounds
         // back to 1e10. Stepping by this stride would never move past the origin.
         r.originX = 1e10;
         r.stride = 1e-9;
     }),
     kBeforeElevations},
    // Four billion points claimed, eight bytes present.
    {"gridLargerThanTheRecord", with([](MapRecord& r) {
         // 65536 × 65536 = 2^32, which is one more than the largest 32-bit unsigned value.
         r.rows = 65536;
         r.columns = 65536;
         r.elevations = {1, 2, 3, 4};
         r.walkable = {0};
         r.fishable = {0};
         r.tiles = {0};
     }),
     kBeforeElevations},
};
INSTANTIATE_TEST_SUITE_P(Scene, TerrainRefusedRecord, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& i) { return std::string(i.param.name); });

// With only one row, the load still succeeds. It keeps all five points and the object, but prints
// a terrain line and a fish line, each asking for at least 2 rows and 2 columns.
TEST_F(TerrainRecord, aSingleRowLoadsItsPointsAndGoesOnToTheObjects) {
    Terrain map(false);
    MapRecord r;
    r.rows = 1;
    r.columns = 5;
    r.elevations = {1, 2, 3, 4, 5};
    ObjectRecord rock;
    rock.kind = 17;
    r.objects = {rock};
    const Loaded result = loadInto(map, r);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(map.getPoints().size(), 5u);
    EXPECT_EQ(map.getObjectCount(), 1u);
    EXPECT_NE(result.err.find("Terrain error: need at least 2 rows and 2 columns\n"
                              "Terrain fish error: need at least 2 rows and 2 columns\n"),
              std::string::npos)
        << result.err;
}

// The height is the origin y plus the step times the scale: -1 gives 10 − 0.5 = 9.5, and -32768
// gives 10 − 16384.
TEST_F(TerrainRecord, anElevationStepIsScaledAboveTheBaseHeightAndWrittenBack) {
    Terrain map(false);
    MapRecord r;
    r.heightScale = 0.5;
    r.originY = 10.0;
    r.elevations = {-1, 0, 3, -32768};
    ASSERT_TRUE(loadInto(map, r).ok);
    EXPECT_DOUBLE_EQ(map.getPoints().at(PointKey{0.0, 0.0}), 9.5);
    EXPECT_DOUBLE_EQ(map.getPoints().at(PointKey{1.0, 1.0}), 10.0 - 16384.0);
    BinaryData out;
    map.getBinary(out);
    // Writing the map gives back the same integer steps, including the most negative 16-bit step.
    EXPECT_TRUE(out == r.build());
}

// Reading a record and writing the map gives the record's very bytes back,
// and reading those into an empty map gives the same map.
TEST_F(TerrainRecord, aWrittenMapIsTheRecordItWasReadFrom) {
    const BinaryData original = fullRecord().build();
    Terrain map(false);
    BinaryData in = original;
    ASSERT_TRUE(map.load(in));
    BinaryData written;
    map.getBinary(written);
    // The written record carries type 8, the same type the truncation test gives its cut records.
    EXPECT_EQ(written.getType(), 8u);
    EXPECT_TRUE(written == original);

    Terrain again(false);
    ASSERT_TRUE(again.load(written));
    // The second load must match the first field by field, not only byte for byte.
    EXPECT_EQ(again.getPoints(), map.getPoints());
    EXPECT_EQ(again.getWalkableSquares(), map.getWalkableSquares());
    EXPECT_EQ(again.getFishableSquares(), map.getFishableSquares());
    EXPECT_EQ(again.getTiles(), (std::vector<uint16_t>{3, 14, 168, 0, 7, 9}));
    EXPECT_EQ(again.listObjects(), map.listObjects());
    EXPECT_EQ(again.getGroundImage(), 200u);
    EXPECT_EQ(again.getGroundNormalImage(), 201u);
    EXPECT_EQ(again.getOrigin(), Vec3d(-2.0, 10.0, 4.0));
    EXPECT_EQ(again.getDefaultPosition().x, -1.0);
    EXPECT_EQ(again.getDefaultPosition().z, 5.0);
    ASSERT_EQ(again.getObjectCount(), 2u);
    // The tree was placed on tile x 1, z 0, and that is where it is looked up.
    const TerrainObject& tree = again.getObjects().at(1).at(0).front();
    EXPECT_EQ(tree.kind, 5);
    EXPECT_EQ(tree.heightOffset, -300);
    EXPECT_EQ(tree.rotation[1], 16384);
    EXPECT_FLOAT_EQ(tree.model.colour[0], 0.5f);
}

struct DefaultCase {
    const char* name;
    double x;
    double z;
    double wantX;
    double wantZ;
};

class TerrainDefaultPosition : public TerrainRecord,
                               public ::testing::WithParamInterface<DefaultCase> {};

// The map spans x -2..4 and z 4..8; each coordinate is brought in on its own.
TEST_P(TerrainDefaultPosition, outsideTheBoundsMovesToTheMinimumCorner) {
    // With origin x -2, stride 2 and 4 columns, x runs -2..4. With origin z 4 and 3 rows, z runs
    // 4..8. Both upper ends are inclusive.
    MapRecord r = fullRecord();
    r.defaultX = GetParam().x;
    r.defaultZ = GetParam().z;
    Terrain map(false);
    ASSERT_TRUE(loadInto(map, r).ok);
    EXPECT_EQ(map.getDefaultPosition().x, GetParam().wantX);
    EXPECT_EQ(map.getDefaultPosition().z, GetParam().wantZ);
}

// For example, x 4.5 is past 4, so x drops to -2 while z 7 stays. Likewise z 3.9 rises to 4 while
// x 0 stays.
const DefaultCase kDefaultCases[] = {
    {"inside", 0.5, 7.0, 0.5, 7.0},       {"onTheMaximumCorner", 4.0, 8.0, 4.0, 8.0},
    {"xTooLarge", 4.5, 7.0, -2.0, 7.0},   {"zTooSmall", 0.0, 3.9, 0.0, 4.0},
    {"bothOutside", -9.0, 99.0, -2.0, 4.0},
};
INSTANTIATE_TEST_SUITE_P(Scene, TerrainDefaultPosition, ::testing::ValuesIn(kDefaultCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Trees (kinds 0 to 15 and 145) carry object ids for picking; nothing else does.
TEST_F(TerrainRecord, onlyTreesTakeObjectIds) {
    MapRecord r;
    // The kinds take the ends of the tree range (0 and 15), the single kind 145 and their
    // neighbours 16, 144 and 146. Kind 167 is also included, while 168 fails the load in
    // kindPastTheTable.
    for (const uint16_t kind : {0, 15, 145, 16, 144, 146, 167}) {
        ObjectRecord o;
        o.kind = kind;
        r.objects.push_back(o);
    }
    Terrain map(false);
    ASSERT_TRUE(loadInto(map, r).ok);
    std::set<int32_t> ids;
    // Every object keeps the default tile, so all seven share the bucket at tile 0, 0.
    for (const TerrainObject& o : map.getObjects().at(0).at(0)) {
        if (isPickableKind(o.kind)) {
            EXPECT_GE(o.model.getObjectId(), 0) << o.kind;
            ids.insert(o.model.getObjectId());
        } else {
            EXPECT_EQ(o.model.getObjectId(), -1) << o.kind;
        }
    }
    // The three tree kinds get three distinct ids, so no two of them share an id.
    EXPECT_EQ(ids.size(), 3u);
}

struct ObjectFailure {
    const char* name;
    MapRecord record;
};

class TerrainBadObjects : public TerrainRecord,
                          public ::testing::WithParamInterface<ObjectFailure> {};

// Each bad object list must fail the whole load, with the generic failure line somewhere in
// stderr.
TEST_P(TerrainBadObjects, failTheLoadWithoutReadingPastTheRecord) {
    Terrain map(false);
    const Loaded result = loadInto(map, GetParam().record);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.err.find("Terrain error: failed to load\n"), std::string::npos) << result.err;
}

const ObjectFailure kObjectFailures[] = {
    {"kindPastTheTable", with([](MapRecord& r) {
         ObjectRecord o;
         o.kind = 168;
         r.objects = {o};
     })},
    {"countLargerThanTheRecord",
     with([](MapRecord& r) { r.objectCount = std::numeric_limits<uint64_t>::max() / 8; })},
    {"oneRecordShort", with([](MapRecord& r) {
         // The count claims two objects but only one record follows, and after it come just one
         // tile's bytes.
         r.objects = {ObjectRecord{}};
         r.objectCount = 2;
         r.tiles = {0};
     })},
};
INSTANTIATE_TEST_SUITE_P(Scene, TerrainBadObjects, ::testing::ValuesIn(kObjectFailures),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(TerrainRecord, everyTruncationFailsAndNothingReadsPastTheEnd) {
    const BinaryData whole = fullRecord().build();
    // Every length from zero up to one byte short of the whole record must fail. What the failed
    // loads print is captured and dropped.
    for (uint64_t keep = 0; keep < whole.size(); ++keep) {
        BinaryData cut(8, keep, whole.payload());
        Terrain map(false);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(map.load(cut)) << keep;
        testing::internal::GetCapturedStderr();
    }
}

// Appending a record over another rectangle grows the map to the combined
// bounding rectangle; the points neither record supplies stand at height 10.
TEST_F(TerrainRecord, appendingFillsTheCombinedRectangle) {
    Terrain map(false);
    MapRecord a;
    a.rows = 3;
    a.columns = 3;
    // Record a has 3 x 3 points at origin 0, 0 with stride 1, so it spans x 0..2 and z 0..2. Its
    // four squares are all walkable.
    a.elevations.assign(9, 1);
    a.walkable = {0b1111};
    ASSERT_TRUE(loadInto(map, a).ok);
    MapRecord b = a;
    // Record b spans x 4..6 and z 2..4. Together, x runs 0..6 (7 points) and z runs 0..4 (5
    // points), which is 35 points.
    b.originX = 4.0;
    b.originZ = 2.0;
    b.elevations.assign(9, 2);
    // Only b's first square, x 4..5 and z 2..3, is walkable.
    b.walkable = {0b0001};
    const Loaded result = loadInto(map, b);
    ASSERT_TRUE(result.ok) << result.err;
    EXPECT_EQ(result.out, "warning: img tiles not supported for appending terrains\n");
    EXPECT_EQ(map.getPoints().size(), 7u * 5u);
    EXPECT_DOUBLE_EQ(map.getHeight(1.0, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(map.getPoints().at(PointKey{5.0, 3.0}), 2.0);
    // The points (0, 4) and (6, 0) lie in neither record's rectangle.
    EXPECT_DOUBLE_EQ(map.getPoints().at(PointKey{0.0, 4.0}), 10.0);
    EXPECT_DOUBLE_EQ(map.getPoints().at(PointKey{6.0, 0.0}), 10.0);
    // The old squares kept their flags at their new indices; the new
    // record's first square is walkable too.
    EXPECT_TRUE(map.isWalkable(PointXZ{1.5, 1.5}));
    EXPECT_TRUE(map.isWalkable(PointXZ{4.5, 2.5}));
    // Square (5.5, 2.5) is b's second square, whose bit is clear. Square (0.5, 3.5) is filler that
    // no record supplied.
    EXPECT_FALSE(map.isWalkable(PointXZ{5.5, 2.5}));
    EXPECT_FALSE(map.isWalkable(PointXZ{0.5, 3.5}));
}

TEST_F(TerrainRecord, appendingARecordOfAnotherScaleOrStrideIsRefused) {
    Terrain map(false);
    // The default record has scale 1 and stride 1. A record appended afterwards must match both,
    // and the message prints the new value beside the old one.
    ASSERT_TRUE(loadInto(map, MapRecord{}).ok);
    MapRecord scaled;
    scaled.heightScale = 2.0;
    Loaded result = loadInto(map, scaled);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.err, "error loading additional map data, height scale 2 != 1\n");
    MapRecord strided;
    strided.stride = 0.5;
    result = loadInto(map, strided);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.err, "error loading additional map data, stride 0.5 != 1\n");
}

TEST_F(TerrainRecord, reloadReplacesPointsTilesAndObjects) {
    Terrain map(false);
    MapRecord r;
    ObjectRecord tree;
    r.objects = {tree};
    ASSERT_TRUE(loadInto(map, r).ok);
    // The tree's id is taken before the reload so that the test can show the reload dropped it.
    const int32_t id = map.getObjects().at(0).at(0).front().model.getObjectId();
    ASSERT_GE(id, 0);
    MapRecord other;
    other.originX = 50.0;
    BinaryData bytes = other.build();
    ASSERT_TRUE(map.reload(bytes));
    EXPECT_EQ(map.getObjectCount(), 0u);
    EXPECT_EQ(map.getPoints().size(), 4u);
    EXPECT_EQ(map.getMinXZ().x, 50.0);
    // After the reload, the old tree's id no longer names an object that can be removed.
    EXPECT_FALSE(map.removeObject(id));
}

}  // namespace
