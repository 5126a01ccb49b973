/*
 * Holds the world's map table and fills it from one terrain pack container. A loader reads the
 * records in order, one per map id, into fresh Terrain objects, and publishes its progress, the
 * text of any failure and the pack's SHA-256. The main thread then calls initMap for each id, and
 * mapsReady turns true once the last id finds every map loaded and initialised. Lookups by id
 * never fail outright: a bad id falls back to the name "Unknown" or to map 0. releaseMaps deletes
 * every map and clears the shared state, so a pack can be read again.
 */
#include "scene/map_table.h"

#include <iostream>

#include "core/binary_data.h"
#include "core/config_mgr.h"
#include "scene/terrain.h"

std::array<MapTableRow, kMapCount> mapTable = {{
    {"neutral.tle", "Neutral Zone"},      // 0
    {"town1.tle", "Ecdelton"},            // 1
    {"town2.tle", "Arbranau"},            // 2
    {"warehouse1.tle", "Warehouse"},      // 3
    {"warehouse2.tle", "Warehouse"},      // 4
    {"warehouse1.tle", "Warehouse"},      // 5
    {"warehouse2.tle", "Warehouse"},      // 6
    {"blacksmith.tle", "Blacksmith"},     // 7
    {"blacksmith.tle", "Blacksmith"},     // 8
    {"shop.tle", "Shop"},                 // 9
    {"shop.tle", "Shop"},                 // 10
    {"guild_hall.tle", "Guild Hall"},     // 11
    {"guild_hall.tle", "Guild Hall"},     // 12
    {"city_hall.tle", "City Hall"},       // 13
    {"city_hall.tle", "City Hall"},       // 14
    {"wizard_tower.tle", "Wizard Tower"}, // 15
    {"wizard_tower.tle", "Wizard Tower"}, // 16
    {"revival_zone.tle", "Revival Zone"}, // 17
    {"revival_zone.tle", "Revival Zone"}, // 18
    {"jail.tle", "Jail"},                 // 19
    {"jail.tle", "Jail"},                 // 20
    {"barracks.tle", "Barracks"},         // 21
    {"dungeon_t1.tle", "Undeground"},     // 22
    {"dungeon_t2.tle", "Undeground"},     // 23
    {"dungeon_ml.tle", "Undeground"},     // 24
    {"dungeon_l2.tle", "Undeground"},     // 25
    {"dungeon_l3.tle", "Undeground"},     // 26
    {"dungeon_l4.tle", "Undeground"},     // 27
    {"rocky_t1.tle", "Highlands"},        // 28
    {"rocky_t2.tle", "Lowlands"},         // 29
    {"garden_t1.tle", "Swamps"},          // 30
    {"garden_t2.tle", "Wetlands"},        // 31
    {"dv_t1.tle", "Desert Oasis"},        // 32
    {"dv_t2.tle", "Forest"},              // 33
    {"ml.tle", "Contested Land"},         // 34
}};

std::atomic<float> terrainLoadProgress{0.0f};
LockedText terrainPackError;
ByteArray terrainPackDigest;

namespace {

// Only initMap for the last id sets this, and only releaseMaps clears it. If the maps are
// initialised in another order, it stays false until id 34 is initialised again.
bool allMapsReady = false;

// Negative ids are refused like ids past the table.
bool isMapId(int id) {
    return id >= 0 && id < kMapCount;
}

// Every failure is both printed and kept as the pack error, and each one replaces the one before.
void fail(const std::string& text) {
    std::cerr << text << std::endl;
    terrainPackError.set(text);
}

}  // namespace

std::string mapAreaName(int id) {
    return isMapId(id) ? std::string(mapTable[static_cast<size_t>(id)].areaName) : "Unknown";
}

Terrain* getMap(int id) {
    if (!isMapId(id)) {
        std::cerr << "error getting map " << id << std::endl;
        id = 0;
    }
    MapTableRow& row = mapTable[static_cast<size_t>(id)];
    if (row.map == nullptr) {
        std::cerr << "error getting map before init " << id << std::endl;
        // The empty map made here stays in the row. Later calls for this id return it without
        // another message, and a later loadTerrainMaps refuses this row as already initialised.
        row.map = new Terrain(false);
    }
    return row.map;
}

bool initMap(int id) {
    if (!isMapId(id)) {
        std::cerr << "error initializing trn " << id << std::endl;
        return false;
    }
    MapTableRow& row = mapTable[static_cast<size_t>(id)];
    if (row.map == nullptr) {
        std::cerr << "error initializing unloaded trn " << id << std::endl;
        return false;
    }
    row.map->initialize();
    // Only initialising the last id checks the whole table. Initialising ids 0 to 34 in order sets
    // the flag on the 35th call, while one missing or uninitialised row leaves it false.
    if (id == kMapCount - 1) {
        bool all = true;
        for (const MapTableRow& r : mapTable) {
            if (r.map == nullptr || !r.map->isInitialized()) {
                all = false;
                break;
            }
        }
        if (all) {
            allMapsReady = true;
        }
    }
    return true;
}

bool mapsReady() {
    return allMapsReady;
}

void loadTerrainPack() {
    loadTerrainPack(ConfigMgr::getInstance()->getValue(ConfigKey::CONTENT_DIR) + "pack5.zla");
}

void loadTerrainPack(const std::string& path) {
    BinaryData pack;
    if (!pack.load(path)) {
        fail("error opening " + path);
        return;
    }
    // The digest covers the whole container as loaded, before any record is read, so it is set
    // even when a record later fails.
    terrainPackDigest = sha256Binary(pack);
    loadTerrainMaps(pack);
}

void loadTerrainMaps(BinaryData& pack) {
    // Each pass either stops on an exhausted pack, which is accepted only after exactly 35
    // records, or reads record i into row i; a pack of 34 records reports "found 34".
    for (uint64_t i = 0;; ++i) {
        if (pack.bytesLeft() == 0) {
            if (i != kMapCount) {
                fail("error initializing pack5, found " + std::to_string(i));
            }
            return;
        }
        // A 36th record is refused before it is read, so i never indexes past the table.
        if (i == kMapCount) {
            fail("error unexpected trailing pack5 data");
            return;
        }
        BinaryData record;
        if (!pack.readData(record)) {
            fail("error reading pack5 " + std::to_string(i));
            return;
        }
        MapTableRow& row = mapTable[i];
        // Rows are filled only once: a row already holding a map, from an earlier load or from
        // getMap's empty fallback, stops the load.
        if (row.map != nullptr) {
            fail("error pack5 already initialized " + std::to_string(i));
            return;
        }
        auto* map = new Terrain(false);
        if (!map->reload(record)) {
            // A record that does not parse leaves its row empty and ends the load; rows read
            // before it keep their maps.
            delete map;
            fail("error loading pack5 " + std::to_string(i));
            return;
        }
        row.map = map;
        // After map 6, for example, this is 7 / 35 = 0.2.
        terrainLoadProgress = i == kMapCount - 1
                                  ? 1.0f
                                  : static_cast<float>(static_cast<double>(i + 1) / kMapCount);
    }
}

// Deleting a null row does nothing, so a partly read pack is released the same way.
void releaseMaps() {
    for (MapTableRow& row : mapTable) {
        delete row.map;
        row.map = nullptr;
    }
    terrainLoadProgress = 0.0f;
    terrainPackError.set("");
    terrainPackDigest = ByteArray();
    allMapsReady = false;
}
