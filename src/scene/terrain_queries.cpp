// Bounds, heights, squares, rays and connect groups of a map.
#include <algorithm>
#include <cmath>
#include <deque>
#include <iostream>

#include "scene/grid_walk.h"
#include "scene/terrain.h"

namespace {

bool finite2(double x, double z) {
    return std::isfinite(x) && std::isfinite(z);
}

// A whole non-negative grid step known to lie inside the map.
uint64_t stepsOf(double value) {
    return static_cast<uint64_t>(std::trunc(value));
}

}  // namespace

// With no points, this logs and returns a default PointXZ. Every index helper below then works
// from that point.
PointXZ Terrain::getMinXZ() const {
    if (points.empty()) {
        std::cerr << "Terrain error: no terrain to getMinXZ" << std::endl;
        return {};
    }
    return shape().lo;
}

PointXZ Terrain::getMaxXZ() const {
    if (points.empty()) {
        std::cerr << "Terrain error: no terrain to getMaxXZ" << std::endl;
        return {};
    }
    return shape().hi;
}

namespace {

// Whole strides from lo to v for lo <= v <= hi; 0 with the line "Terrain
// error: <v> is out of <axis> bounds <min> <max>" otherwise (NaN included).
uint64_t stepsWithin(double v, double lo, double hi, double stride, const char* axis,
                     const PointXZ& min, const PointXZ& max) {
    if (!(lo <= v && v <= hi)) {
        std::cerr << "Terrain error: " << v << " is out of " << axis << " bounds " << min << " "
                  << max << std::endl;
        return 0;
    }
    // For example, with lo 0 and stride 2, v = 5 gives 2. A v equal to hi gives columns minus 1,
    // one past the last square column.
    return stepsOf((v - lo) / stride);
}

}  // namespace

uint64_t Terrain::getColumnOf(double x) const {
    const PointXZ lo = getMinXZ();
    const PointXZ hi = getMaxXZ();
    return stepsWithin(x, lo.x, hi.x, stride, "x", lo, hi);
}

uint64_t Terrain::getRowOf(double z) const {
    const PointXZ lo = getMinXZ();
    const PointXZ hi = getMaxXZ();
    return stepsWithin(z, lo.z, hi.z, stride, "z", lo, hi);
}

// Rounds to the nearest grid line, so a square's minimum corner finds its index even after
// floating drift. With stride 2 and lo 0, x = 3.9999 gives 1.99995, which rounds to 2. Valid
// squares are 0 to columns-2 across and 0 to rows-2 down, with columns-1 squares in each row.
// Empty maps, non-finite points and points off the grid give kNoSquare.
uint64_t Terrain::cornerSquareIndex(double x, double z) const {
    if (points.empty() || !finite2(x, z)) {
        return kNoSquare;
    }
    const PointXZ lo = getMinXZ();
    const double xi = std::round((x - lo.x) / stride);
    const double zi = std::round((z - lo.z) / stride);
    const double columns = columnsExact();
    if (!(xi >= 0.0 && zi >= 0.0 && xi < columns - 1.0 && zi < rowsExact() - 1.0)) {
        return kNoSquare;
    }
    return static_cast<uint64_t>(zi) * static_cast<uint64_t>(columns - 1.0) +
           static_cast<uint64_t>(xi);
}

// Truncates, so any point inside a square maps to that square, numbered row by row with columns-1
// squares per row. For example, with stride 1, lo 0 and 5 columns, the point (2.5, 1.2) gives 1 *
// 4 + 2 = 6. Even when called for fishable flags, this refuses to work until walkableSquares
// exists.
uint64_t Terrain::getSquareIndex(const PointXZ& p) const {
    if (!walkableSquares) {
        std::cerr << "Terrain error: m_walkableSquares not initialized" << std::endl;
        return 0;
    }
    const PointXZ lo = getMinXZ();
    const PointXZ hi = getMaxXZ();
    if (!finite2(p.x, p.z) || p.x < lo.x || p.z < lo.z || p.x > hi.x || p.z > hi.z) {
        return kNoSquare;
    }
    const uint64_t columns = getNumColumns();
    return stepsOf((p.z - lo.z) / stride) * (columns - 1) + stepsOf((p.x - lo.x) / stride);
}

