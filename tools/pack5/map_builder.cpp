/*
 * Turns a map file name into a generated terrain. designFor picks a MapDesign (style, size, object
 * kinds, hill height, water share) from fixed tables. buildMap seeds the shared rand15 generator,
 * lets a Builder lay a flat grid, then runs one style routine that shapes heights, paints tiles,
 * marks water and places objects. Builder keeps a taken flag per square so random scattering
 * avoids squares that walls, water or fixed placements occupy. All randomness comes from rand15
 * after seeding, so the order of calls fixes what each step draws.
 */
#include "map_builder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "gfx/image_table.h"
#include "scene/base/rand15.h"
#include "scene/terrain.h"

namespace {

constexpr double kHeightScale = 0.05;
constexpr std::array<float, 4> kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Inclusive on both ends: range(0, 15) gives the 16 values 0 to 15.
std::vector<int> range(int first, int last) {
    std::vector<int> out(static_cast<size_t>(last - first + 1));
    std::iota(out.begin(), out.end(), first);
    return out;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// 0 to 1 from the shared generator.
double unit() {
    return rand15() / static_cast<double>(kRand15Max);
}

int below(int n) {
    return rand15() % n;
}

// The hue of a cell of the generated ground atlas (the image kit colours
// cell t by golden-ratio steps of hue from t + 7).
double tileHue(int tile) {
    // Keeps the fractional part: tile 0 gives 7 × 0.618... = 4.326, hue 0.326.
    return std::fmod((tile + 7) * 0.6180339887, 1.0);
}

// Atlas cells whose hue lies in [lo, hi), in cell order.
std::vector<int> tilesOfHue(double lo, double hi) {
    std::vector<int> out;
    for (int t = 0; t < static_cast<int>(Terrain::kTileImageCount); ++t) {
        const double h = tileHue(t);
        if (h >= lo && h < hi) {
            out.push_back(t);
        }
    }
    return out;
}

// Value noise on a lattice of rand15 values, smoothly interpolated.
class SmoothNoise {
public:
    // The lattice has points / spacing + 2 nodes per side so the node at ix + 1 exists: 72 points
    // at spacing 12 give 8 nodes while x / 12 reaches at most 5.9. Construction draws across²
    // values from rand15.
    SmoothNoise(int points, int spacing) : step(spacing), across(points / spacing + 2) {
        values.resize(static_cast<size_t>(across * across));
        for (double& v : values) {
            v = unit();
        }
    }

    // Bilinear interpolation between the four surrounding nodes, with fractions eased by smooth so
    // the slope flattens at each node; results stay between the smallest and largest node value.
    [[nodiscard]] double at(double x, double z) const {
        const double gx = x / step;
        const double gz = z / step;
        const int ix = static_cast<int>(gx);
        const int iz = static_cast<int>(gz);
        const double fx = smooth(gx - ix);
        const double fz = smooth(gz - iz);
        const double a = node(ix, iz) + (node(ix + 1, iz) - node(ix, iz)) * fx;
        const double b = node(ix, iz + 1) + (node(ix + 1, iz + 1) - node(ix, iz + 1)) * fx;
        return a + (b - a) * fz;
    }

private:
    static double smooth(double t) { return t * t * (3.0 - 2.0 * t); }
    [[nodiscard]] double node(int x, int z) const {
        return values[static_cast<size_t>(std::min(z, across - 1) * across + std::min(x, across - 1))];
    }

    int step;
    int across;
    std::vector<double> values;
};

// A map under construction: the terrain plus the squares objects took.
class Builder {
public:
    // Heights sit on size × size integer points with squares between them, so there are size - 1
    // squares per side; taken holds one flag per square, row by row in z.
    Builder(const MapDesign& d, Terrain& m) : design(d), map(m), size(d.size) {
        map.setHeightScale(kHeightScale);
        map.createFlat(0.0, 0.0, static_cast<uint64_t>(size), static_cast<uint64_t>(size), 0.0);
        taken.assign(static_cast<size_t>((size - 1) * (size - 1)), false);
    }

    // Heights in whole height-scale steps from two octaves of noise.
    void hills(double amplitude) {
        const SmoothNoise coarse(size, 12);
        const SmoothNoise fine(size, 4);
        for (int r = 0; r < size; ++r) {
            for (int c = 0; c < size; ++c) {
                // Noise lies in 0 to 1, so h stays between 0 and amplitude; rounding snaps it to
                // the height step, e.g. 1.23 is 24.6 steps, rounded to 25, giving 1.25.
                const double h = amplitude * (0.8 * coarse.at(c, r) + 0.2 * fine.at(c, r));
                map.setHeight(PointXZ{double(c), double(r)},
                              std::round(h / kHeightScale) * kHeightScale);
            }
        }
    }

    // Every square's tile from a set, varied by noise.
    void ground(const std::vector<int>& set) {
        const SmoothNoise patches(size, 6);
        forEachSquare([&](int xi, int zi) {
            const double v = patches.at(xi + 0.5, zi + 0.5);
            // v × set.size() is truncated to an index and clamped for v = 1; with five tiles, v =
            // 0.47 gives 2.35, so set[2].
            const auto pick = std::min(set.size() - 1, static_cast<size_t>(v * set.size()));
            map.setTile(static_cast<uint32_t>(set[pick]), centre(xi, zi));
        });
    }

    // The lowest share of the squares becomes water: fishable, not walkable.
    void water(double share, const std::vector<int>& waterTiles) {
        if (share <= 0.0) {
            return;
        }
        std::vector<double> heights;
        forEachSquare([&](int xi, int zi) {
            heights.push_back(map.getHeight(xi + 0.5, zi + 0.5));
        });
        std::vector<double> sorted = heights;
        std::sort(sorted.begin(), sorted.end());
        // The cutoff is the height at the share quantile: 5041 squares with share 0.08 use
        // sorted[403]. Every square at or below it floods, so ties can flood more than the share.
        const double level = sorted[static_cast<size_t>(share * (sorted.size() - 1))];
        size_t i = 0;
        forEachSquare([&](int xi, int zi) {
            // Both passes visit squares in the same row order, so i walks heights in step with the
            // squares.
            if (heights[i++] <= level) {
                const PointXZ p = centre(xi, zi);
                map.setWalkable(p.x, p.z, false);
                map.setFishable(p.x, p.z, true);
                map.setTile(static_cast<uint32_t>(waterTiles[static_cast<size_t>(xi + zi) %
                                                             waterTiles.size()]),
                            p);
                take(xi, zi);
            }
        });
    }

    // One object at (x, z) on the ground (raised by lift), turned about y.
    void place(int kind, double x, double z, double yawDeg, double scale = 1.0, double lift = 0.0) {
        // The object stands on the ground height at its own point, raised by lift, with uniform
        // scale and a yaw in degrees about y. Its square is taken but not tested; only scatter
        // tests taken.
        map.addObject(kind, Vec3d(x, map.getHeight(x, z) + lift, z), Vec3d(scale, scale, scale),
                      Vec3d(0.0, yawDeg, 0.0), kWhite);
        take(static_cast<int>(x), static_cast<int>(z));
    }

    // An object on a free square at random, away from the border; blocks
    // the square when asked.
    void scatter(int kind, bool blocks, double minScale, double maxScale, double lift = 0.0) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            // Squares 2 to size - 4 each way keep scattered objects off the border; at size 48
            // that is 2 to 45. After 200 draws landing on taken squares the object is dropped.
            const int xi = 2 + below(size - 5);
            const int zi = 2 + below(size - 5);
            if (isTaken(xi, zi)) {
                continue;
            }
            const double scale = minScale + (maxScale - minScale) * unit();
            place(kind, xi + 0.15 + 0.7 * unit(), zi + 0.15 + 0.7 * unit(), unit() * 360.0, scale,
                  lift);
            if (blocks) {
                map.setWalkable(xi + 0.5, zi + 0.5, false);
            }
            return;
        }
    }

