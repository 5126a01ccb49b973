// The generated terrain pack: it loads whole on a loader thread and holds
// the maps the content kit promises.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

#include "core/binary_data.h"
#include "packkit/pack_writer.h"
#include "scene/map_table.h"
#include "scene/terrain.h"
#include "scene_test_support.h"
#include "support/common/temp_dir.h"

namespace {

class GeneratedPack : public ::testing::Test {
protected:
    // The generated pack is loaded once for the whole suite on a loader thread, with its standard
    // error kept on the heap for the tests and freed with the maps at teardown.
    static void SetUpTestSuite() {
        installModelPack();
        releaseMaps();
        testing::internal::CaptureStderr();
        std::thread loader([] { loadTerrainPack(std::string(EQ_CONTENT_DIR) + "pack5.zla"); });
        loader.join();
        loadErrors = new std::string(testing::internal::GetCapturedStderr());
    }
    static void TearDownTestSuite() {
        releaseMaps();
        delete loadErrors;
    }

    // Walks the map's objects, grouped by x then z, and collects every distinct kind.
    static std::set<int> kindsOf(const Terrain& map) {
        std::set<int> kinds;
        for (const auto& [x, column] : map.getObjects()) {
            for (const auto& [z, list] : column) {
                for (const TerrainObject& o : list) {
                    kinds.insert(o.kind);
                }
            }
        }
        return kinds;
    }

    // Dereferences the row's map without a check; the first test asserts that every row loaded.
    static const Terrain& map(int id) { return *mapTable[static_cast<size_t>(id)].map; }

