/*
 * Holds the ground-info message: a rectangle of tiles, each with an optional item record and a
 * 16-bit effect entry. Its own codec packs the grid in a sparse layout: four bounds, then an item
 * bitmap byte and an effect bitmap byte for each eight tiles, then only the marked tiles' data.
 * GroundCellRecords stores tiles in order but keeps memory only for tiles that hold an item. A
 * list access table lets the field engine treat those tiles like a vector.
 */
#include "net/msg/ground_info_msg.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "net/msg/field_builders.h"
#include "net/socket_log.h"

namespace {

using namespace field;

// owner is the address of the message's Msg base, so the cast goes to Msg* first and then down to
// the derived message.
const AesGroundInfoMsg& groundOf(const void* owner) {
    return *static_cast<const AesGroundInfoMsg*>(static_cast<const Msg*>(owner));
}

AesGroundInfoMsg& groundOf(void* owner) {
    return *static_cast<AesGroundInfoMsg*>(static_cast<Msg*>(owner));
}

// The high byte of an effect entry. For example, effectEntry(1, 30) is 30 << 8 | 1 = 7681, and
// seconds(7681) is 30.
uint8_t seconds(uint16_t effect) {
    return static_cast<uint8_t>(effect >> 8);
}

// Both lists must match cellCount. If they do not, the record is typed 0 and no grid bytes are
// written. The effect bitmap is sized to match the item bitmap so the two can be written as pairs.
void writeGrid(const void* owner, BinaryData& out) {
    const AesGroundInfoMsg& m = groundOf(owner);
    if (m.cellRecords.size() != m.cellCount || m.cellEffects.size() != m.cellCount) {
        writeErrorLine("error getting agim bin");
        out.setType(0);
        return;
    }
    const uint64_t n = m.cellCount;
    std::vector<uint8_t> itemBits((n + 7) / 8, 0);
    std::vector<uint8_t> effectBits(itemBits.size(), 0);
    for (uint64_t i = 0; i < n; ++i) {
        // Tile i sits in byte i / 8 at bit i % 8. For example, with 10 tiles there are (10 + 7) /
        // 8 = 2 bytes, and tile 9 is byte 1, bit value 2.
        const auto bit = static_cast<uint8_t>(1u << (i % 8));
        if (m.cellRecords[i].getType() != 0) {
            itemBits[i / 8] |= bit;
        }
        if (seconds(m.cellEffects[i]) != 0) {
            effectBits[i / 8] |= bit;
        }
    }
    for (const int16_t bound : {m.minX, m.minZ, m.maxX, m.maxZ}) {
        out.append(bound);
    }
    for (size_t k = 0; k < itemBits.size(); ++k) {
        out.appendByte(itemBits[k]);
        out.appendByte(effectBits[k]);
    }
    // Each marked tile's data follows in tile order: its record, then the effect as kind (low
    // byte) followed by seconds (high byte). An effect with seconds 0 is written as nothing.
    for (uint64_t i = 0; i < n; ++i) {
        if (m.cellRecords[i].getType() != 0) {
            out.appendData(m.cellRecords[i]);
        }
        if (seconds(m.cellEffects[i]) != 0) {
            out.appendByte(static_cast<uint8_t>(m.cellEffects[i] & 0xFF));
            out.appendByte(seconds(m.cellEffects[i]));
        }
    }
}

// Clears both lists first, so a failed read leaves only the tiles read so far.
bool readGrid(void* owner, BinaryData& in) {
    AesGroundInfoMsg& m = groundOf(owner);
    m.cellRecords.clear();
    m.cellEffects.clear();
    if (!in.read(m.minX) || !in.read(m.minZ) || !in.read(m.maxX) || !in.read(m.maxZ)) {
        return false;
    }
    // This rejects inverted bounds, such as those a constructor built from an empty list leaves
    // behind.
    if (m.maxX < m.minX || m.maxZ < m.minZ) {
        writeErrorLine("error loading agim");
        return false;
    }
    // At most 65536 x 65536 tiles, so the count fits in 64 bits; its bitmaps
    // must lie in the payload before anything is sized from it.
    m.cellCount =
        static_cast<uint64_t>(m.maxX - m.minX + 1) * static_cast<uint64_t>(m.maxZ - m.minZ + 1);
    // For example, bounds 0..99 by 0..99 give 10000 tiles, 1250 byte pairs and 2500 bytes that
    // must remain.
    const uint64_t pairs = (m.cellCount + 7) / 8;
    if (2 * pairs > in.bytesLeft()) {
        writeErrorLine("error loading agim");
        return false;
    }
    std::vector<uint8_t> itemBits(pairs);
    std::vector<uint8_t> effectBits(pairs);
    for (uint64_t k = 0; k < pairs; ++k) {
        // The size check above guarantees these bytes exist, so the results are ignored.
        static_cast<void>(in.read(itemBits[k]));
        static_cast<void>(in.read(effectBits[k]));
    }
    for (uint64_t i = 0; i < m.cellCount; ++i) {
        const auto bit = static_cast<uint8_t>(1u << (i % 8));
        // An unmarked tile takes no memory. A marked tile's record is read directly into its kept
        // slot.
        if ((itemBits[i / 8] & bit) == 0) {
            m.cellRecords.pushEmpty();
        } else if (!in.readData(m.cellRecords.emplace_back())) {
            return false;
        }
        uint8_t kind = 0;
        uint8_t time = 0;
        // The kind byte comes before the seconds byte. A tile with no effect bit gets entry 0.
        if ((effectBits[i / 8] & bit) != 0 && !(in.read(kind) && in.read(time))) {
            return false;
        }
        m.cellEffects.push_back(AesGroundInfoMsg::effectEntry(kind, time));
    }
    return true;
}

// Writes and reads the grid's bytes; kGridMembers names the same members with their types.
constexpr CustomCodec kGridCodec = {&writeGrid, &readGrid};

// The cell records as the field engine sees a list. The engine writes only
// the element that append gives; the elements it reaches by index it reads,
// so an empty tile may hand it the shared empty record.
constexpr ListAccess kCellRecordsAccess = {
    [](const void* list) { return static_cast<const GroundCellRecords*>(list)->size(); },
    [](void* list, size_t index) -> void* {
        // GroundCellRecords only offers const indexed access, because an empty tile has no element
        // of its own to hand out.
        return const_cast<BinaryData*>(&(*static_cast<const GroundCellRecords*>(list))[index]);
    },
    [](void* list) { static_cast<GroundCellRecords*>(list)->clear(); },
    [](void* list) -> void* { return &static_cast<GroundCellRecords*>(list)->emplace_back(); },
    [](void* list) { static_cast<GroundCellRecords*>(list)->pop_back(); },
};

using Ground = AesGroundInfoMsg;
constexpr MsgField kCellRecord[] = {recordElement("record")};
constexpr MsgField kCellEffect[] = {numberElement<uint16_t>("effect", NumberType::U16)};
// The bounds are i16 and the count is u64. Both lists have u32 lengths up to 0xFFFFFFFF.
// cellRecords needs its own access table because it is not a std::vector.
constexpr MsgField kGridMembers[] = {
    number<&Ground::minX>("minX", NumberType::I16),
    number<&Ground::minZ>("minZ", NumberType::I16),
    number<&Ground::maxX>("maxX", NumberType::I16),
    number<&Ground::maxZ>("maxZ", NumberType::I16),
    u64<&Ground::cellCount>("cellCount"),
    {.kind = FieldKind::List,
     .name = "cellRecords",
     .at = &accessMember<&Ground::cellRecords>,
     .wire = NumberType::U32,
     .max = 0xFFFFFFFF,
     .sub = kCellRecord,
     .subCount = 1,
     .list = &kCellRecordsAccess},
    list<&Ground::cellEffects>("cellEffects", NumberType::U32, 0, 0xFFFFFFFF, kCellEffect),
};
constexpr MsgField kGroundInfo[] = {
    id(),
    custom("grid", kGridCodec, kGridMembers),
};

// A floored coordinate as a tile number. Beyond the 16-bit range a tile
// number cannot be stored, so it is held at the range's end.
int16_t tileOf(double floored) {
    // For example, a floored 40000.0 is held at 32767, and -40000.0 at -32768.
    return static_cast<int16_t>(std::clamp(floored, double{std::numeric_limits<int16_t>::min()},
                                           double{std::numeric_limits<int16_t>::max()}));
}

}  // namespace