namespace {

// The flag of a square index; false when the index has no square.
bool flagAt(const std::vector<uint8_t>& flags, uint64_t index, uint64_t squares) {
    return index < squares && index < flags.size() && flags[index] != 0;
}

}  // namespace

// An off-map point gets kNoSquare from getSquareIndex, so flagAt reads it as false.
bool Terrain::isWalkable(const PointXZ& p) const {
    if (!walkableSquares) {
        std::cerr << "Terrain error: m_walkableSquares not initialized" << std::endl;
        return false;
    }
    return flagAt(*walkableSquares, getSquareIndex(p), getNumSquares());
}

bool Terrain::isFishable(const PointXZ& p) const {
    if (!fishableSquares) {
        std::cerr << "Terrain error getting fishable: m_fishableSquares not initialized"
                  << std::endl;
        return false;
    }
    return flagAt(*fishableSquares, getSquareIndex(p), getNumSquares());
}

// Shared by setWalkable and setFishable. A missing list, or an index past either the square count
// or the list size, only logs and leaves the flags unchanged.
void Terrain::setFlag(std::optional<std::vector<uint8_t>>& flags, const PointXZ& p, bool on,
                      const char* missingLine, const char* indexName) {
    if (!flags) {
        std::cerr << missingLine << std::endl;
        return;
    }
    const uint64_t index = getSquareIndex(p);
    if (index >= getNumSquares() || index >= flags->size()) {
        std::cerr << "Terrain error: " << indexName << " " << index << " out of bounds"
                  << std::endl;
        return;
    }
    (*flags)[index] = on ? 1 : 0;
}

void Terrain::setWalkable(double x, double z, bool walkable) {
    setFlag(walkableSquares, PointXZ{x, z}, walkable,
            "Terrain error: m_walkableSquares not initialized", "walkIdx");
}

void Terrain::setFishable(double x, double z, bool fishable) {
    setFlag(fishableSquares, PointXZ{x, z}, fishable,
            "Terrain error setting fishabel: m_fishableSquares not initialized", "fishIdx");
}

bool Terrain::setTile(uint32_t image, const PointXZ& p) {
    if (image >= kTileImageCount) {
        std::cerr << "error setTile " << image << " >= " << kTileImageCount << std::endl;
        return false;
    }
    const PointXZ lo = getMinXZ();
    const PointXZ hi = getMaxXZ();
    const double columns = columnsExact();
    // Worked in floating point: a point off the map would make a negative
    // or runaway index.
    const double index = (columns - 1.0) * std::floor((p.z - lo.z) / stride) +
                         std::floor((p.x - lo.x) / stride);
    const bool onMap = finite2(p.x, p.z) && p.x >= lo.x && p.x <= hi.x && p.z >= lo.z &&
                       p.z <= hi.z;
    if (!onMap || !(index >= 0.0) || !(index < static_cast<double>(tiles.size()))) {
        std::cerr << "error setTile sq " << index << " >= " << getNumSquares() << std::endl;
        return false;
    }
    tiles[static_cast<size_t>(index)] = static_cast<uint16_t>(image);
    return true;
}

// Clamps the point onto the map, with non-finite coordinates sent to the minimum corner. sx and sz
// return the minimum corner of the point's square, counted from origin rather than from getMinXZ.
// A point on the max edge would truncate to one square past the end, so it steps back. For
// example, with origin 0, stride 2 and hi.x 8, x = 8 gives 4, stepped back to 3, so sx = 6.
void Terrain::squareAt(double x, double z, double& cx, double& cz, double& sx,
                       double& sz) const {
    const PointXZ lo = getMinXZ();
    const PointXZ hi = getMaxXZ();
    cx = std::isfinite(x) ? std::clamp(x, lo.x, hi.x) : lo.x;
    cz = std::isfinite(z) ? std::clamp(z, lo.z, hi.z) : lo.z;
    double xi = std::trunc((cx - origin.x) / stride);
    double zi = std::trunc((cz - origin.z) / stride);
    if (cx == hi.x) {
        xi -= 1.0;
    }
    if (cz == hi.z) {
        zi -= 1.0;
    }
    sx = origin.x + xi * stride;
    sz = origin.z + zi * stride;
}

