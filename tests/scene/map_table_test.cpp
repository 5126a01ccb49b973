// The map table and the terrain pack loader, on packs made in the test.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "packkit/pack_writer.h"
#include "scene/map_table.h"
#include "scene/terrain.h"
#include "scene_test_support.h"
#include "support/common/temp_dir.h"

namespace {

// n map records, record `bad` (if any) with a zero height scale; map i is
// at x = 10 i so the maps can be told apart.
std::string writePack(const TempDir& dir, int n, int bad = -1) {
    // Writes n map records to a pack with id 5. Map i has origin x = 10 i, and only record `bad`
    // gets a zero height scale.
    PackWriter pack(5);
    for (int i = 0; i < n; ++i) {
        MapRecord r;
        r.originX = 10.0 * i;
        if (i == bad) {
            r.heightScale = 0.0;
        }
        pack.addRecord(r.build());
    }
    const std::string path = dir.file("pack5.zla");
    EXPECT_TRUE(pack.write(path, true));
    return path;
}

// The map table and pack state are globals, so maps are released before and after each test to
// keep tests apart.
class MapTable : public ::testing::Test {
protected:
    void SetUp() override {
        installModelPack();
        releaseMaps();
    }
    void TearDown() override { releaseMaps(); }

    // Loads the pack on a thread, as the front end does; its standard error.
    static std::string load(const std::string& path) {
        testing::internal::CaptureStderr();
        // The thread is joined before the capture ends, so all of the loader's standard error is
        // collected.
        std::thread loader([&] { loadTerrainPack(path); });
        loader.join();
        return testing::internal::GetCapturedStderr();
    }

    // Counts the table rows that hold a map.
    static int loadedRows() {
        int n = 0;
        for (const MapTableRow& row : mapTable) {
            n += row.map != nullptr ? 1 : 0;
        }
        return n;
    }

    TempDir dir;
};

TEST_F(MapTable, aFullPackFillsEveryRowInOrder) {
    const std::string path = writePack(dir, 35);
    EXPECT_EQ(load(path), "");
    EXPECT_TRUE(terrainPackError.empty());
    EXPECT_EQ(terrainLoadProgress.load(), 1.0f);
    EXPECT_EQ(loadedRows(), 35);
    // Row 7 came from record 7, so its origin is 70.
    EXPECT_EQ(mapTable[7].map->getMinXZ().x, 70.0);
    // The digest is the SHA-256 of the pack file's own bytes.
    EXPECT_EQ(terrainPackDigest, sha256Binary(BinaryData(path)));
}

struct PackCase {
    const char* name;
    int records;
    int bad;
    const char* error;
    int rows;
    float progress;
};

class MapTablePacks : public MapTable, public ::testing::WithParamInterface<PackCase> {};

TEST_P(MapTablePacks, stopAtTheFirstFailureAndKeepWhatLoaded) {
    const PackCase& c = GetParam();
    const std::string err = load(writePack(dir, c.records, c.bad));
    // Each case reports its error in the error state and on standard error, keeps every map loaded
    // before the failure, and stops progress at loaded / 35.
    EXPECT_EQ(terrainPackError.get(), c.error);
    EXPECT_NE(err.find(std::string(c.error) + "\n"), std::string::npos) << err;
    EXPECT_EQ(loadedRows(), c.rows);
    for (int i = 0; i < c.rows; ++i) {
        EXPECT_NE(mapTable[static_cast<size_t>(i)].map, nullptr) << i;
    }
    EXPECT_FLOAT_EQ(terrainLoadProgress.load(), c.progress);
}

const PackCase kPackCases[] = {
    {"oneMapShort", 34, -1, "error initializing pack5, found 34", 34, 34.0f / 35.0f},
    {"oneMapTooMany", 36, -1, "error unexpected trailing pack5 data", 35, 1.0f},
    {"seventhMapRejected", 35, 7, "error loading pack5 7", 7, 7.0f / 35.0f},
    {"empty", 0, -1, "error initializing pack5, found 0", 0, 0.0f},
};
INSTANTIATE_TEST_SUITE_P(Scene, MapTablePacks, ::testing::ValuesIn(kPackCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MapTable, aMissingOrRepeatedPackIsReported) {
    const std::string missing = dir.file("none.zla");
    load(missing);
    // A missing file gives an opening error. The table is released before the pack is then loaded
    // twice, and the second load reports the pack as already initialized.
    EXPECT_EQ(terrainPackError.get(), "error opening " + missing);
    releaseMaps();
    const std::string path = writePack(dir, 35);
    load(path);
    load(path);
    EXPECT_EQ(terrainPackError.get(), "error pack5 already initialized 0");
}

TEST_F(MapTable, aTruncatedNestedRecordIsAReadError) {
    PackWriter pack(5);
    pack.addRecord(MapRecord{}.build());
    // Two raw numbers follow one good record, making a nested record whose stated length is not
    // there; the error names record 1, and record 0 stays loaded.
    pack.addNumber(uint64_t{8});
    pack.addNumber(uint64_t{1000});
    const std::string path = dir.file("pack5.zla");
    ASSERT_TRUE(pack.write(path, false));
    load(path);
    EXPECT_EQ(terrainPackError.get(), "error reading pack5 1");
    EXPECT_EQ(loadedRows(), 1);
}

TEST_F(MapTable, areaNamesAndBadIdsFallBack) {
    EXPECT_EQ(mapAreaName(34), "Contested Land");
    EXPECT_EQ(mapAreaName(22), "Undeground");
    EXPECT_EQ(mapAreaName(0), "Neutral Zone");
    EXPECT_EQ(mapAreaName(35), "Unknown");
    EXPECT_EQ(mapAreaName(-1), "Unknown");
    // Rows 5 and 3 name the same file.
    EXPECT_EQ(mapTable[5].fileName, mapTable[3].fileName);

    load(writePack(dir, 35));
    for (const int id : {40, -1}) {
        testing::internal::CaptureStderr();
        // Ids outside 0 to 34 log an error and fall back to row 0's map.
        EXPECT_EQ(getMap(id), mapTable[0].map);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "error getting map " + std::to_string(id) + "\n");
    }
    for (const int id : {35, -7}) {
        testing::internal::CaptureStderr();
        // initMap refuses out-of-range ids and logs each one.
        EXPECT_FALSE(initMap(id));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "error initializing trn " + std::to_string(id) + "\n");
    }
}

TEST_F(MapTable, anUnloadedRowGetsAnEmptyMapOnDemand) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(initMap(3));
    // With nothing loaded, getMap logs an error and creates an empty terrain for the row. A second
    // call returns that same map, and the table is still not ready.
    Terrain* map = getMap(3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error initializing unloaded trn 3\nerror getting map before init 3\n");
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->getPoints().empty());
    EXPECT_EQ(getMap(3), map);
    EXPECT_FALSE(mapsReady());
}

}  // namespace