// The bounds start inverted, so the first entry's floored position sets all four of them.
AesGroundInfoMsg::AesGroundInfoMsg(const std::vector<GroundEntry>& entries)
    : minX(std::numeric_limits<int16_t>::max()),
      minZ(std::numeric_limits<int16_t>::max()),
      maxX(std::numeric_limits<int16_t>::min()),
      maxZ(std::numeric_limits<int16_t>::min()) {
    if (entries.empty()) {
        writeErrorLine("error: AesGroundInfoMsg cannot be empty");
        return;
    }
    for (const GroundEntry& e : entries) {
        const double fx = std::floor(e.position.x);
        const double fz = std::floor(e.position.z);
        // This compares the unclamped doubles with the stored int16 bounds.
        if (fx < minX) {
            minX = tileOf(fx);
        }
        if (fz < minZ) {
            minZ = tileOf(fz);
        }
        if (fx > maxX) {
            maxX = tileOf(fx);
        }
        if (fz > maxZ) {
            maxZ = tileOf(fz);
        }
        // A null item keeps nothing. So does an item whose id record has type 0, through
        // push_back.
        if (e.item != nullptr) {
            cellRecords.push_back(e.item->getIdBinary());
        } else {
            cellRecords.pushEmpty();
        }
        cellEffects.push_back(e.effect);
    }
    // For example, positions (2.7, z 5.2) and (3.1, z 4.9) floor to (2, 5) and (3, 4). That gives
    // x 2..3 and z 4..5, so 2 * 2 = 4 tiles.
    cellCount = static_cast<uint64_t>(int64_t{maxX - minX + 1} * int64_t{maxZ - minZ + 1});
}

