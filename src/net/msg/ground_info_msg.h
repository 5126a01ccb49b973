#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/binary_data.h"
#include "core/vec3d.h"
#include "net/msg/field_msg.h"
#include "world/item.h"

// One tile of the ground as the server sends it: where it is, the item
// lying there (null for none) and its effect entry.
struct GroundEntry {
    Vec3d position{0, 0, 0};
    const Item* item = nullptr;
    uint16_t effect = 0;
};

// The records of a grid's tiles, one per tile in tile order, an empty
// record of type 0 standing for a tile without item. Most tiles of a grid
// are empty, so only the tiles with an item keep a record of their own: an
// empty tile costs no memory at all, however large the grid.
class GroundCellRecords {
public:
    // A tile and the record it keeps.
    struct Kept {
        uint64_t tile;
        BinaryData record;
    };

    [[nodiscard]] size_t size() const { return count; }
    [[nodiscard]] bool empty() const { return count == 0; }
    // Tile i's record (i below size()); the shared empty record of type 0
    // for a tile that keeps none.
    [[nodiscard]] const BinaryData& operator[](size_t i) const;
    // Appends a tile; a record of type 0 keeps nothing.
    void push_back(BinaryData record);
    void pushEmpty() { ++count; }
    // Appends a tile keeping a fresh empty record, to be filled in place
    // before the next change.
    BinaryData& emplace_back();
    void pop_back();
    void clear();
    // The tiles that keep a record, in tile order; records filled in place
    // may be of type 0.
    [[nodiscard]] const std::vector<Kept>& keptRecords() const { return kept; }

private:
    std::vector<Kept> kept;
    uint64_t count = 0;
};

// What lies on the ground in a rectangle of tiles: for each tile at most
// one item and at most one ground effect. Tiles are numbered x-major from
// (minX, minZ), z varying fastest. On the wire two bitmaps (one item and one
// effect byte per eight tiles, in pairs) say which tiles carry something,
// and only those tiles' data follow; a grid of one tile updates one tile.
class AesGroundInfoMsg : public FieldMsg<AesGroundInfoMsg, TYPE_AES_GROUND_INFO> {
public:
    AesGroundInfoMsg() = default;
    // One entry per tile of the rectangle, in tile order (neither sorted nor
    // checked). The bounds are those of the floored positions; each item
    // gives its id-only record. An empty list prints "error: AesGroundInfoMsg
    // cannot be empty" and leaves the bounds inverted (32767, 32767, -32768,
    // -32768) and no tiles, which a reader refuses.
    explicit AesGroundInfoMsg(const std::vector<GroundEntry>& entries);
    static FieldList fields();

    // The tile's effect entry: kind in the low byte (1 fire, 2 poison
    // cloud, 3 spikes, 5 ice storm), seconds in the high byte.
    [[nodiscard]] static uint16_t effectEntry(uint8_t kind, uint8_t seconds) {
        return static_cast<uint16_t>(seconds << 8 | kind);
    }

    // Inclusive tile bounds.
    int16_t minX = 0;
    int16_t minZ = 0;
    int16_t maxX = 0;
    int16_t maxZ = 0;
    // One per tile: the item's id-only record, or an empty record of type 0.
    GroundCellRecords cellRecords;
    // One per tile, seconds 0 meaning no effect.
    std::vector<uint16_t> cellEffects;
    // (maxX - minX + 1) x (maxZ - minZ + 1) once built or read; a grid read
    // is refused before anything is sized from it when its bitmaps would
    // not fit in the bytes left. Packing
    // writes a record of type 0 holding the id alone, with the line "error
    // getting agim bin", unless both lists hold this many entries.
    uint64_t cellCount = 0;
};