Terrain::Triangle Terrain::triangleAt(double x, double z) const {
    Triangle t{};
    double sx = 0.0;
    double sz = 0.0;
    squareAt(x, z, t.cx, t.cz, sx, sz);
    t.p1 = PointKey{sx, sz + stride};
    t.p2 = PointKey{sx + stride, sz};
    const double farX = sx + stride - t.cx;
    const double farZ = sz + stride - t.cz;
    const double nearX = t.cx - sx;
    const double nearZ = t.cz - sz;
    // A tie goes to the near corner.
    if (farX * farX + farZ * farZ < nearX * nearX + nearZ * nearZ) {
        t.p3 = PointKey{sx + stride, sz + stride};
    } else {
        t.p3 = PointKey{sx, sz};
    }
    return t;
}

// n is the normal of the plane through the three corner heights. Solving n · (q - p1) = 0 for y
// gives the height at (cx, cz) returned below. If a corner is missing, one line is logged and the
// corners that were found are used instead. For example, with only p1 and p3 found, the result is
// their mean height.
double Terrain::getHeight(double x, double z) const {
    const Triangle t = triangleAt(x, z);
    const auto a = points.find(t.p1);
    const auto b = points.find(t.p2);
    const auto c = points.find(t.p3);
    const bool has1 = a != points.end();
    const bool has2 = b != points.end();
    const bool has3 = c != points.end();
    if (has1 && has2 && has3) {
        const Vec3d p1(t.p1.x, a->second, t.p1.z);
        const Vec3d p2(t.p2.x, b->second, t.p2.z);
        const Vec3d p3(t.p3.x, c->second, t.p3.z);
        const Vec3d n = (p2 - p1).cross(p3 - p1);
        if (n.y == 0.0) {
            return -7.0;
        }
        return p1.y + (n.x * (p1.x - t.cx) + n.z * (p1.z - t.cz)) / n.y;
    }
    std::cerr << "terrain issue getting p1/p2/p3 " << PointXZ{t.p1.x, t.p1.z} << "/"
              << PointXZ{t.p2.x, t.p2.z} << "/" << PointXZ{t.p3.x, t.p3.z} << std::endl;
    if (!has3) {
        if (!has1 && !has2) {
            return 10.0;
        }
        if (has1 && has2) {
            return (a->second + b->second) / 2.0;
        }
        return has1 ? a->second : b->second;
    }
    if (!has1 && !has2) {
        return c->second;
    }
    return ((has1 ? a->second : b->second) + c->second) / 2.0;
}

Vec3d Terrain::getNearestPoint(double x, double z) const {
    double cx = 0.0;
    double cz = 0.0;
    double sx = 0.0;
    double sz = 0.0;
    squareAt(x, z, cx, cz, sx, sz);
    // Rounds to the nearer grid line on each axis, and exactly half a stride goes to the far line.
    // For example, with stride 2 and a square at 4, x = 5 gives 0.5, so nx = 6. The clamp keeps
    // the far line on the map.
    double nx = (cx - sx) / stride >= 0.5 ? sx + stride : sx;
    double nz = (cz - sz) / stride >= 0.5 ? sz + stride : sz;
    const PointXZ lo = getMinXZ();
    const PointXZ hi = getMaxXZ();
    nx = std::clamp(nx, lo.x, hi.x);
    nz = std::clamp(nz, lo.z, hi.z);
    return {nx, getHeight(nx, nz), nz};
}

