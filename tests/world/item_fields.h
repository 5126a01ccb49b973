#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "models/record_bytes.h"
#include "world/armor.h"
#include "world/item_record.h"
#include "world/weapon.h"

// Armour and weapons with chosen attributes and upgrade levels, made the way
// the client gets them: read from a normal record. A negative endurance
// means the piece's maximum.
struct ArmorFields {
    int32_t armorId = 1;
    int32_t prefixKind = 0;
    uint8_t prefixLevel = 0;
    int32_t statKind = 0;
    uint8_t statLevel = 0;  // 0..15: a record carries 4 bits
    uint8_t upgrade = 0;
    bool female = false;
    int32_t endurance = -1;
    uint8_t dye[3] = {255, 255, 255};
};

inline Armor makeArmor(const ArmorFields& f) {
    BinaryData record = Bytes()
                            .u8(static_cast<uint8_t>(f.prefixKind << 4 | (f.female ? 1 : 0)))
                            .u8(f.prefixLevel)
                            .u8(static_cast<uint8_t>(f.statKind << 4 | f.statLevel))
                            .u16(static_cast<uint16_t>(f.endurance < 0 ? 0 : f.endurance))
                            .u16(static_cast<uint16_t>(f.armorId))
                            .u8(f.dye[0])
                            .u8(f.dye[1])
                            .u8(f.dye[2])
                            .u8(f.upgrade)
                            .asRecord(kArmorRecord);
    Armor armor;
    EXPECT_TRUE(armor.load(record));
    if (f.endurance < 0) {
        armor.setEndurance(UINT16_MAX);
    }
    return armor;
}

struct WeaponFields {
    int32_t weaponId = 1;
    int32_t prefixKind = 0;
    uint8_t prefixLevel = 0;
    int32_t statKind = 0;
    uint8_t statLevel = 0;  // 0..15
    uint8_t upgrade = 0;    // 0..15
    int32_t endurance = -1;
};

inline Weapon makeWeapon(const WeaponFields& f) {
    BinaryData record = Bytes()
                            .u16(static_cast<uint16_t>(f.weaponId))
                            .u8(static_cast<uint8_t>(f.prefixKind << 4 | f.upgrade))
                            .u8(f.prefixLevel)
                            .u8(static_cast<uint8_t>(f.statKind << 4 | f.statLevel))
                            .u16(static_cast<uint16_t>(f.endurance < 0 ? 0 : f.endurance))
                            .asRecord(kWeaponRecord);
    Weapon weapon;
    EXPECT_TRUE(weapon.load(record));
    if (f.endurance < 0) {
        weapon.setEndurance(UINT16_MAX);
    }
    return weapon;
}

// An attribute value from outside the levels' range (quest files can hold
// anything) and the level it must give.
struct ExtremeValueCase {
    const char* name;
    bool prefix;
    int32_t kind;
    float value;
    uint8_t level;
};

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

// Sets the case's attribute on an Armor or Weapon and checks the level.
template <class Piece>
void setExtremeValue(Piece& piece, const ExtremeValueCase& c) {
    if (c.prefix) {
        piece.setPrefix(c.kind, c.value);
        EXPECT_EQ(piece.getPrefixLevel(), c.level);
    } else {
        piece.setStat(c.kind, c.value);
        EXPECT_EQ(piece.getStatLevel(), c.level);
    }
}

inline Armor makePiece(const ArmorFields& f) { return makeArmor(f); }
inline Weapon makePiece(const WeaponFields& f) { return makeWeapon(f); }

// A level stored in a record and the normalised level and value read from it.
struct StoredLevelCase {
    const char* name;
    bool prefix;
    int32_t kind;
    uint8_t stored;
    uint8_t level;
    float value;
};

// Reads `base` with the case's attribute and checks what the piece holds.
template <class Fields>
void expectStoredLevel(Fields base, const StoredLevelCase& c) {
    if (c.prefix) {
        base.prefixKind = c.kind;
        base.prefixLevel = c.stored;
    } else {
        base.statKind = c.kind;
        base.statLevel = c.stored;
    }
    const auto piece = makePiece(base);
    EXPECT_EQ(c.prefix ? piece.getPrefixLevel() : piece.getStatLevel(), c.level);
    EXPECT_FLOAT_EQ(c.prefix ? piece.getPrefixValue() : piece.getStatValue(), c.value);
}

template <class Fields>
struct PriceCase {
    const char* name;
    Fields fields;
    int32_t price;
    double repairPrice;
};

template <class Fields>
void expectPrice(const PriceCase<Fields>& c) {
    const auto piece = makePiece(c.fields);
    EXPECT_EQ(piece.getPrice(), c.price);
    EXPECT_EQ(piece.getSellPrice(), c.price / 2);
    EXPECT_DOUBLE_EQ(piece.getPricePerUnit(), c.price);
    EXPECT_DOUBLE_EQ(piece.getRepairPrice(), c.repairPrice);
}

template <class Fields>
struct NameCase {
    const char* name;
    Fields fields;
    std::string itemName;
    std::string displayName;
};

template <class Fields>
void expectNames(const NameCase<Fields>& c) {
    const auto piece = makePiece(c.fields);
    EXPECT_EQ(piece.getName(), c.itemName);
    EXPECT_EQ(piece.getDisplayName(), c.displayName);
}

template <class Fields>
struct DescriptionCase {
    const char* name;
    Fields fields;
    std::string text;
};

// Test names of the parameterised cases.
inline auto caseName = [](const auto& info) { return std::string(info.param.name); };