    // Each kind of the design once, then `extra` more picked at random.
    void scatterKinds(const std::vector<int>& kinds, int extra, bool blocks, double minScale,
                      double maxScale) {
        for (const int kind : kinds) {
            scatter(kind, blocks, minScale, maxScale);
        }
        for (int i = 0; i < extra; ++i) {
            scatter(kinds[static_cast<size_t>(below(static_cast<int>(kinds.size())))], blocks,
                    minScale, maxScale);
        }
    }

    // Squares of a rectangle (square coordinates, inclusive) become
    // unwalkable and taken.
    void block(int x0, int z0, int x1, int z1) {
        // Rectangle bounds are clamped to squares 0 to size - 2, so parts past the edge are
        // dropped.
        for (int zi = std::max(0, z0); zi <= std::min(size - 2, z1); ++zi) {
            for (int xi = std::max(0, x0); xi <= std::min(size - 2, x1); ++xi) {
                map.setWalkable(xi + 0.5, zi + 0.5, false);
                take(xi, zi);
            }
        }
    }

    void take(int xi, int zi) {
        if (xi >= 0 && zi >= 0 && xi < size - 1 && zi < size - 1) {
            taken[static_cast<size_t>(zi * (size - 1) + xi)] = true;
        }
    }

    [[nodiscard]] bool isTaken(int xi, int zi) const {
        return taken[static_cast<size_t>(zi * (size - 1) + xi)];
    }

