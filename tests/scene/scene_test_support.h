#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "scene/terrain_object.h"

// One object of a record, as the map writes it.
using ObjectRecord = TerrainObjectRecord;

// A terrain map record written field by field, so tests can make any record,
// broken ones included. Empty lists are filled with zeros of the size the
// grid needs; objectCount overrides the written count.
struct MapRecord {
    double heightScale = 1.0;
    double originX = 0.0;
    double originY = 0.0;
    double originZ = 0.0;
    double defaultX = 0.0;
    double defaultZ = 0.0;
    double stride = 1.0;
    uint16_t image = 132;
    uint16_t normalImage = 132;
    uint32_t rows = 2;
    uint32_t columns = 2;
    std::vector<int16_t> elevations;
    std::vector<uint8_t> walkable;
    std::vector<uint8_t> fishable;
    std::vector<ObjectRecord> objects;
    std::optional<uint64_t> objectCount;
    std::vector<uint16_t> tiles;

    [[nodiscard]] uint64_t squares() const;
    [[nodiscard]] BinaryData build() const;
};

// Reads the generated model pack (content/pack3.zla) into the model table
// once per test binary, with its uncompressed copy in a private folder, so
// the terrain's object kinds get their models. Call before the first map.
void installModelPack();
