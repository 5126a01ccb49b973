// The object-kind tables and the objects of a map, without GL.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "models/model_table.h"
#include "scene/terrain.h"
#include "scene_test_support.h"

namespace {

// Every test built on this fixture runs installModelPack() before its body, so the modelTable rows
// that the checks compare against are read only after it has run.
class TerrainObjects : public ::testing::Test {
protected:
    void SetUp() override { installModelPack(); }
};

// One expected row of the kind table: the kind index, the file names of its normal and low-detail
// models, and the shadowDegrade and castsShadow expected on the normal handle.
struct KindCase {
    int kind;
    const char* model;
    const char* lowDetailModel;
    float shadowDegrade;
    bool castsShadow;
};

class TerrainKindTable : public TerrainObjects, public ::testing::WithParamInterface<KindCase> {};

TEST_P(TerrainKindTable, namesItsModelsAndShadowSettings) {
    const KindCase& c = GetParam();
    // The Terrain is constructed only for its side effect, before terrainKindModel and
    // terrainKinds are read; the test never uses it otherwise.
    const Terrain firstMapBuildsTheTables(false);
    const ModelAccess* normal = terrainKindModel(c.kind, false);
    const ModelAccess* low = terrainKindModel(c.kind, true);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(low, nullptr);
    const TerrainKindInfo& info = terrainKinds[static_cast<size_t>(c.kind)];
    EXPECT_EQ(modelTable[static_cast<size_t>(info.modelId)].fileName, c.model);
    EXPECT_EQ(modelTable[static_cast<size_t>(info.lowDetailModelId)].fileName, c.lowDetailModel);
    EXPECT_EQ(normal->getModel(), modelTable[static_cast<size_t>(info.modelId)].model);
    EXPECT_EQ(low->getModel(), modelTable[static_cast<size_t>(info.lowDetailModelId)].model);
    EXPECT_NE(normal->getModel(), nullptr);
    EXPECT_FLOAT_EQ(normal->shadowDegrade, c.shadowDegrade);
    EXPECT_EQ(normal->castsShadow, c.castsShadow);
    // The shared per-kind handle has object id -1; objects placed with addObject get their own id
    // of 0 or more.
    EXPECT_EQ(normal->getObjectId(), -1);
    // When both ids are equal, terrainKindModel hands back the very same entry for both detail
    // levels; when they differ, the low-detail entry keeps 1.0 and castsShadow true even where the
    // normal entry does not.
    if (info.lowDetailModelId == info.modelId) {
        EXPECT_EQ(low, normal) << "a kind without its own low-detail model shares the entry";
    } else {
        EXPECT_FLOAT_EQ(low->shadowDegrade, 1.0f);
        EXPECT_TRUE(low->castsShadow);
    }
}

// Kinds 0, 15, 16 and 28 have separate low-detail files; kind 3 and every kind above 28 reuse the
// normal file, as the shape test below requires.
const KindCase kKindCases[] = {
    {0, "tree01.tle", "tree01_lr.tle", 1.0f, true},
    {3, "tree04.tle", "tree04.tle", 1.0f, true},
    {15, "tree16.tle", "tree16_lr.tle", 1.0f, true},
    {16, "rock01.tle", "rock01_lr.tle", 1.0f, true},
    {28, "rock13.tle", "rock13_lr.tle", 1.0f, true},
    {32, "castle.tle", "castle.tle", 0.8f, true},
    {46, "door.tle", "door.tle", 1.0f, false},
    {55, "bellow.tle", "bellow.tle", 1.0f, true},
    {73, "pillar1.tle", "pillar1.tle", 0.5f, false},
    {129, "wall1.tle", "wall1.tle", 0.5f, false},
    {145, "tree17.tle", "tree17.tle", 1.0f, true},
    {164, "coffin_lid1.tle", "coffin_lid1.tle", 0.5f, true},
    {167, "shield_red_painted.tle", "shield_red_painted.tle", 0.7f, false},
};
// The name generator turns each case into a test name such as kind32.
INSTANTIATE_TEST_SUITE_P(Scene, TerrainKindTable, ::testing::ValuesIn(kKindCases),
                         [](const auto& i) { return "kind" + std::to_string(i.param.kind); });

TEST(TerrainKindTableShape, everyKindHasANamedModelAndOnlyTreesAndRocksALowOne) {
    float largest = 0.0f;
    float smallest = 100.0f;
    for (int kind = 0; kind < kTerrainKindCount; ++kind) {
        const TerrainKindInfo& info = terrainKinds[static_cast<size_t>(kind)];
        EXPECT_TRUE(isNamedModelId(info.modelId)) << kind;
        // For example, kind 28 expects modelId + 1, while kinds 3 and 29 expect modelId itself.
        const bool hasLow = kind <= 28 && kind != 3;
        EXPECT_EQ(info.lowDetailModelId, hasLow ? info.modelId + 1 : info.modelId) << kind;
        largest = std::max(largest, info.extent);
        smallest = std::min(smallest, info.extent);
    }
    EXPECT_EQ(largest, 18.0f);
    EXPECT_EQ(terrainKinds[32].extent, 18.0f);
    EXPECT_EQ(smallest, 0.5f);
    // Both neighbours wrap around: stepping past 167 gives 0, and stepping back from 0 gives 167.
    EXPECT_EQ(nextKind(167), 0);
    EXPECT_EQ(nextKind(5), 6);
    EXPECT_EQ(previousKind(0), 167);
    EXPECT_EQ(previousKind(100), 99);
}

// A flat map at height 3 with 4 x 4 squares of stride 2.
class PlacedObjects : public TerrainObjects {
protected:
    void SetUp() override {
        TerrainObjects::SetUp();
        // Five points at stride 2 per side put x between 10 and 18 and z between -4 and 4, with
        // every elevation 3.
        MapRecord r;
        r.rows = 5;
        r.columns = 5;
        r.stride = 2.0;
        r.originX = 10.0;
        r.originZ = -4.0;
        r.elevations.assign(25, 3);
        BinaryData bytes = r.build();
        ASSERT_TRUE(map.load(bytes));
    }