    template <typename F>
    void forEachSquare(F&& f) const {
        for (int zi = 0; zi + 1 < size; ++zi) {
            for (int xi = 0; xi + 1 < size; ++xi) {
                f(xi, zi);
            }
        }
    }

    static PointXZ centre(int xi, int zi) { return PointXZ{xi + 0.5, zi + 0.5}; }

    const MapDesign& design;
    Terrain& map;
    int size;
    std::vector<bool> taken;
};

void buildOutdoor(Builder& b) {
    const MapDesign& d = b.design;
    b.hills(d.hillHeight);
    // Each outdoor file shows its own choice of green and earth cells.
    std::vector<int> land = tilesOfHue(0.18, 0.42);
    // Rotating by a random offset before keeping four cells gives each outdoor map its own run of
    // greens, with one random earth cell as the fifth tile.
    std::rotate(land.begin(), land.begin() + static_cast<ptrdiff_t>(below(int(land.size()))),
                land.end());
    land.resize(4);
    const std::vector<int> earth = tilesOfHue(0.05, 0.14);
    land.push_back(earth[static_cast<size_t>(below(int(earth.size())))]);
    b.ground(land);
    b.water(d.waterShare, tilesOfHue(0.55, 0.65));
    // Extra objects grow with area: a size-80 map gets 6400 / 50 = 128 beyond one of each kind.
    b.scatterKinds(d.kinds, d.size * d.size / 50, true, 0.8, 1.4);
}

