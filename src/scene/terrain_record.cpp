// Reading and writing the terrain map record (BinaryData type 8).
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "core/binary_data.h"
#include "gfx/shader_mgr.h"
#include "scene/grid_walk.h"
#include "scene/terrain.h"

namespace {

// Each elevation is stored as an int16_t. This lets step 5 check that the record holds rows ×
// columns elevations before any is read.
constexpr uint64_t kElevationBytes = 2;

// Rewinds the record however the reading ends.
class RewindOnExit {
public:
    explicit RewindOnExit(BinaryData& r) : record(r) {}
    ~RewindOnExit() { record.rewind(); }
    RewindOnExit(const RewindOnExit&) = delete;
    RewindOnExit& operator=(const RewindOnExit&) = delete;

private:
    BinaryData& record;
};

// A tile number computed in floating point: NaN and negatives become 0 and
// values past the range the largest tile, so no conversion overflows.
uint64_t tileIndexOf(double value) {
    const double whole = std::trunc(value);
    if (!(whole >= 0.0)) {
        return 0;
    }
    // This literal rounds to 2^64 as a double, so the test catches every value that would overflow
    // the conversion.
    if (whole >= 18446744073709551615.0) {
        return std::numeric_limits<uint64_t>::max();
    }
    return static_cast<uint64_t>(whole);
}

// Nearest whole elevation step, halves away from zero, held to 16 bits.
int16_t elevationOf(double steps) {
    const double r = std::round(steps);
    if (!(r == r)) {
        return 0;
    }
    if (r <= -32768.0) {
        return std::numeric_limits<int16_t>::min();
    }
    if (r >= 32767.0) {
        return std::numeric_limits<int16_t>::max();
    }
    return static_cast<int16_t>(r);
}

bool allFinite(std::initializer_list<double> values) {
    for (const double v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Builds a new map, or appends to the existing one when points already exist. In an append, the
// new elevations merge into points, old flags are copied into the grown square grid, and objects
// are moved to tiles of the new minimum corner. ok gathers failures so most steps still run. The
// early returns leave the fields set so far in place. The record is rewound on every exit.
bool Terrain::load(BinaryData& record) {
    record.rewind();
    const RewindOnExit rewindAfter(record);
    bool ok = true;
    const bool appending = !points.empty();

    // Step 1: the old squares, x outer, z inner, by their minimum corners.
    PointXZ oldMin;
    PointXZ oldMax;
    std::vector<uint64_t> oldSquares;
    const double oldStride = stride;
    const Vec3d oldOrigin = origin;
    // Visits each old square by its minimum corner, stopping half a stride before the max edge so
    // floating drift cannot add a square. The same walk runs again in the flag merge, after the
    // map has grown, so the i-th visit pairs old index i with the merged index.
    auto walkOldSquares = [&](auto&& visit) {
        for (double x = oldMin.x; x <= oldMax.x - oldStride / 2;) {
            for (double z = oldMin.z; z <= oldMax.z - oldStride / 2;) {
                visit(x, z);
                if (!stepBy(z, oldStride)) {
                    break;
                }
            }
            if (!stepBy(x, oldStride)) {
                break;
            }
        }
    };
    if (appending) {
        oldMin = getMinXZ();
        oldMax = getMaxXZ();
        walkOldSquares([&](double x, double z) { oldSquares.push_back(cornerSquareIndex(x, z)); });
    }

    // Steps 2 and 3 read two values alike: 0 is taken as 1 and fails the
    // load; when appending, a value other than the map's own ends it.
    auto readScaleLike = [&](double& member, const char* name, const char* appendName) {
        double value = member;
        ok = record.read(value) && ok;
        // Zero would make every later division by the stride or scale fail. Using 1 keeps the
        // reading going, but the load reports failure.
        if (value == 0.0) {
            std::cerr << "Terrain error: loaded 0 " << name << std::endl;
            value = 1.0;
            ok = false;
        }
        if (appending && value != member) {
            std::cerr << "error loading additional map data, " << appendName << " " << value
                      << " != " << member << std::endl;
            return false;
        }
        member = value;
        return true;
    };
    // Step 2: height scale.
    if (!readScaleLike(heightScale, "scale", "height scale")) {
        return false;
    }

    // Step 3: origin (held aside), default position (stored now), stride.
    Vec3d recordOrigin = origin;
    ok = record.read(recordOrigin.x) && ok;
    ok = record.read(recordOrigin.y) && ok;
    ok = record.read(recordOrigin.z) && ok;
    ok = record.read(defaultPosition.x) && ok;
    ok = record.read(defaultPosition.z) && ok;
    if (!readScaleLike(stride, "stride", "stride")) {
        return false;
    }

    // Step 4: the two ground images.
    uint16_t image = 0;
    uint16_t normalImage = 0;
    ok = record.read(image) && ok;
    ok = record.read(normalImage) && ok;
    if (ok) {
        groundImage = image;
        groundNormalImage = normalImage;
    }

    // Step 5: the grid size, and everything the loops below rely on: finite
    // numbers, a stride that moves the origin, and the elevations present.
    uint32_t rows = 0;
    uint32_t columns = 0;
    ok = record.read(rows) && ok;
    ok = record.read(columns) && ok;
    const bool usable =
        allFinite({heightScale, recordOrigin.x, recordOrigin.y, recordOrigin.z, defaultPosition.x,
                   defaultPosition.z, stride}) &&
        stride > 0.0 && recordOrigin.x + stride != recordOrigin.x &&
        recordOrigin.z + stride != recordOrigin.z;
    if (!ok || rows == 0 || columns == 0 || !usable ||
        uint64_t{rows} * columns > record.bytesLeft() / kElevationBytes) {
        std::cerr << "Terrain error: load failed before elevation points" << std::endl;
        return false;
    }

    // Step 6: elevations, z outer, x inner, stopping at the first failed read.
    const double zEnd = recordOrigin.z + (rows - 1.0) * stride;
    const double xEnd = recordOrigin.x + (columns - 1.0) * stride;
    bool reading = true;
    for (double z = recordOrigin.z; reading && z <= zEnd;) {
        for (double x = recordOrigin.x; x <= xEnd;) {
            int16_t e = 0;
            if (!record.read(e)) {
                ok = false;
                reading = false;
                break;
            }
            // Keyed by world x and z, so when appending, a point that already exists has its
            // height overwritten. For example, e = 100 with scale 0.5 and origin y -10 gives 40.
            points[PointKey{x, z}] = e * heightScale + recordOrigin.y;
            if (!stepBy(x, stride)) {
                break;
            }
        }
        if (!stepBy(z, stride)) {
            break;
        }
    }

    // Step 7.
    keysChanged();
    fillMissingPoints();

    // Step 8: a parity pattern of the record's own size until the tiles arrive.
    if (appending) {
        std::cout << "warning: img tiles not supported for appending terrains" << std::endl;
    }
    // The square count of this record alone. For example, 3 columns and 3 rows give 4 squares,
    // filled with 0, 1, 2, 3 by the parity of x and z.
    const uint64_t recordSquares = uint64_t{columns - 1} * (rows - 1);
    tiles.assign(recordSquares, 0);
    for (uint64_t n = 0; n < recordSquares; ++n) {
        const uint64_t xi = n % (columns - 1);
        const uint64_t zi = n / (columns - 1);
        tiles[n] = static_cast<uint16_t>((xi % 2) + 2 * (zi % 2));
    }

    // Steps 9 and 10: walkable and fishable flags.
    if (rows < 2 || columns < 2) {
        std::cerr << "Terrain error: need at least 2 rows and 2 columns" << std::endl;
        std::cerr << "Terrain fish error: need at least 2 rows and 2 columns" << std::endl;
    } else {
        // Handles one bit list. Old flags are first copied into a zeroed list sized for the grown
        // map, pairing each old square with its new index. Then the record's bits, one per square,
        // z outer and x inner, lowest bit first, set flags to 1. They never clear a flag.
        auto readOne = [&](std::optional<std::vector<uint8_t>>& flags, const char* listError,
                           const char* indexError) {
            const uint64_t squares = getNumSquares();
            std::vector<uint8_t> merged(squares, 0);
            if (appending && flags) {
                const std::vector<uint8_t>& old = *flags;
                uint64_t i = 0;
                walkOldSquares([&](double x, double z) {
                    const uint64_t mergedIndex = cornerSquareIndex(x, z);
                    if (i >= oldSquares.size()) {
                        std::cerr << listError << i << std::endl;
                    } else if (mergedIndex >= squares) {
                        std::cerr << indexError << mergedIndex << std::endl;
                    } else if (oldSquares[i] < old.size()) {
                        merged[mergedIndex] = old[oldSquares[i]];
                    }
                    ++i;
                });
            }
            flags = std::move(merged);
            uint8_t byte = 0;
            if (!record.read(byte)) {
                return false;
            }
            std::vector<uint8_t>& out = *flags;
            uint64_t visited = 0;
            int bit = 0;
            const double zLast = recordOrigin.z + (rows - 1.0) * stride - stride / 2;
            const double xLast = recordOrigin.x + (columns - 1.0) * stride - stride / 2;
            for (double z = recordOrigin.z; z <= zLast;) {
                for (double x = recordOrigin.x; x <= xLast;) {
                    const uint64_t index = cornerSquareIndex(x, z);
                    if (index < out.size() && ((byte >> bit) & 1) != 0) {
                        out[index] = 1;
                    }
                    ++visited;
                    if (++bit == 8) {
                        bit = 0;
                        // The next byte is read only while squares remain, so a count that is a
                        // multiple of 8 reads no extra byte. This matches the padding getBinary
                        // writes.
                        if (visited < recordSquares && !record.read(byte)) {
                            return false;
                        }
                    }
                    if (!stepBy(x, stride)) {
                        break;
                    }
                }
                if (!stepBy(z, stride)) {
                    break;
                }
            }
            return true;
        };
        ok = readOne(walkableSquares, "error bad oldWalkable idxIdx ", "error bad walkableIdx ") && ok;
        ok = readOne(fishableSquares, "error bad oldFishable idxIdx ", "error bad fishableIdx ") && ok;
    }

    // Step 11.
    if (!ok) {
        std::cerr << "Terrain error: load failed" << std::endl;
        return false;
    }

    // Step 12: objects already on the map move to their tiles in the grown map.
    if (appending) {
        const PointXZ lo = getMinXZ();
        TerrainObjectMap moved;
        for (auto& [tileX, column] : objects) {
            for (auto& [tileZ, list] : column) {
                // Old tile numbers count from the old minimum corner, so each goes to world space
                // and back to a tile of the new minimum. For example, with stride 2, old minimum x
                // 10 and new minimum x 0, tile 3 gives (10 + 6 - 0) / 2 = 8. Lists that land on
                // the same tile are joined.
                const uint64_t nx = tileIndexOf(
                    (oldMin.x + static_cast<double>(tileX) * stride - lo.x) / stride);
                const uint64_t nz = tileIndexOf(
                    (oldMin.z + static_cast<double>(tileZ) * stride - lo.z) / stride);
                std::vector<TerrainObject>& into = moved[nx][nz];
                into.insert(into.end(), list.begin(), list.end());
            }
        }
        objects.swap(moved);
        hoveredObject = nullptr;
    }

    // Steps 13 to 15: the record's objects.
    uint64_t count = 0;
    // A missing count returns at once, which skips steps 16 to 20.
    if (!record.read(count)) {
        return false;
    }
    if (!readObjects(record, count, appending, recordOrigin)) {
        std::cerr << "Terrain error: failed to load" << std::endl;
        ok = false;
    }

    // Step 16: a default position off the map moves to the minimum corner.
    const PointXZ lo = getMinXZ();
    const PointXZ hi = getMaxXZ();
    if (!(defaultPosition.x >= lo.x && defaultPosition.x <= hi.x)) {
        defaultPosition.x = lo.x;
    }
    if (!(defaultPosition.z >= lo.z && defaultPosition.z <= hi.z)) {
        defaultPosition.z = lo.z;
    }

    // Steps 17 and 18.
    initializeConnectGroups();
    if (appending) {
        // Appending keeps the lower origin on each axis, so squareAt counts from the combined
        // map's corner.
        origin = Vec3d(std::min(oldOrigin.x, recordOrigin.x), std::min(oldOrigin.y, recordOrigin.y),
                       std::min(oldOrigin.z, recordOrigin.z));
    } else {
        origin = recordOrigin;
    }

    // Step 19: tiles, read whole so the record is consumed even when appending.
    for (uint64_t n = 0; n < recordSquares; ++n) {
        uint16_t value = 0;
        if (!record.read(value)) {
            ok = false;
            break;
        }
        uint64_t index = n;
        if (appending) {
            const uint64_t xi = n % (columns - 1);
            const uint64_t zi = n / (columns - 1);
            // When appending, each record square's minimum corner is found in the merged grid. An
            // index past tiles, which step 8 sized to this record, is logged and skipped.
            index = cornerSquareIndex(recordOrigin.x + static_cast<double>(xi) * stride,
                                      recordOrigin.z + static_cast<double>(zi) * stride);
        }
        if (index >= tiles.size()) {
            std::cerr << "Terrain append error: curIdx " << index << " >= size " << tiles.size()
                      << std::endl;
            continue;
        }
        tiles[index] = value;
    }

    // Step 20.
    if (initialized) {
        initialized = false;
        initialize();
    }
    return ok;
}

bool TerrainObjectRecord::read(BinaryData& record) {
    // This field order is the record layout, and write must keep the same order. A failed read
    // skips every later field through the && chain.
    bool ok = record.read(tileX) && record.read(tileZ) && record.read(kind) &&
              record.read(xFraction) && record.read(heightOffset) && record.read(zFraction);
    for (float& s : scale) {
        ok = ok && record.read(s);
    }
    for (float& c : colour) {
        ok = ok && record.read(c);
    }
    for (uint16_t& r : rotation) {
        ok = ok && record.read(r);
    }
    return ok;
}

void TerrainObjectRecord::write(BinaryData& record) const {
    record.append(tileX);
    record.append(tileZ);
    record.append(kind);
    record.append(xFraction);
    record.append(heightOffset);
    record.append(zFraction);
    for (const float s : scale) {
        record.append(s);
    }
    for (const float c : colour) {
        record.append(c);
    }
    for (const uint16_t r : rotation) {
        record.append(r);
    }
}

// A failed read, or a kind of 168 or more, stops the loop but keeps the objects already added from
// this record. Record tiles count from the record's origin. When appending, they are moved to
// count from the merged minimum, as in step 12.
bool Terrain::readObjects(BinaryData& record, uint64_t count, bool appending,
                          const Vec3d& recordOrigin) {
    // Every record must be there before any object (and its id) is made.
    if (count > record.bytesLeft() / TerrainObjectRecord::kBytes) {
        return false;
    }
    const PointXZ lo = getMinXZ();
    for (uint64_t i = 0; i < count; ++i) {
        TerrainObjectRecord fields;
        if (!fields.read(record) || fields.kind >= kTerrainKindCount) {
            return false;
        }
        if (appending) {
            fields.tileX = tileIndexOf(
                (recordOrigin.x + static_cast<double>(fields.tileX) * stride - lo.x) / stride);
            fields.tileZ = tileIndexOf(
                (recordOrigin.z + static_cast<double>(fields.tileZ) * stride - lo.z) / stride);
        }
        objects[fields.tileX][fields.tileZ].push_back(makeObject(fields));
    }
    return true;
}

void Terrain::getBinary(BinaryData& out) const {
    out = BinaryData(kRecordType);
    out.append(heightScale);
    out.append(origin.x);
    out.append(origin.y);
    out.append(origin.z);
    out.append(defaultPosition.x);
    out.append(defaultPosition.z);
    out.append(stride);
    out.append(static_cast<uint16_t>(groundImage));
    out.append(static_cast<uint16_t>(groundNormalImage));
    out.append(static_cast<uint32_t>(getNumRows()));
    out.append(static_cast<uint32_t>(getNumColumns()));
    for (const auto& [key, height] : points) {
        out.append(elevationOf((height - origin.y) / heightScale));
    }
    const uint64_t squares = getNumSquares();
    // Packs eight squares per byte, lowest bit first and in square-index order, which is z outer
    // and x inner. A final partial byte is written only when the count is not a multiple of 8.
    auto writeBits = [&](const std::optional<std::vector<uint8_t>>& flags, const char* missing) {
        if (!flags) {
            std::cerr << missing << std::endl;
            return;
        }
        uint8_t byte = 0;
        for (uint64_t i = 0; i < squares; ++i) {
            const int bit = static_cast<int>(i % 8);
            if (i < flags->size() && (*flags)[i] != 0) {
                byte = static_cast<uint8_t>(byte | (1u << bit));
            }
            if (bit == 7) {
                out.append(byte);
                byte = 0;
            }
        }
        if (squares % 8 != 0) {
            out.append(byte);
        }
    };
    writeBits(walkableSquares, "Terrain error: walkableSquares invalid for getBinary");
    writeBits(fishableSquares, "Terrain error: fishableSquares invalid for getBinary");
    // getObjectCount walks the same map as the loop below, so the count matches the records
    // written.
    out.append(getObjectCount());
    for (const auto& [tileX, column] : objects) {
        for (const auto& [tileZ, list] : column) {
            for (const TerrainObject& o : list) {
                TerrainObjectRecord fields{tileX, tileZ, static_cast<uint16_t>(o.kind),
                                           o.xFraction, o.heightOffset, o.zFraction};
                // The stored rotation steps are written, not the handle's matrix. So an object
                // added with an angle between steps reloads at that step.
                std::copy(std::begin(o.scale), std::end(o.scale), fields.scale.begin());
                fields.colour = o.model.colour;
                std::copy(std::begin(o.rotation), std::end(o.rotation), fields.rotation.begin());
                fields.write(out);
            }
        }
    }
    // Tiles come last, matching step 19 of load.
    for (const uint16_t tile : tiles) {
        out.append(tile);
    }
}