std::array<Vec3d, 4> Terrain::getSquareCorners(double x, double z) const {
    double cx = 0.0;
    double cz = 0.0;
    double sx = 0.0;
    double sz = 0.0;
    squareAt(x, z, cx, cz, sx, sz);
    const PointXZ lo = getMinXZ();
    const PointXZ hi = getMaxXZ();
    // Shifts the square's minimum corner so the whole square lies on the map, even at the max
    // edge. The corners come out in the order minimum, +z, maximum, +x, so entries 0 and 2 are
    // opposite corners.
    sx = std::max(sx, lo.x);
    sz = std::max(sz, lo.z);
    if (sx > hi.x - stride) {
        sx = hi.x - stride;
    }
    if (sz > hi.z - stride) {
        sz = hi.z - stride;
    }
    const std::array<PointXZ, 4> corners{PointXZ{sx, sz}, PointXZ{sx, sz + stride},
                                         PointXZ{sx + stride, sz + stride},
                                         PointXZ{sx + stride, sz}};
    std::array<Vec3d, 4> out;
    for (size_t i = 0; i < 4; ++i) {
        out[i] = Vec3d(corners[i].x, getHeight(corners[i].x, corners[i].z), corners[i].z);
    }
    return out;
}

Vec3d Terrain::getSquareCentre(double x, double z) const {
    const std::array<Vec3d, 4> c = getSquareCorners(x, z);
    // The midpoint of the diagonal from the minimum to the maximum corner. Its height is the mean
    // of those two corner heights, not the ground height at the centre.
    return (c[0] + c[2]) * 0.5;
}

Vec3d Terrain::getSquareCentre(const PointXZ& p) const {
    return getSquareCentre(p.x, p.z);
}

// Uses the same triangle choice and cross product as getHeight. The result is not normalised, so
// its length grows with the square of the stride. If any corner is missing, (0, 1, 0) is returned.
Vec3d Terrain::getNormal(double x, double z) const {
    const Triangle t = triangleAt(x, z);
    const auto a = points.find(t.p1);
    const auto b = points.find(t.p2);
    const auto c = points.find(t.p3);
    if (a == points.end() || b == points.end() || c == points.end()) {
        return {0.0, 1.0, 0.0};
    }
    const Vec3d p1(t.p1.x, a->second, t.p1.z);
    const Vec3d p2(t.p2.x, b->second, t.p2.z);
    const Vec3d p3(t.p3.x, c->second, t.p3.z);
    return (p2 - p1).cross(p3 - p1);
}

// The first step is sized to reach the ground height under the start point. That step is then
// repeated, and halved and reversed whenever the height difference changes sign, until the gap is
// within 0.01 or 10000 steps have been taken. For example, starting 10 above flat ground with
// dir.y -1 gives d = -10 and step 10, which lands on the ground at once. A horizontal ray returns
// a default Vec3d.
Vec3d Terrain::intersectRay(const Ray& ray) const {
    constexpr int kMaxSteps = 10000;
    const Vec3d& dir = ray.Dir;
    if (dir.y == 0.0) {
        return {};
    }
    Vec3d p = ray.P0;
    double d = getHeight(p.x, p.z) - p.y;
    double step = d / dir.y;
    p = p + dir * step;
    double h = getHeight(p.x, p.z);
    int counter = 1;
    for (;;) {
        const double diff = h - p.y;
        if (std::fabs(diff) <= 0.01 || counter == kMaxSteps) {
            break;
        }
        // Crossed the ground since the last step: turn back at half the step.
        if (d * diff < 0.0) {
            step = -step * 0.5;
        }
        ++counter;
        p = p + dir * step;
        h = getHeight(p.x, p.z);
        if (counter == kMaxSteps) {
            std::cerr << "Terrain: faulty intersection " << std::endl;
        }
        d = diff;
    }
    return p;
}