void buildTown(Builder& b) {
    const int n = b.size;
    b.hills(b.design.hillHeight);
    const std::vector<int> grass = tilesOfHue(0.25, 0.38);
    b.ground(grass);
    const std::vector<int> street = tilesOfHue(0.06, 0.12);
    // Streets every twelve squares each way.
    b.forEachSquare([&](int xi, int zi) {
        // xi % 12 below 2 makes streets two squares wide, at squares 0–1, 12–13, 24–25 and so on,
        // all painted with the first street cell.
        if (xi % 12 < 2 || zi % 12 < 2) {
            b.map.setTile(static_cast<uint32_t>(street[0]), Builder::centre(xi, zi));
        }
    });
    // The wall ring three squares in, a gate in the middle of the south side.
    const int lo = 3;
    const int hi = n - 4;
    const int gate = n / 2;
    const std::vector<int> walls{129, 130, 131, 132, 133, 43};
    int next = 0;
    // At n = 72, lo = 3, hi = 68 and gate = 36, so segments sit at p = 5, 9, …, 65, each blocking
    // four squares along its wall and two across. On the south side p = 33 and 37 lie within 3 of
    // the gate and are left out.
    for (int p = lo + 2; p + 2 <= hi; p += 4) {
        const int kind = walls[static_cast<size_t>(next++) % walls.size()];
        if (std::abs(p - gate) > 3) {
            b.place(kind, p, lo, 0.0);
            b.block(p - 2, lo - 1, p + 1, lo);
        }
        b.place(kind, p, hi, 180.0);
        b.block(p - 2, hi - 1, p + 1, hi);
        b.place(kind, lo, p, 90.0);
        b.block(lo - 1, p - 2, lo, p + 1);
        b.place(kind, hi, p, 270.0);
        b.block(hi - 1, p - 2, hi, p + 1);
    }
    for (const auto& [x, z] : {std::pair{lo, lo}, std::pair{hi, lo}, std::pair{lo, hi}, std::pair{hi, hi}}) {
        b.place(44, x, z, 0.0);
    }
    b.place(42, lo - 0.5, hi + 0.5, 0.0);
    b.place(42, hi + 0.5, lo - 0.5, 0.0);
    b.place(134, gate, lo, 0.0);
    b.place(135, gate - 2.5, lo, 0.0);
    b.place(135, gate + 2.5, lo, 0.0);
    // One building per block between the streets: halls round the middle,
    // houses with a door elsewhere.
    std::vector<int> halls;
    std::vector<int> houses;
    for (const int kind : b.design.kinds) {
        if (kind >= 37 && kind <= 41) {
            houses.push_back(kind);
        } else if ((kind >= 29 && kind <= 36) || kind == 45) {
            halls.push_back(kind);
        }
    }
    size_t hall = 0;
    size_t house = 0;
    // At n = 72, bx and bz take 12, 24, 36 and 48, giving 16 blocks; cx = bx + 7 is the centre of
    // the ten squares between two streets.
    for (int bz = 12; bz + 12 < n; bz += 12) {
        for (int bx = 12; bx + 12 < n; bx += 12) {
            const double cx = bx + 7.0;
            const double cz = bz + 7.0;
            // Blocks whose centre lies within 14 of the map centre count as middle; at n = 72
            // centres 31 and 43 qualify each way, four blocks in all.
            const bool middle = std::abs(cx - n / 2.0) < 14 && std::abs(cz - n / 2.0) < 14;
            // A hall goes in the middle blocks, and elsewhere once each house kind has been used
            // twice, while halls remain; otherwise the house kinds cycle.
            if ((middle || house >= houses.size() * 2) && hall < halls.size()) {
                b.place(halls[hall++], cx, cz, 0.0);
                // Halls block an 8 × 8 core, houses a 4 × 4 core with kind 46 on the block's low-z
                // side at bz + 4.5.
                b.block(bx + 3, bz + 3, bx + 10, bz + 10);
            } else {
                b.place(houses[house++ % houses.size()], cx, cz, 90.0 * below(4));
                b.block(bx + 5, bz + 5, bx + 8, bz + 8);
                b.place(46, cx, bz + 4.5, 0.0);
            }
        }
    }
    for (double x = 14.0; hall < halls.size(); x += 9.0) {
        b.place(halls[hall++], x, n - 8.0, 180.0);
    }
    for (int i = 0; i < n * 2; ++i) {
        // below(16) picks kinds 0 to 15, the range designFor uses for trees.
        b.scatter(below(16), true, 0.8, 1.3);
    }
    // Replaces the centre start set by buildMap with a spot just outside the gate, at z = 1.5.
    b.map.setDefaultPosition(gate, lo - 1.5);
}

