#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/ray.h"
#include "core/vec3d.h"
#include "scene/terrain_object.h"

class BinaryData;
class Camera;
class ShaderMgr;
class TerrainGfx;

// A two-component point on the ground plane, printed "[x, z]".
struct PointXZ {
    double x = 0.0;
    double z = 0.0;
};
std::ostream& operator<<(std::ostream& out, const PointXZ& p);

// A grid point's key: ordered by z first, then x, so a walk over the grid
// runs z outer, x inner.
struct PointKey {
    double x;
    double z;
    [[nodiscard]] bool operator<(const PointKey& o) const { return z < o.z || (z == o.z && x < o.x); }
    [[nodiscard]] bool operator==(const PointKey& o) const = default;
};

// One map of the world: a regular grid of height points spaced by a stride
// along x and z, per-square walkable and fishable flags, connect groups and
// ground tile indices, a default position, and the objects standing on its
// squares (trees, rocks, buildings, furniture). It reads and writes the
// terrain map record (BinaryData type 8), answers the height, square and ray
// queries of the game, and draws its ground through a chunk tree and its
// objects through their model handles.
//
// Squares are numbered row by row from the minimum corner: square (xi, zi)
// has index zi x (columns - 1) + xi. The walkable, fishable, connect-group
// and tile arrays use that index.
//
// Threads: load and reload run on the pack loader's thread while no other
// thread uses the map; initialize, drawing, queries and editing run on the
// main thread. Nothing in the map is locked.
class Terrain {
public:
    static constexpr uint32_t kRecordType = 8;
    static constexpr uint32_t kDefaultGroundImage = 132;
    // getSquareIndex's answer for a point off the map.
    static constexpr uint64_t kNoSquare = ~uint64_t{0};
    // Tile images are cells 0 to 168 of the 13 x 13 ground atlas.
    static constexpr uint32_t kTileImageCount = 169;

    // An empty map. Unless noObjects is set, the first map of the process
    // builds the object-kind tables (from the loaded model pack) before it
    // returns.
    explicit Terrain(bool noObjects);
    ~Terrain();
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    // Record reading and writing. load appends when the map already has
    // points; true when every read succeeded. The record is rewound before
    // and after. reload empties the map's points, tiles and objects first.
    bool load(BinaryData& record);
    bool reload(BinaryData& record);
    // Makes out a type 8 record of the map.
    void getBinary(BinaryData& out) const;

    // GL side (main thread, context current): builds the chunk renderer.
    void initialize();
    void reinitialize();
    void setGroundImage(uint32_t imageId);
    // The map's picture (132 = none); kept in the record, never drawn here.
    void setGroundNormalImage(uint32_t imageId) { groundNormalImage = imageId; }
    void releaseGfx();
    // Empties points, tiles, objects (releasing their object ids), the
    // renderer's tree and the three square arrays.
    void clear();
    // Adds every missing grid point of the bounding rectangle at height 10.
    void fillMissingPoints();

    [[nodiscard]] double getHeightScale() const { return heightScale; }
    void setHeightScale(double scale) { heightScale = scale; }
    [[nodiscard]] uint64_t getNumColumns() const;
    [[nodiscard]] uint64_t getNumRows() const;
    // (columns - 1) x (rows - 1); 1 for an empty map.
    [[nodiscard]] uint64_t getNumSquares() const;
    [[nodiscard]] bool isValid() const;
    void setLowDetailModels(bool on) { lowDetailModels = on; }
    [[nodiscard]] bool getLowDetailModels() const { return lowDetailModels; }
    [[nodiscard]] bool isInitialized() const { return initialized; }
    [[nodiscard]] bool areObjectsEnabled() const { return objectsEnabled; }
    [[nodiscard]] double getStride() const { return stride; }
    [[nodiscard]] const Vec3d& getOrigin() const { return origin; }
    [[nodiscard]] PointXZ getDefaultPosition() const { return defaultPosition; }
    [[nodiscard]] uint32_t getGroundImage() const { return groundImage; }
    [[nodiscard]] uint32_t getGroundNormalImage() const { return groundNormalImage; }
    [[nodiscard]] const std::map<PointKey, double>& getPoints() const { return points; }
    [[nodiscard]] const std::vector<uint16_t>& getTiles() const { return tiles; }
    // Absent until the map is loaded or initialised.
    [[nodiscard]] const std::optional<std::vector<uint8_t>>& getWalkableSquares() const {
        return walkableSquares;
    }
    [[nodiscard]] const std::optional<std::vector<uint8_t>>& getFishableSquares() const {
        return fishableSquares;
    }
    [[nodiscard]] const std::optional<std::vector<int32_t>>& getConnectGroups() const {
        return connectGroups;
    }
    [[nodiscard]] const TerrainObjectMap& getObjects() const { return objects; }
    [[nodiscard]] TerrainGfx* getGfx() const { return gfx.get(); }

