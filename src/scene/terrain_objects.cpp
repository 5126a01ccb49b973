// The object-kind tables and the objects placed on a map.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <mutex>
#include <numbers>
#include <sstream>

#include "gfx/camera.h"
#include "gfx/shader_mgr.h"
#include "models/model_mgr.h"
#include "scene/terrain.h"
#include "scene/terrain_kind_state.h"

// A function-local static, so it is built on the first call and that initialisation is thread-safe
// under C++11. The table builder, the model lookups and the cull margin all share this one state.
TerrainKindState& terrainKindState() {
    static TerrainKindState state;
    return state;
}

// Builds both kind tables unseen and publishes them together under the lock at the end, so a
// lookup sees either no tables or complete ones. Where a kind has no separate low-detail model,
// the low table holds the very same handle pointer as the normal table.
void buildTerrainObjectKinds() {
    auto* normal = new KindTable();
    auto* low = new KindTable();
    for (int kind = 0; kind < kTerrainKindCount; ++kind) {
        const TerrainKindInfo& info = terrainKinds[static_cast<size_t>(kind)];
        auto* handle = new ModelAccess(ModelMgr::getModel(info.modelId), -1);
        handle->shadowDegrade = info.shadowDegrade;
        handle->castsShadow = info.castsShadow;
        (*normal)[static_cast<size_t>(kind)] = handle;
        if (info.lowDetailModelId != info.modelId) {
            auto* lowHandle = new ModelAccess(ModelMgr::getModel(info.lowDetailModelId), -1);
            // Low-detail handles do not take the kind's shadow settings: they always get degrade
            // 1.0 and cast shadows.
            lowHandle->shadowDegrade = 1.0f;
            lowHandle->castsShadow = true;
            (*low)[static_cast<size_t>(kind)] = lowHandle;
        } else {
            (*low)[static_cast<size_t>(kind)] = handle;
        }
    }
    TerrainKindState& state = terrainKindState();
    const std::lock_guard<std::mutex> lock(state.tablesMutex);
    state.normal = normal;
    state.lowDetail = low;
}

// Returns null for a kind outside 0 to 167, or when buildTerrainObjectKinds has not yet published
// the tables.
const ModelAccess* terrainKindModel(int kind, bool lowDetail) {
    if (kind < 0 || kind >= kTerrainKindCount) {
        return nullptr;
    }
    TerrainKindState& state = terrainKindState();
    const std::lock_guard<std::mutex> lock(state.tablesMutex);
    const KindTable* table = lowDetail ? state.lowDetail : state.normal;
    return table != nullptr ? (*table)[static_cast<size_t>(kind)] : nullptr;
}

// Copies the table handle into a fresh ModelAccess while holding the lock. Objects disabled on the
// map, tables not yet built and a kind out of range all lead to the same error line and a handle
// with a null model.
ModelAccess getKindModel(const Terrain& map, int kind) {
    if (map.areObjectsEnabled()) {
        if (const ModelAccess* entry = terrainKindModel(kind, map.getLowDetailModels())) {
            const std::lock_guard<std::mutex> lock(terrainKindState().tablesMutex);
            return ModelAccess(*entry, -1);
        }
    }
    std::cerr << "terrain error: 3d objects not initialized" << std::endl;
    return ModelAccess(nullptr, -1);
}

// visibleTiles widens the frustum rectangle by this margin on every side.
double objectCullMargin() {
    return terrainKindState().cullMargin.load();
}

// Each matrix writes only the four cells of one axis's rotation block: 5, 6, 9 and 10 for x, 0, 2,
// 8 and 10 for y, 0, 1, 4 and 5 for z. The returned product rz * ry * rx fixes how the three
// angles combine, so reordering it changes every object's orientation.
Matrix4x4 objectRotation(double ax, double ay, double az) {
    Matrix4x4 rx;
    *rx.cells[5] = std::cos(ax);
    *rx.cells[6] = -std::sin(ax);
    *rx.cells[9] = std::sin(ax);
    *rx.cells[10] = std::cos(ax);
    Matrix4x4 ry;
    *ry.cells[0] = std::cos(ay);
    *ry.cells[2] = std::sin(ay);
    *ry.cells[8] = -std::sin(ay);
    *ry.cells[10] = std::cos(ay);
    Matrix4x4 rz;
    *rz.cells[0] = std::cos(az);
    *rz.cells[1] = -std::sin(az);
    *rz.cells[4] = std::sin(az);
    *rz.cells[5] = std::cos(az);
    return rz * ry * rx;
}