void buildInterior(Builder& b) {
    const std::vector<int> floor = tilesOfHue(0.07, 0.13);
    b.ground(floor);
    // Along the walls, facing into the room, then the rest in the middle.
    const int n = b.size;
    double along = 2.0;
    int side = 0;
    // Kinds go round the walls 1.5 in from the edge, 2.5 apart from 2; at n = 24 a wall holds
    // eight (2 to 19.5) before the next side begins, and sides 2 and 3 count from the far end so
    // the run continues round the room.
    for (const int kind : b.design.kinds) {
        const double inset = 1.5;
        const double edge = n - 1 - inset;
        switch (side) {
            case 0:
                b.place(kind, along, inset, 0.0);
                break;
            case 1:
                b.place(kind, edge, along, 270.0);
                break;
            case 2:
                b.place(kind, n - 1 - along, edge, 180.0);
                break;
            default:
                b.place(kind, inset, n - 1 - along, 90.0);
                break;
        }
        along += 2.5;
        if (along > n - 4) {
            along = 2.0;
            side = (side + 1) % 4;
        }
    }
    b.scatterKinds(b.design.kinds, n, false, 0.9, 1.1);
}

void buildDungeon(Builder& b) {
    b.hills(0.5);
    const std::vector<int> stone = tilesOfHue(0.68, 0.8);
    b.ground(stone);
    const int n = b.size;
    std::vector<int> pillars;
    std::vector<int> rest;
    for (const int kind : b.design.kinds) {
        (kind >= 73 && kind <= 76 ? pillars : rest).push_back(kind);
    }
    size_t next = 0;
    // Pillars stand every eight squares from 6; at n = 48 that is 6, 14, 22, 30 and 38 each way,
    // 25 pillars, each blocking only its own square.
    for (int z = 6; z < n - 4; z += 8) {
        for (int x = 6; x < n - 4; x += 8) {
            b.place(pillars[next++ % pillars.size()], x + 0.5, z + 0.5, 0.0);
            b.block(x, z, x, z);
        }
    }
    for (const int kind : rest) {
        // Hanging bones hang above the floor.
        b.scatter(kind, kind >= 155, 0.9, 1.1, kind >= 152 && kind <= 154 ? 2.0 : 0.0);
    }
    for (int i = 0; i < n; ++i) {
        b.scatter(rest[static_cast<size_t>(below(static_cast<int>(rest.size())))], false, 0.9, 1.1);
    }
}

void buildGraveyard(Builder& b) {
    b.hills(b.design.hillHeight);
    b.ground(tilesOfHue(0.3, 0.42));
    const int n = b.size;
    std::vector<int> stones;
    for (const int kind : b.design.kinds) {
        if (kind >= 136 && kind <= 144) {
            stones.push_back(kind);
        }
    }
    size_t next = 0;
    // Rows four apart and columns three apart inside an 8-square margin: at n = 48, 8 rows by 11
    // columns, 88 stones, none blocking.
    for (int z = 8; z < n - 8; z += 4) {
        for (int x = 8; x < n - 8; x += 3) {
            b.place(stones[next++ % stones.size()], x + 0.5, z + 0.5, 0.0);
        }
    }
    for (int i = 0; i < n / 2; ++i) {
        b.scatter(145, true, 0.9, 1.3);
    }
}

// The image of the map's picture: "town1_map.jpg" for "town1.tle". Rooms
// have none, nor has a map whose picture the image table lacks.
uint32_t mapPicture(const MapDesign& design) {
    if (design.style == MapStyle::Interior) {
        return static_cast<uint32_t>(kEmptyImageId);
    }
    // A name without a dot is used whole, since rfind then returns npos.
    const std::string stem = design.fileName.substr(0, design.fileName.rfind('.'));
    for (int id = 0; id < kImageCount; ++id) {
        if (imageTable[id].file == stem + "_map.jpg") {
            return static_cast<uint32_t>(id);
        }
    }
    return static_cast<uint32_t>(kEmptyImageId);
}

}  // namespace

