#pragma once

#include <array>
#include <atomic>
#include <string>
#include <string_view>

#include "core/byte_array.h"
#include "core/locked_text.h"

class BinaryData;
class Terrain;

// Number of map ids: 0 to 34.
inline constexpr int kMapCount = 35;

// One map id: the file the map was made from (several ids share one), the
// area name shown to the player, and the map once the terrain pack is read
// (owned by the table, never removed in normal operation).
struct MapTableRow {
    std::string_view fileName;
    std::string_view areaName;
    Terrain* map = nullptr;
};

// The fixed table of the world's maps, indexed by map id. Maps are found in
// the pack by position, not by file name.
extern std::array<MapTableRow, kMapCount> mapTable;

// Fraction of "pack5.zla" read: (i + 1) / 35 after map i, exactly 1 after the
// last. Written by the loader thread, polled by the main thread.
extern std::atomic<float> terrainLoadProgress;
// The last terrain-pack failure; empty until one happens.
extern LockedText terrainPackError;
// SHA-256 of the whole pack container; written by the loader thread, read
// only after it has finished.
extern ByteArray terrainPackDigest;

// The area name of a map id; "Unknown" outside 0..34.
[[nodiscard]] std::string mapAreaName(int id);
// The map of an id, never null: an id outside 0..34 prints "error getting
// map <id>" and gives map 0; an unloaded row prints "error getting map
// before init <id>" and gets an empty map. Main thread.
[[nodiscard]] Terrain* getMap(int id);
// Main thread: builds the GL side of one map; false (with a line) for an id
// outside 0..34 or an unloaded row. After id 34 sets mapsReady when every
// map is loaded and initialised.
bool initMap(int id);
[[nodiscard]] bool mapsReady();
// Loader thread: reads CONTENT_DIR + "pack5.zla" into the table (no GL call);
// stops at the first failure, leaving it in terrainPackError.
void loadTerrainPack();
// The same from an explicit file.
void loadTerrainPack(const std::string& path);
// The map records of a pack container already read, from its read
// position: map i into row i, stopping at the first failure.
void loadTerrainMaps(BinaryData& pack);
// Deletes every map and resets progress, error, digest and mapsReady, so the
// pack can be read again (tests, benchmarks). Main thread, no loader running.
void releaseMaps();
