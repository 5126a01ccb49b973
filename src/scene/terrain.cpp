/*
 * Keeps the map's height points in a map ordered z first, then x, and derives the grid's corners
 * and counts from the first and last keys through a cached GridShape. Every change of point keys
 * must call keysChanged so that shape() works them out again; shape() itself needs at least one
 * point, so its callers test for empty first. clear and reload empty the map's contents.
 * createFlat and createRandom build an editing grid, fill its gaps, and size the square arrays and
 * tiles from getNumSquares. The object ids of the map's objects are given back to the shader
 * manager before the objects go.
 */
#include "scene/terrain.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>

#include "core/binary_data.h"
#include "gfx/shader_mgr.h"
#include "scene/base/rand15.h"
#include "scene/grid_walk.h"
#include "scene/terrain_gfx.h"

std::ostream& operator<<(std::ostream& out, const PointXZ& p) {
    return out << "[" << p.x << ", " << p.z << "]";
}

Terrain::Terrain(bool noObjects)
    : gfx(std::make_unique<TerrainGfx>()),
      shaderMgr(ShaderMgr::instance()),
      objectsEnabled(!noObjects) {
    if (!noObjects) {
        // Built at most once per process, and only by a map that wants objects, however many maps
        // are made.
        static std::once_flag kindsBuilt;
        std::call_once(kindsBuilt, buildTerrainObjectKinds);
    }
}

Terrain::~Terrain() {
    releaseObjectIds();
}

void Terrain::releaseObjectIds() {
    for (auto& [tileX, column] : objects) {
        for (auto& [tileZ, list] : column) {
            for (TerrainObject& object : list) {
                // Each object's model id is handed back here, so the objects must not be dropped
                // before this loop has run.
                shaderMgr->releaseObjId(static_cast<uint32_t>(object.model.getObjectId()));
            }
        }
    }
}

void Terrain::clearObjects() {
    releaseObjectIds();
    objects.clear();
    // hoveredObject points into the objects just cleared.
    hoveredObject = nullptr;
}

bool Terrain::reload(BinaryData& record) {
    points.clear();
    // Called at once, so no shape worked out for the old keys outlives them.
    keysChanged();
    tiles.clear();
    clearObjects();
    // Unlike clear, reload keeps the square arrays and the renderer.
    return load(record);
}

void Terrain::clear() {
    points.clear();
    keysChanged();
    tiles.clear();
    clearObjects();
    if (gfx) {
        gfx->clear();
    }
    walkableSquares.reset();
    fishableSquares.reset();
    connectGroups.reset();
}

void Terrain::releaseGfx() {
    if (gfx) {
        gfx->clear();
    }
}

void Terrain::fillMissingPoints() {
    if (points.empty()) {
        return;
    }
    // Because keys are ordered z first, the z extent is simply the first and last key; the x
    // extent needs the scan, since rows may differ in width.
    double minX = points.begin()->first.x;
    double maxX = minX;
    const double minZ = points.begin()->first.z;
    const double maxZ = points.rbegin()->first.z;
    for (const auto& [key, height] : points) {
        minX = std::min(minX, key.x);
        maxX = std::max(maxX, key.x);
    }
    // The keys come in map order, so one pass with a moving hint finds each
    // place: linear in the grid rather than a search per point.
    auto hint = points.begin();
    // Example: points (0, 0), (2, 0) and (0, 2) at stride 1 span a 3 x 3 rectangle, so six points
    // are added at height 10.
    for (double z = minZ; z <= maxZ;) {
        for (double x = minX; x <= maxX;) {
            const PointKey key{x, z};
            while (hint != points.end() && hint->first < key) {
                ++hint;
            }
            // emplace_hint returns the new element, so the ++hint below moves past the inserted
            // key just as it moves past a found one.
            if (hint == points.end() || key < hint->first) {
                hint = points.emplace_hint(hint, key, 10.0);
            }
            ++hint;
            if (!stepBy(x, stride)) {
                break;
            }
        }
        if (!stepBy(z, stride)) {
            break;
        }
    }
    keysChanged();
}