MapDesign designFor(const std::string& fileName) {
    const std::vector<int> trees = range(0, 15);
    const std::vector<int> rocks = range(16, 28);
    // Names are checked in order: the two towns, the room table, a dungeon_ prefix, the revival
    // zone, the outdoor table, then a default 32-square outdoor map. Each result lists name,
    // style, size, kinds, hill height and water share.
    if (fileName == "town1.tle" || fileName == "town2.tle") {
        return {fileName, MapStyle::Town, 72, join({range(29, 41), {45}}), 2.5, 0.0};
    }
    struct Room {
        const char* name;
        std::vector<int> kinds;
    };
    const Room rooms[] = {
        {"warehouse1.tle", join({range(60, 66), range(77, 91)})},
        {"warehouse2.tle", join({range(67, 72), range(77, 91), range(97, 98)})},
        {"blacksmith.tle", range(48, 60)},
        {"shop.tle", join({range(92, 95), range(112, 118), {120, 70, 71}})},
        {"guild_hall.tle", join({range(96, 108), {111, 167}})},
        {"city_hall.tle", join({range(100, 110), range(119, 128)})},
        {"wizard_tower.tle", join({range(112, 127)})},
        {"jail.tle", join({{46, 72, 100, 101, 111}, range(155, 159)})},
        {"barracks.tle", join({range(51, 54), range(100, 110)})},
    };
    for (const Room& room : rooms) {
        if (fileName == room.name) {
            return {fileName, MapStyle::Interior, 24, room.kinds, 0.0, 0.0};
        }
    }
    if (fileName.rfind("dungeon_", 0) == 0) {
        return {fileName, MapStyle::Dungeon, 48, join({{47}, range(73, 76), range(146, 166)}), 0.5,
                0.0};
    }
    if (fileName == "revival_zone.tle") {
        return {fileName, MapStyle::Graveyard, 48, range(136, 145), 2.0, 0.0};
    }
    struct Land {
        const char* name;
        double hills;
        double water;
        int size;
    };
    const Land lands[] = {{"neutral.tle", 3.0, 0.08, 64},   {"rocky_t1.tle", 9.0, 0.05, 80},
                          {"rocky_t2.tle", 6.0, 0.1, 80},   {"garden_t1.tle", 2.5, 0.3, 80},
                          {"garden_t2.tle", 3.0, 0.22, 80}, {"dv_t1.tle", 4.0, 0.04, 80},
                          {"dv_t2.tle", 5.0, 0.12, 80},     {"ml.tle", 7.0, 0.1, 128}};
    for (const Land& land : lands) {
        if (fileName == land.name) {
            return {fileName, MapStyle::Outdoor, land.size, join({trees, rocks}), land.hills,
                    land.water};
        }
    }
    return {fileName, MapStyle::Outdoor, 32, join({trees, rocks}), 2.0, 0.1};
}

void buildMap(const MapDesign& design, unsigned seed, Terrain& map) {
    seedRand15(seed);
    Builder b(design, map);
    // The centre is the start point unless the style routine sets another, as the town does.
    map.setDefaultPosition(design.size / 2.0, design.size / 2.0);
    switch (design.style) {
        case MapStyle::Outdoor:
            buildOutdoor(b);
            break;
        case MapStyle::Town:
            buildTown(b);
            break;
        case MapStyle::Interior:
            buildInterior(b);
            break;
        case MapStyle::Dungeon:
            buildDungeon(b);
            break;
        case MapStyle::Graveyard:
            buildGraveyard(b);
            break;
    }
    // Both run only after the style routine has finished, once tiles, walkability and objects are
    // all in place.
    map.setGroundNormalImage(mapPicture(design));
    map.initializeConnectGroups();
}