    // Takes the front object of the first column's first row, so callers must have added exactly
    // one object.
    const TerrainObject& only() const {
        return map.getObjects().begin()->second.begin()->second.front();
    }

    Terrain map{false};
};

struct OffsetCase {
    const char* name;
    double lift;
    int16_t stored;
    double height;
};

class HeightOffsets : public PlacedObjects, public ::testing::WithParamInterface<OffsetCase> {};

// Height offsets are kept in steps of 20 / 32767 and reach about 20 units
// either way.
TEST_P(HeightOffsets, placeTheObjectAboveOrBelowTheGround) {
    // x = 13 lies 3 units past the origin 10, which puts it in column 1 (x 12 to 14). z = 1 lies 5
    // units past -4, which puts it in row 2 (z 0 to 2). Hence objectPosition(1, 2, ...).
    map.addObject(20, Vec3d(13.0, 3.0 + GetParam().lift, 1.0), Vec3d(1, 1, 1), Vec3d(),
                  {1, 1, 1, 1});
    ASSERT_EQ(map.getObjectCount(), 1u);
    EXPECT_EQ(only().heightOffset, GetParam().stored);
    EXPECT_NEAR(map.objectPosition(1, 2, only()).y, GetParam().height, 1e-9);
}

// Worked through: a lift of 20 stores 20 / (20 / 32767) = 32767 and gives y = 3 + 20 = 23. A lift
// of 50 is held at 32767 and also gives 23. A lift of -20 stores -32767 and gives -17.
const OffsetCase kOffsets[] = {
    {"onTheGround", 0.0, 0, 3.0},
    {"fullHeight", 20.0, 32767, 23.0},
    {"fullDepth", -20.0, -32767, -17.0},
    {"pastTheRangeIsHeld", 50.0, 32767, 23.0},
};
INSTANTIATE_TEST_SUITE_P(Scene, HeightOffsets, ::testing::ValuesIn(kOffsets),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PlacedObjects, addingQuantisesPositionAndRotationIntoTheRecordFields) {
    // Column 1 starts at x 12, so x 13 is 1 of 2 units in: 0.5 * 255 = 127.5, stored as 127. Row 2
    // starts at z 0, so z 1.5 gives 0.75 * 255 = 191.25, stored as 191. The rotation -270 wraps to
    // 90, giving 90 / 360 * 65535 = 16383.75, stored as 16383; 720 wraps to 0.
    map.addObject(5, Vec3d(13.0, 3.0, 1.5), Vec3d(1, 2, 3), Vec3d(0.0, -270.0, 720.0),
                  {0.25f, 0.5f, 0.75f, 1.0f});
    const auto& column = map.getObjects().at(1);
    const TerrainObject& tree = column.at(2).front();
    EXPECT_EQ(tree.xFraction, 127);  // 1 of 2 units into the square
    EXPECT_EQ(tree.zFraction, 191);  // 1.5 of 2 units
    EXPECT_EQ(tree.rotation[0], 0);
    EXPECT_EQ(tree.rotation[1], 16383);  // -270 degrees is 90
    EXPECT_EQ(tree.rotation[2], 0);
    EXPECT_FLOAT_EQ(tree.scale[2], 3.0f);
    EXPECT_GE(tree.model.getObjectId(), 0);
    EXPECT_EQ(tree.model.getModel(), modelTable[227].model);  // tree06
    // listObjects prints the stored values back: x = 12 + 127 / 255 * 2 = 12.9961, and 16383 of
    // 65535 turns is 89.99 degrees.
    const std::vector<std::string> lines = map.listObjects();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("kind 5 at [12.9961, 3, 1.49804] scale [1, 2, 3] rotation [0, 89.99", 0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find("colour [0.25, 0.5, 0.75, 1]"), std::string::npos) << lines[0];
    testing::internal::CaptureStderr();
    // Kind 168 is refused with a message on stderr, and the object count stays at 1.
    map.addObject(168, Vec3d(13.0, 3.0, 1.0), Vec3d(1, 1, 1), Vec3d(), {1, 1, 1, 1});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Terrain error: cannot add objId 168, greater than max\n");
    EXPECT_EQ(map.getObjectCount(), 1u);
}

// A stored turn of 16384 / 65535 about y is about a quarter turn: +x goes to -z.
TEST_F(PlacedObjects, aStoredRotationTurnsTheModel) {
    // A default MapRecord reloaded with a single object of kind 20 whose y rotation is 16384.
    MapRecord r;
    ObjectRecord o;
    o.kind = 20;
    o.rotation[1] = 16384;
    r.objects = {o};
    BinaryData bytes = r.build();
    ASSERT_TRUE(map.reload(bytes));
    const Matrix4x4& m = only().model.rotation;
    // 16384 / 65535 of a full turn is 90.0014 degrees, so the cosine is -2.4e-5. That is why cell
    // 0 is only near 0 within 1e-4, while cell 5 (the y axis) stays exactly 1.
    EXPECT_NEAR(*m.cells[0], 0.0, 1e-4);
    EXPECT_NEAR(*m.cells[8], -1.0, 1e-4);
    EXPECT_NEAR(*m.cells[2], 1.0, 1e-4);
    EXPECT_NEAR(*m.cells[5], 1.0, 1e-12);
    // Multiplying by a rotation of all-zero angles leaves the first factor unchanged, so cell 6
    // holds the x-turn term -sin(0.3).
    const Matrix4x4 turned = objectRotation(0.3, 0.0, 0.0) * objectRotation(0.0, 0.0, 0.0);
    EXPECT_NEAR(*turned.cells[6], -std::sin(0.3), 1e-12);
}

TEST_F(PlacedObjects, removingFindsTheObjectById) {
    // (11, -3) is 1 unit into column 0 and row 0, which is why the lookup below reads at(0).at(0).
    // (17, 3) lands in column 3, row 3.
    map.addObject(2, Vec3d(11.0, 3.0, -3.0), Vec3d(1, 1, 1), Vec3d(), {1, 1, 1, 1});
    map.addObject(2, Vec3d(17.0, 3.0, 3.0), Vec3d(1, 1, 1), Vec3d(), {1, 1, 1, 1});
    const int32_t id = map.getObjects().at(0).at(0).front().model.getObjectId();
    EXPECT_TRUE(map.removeObject(id));
    EXPECT_EQ(map.getObjectCount(), 1u);
    // A second removal of the same id finds nothing and returns false.
    EXPECT_FALSE(map.removeObject(id));
    map.clearObjects();
    EXPECT_EQ(map.getObjectCount(), 0u);
}

TEST(TerrainObjectsWithout, aMapWithoutObjectsGivesHandlesWithoutAModel) {
    Terrain bare(true);
    testing::internal::CaptureStderr();
    // A Terrain without object tables prints an error here and returns an empty handle instead of
    // failing.
    const ModelAccess handle = getKindModel(bare, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "terrain error: 3d objects not initialized\n");
    EXPECT_EQ(handle.getModel(), nullptr);
    EXPECT_EQ(handle.getObjectId(), -1);
    // Kinds outside the table on either side, 168 and -1, give nullptr.
    EXPECT_EQ(terrainKindModel(168, false), nullptr);
    EXPECT_EQ(terrainKindModel(-1, true), nullptr);
}

}  // namespace