    // Editing (the content kit and tools; the game never edits a map).
    // Sets the height of an existing point.
    void setHeight(const PointXZ& point, double height);
    // Accepted inside the map's bounds.
    void setDefaultPosition(double x, double z);
    // A flat grid of columns x rows points from (originX, originZ) at the
    // current stride (0 becomes 1); every square walkable, none fishable.
    void createFlat(double originX, double originZ, uint64_t columns, uint64_t rows, double height);
    // The same from the current origin with random heights and flags (rand15).
    void createRandom(uint64_t columns, uint64_t rows);
    bool loadFile(const std::string& fileName);
    bool reloadFile(const std::string& fileName);

    // Queries (main thread). A coordinate that is not finite counts as off
    // the map: no square, false, heights taken at the minimum corner.
    // An empty map prints a line and answers (0, 0).
    [[nodiscard]] PointXZ getMinXZ() const;
    [[nodiscard]] PointXZ getMaxXZ() const;
    // Grid column (row) of an x (z) inside the bounds; 0 with a line otherwise.
    [[nodiscard]] uint64_t getColumnOf(double x) const;
    [[nodiscard]] uint64_t getRowOf(double z) const;
    // kNoSquare for a point off the map.
    [[nodiscard]] uint64_t getSquareIndex(const PointXZ& point) const;
    [[nodiscard]] bool isWalkable(const PointXZ& point) const;
    [[nodiscard]] bool isFishable(const PointXZ& point) const;
    void setWalkable(double x, double z, bool walkable);
    void setFishable(double x, double z, bool fishable);
    // Ground image index (0..168) of the square under the point; the
    // renderer shows it after the next initialisation.
    bool setTile(uint32_t image, const PointXZ& point);
    // Ground height; points off the map take the height at the nearest edge.
    [[nodiscard]] double getHeight(double x, double z) const;
    [[nodiscard]] Vec3d getNearestPoint(double x, double z) const;
    // Corners (sx, sz), (sx, sz + s), (sx + s, sz + s), (sx + s, sz) with heights.
    [[nodiscard]] std::array<Vec3d, 4> getSquareCorners(double x, double z) const;
    [[nodiscard]] Vec3d getSquareCentre(double x, double z) const;
    [[nodiscard]] Vec3d getSquareCentre(const PointXZ& point) const;
    // The normal (not normalised) of the triangle getHeight uses.
    [[nodiscard]] Vec3d getNormal(double x, double z) const;
    // Where the ray meets the ground, within 0.01 in height; (0, 0, 0) for a
    // horizontal ray.
    [[nodiscard]] Vec3d intersectRay(const Ray& ray) const;
    [[nodiscard]] bool isConnected(const PointXZ& a, const PointXZ& b) const;
    void initializeConnectGroups();

