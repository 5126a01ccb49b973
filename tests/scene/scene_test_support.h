#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/binary_data.h"

// The fields of one object record of a terrain map record.
struct ObjectRecord {
    uint64_t tileX = 0;
    uint64_t tileZ = 0;
    uint16_t kind = 0;
    uint8_t xFraction = 0;
    int16_t heightOffset = 0;
    uint8_t zFraction = 0;
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint16_t rotation[3] = {0, 0, 0};
};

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