    static std::string* loadErrors;
};

std::string* GeneratedPack::loadErrors = nullptr;

TEST_F(GeneratedPack, loadsEveryMapWithoutALine) {
    EXPECT_EQ(*loadErrors, "");
    EXPECT_TRUE(terrainPackError.empty()) << terrainPackError.get();
    EXPECT_EQ(terrainLoadProgress.load(), 1.0f);
    EXPECT_EQ(terrainPackDigest,
              sha256Binary(BinaryData(std::string(EQ_CONTENT_DIR) + "pack5.zla")));
    for (const MapTableRow& row : mapTable) {
        ASSERT_NE(row.map, nullptr) << row.fileName;
        // Every map must have more than one column and more than one row.
        EXPECT_TRUE(row.map->getNumColumns() > 1 && row.map->getNumRows() > 1) << row.fileName;
    }
    EXPECT_GE(map(34).getNumColumns(), 100u);
    EXPECT_GE(map(34).getNumRows(), 100u);
}

// Heights are whole steps, so each map writes back its record byte for byte;
// rows that share a file share that record.
TEST_F(GeneratedPack, rowsOfOneFileHoldTheSameRecord) {
    // Keys are views of the rows' file names, which live as long as the table; the first row of
    // each file stores its record, and later rows are compared with it.
    std::map<std::string_view, BinaryData> byFile;
    for (const MapTableRow& row : mapTable) {
        BinaryData record;
        row.map->getBinary(record);
        const auto [it, first] = byFile.emplace(row.fileName, record);
        if (!first) {
            EXPECT_TRUE(it->second == record) << row.fileName;
        }
    }
    // The 35 rows come from 26 distinct files.
    EXPECT_EQ(byFile.size(), 26u);
    BinaryData pack(std::string(EQ_CONTENT_DIR) + "pack5.zla");
    BinaryData first;
    // The pack's first stored record must equal map 0 written back.
    ASSERT_TRUE(pack.readData(first));
    BinaryData written;
    map(0).getBinary(written);
    EXPECT_TRUE(written == first);
}

TEST_F(GeneratedPack, everyObjectKindStandsSomewhere) {
    std::set<int> all;
    for (const MapTableRow& row : mapTable) {
        const std::set<int> kinds = kindsOf(*row.map);
        all.insert(kinds.begin(), kinds.end());
    }
    // 168 distinct kinds whose largest is 167 means that, with no negative kind, each kind from 0
    // to 167 stands on some map.
    EXPECT_EQ(all.size(), 168u);
    EXPECT_EQ(*all.rbegin(), 167);
}

struct StyleCase {
    const char* name;
    int mapId;
    std::vector<std::pair<int, int>> kindRanges;  // each range has a kind on the map
    bool water;
    bool hills;
};

class GeneratedMapStyles : public GeneratedPack, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(GeneratedMapStyles, showWhatTheirPlaceHolds) {
    const StyleCase& c = GetParam();
    const Terrain& m = map(c.mapId);
    const std::set<int> kinds = kindsOf(m);
    for (const auto& [lo, hi] : c.kindRanges) {
        // lower_bound(lo) differs from upper_bound(hi) only when some kind lies in lo..hi.
        EXPECT_NE(kinds.lower_bound(lo), kinds.upper_bound(hi)) << lo << ".." << hi;
    }
    int water = 0;
    const std::vector<uint8_t>& walkable = *m.getWalkableSquares();
    const std::vector<uint8_t>& fishable = *m.getFishableSquares();
    // A fishable square counts as water and must not be walkable; whether a map has any water must
    // match the case.
    for (size_t i = 0; i < walkable.size(); ++i) {
        if (fishable[i] != 0) {
            EXPECT_EQ(walkable[i], 0) << "water is not walkable";
            ++water;
        }
    }
    EXPECT_EQ(water > 0, c.water);
    double low = 1e9;
    double high = -1e9;
    for (const auto& [key, height] : m.getPoints()) {
        low = std::min(low, height);
        high = std::max(high, height);
    }
    // A map counts as hilly when its heights span more than one unit.
    EXPECT_EQ(high - low > 1.0, c.hills) << low << ".." << high;
}

const StyleCase kStyles[] = {
    {"townHousesWallsTrees", 1, {{37, 41}, {129, 133}, {0, 15}, {134, 134}}, false, true},
    {"warehouseFurniture", 3, {{60, 66}, {77, 91}}, false, false},
    {"dungeonPillarsBonesCoffins", 22, {{73, 76}, {146, 154}, {160, 163}}, false, false},
    {"outdoorRocksAndTrees", 28, {{16, 28}, {0, 15}}, true, true},
    {"contestedLand", 34, {{16, 28}, {0, 15}}, true, true},
};
INSTANTIATE_TEST_SUITE_P(Scene, GeneratedMapStyles, ::testing::ValuesIn(kStyles),
                         [](const auto& i) { return std::string(i.param.name); });

// Outdoor maps each keep to their own choice of ground tiles.
TEST_F(GeneratedPack, outdoorMapsHaveTilesOfTheirOwn) {
    std::set<std::set<uint16_t>> tileSets;
    // Across the seven outdoor maps 28 to 34, at least five distinct sets of ground tiles must
    // appear.
    for (const int id : {28, 29, 30, 31, 32, 33, 34}) {
        const std::vector<uint16_t>& tiles = map(id).getTiles();
        tileSets.insert(std::set<uint16_t>(tiles.begin(), tiles.end()));
    }
    EXPECT_GE(tileSets.size(), 5u);
}

// The generator prints nothing and writes the same bytes on every run.
TEST(Pack5Generator, isQuietAndRepeatable) {
    TempDir dir;
    const std::string out = dir.file("pack5.zla");
    // Runs the generator with standard error joined to standard output, so output on either stream
    // fails the check.
    const std::string command = std::string(EQ_PACK5_GEN) + " " + out + " " + EQ_CONTENT_DIR +
                                " " + dir.path() + "/ 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    std::array<char, 256> chunk{};
    // Reads the pipe in 256-byte chunks until end of file.
    while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr) {
        printed += chunk.data();
    }
    // The exit status must be 0, and the new pack must match the installed pack byte for byte.
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(readFileBytes(out), readFileBytes(std::string(EQ_CONTENT_DIR) + "pack5.zla"));
}

}  // namespace