    // Objects.
    // Ground, then the objects near the camera (main thread).
    void draw(Camera& camera);
    void drawObjects(Camera& camera);
    void setHoveredObjectId(int32_t id) { hoveredObjectId = id; }
    [[nodiscard]] int32_t getHoveredObjectId() const { return hoveredObjectId; }
    // The object the last object draw held back as hovered, or null.
    [[nodiscard]] const TerrainObject* getHoveredObject() const { return hoveredObject; }
    // Draws the hovered object translucent (alpha 0.3).
    void drawHoveredObject();
    // The tile columns and rows (inclusive) whose objects a draw with this
    // camera visits: the camera's near and far plane corners widened by the
    // largest object reach and clamped to the map.
    struct TileRange {
        uint64_t firstColumn;
        uint64_t lastColumn;
        uint64_t firstRow;
        uint64_t lastRow;
    };
    [[nodiscard]] TileRange visibleTiles(const Camera& camera) const;
    // Where an object of a tile stands (ground height plus its offset).
    [[nodiscard]] Vec3d objectPosition(uint64_t tileX, uint64_t tileZ,
                                       const TerrainObject& object) const;
    // rotationDegrees about x, y and z; colour r, g, b, a. A kind of 168 or
    // more is refused with a line.
    void addObject(int kind, const Vec3d& position, const Vec3d& scale,
                   const Vec3d& rotationDegrees, const std::array<float, 4>& colour);
    // Removes the object with that object id; true when exactly one went.
    bool removeObject(int32_t objectId);
    void clearObjects();
    [[nodiscard]] uint64_t getObjectCount() const;
    // One line per object: kind, position, scale, rotation in degrees, colour.
    [[nodiscard]] std::vector<std::string> listObjects() const;

private:
    // The grid's corners and point counts along x and z. Worked out once per
    // change of the point keys: every query asks for them, often many times.
    struct GridShape {
        PointXZ lo;
        PointXZ hi;
        double columns;
        double rows;
    };
    // A map with points only.
    [[nodiscard]] const GridShape& shape() const;
    // Every change of the point keys calls this.
    void keysChanged() { shapeCache.reset(); }
    [[nodiscard]] double columnsExact() const;
    [[nodiscard]] double rowsExact() const;
    // The square whose minimum corner is the grid point (x, z); kNoSquare
    // when that is off the grid.
    [[nodiscard]] uint64_t cornerSquareIndex(double x, double z) const;
    // Steps 1 to 3 of the height: the clamped point and the triangle under it.
    struct Triangle {
        double cx;
        double cz;
        PointKey p1;
        PointKey p2;
        PointKey p3;
    };
    [[nodiscard]] Triangle triangleAt(double x, double z) const;
    // The clamped point and the minimum corner of the square under it.
    void squareAt(double x, double z, double& cx, double& cz, double& sx, double& sz) const;
    void spreadGroupNumber(const PointXZ& start, int32_t group);
    // Sets the flag of the square under p in one of the flag arrays.
    void setFlag(std::optional<std::vector<uint8_t>>& flags, const PointXZ& p, bool on,
                 const char* missingLine, const char* indexName);
    // The object records of a load (all of them must be present); false at
    // the first that cannot be read or names a kind past 167.
    bool readObjects(BinaryData& record, uint64_t count, bool appending, const Vec3d& recordOrigin);
    void releaseObjectIds();
    // An object with its model handle (and an object id for a tree).
    [[nodiscard]] TerrainObject makeObject(const TerrainObjectRecord& fields) const;
    // One-time main-thread set-up of the kind models; false until the
    // kind tables exist.
    bool initializeKindModels();

    bool lowDetailModels = false;
    std::unique_ptr<TerrainGfx> gfx;
    bool gfxEnabled = true;
    std::optional<std::vector<uint8_t>> walkableSquares;
    std::optional<std::vector<uint8_t>> fishableSquares;
    std::optional<std::vector<int32_t>> connectGroups;
    double heightScale = 0.01;
    Vec3d origin;
    double stride = 0.0;
    PointXZ defaultPosition;
    ShaderMgr* shaderMgr;
    uint32_t groundProgram = 0;
    uint32_t groundImage = kDefaultGroundImage;
    uint32_t groundNormalImage = kDefaultGroundImage;
    bool initialized = false;
    bool objectsEnabled;
    std::map<PointKey, double> points;
    std::vector<uint16_t> tiles;
    TerrainObjectMap objects;
    int32_t hoveredObjectId = 0;
    TerrainObject* hoveredObject = nullptr;
    Vec3d hoveredPosition;
    // Filled by the thread that owns the map at the time (see Threads above).
    mutable std::optional<GridShape> shapeCache;
};