const Terrain::GridShape& Terrain::shape() const {
    if (!shapeCache) {
        // Counts are rounded rather than truncated: the corners are grid
        // points, and a stride that is not a power of two leaves the
        // accumulated ones a hair off, which truncation would turn into a
        // lost column.
        const PointKey& lo = points.begin()->first;
        const PointKey& hi = points.rbegin()->first;
        // With stride 0.1, a hi.x of 2.9999999999999996 divides to 29.99999..., which rounds to
        // 30, so the grid has 31 columns.
        shapeCache = GridShape{PointXZ{lo.x, lo.z}, PointXZ{hi.x, hi.z},
                               std::round((hi.x - lo.x) / stride) + 1.0,
                               std::round((hi.z - lo.z) / stride) + 1.0};
    }
    return *shapeCache;
}

double Terrain::columnsExact() const {
    // Guarded, because shape() reads the first and last keys.
    return points.empty() ? 0.0 : shape().columns;
}

double Terrain::rowsExact() const {
    return points.empty() ? 0.0 : shape().rows;
}

namespace {

// A whole count as an integer; a count that cannot exist (NaN, infinite,
// negative) counts as one point.
uint64_t countOf(double exact) {
    // NaN fails the >= test, and 9e18 keeps the cast inside uint64_t. Examples: 0 gives 0, 0.5 and
    // NaN give 1, and a one-column map with stride 0 works out 0/0, which is NaN, so it counts as
    // 1.
    if (!(exact >= 1.0) || !std::isfinite(exact) || exact > 9.0e18) {
        return exact == 0.0 ? 0 : 1;
    }
    return static_cast<uint64_t>(exact);
}

}  // namespace

uint64_t Terrain::getNumColumns() const {
    return countOf(columnsExact());
}

uint64_t Terrain::getNumRows() const {
    return countOf(rowsExact());
}

uint64_t Terrain::getNumSquares() const {
    if (points.empty()) {
        return 1;
    }
    const uint64_t columns = getNumColumns();
    const uint64_t rows = getNumRows();
    // This keeps columns - 1 and rows - 1 from wrapping below zero.
    if (columns == 0 || rows == 0) {
        return 0;
    }
    // Five columns and four rows give 12 squares.
    return (columns - 1) * (rows - 1);
}

bool Terrain::isValid() const {
    // The map needs at least a 2 x 2 grid of points, a renderer, and a non-zero stride.
    return getNumColumns() > 1 && getNumRows() > 1 && gfx && stride != 0.0;
}

void Terrain::reinitialize() {
    initialized = false;
    initialize();
}

void Terrain::setGroundImage(uint32_t imageId) {
    groundImage = imageId;
    // An uninitialised map only stores the image, for the next initialize to use.
    if (initialized) {
        reinitialize();
    }
}

void Terrain::setHeight(const PointXZ& point, double height) {
    // The lookup matches keys exactly, so a coordinate that is off the grid by rounding is not
    // found.
    const auto it = points.find(PointKey{point.x, point.z});
    if (it == points.end()) {
        std::cerr << "Terrain error: Cannot modify (" << point.x << "," << point.z
                  << ") because it is not in the map" << std::endl;
        return;
    }
    it->second = height;
}

void Terrain::setDefaultPosition(double x, double z) {
    const PointXZ lo = getMinXZ();
    const PointXZ hi = getMaxXZ();
    // The bounds are inclusive; an out-of-bounds request leaves the old default in place.
    if (lo.x <= x && x <= hi.x && lo.z <= z && z <= hi.z) {
        defaultPosition = PointXZ{x, z};
        return;
    }
    std::cerr << "Terrain error setting default: " << PointXZ{x, z} << " is out of bounds " << lo
              << ":" << hi << std::endl;
}