namespace {

// A stored rotation as radians: the fraction of a turn in single precision.
double storedAngle(uint16_t value) {
    // The division is done in float, so a stored angle matches the single-precision angle
    // addObject computed. A value of kRotationSteps / 4 gives a quarter turn, pi/2 radians.
    const float turn = static_cast<float>(value) / static_cast<float>(TerrainObject::kRotationSteps);
    return static_cast<double>(turn) * 2.0 * std::numbers::pi;
}

// v truncated and held to [lo, hi]; NaN gives 0.
double truncatedWithin(double v, double lo, double hi) {
    const double t = std::trunc(v);
    // t == t is false only for NaN. Infinities pass this test, and the clamp then holds them to lo
    // or hi.
    if (!(t == t)) {
        return 0.0;
    }
    return std::clamp(t, lo, hi);
}

}  // namespace

// Added and loaded objects both pass through here. The stored fields are copied and a fresh handle
// is taken for the kind. Only pickable kinds draw a new object id from the shader manager, which
// removeObject hands back. The rotation steps are turned back into a matrix through storedAngle.
TerrainObject Terrain::makeObject(const TerrainObjectRecord& fields) const {
    TerrainObject o;
    o.kind = fields.kind;
    o.xFraction = fields.xFraction;
    o.heightOffset = fields.heightOffset;
    o.zFraction = fields.zFraction;
    std::copy(fields.scale.begin(), fields.scale.end(), std::begin(o.scale));
    std::copy(fields.rotation.begin(), fields.rotation.end(), std::begin(o.rotation));
    o.model = getKindModel(*this, o.kind);
    o.model.setObjectId(isPickableKind(o.kind) ? shaderMgr->allocObjId() : -1);
    o.model.setScale(fields.scale[0], fields.scale[1], fields.scale[2]);
    o.model.rotation = objectRotation(storedAngle(fields.rotation[0]),
                                      storedAngle(fields.rotation[1]),
                                      storedAngle(fields.rotation[2]));
    o.model.colour = fields.colour;
    return o;
}

// Packs a world position, scale and angles in degrees into the record form, then builds the object
// through makeObject. Angles are wrapped into [0, 360), and non-finite ones become 0. For example,
// -90 degrees becomes 270 degrees, about 4.712 radians, which is stored as three quarters of
// kRotationSteps.
void Terrain::addObject(int kind, const Vec3d& position, const Vec3d& scale,
                        const Vec3d& rotationDegrees, const std::array<float, 4>& colour) {
    if (kind < 0 || kind >= kTerrainKindCount) {
        std::cerr << "Terrain error: cannot add objId " << kind << ", greater than max"
                  << std::endl;
        return;
    }
    TerrainObjectRecord fields;
    fields.kind = static_cast<uint16_t>(kind);
    std::array<double, 3> radians{};
    const double degrees[3] = {rotationDegrees.x, rotationDegrees.y, rotationDegrees.z};
    for (size_t i = 0; i < 3; ++i) {
        double a = std::isfinite(degrees[i]) ? std::fmod(degrees[i], 360.0) : 0.0;
        if (a < 0.0) {
            a += 360.0;
        }
        // Rounded through float, so radians[i] and the stored step both come from the same
        // single-precision angle.
        const auto r = static_cast<float>(a * std::numbers::pi / 180.0);
        radians[i] = r;
        // Truncated, not rounded, so an angle just under a full turn stays in the last step
        // instead of wrapping to 0.
        fields.rotation[i] = static_cast<uint16_t>(truncatedWithin(
            r / (2.0 * std::numbers::pi) * TerrainObject::kRotationSteps, 0.0,
            TerrainObject::kRotationSteps));
    }
    // getColumnOf and getRowOf log and return 0 for a position off the map. Such an object lands
    // in tile 0, with its fraction clamped to 0 or kFractionSteps.
    fields.tileX = getColumnOf(position.x);
    fields.tileZ = getRowOf(position.z);
    const PointXZ lo = getMinXZ();
    // Where inside its square, in 1/255 of the stride.
    auto fraction = [&](double coordinate, uint64_t tile, double low) {
        return static_cast<uint8_t>(truncatedWithin(
            (coordinate - (static_cast<double>(tile) * stride + low)) *
                TerrainObject::kFractionSteps / stride,
            0.0, TerrainObject::kFractionSteps));
    };
    fields.xFraction = fraction(position.x, fields.tileX, lo.x);
    fields.zFraction = fraction(position.z, fields.tileZ, lo.z);
    // The height is stored relative to the ground under the point, so objectPosition places the
    // object back on the current ground. It is scaled at kHeightOffsetSteps per kHeightOffsetRange
    // and held within plus or minus kHeightOffsetSteps.
    fields.heightOffset = static_cast<int16_t>(truncatedWithin(
        (position.y - getHeight(position.x, position.z)) * TerrainObject::kHeightOffsetSteps /
            TerrainObject::kHeightOffsetRange,
        -TerrainObject::kHeightOffsetSteps, TerrainObject::kHeightOffsetSteps));
    fields.scale = {static_cast<float>(scale.x), static_cast<float>(scale.y),
                    static_cast<float>(scale.z)};
    fields.colour = colour;
    TerrainObject o = makeObject(fields);
    // The handle turns by the angles as given, not by their stored steps.
    o.model.rotation = objectRotation(radians[0], radians[1], radians[2]);
    // Keyed by tile column and then by tile row. getObjectCount, listObjects and getBinary all
    // walk it in that order.
    objects[fields.tileX][fields.tileZ].push_back(o);
}

