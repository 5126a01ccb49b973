#pragma once

#include <gtest/gtest.h>

#include <cstdint>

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