// Numbers every square. Each square still at 0 gets the next number, and a walkable one then
// spreads that number to every walkable square it can reach. So each unwalkable square keeps a
// number of its own, and numbers start at 1, which leaves 0 to mean unassigned. The walk visits
// square centres, half a stride in, so no point falls on a square edge. emplace replaces any
// earlier list.
void Terrain::initializeConnectGroups() {
    if (!walkableSquares) {
        std::cerr << "Terrain initializeConnectGroups error: m_walkableSquares not initialized"
                  << std::endl;
        return;
    }
    const uint64_t squares = getNumSquares();
    connectGroups.emplace(squares, 0);
    if (points.empty()) {
        return;
    }
    const PointXZ lo = getMinXZ();
    const PointXZ hi = getMaxXZ();
    int32_t counter = 0;
    for (double x = lo.x + stride / 2; x < hi.x;) {
        for (double z = lo.z + stride / 2; z < hi.z;) {
            const uint64_t e = getSquareIndex(PointXZ{x, z});
            if (e >= squares) {
                std::cerr << "error initializing connect groups " << e << " "
                          << PointXZ{x, z} << std::endl;
            } else if ((*connectGroups)[e] == 0) {
                ++counter;
                (*connectGroups)[e] = counter;
                if (e < walkableSquares->size() && (*walkableSquares)[e] != 0) {
                    spreadGroupNumber(PointXZ{x, z}, counter);
                }
            }
            if (!stepBy(z, stride)) {
                break;
            }
        }
        if (!stepBy(x, stride)) {
            break;
        }
    }
}

// Breadth first over the eight neighbours of each square centre. A walkable
// square already holding a group was reached from its own region, and the
// neighbour relation is symmetric, so "group still 0" is the same as "not
// visited in this spread": no per-spread scratch array to clear, which keeps
// a map of many small regions linear.
void Terrain::spreadGroupNumber(const PointXZ& start, int32_t group) {
    const uint64_t squares = getNumSquares();
    std::vector<int32_t>& groups = *connectGroups;
    const std::vector<uint8_t>& walkable = *walkableSquares;
    const uint64_t first = getSquareIndex(start);
    if (first >= squares) {
        std::cerr << "error in spreadGroupNumber " << start << std::endl;
        return;
    }
    const PointXZ lo = getMinXZ();
    const PointXZ hi = getMaxXZ();
    std::deque<PointXZ> queue{start};
    while (!queue.empty()) {
        const PointXZ p = queue.front();
        queue.pop_front();
        // A centre lies strictly inside the map, so each neighbour one stride away is either off
        // the map, and dropped here, or another centre.
        auto visit = [&](double nx, double nz) {
            if (nx < lo.x || nx > hi.x || nz < lo.z || nz > hi.z) {
                return;
            }
            const uint64_t index = getSquareIndex(PointXZ{nx, nz});
            if (index >= squares) {
                std::cerr << "error in sgn pt4 " << PointXZ{nx, nz} << std::endl;
                return;
            }
            if (index < walkable.size() && walkable[index] != 0 && groups[index] == 0) {
                groups[index] = group;
                queue.push_back(PointXZ{nx, nz});
            }
        };
        // dx runs from -1 to 1 with three z offsets each, and (0, 0) is skipped, which makes the
        // eight neighbours.
        for (int dx = -1; dx <= 1; ++dx) {
            const double nx = p.x + dx * stride;
            visit(nx, p.z - stride);
            if (dx != 0) {
                visit(nx, p.z);
            }
            visit(nx, p.z + stride);
        }
    }
}

// Two points are connected when their squares share a group number. Unwalkable squares each have a
// number of their own, so two different unwalkable squares never count as connected, though a
// square always matches itself.
bool Terrain::isConnected(const PointXZ& a, const PointXZ& b) const {
    if (!connectGroups) {
        std::cerr << "error: m_connectGroups not initialized" << std::endl;
        return false;
    }
    const PointXZ lo = getMinXZ();
    const PointXZ hi = getMaxXZ();
    auto inside = [&](const PointXZ& p) {
        return finite2(p.x, p.z) && p.x >= lo.x && p.x <= hi.x && p.z >= lo.z && p.z <= hi.z;
    };
    if (!inside(a) || !inside(b)) {
        std::cerr << "error checking point connection: " << a << " or " << b
                  << " is out of bounds" << std::endl;
        return false;
    }
    const uint64_t ia = getSquareIndex(a);
    const uint64_t ib = getSquareIndex(b);
    const uint64_t squares = getNumSquares();
    if (ia < squares && ib < squares && ia < connectGroups->size() &&
        ib < connectGroups->size()) {
        return (*connectGroups)[ia] == (*connectGroups)[ib];
    }
    std::cerr << "error testing point connectivity " << a << " " << b << std::endl;
    return false;
}