// The break leaves only the current tile list. At most one match per list is erased, and the
// search goes on through every other list, releasing the id once for each match. hoveredObject is
// cleared on every call. The result is true only when exactly one object was removed.
bool Terrain::removeObject(int32_t objectId) {
    int removed = 0;
    for (auto& [tileX, column] : objects) {
        for (auto& [tileZ, list] : column) {
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->model.getObjectId() == objectId) {
                    shaderMgr->releaseObjId(static_cast<uint32_t>(objectId));
                    list.erase(it);
                    ++removed;
                    break;
                }
            }
        }
    }
    hoveredObject = nullptr;
    if (removed > 1) {
        std::cerr << "Terrain error: deleted " << removed << " objects" << std::endl;
    }
    return removed == 1;
}

uint64_t Terrain::getObjectCount() const {
    uint64_t n = 0;
    for (const auto& [tileX, column] : objects) {
        for (const auto& [tileZ, list] : column) {
            n += list.size();
        }
    }
    return n;
}

// Reverses the packing done in addObject. The position is the map minimum plus the tile times the
// stride plus the fraction of a stride, and the height offset is added to the ground height at
// that point now.
Vec3d Terrain::objectPosition(uint64_t tileX, uint64_t tileZ, const TerrainObject& o) const {
    const PointXZ lo = getMinXZ();
    const double x = lo.x + static_cast<double>(tileX) * stride +
                     stride * o.xFraction / TerrainObject::kFractionSteps;
    const double z = lo.z + static_cast<double>(tileZ) * stride +
                     stride * o.zFraction / TerrainObject::kFractionSteps;
    const double y = getHeight(x, z) + o.heightOffset / TerrainObject::kHeightOffsetSteps *
                                           TerrainObject::kHeightOffsetRange;
    return {x, y, z};
}

// Writes one line per object, in map order. Rotations are shown in degrees computed from the
// stored steps, so they come back quantised.
std::vector<std::string> Terrain::listObjects() const {
    std::vector<std::string> lines;
    for (const auto& [tileX, column] : objects) {
        for (const auto& [tileZ, list] : column) {
            for (const TerrainObject& o : list) {
                std::ostringstream line;
                line << "kind " << o.kind << " at ";
                objectPosition(tileX, tileZ, o).print(line);
                line << " scale [" << o.scale[0] << ", " << o.scale[1] << ", " << o.scale[2]
                     << "] rotation [";
                for (size_t i = 0; i < 3; ++i) {
                    line << (i > 0 ? ", " : "")
                         << o.rotation[i] * 360.0 / TerrainObject::kRotationSteps;
                }
                const auto& c = o.model.colour;
                line << "] colour [" << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3]
                     << "]";
                lines.push_back(line.str());
            }
        }
    }
    return lines;
}

// Takes the x-z bounding box of the eight frustum corners and widens it by the cull margin. This
// keeps objects whose reach extends into view. The box is clamped to the map before the
// conversion, so a frustum that overhangs the edge does not make getColumnOf or getRowOf log.
Terrain::TileRange Terrain::visibleTiles(const Camera& camera) const {
    double smallX = std::numeric_limits<double>::infinity();
    double smallZ = smallX;
    double largeX = -smallX;
    double largeZ = -smallX;
    std::array<Vec3d, 8> corners;
    std::copy(std::begin(camera.nearCorners), std::end(camera.nearCorners), corners.begin());
    std::copy(std::begin(camera.farCorners), std::end(camera.farCorners), corners.begin() + 4);
    for (const Vec3d& p : corners) {
        smallX = std::min(smallX, p.x);
        largeX = std::max(largeX, p.x);
        smallZ = std::min(smallZ, p.z);
        largeZ = std::max(largeZ, p.z);
    }
    const double margin = objectCullMargin();
    const PointXZ lo = getMinXZ();
    const PointXZ hi = getMaxXZ();
    return TileRange{getColumnOf(std::max(lo.x, smallX - margin)),
                     getColumnOf(std::min(hi.x, largeX + margin)),
                     getRowOf(std::max(lo.z, smallZ - margin)),
                     getRowOf(std::min(hi.z, largeZ + margin))};
}
