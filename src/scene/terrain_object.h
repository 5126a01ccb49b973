#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "models/model_access.h"
#include "scene/terrain_object_kinds.h"

class BinaryData;
class Terrain;

// The fields of one object in the terrain map record, in record order (56
// bytes): its tile, kind, place inside the square, height offset, scale,
// colour (red, green, blue, alpha) and rotation about x, y and z.
struct TerrainObjectRecord {
    static constexpr uint64_t kBytes = 56;

    uint64_t tileX = 0;
    uint64_t tileZ = 0;
    uint16_t kind = 0;
    uint8_t xFraction = 0;
    int16_t heightOffset = 0;
    uint8_t zFraction = 0;
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<uint16_t, 3> rotation{0, 0, 0};

    // False at the first field missing (the fields before it stay read).
    bool read(BinaryData& record);
    void write(BinaryData& record) const;
};

// One object placed on a map square: its kind, where it stands inside the
// square, its height above the ground, scale and rotation, and its own
// instance of its kind's model (object id, scale and rotation matrices,
// colour and shadow settings).
struct TerrainObject {
    // Units of the record fields.
    static constexpr double kFractionSteps = 255.0;      // of the stride
    static constexpr double kHeightOffsetSteps = 32767.0;
    static constexpr double kHeightOffsetRange = 20.0;   // world units at full scale
    static constexpr double kRotationSteps = 65535.0;    // of a full turn

    int32_t kind = 0;
    uint8_t xFraction = 0;
    int16_t heightOffset = 0;
    uint8_t zFraction = 0;
    float scale[3] = {1.0f, 1.0f, 1.0f};
    uint16_t rotation[3] = {0, 0, 0};
    ModelAccess model;
};

// Objects by the square they stand on: tile x, then tile z, then in the
// order they were added.
using TerrainObjectMap = std::map<uint64_t, std::map<uint64_t, std::vector<TerrainObject>>>;

// Builds the normal and the low-detail kind tables once per process (the
// first map does it, before it makes any object): one model handle per kind
// on its model-table model, object id -1, with the kind's shadow settings;
// the low-detail table shares the normal handles except for the trees and
// rocks that have a low-resolution model. Needs the model pack loaded.
void buildTerrainObjectKinds();
// The published handle of a kind (null before the tables exist or for a
// kind outside 0..167).
[[nodiscard]] const ModelAccess* terrainKindModel(int kind, bool lowDetail);
// A copy of the kind's handle for an object of the map; a handle without a
// model (and "terrain error: 3d objects not initialized") before the tables
// exist, on a map without objects, or for a kind outside 0..167.
[[nodiscard]] ModelAccess getKindModel(const Terrain& map, int kind);
// The largest kind reach (at least 1.5) once the kind models are
// initialised; 999999.9 before.
[[nodiscard]] double objectCullMargin();
// The rotation Rz x Ry x Rx of angles in radians about x, y and z.
[[nodiscard]] Matrix4x4 objectRotation(double ax, double ay, double az);