namespace {

// Square n of a grid of `columns` points per row gets (xi mod 2) + 2 (zi mod 2).
std::vector<uint16_t> parityTiles(uint64_t squares, uint64_t columns) {
    std::vector<uint16_t> out(squares);
    for (uint64_t n = 0; n < squares; ++n) {
        // With 4 columns there are 3 squares per row: square 4 has xi 1 and zi 1, so its tile is
        // 3, and the rows repeat 0 1 0 / 2 3 2.
        const uint64_t xi = n % (columns - 1);
        const uint64_t zi = n / (columns - 1);
        out[n] = static_cast<uint16_t>((xi % 2) + 2 * (zi % 2));
    }
    return out;
}

}  // namespace

void Terrain::createFlat(double originX, double originZ, uint64_t columns, uint64_t rows,
                         double height) {
    clear();
    // createRandom sets these first, so its own fallback values win.
    if (stride == 0.0) {
        stride = 1.0;
    }
    if (heightScale == 0.0) {
        heightScale = 1.0;
    }
    origin.x = originX;
    origin.z = originZ;
    // Accumulated like every other walk over the grid, so the keys match the
    // ones a record of this map reads back.
    double z = originZ;
    for (uint64_t r = 0; r < rows; ++r) {
        double x = originX;
        for (uint64_t c = 0; c < columns; ++c) {
            points[PointKey{x, z}] = height;
            x += stride;
        }
        z += stride;
    }
    keysChanged();
    fillMissingPoints();
    // When columns or rows is 0 the map has no points, so the arrays are sized 0 here rather than
    // getNumSquares's 1 for an empty map.
    const uint64_t squares = points.empty() ? 0 : getNumSquares();
    walkableSquares.emplace(squares, 1);
    fishableSquares.emplace(squares, 0);
    const PointXZ lo = getMinXZ();
    const PointXZ hi = getMaxXZ();
    // Each axis is reset to the minimum corner on its own when it falls outside the new bounds.
    if (defaultPosition.x < lo.x || defaultPosition.x > hi.x) {
        defaultPosition.x = lo.x;
    }
    if (defaultPosition.z < lo.z || defaultPosition.z > hi.z) {
        defaultPosition.z = lo.z;
    }
    initializeConnectGroups();
    // The squares == 0 case also keeps parityTiles from dividing by columns - 1 = 0 for a
    // one-column grid.
    tiles = squares == 0 ? std::vector<uint16_t>() : parityTiles(squares, getNumColumns());
}

void Terrain::createRandom(uint64_t columns, uint64_t rows) {
    if (stride == 0.0) {
        stride = 1.0;
    }
    if (heightScale == 0.0) {
        heightScale = 0.1;
    }
    const PointXZ keptDefault = defaultPosition;
    createFlat(origin.x, origin.z, columns, rows, 0.0);
    for (auto& [key, height] : points) {
        // Heights run from 0 up to 32767 x heightScale.
        height = rand15() * heightScale;
    }
    // The square arrays were sized by createFlat above, so this loop covers every square exactly
    // once.
    const uint64_t squares = walkableSquares->size();
    for (uint64_t i = 0; i < squares; ++i) {
        (*walkableSquares)[i] = static_cast<uint8_t>(rand15() % 2);
        (*fishableSquares)[i] = static_cast<uint8_t>(rand15() % 2);
    }
    // The groups are worked out again because the walkable flags have just changed from the
    // all-walkable ones createFlat set.
    initializeConnectGroups();
    // createFlat may have pulled the default onto the new grid's minimum corner; the kept copy
    // shows when it did.
    if (defaultPosition.x != keptDefault.x) {
        std::cerr << "Terrain rand gen causing default X to change to " << defaultPosition.x
                  << std::endl;
    }
    if (defaultPosition.z != keptDefault.z) {
        std::cerr << "Terrain rand gen causing default Z to change to " << defaultPosition.z
                  << std::endl;
    }
}

bool Terrain::loadFile(const std::string& fileName) {
    // When the map already holds points, load appends to them; reloadFile empties the map first.
    BinaryData record(fileName);
    return load(record);
}

bool Terrain::reloadFile(const std::string& fileName) {
    BinaryData record(fileName);
    return reload(record);
}