FieldList AesGroundInfoMsg::fields() {
    return kGroundInfo;
}

// kept is sorted by tile because both appending methods use the running count. For example, with
// kept tiles {3, 7}, i = 7 returns its record, while i = 5 finds 7 and returns kEmptyTile.
const BinaryData& GroundCellRecords::operator[](size_t i) const {
    static const BinaryData kEmptyTile;
    const auto found = std::lower_bound(kept.begin(), kept.end(), i,
                                        [](const Kept& k, uint64_t tile) { return k.tile < tile; });
    return found != kept.end() && found->tile == i ? found->record : kEmptyTile;
}

void GroundCellRecords::push_back(BinaryData record) {
    // A type 0 record only advances the count, so empty tiles cost nothing.
    if (record.getType() != 0) {
        kept.push_back({count, std::move(record)});
    }
    ++count;
}

BinaryData& GroundCellRecords::emplace_back() {
    // The slot is kept even if it stays type 0, so readGrid can fill it in place.
    kept.push_back({count, BinaryData()});
    ++count;
    return kept.back().record;
}

// Popping with no tiles does nothing. A kept record is dropped only when it belongs to the removed
// last tile.
void GroundCellRecords::pop_back() {
    if (count == 0) {
        return;
    }
    --count;
    if (!kept.empty() && kept.back().tile == count) {
        kept.pop_back();
    }
}

void GroundCellRecords::clear() {
    kept.clear();
    count = 0;
}
