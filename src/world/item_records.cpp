#include <iostream>

#include "world/armor.h"
#include "world/gold.h"
#include "world/item.h"
#include "world/item_record.h"
#include "world/weapon.h"

// The records of the four item classes. Numbers travel big-endian in their
// own width; ids travel as 16 bits; an attribute kind travels in the high
// nibble of a byte, so only its low 4 bits survive.

namespace {

// Reads fields in wire order from the start of the payload. Once a read
// finds too few bytes every later read fails too, so the fields after a
// shortage keep their old values instead of taking stray bytes.
class FieldReader {
public:
    explicit FieldReader(BinaryData& record) : record_(record) { record_.rewind(); }

    template <typename T>
    bool read(T& field) {
        ok_ = ok_ && record_.read(field);
        return ok_;
    }
    [[nodiscard]] bool ok() const { return ok_; }

private:
    BinaryData& record_;
    bool ok_ = true;
};

uint8_t kindNibble(int32_t kind) { return static_cast<uint8_t>(static_cast<uint32_t>(kind) << 4); }

uint8_t armorAttributeByte(int32_t prefixKind, uint8_t femaleVersion) {
    return static_cast<uint8_t>(kindNibble(prefixKind) | (femaleVersion != 0 ? 1 : 0));
}

uint8_t lowNibble(uint8_t value) { return static_cast<uint8_t>(value & 0x0F); }

}  // namespace

BinaryData Item::withFlagAndValue(BinaryData normal, uint32_t fullType) const {
    normal.setType(fullType);
    normal.append(flag);
    normal.append(value);
    return normal;
}

BinaryData Item::getIdBinary() const {
    BinaryData record(kItemIdRecord);
    record.append(static_cast<uint16_t>(itemId));
    return record;
}

BinaryData Item::getBinary() const {
    BinaryData record(kItemRecord);
    record.append(static_cast<uint16_t>(itemId));
    record.append(count);
    record.append(endurance);
    return record;
}

BinaryData Item::getFullBinary() const { return withFlagAndValue(getBinary(), kItemFullRecord); }

bool Item::load(BinaryData& record) {
    FieldReader in(record);
    uint16_t id = 0;
    if (in.read(id)) {
        itemId = id;
    }
    const uint64_t type = record.getType();
    if (type != kItemIdRecord && type != kItemRecord && type != kItemFullRecord) {
        return false;
    }
    if (type != kItemIdRecord) {
        in.read(count);
        in.read(endurance);
    }
    if (type == kItemFullRecord) {
        in.read(flag);
        in.read(value);
    }
    return in.ok();
}

BinaryData Gold::getIdBinary() const { return BinaryData(kGoldIdRecord); }

BinaryData Gold::getBinary() const {
    BinaryData record = getFullBinary();
    record.setType(kGoldRecord);
    return record;
}

BinaryData Gold::getFullBinary() const {
    BinaryData record(kGoldFullRecord);
    record.append(amount);
    return record;
}

bool Gold::load(BinaryData& record) {
    FieldReader in(record);
    if (record.getType() == kGoldIdRecord) {
        return true;
    }
    return in.read(amount);
}

BinaryData Armor::getIdBinary() const {
    BinaryData record(kArmorIdRecord);
    record.append(armorAttributeByte(prefixKind, femaleVersion));
    record.append(static_cast<uint16_t>(armorId));
    record.append(dyeRed);
    record.append(dyeGreen);
    record.append(dyeBlue);
    return record;
}

BinaryData Armor::getBinary() const {
    BinaryData record(kArmorRecord);
    record.append(armorAttributeByte(prefixKind, femaleVersion));
    record.append(prefixLevel);
    record.append(static_cast<uint8_t>(kindNibble(statKind) | lowNibble(statLevel)));
    record.append(endurance);
    record.append(static_cast<uint16_t>(armorId));
    record.append(dyeRed);
    record.append(dyeGreen);
    record.append(dyeBlue);
    record.append(upgradeLevel);
    return record;
}

BinaryData Armor::getFullBinary() const {
    return withFlagAndValue(Armor::getBinary(), kArmorFullRecord);
}

bool Armor::load(BinaryData& record) {
    const uint64_t type = record.getType();
    if (type != kArmorIdRecord && type != kArmorRecord && type != kArmorFullRecord) {
        return false;
    }
    const bool withEndurance = type != kArmorIdRecord;
    FieldReader in(record);
    uint8_t attributes = 0;
    if (in.read(attributes)) {
        femaleVersion = attributes & 1;
    }
    uint8_t statByte = 0;
    if (withEndurance) {
        in.read(prefixLevel);
        in.read(statByte);
    }
    bool kindsInRange = true;
    if (in.ok()) {
        const int32_t prefix = attributes >> 4;
        if (prefix <= kLastArmorPrefix) {
            prefixKind = prefix;
            prefixLevel = armorPrefixLevel(prefix, armorPrefixValue(prefix, prefixLevel));
        } else {
            kindsInRange = false;
        }
        const int32_t statOfRecord = statByte >> 4;
        if (statOfRecord <= kLastArmorStat) {
            statKind = statOfRecord;
            statLevel = armorStatLevel(statOfRecord,
                                       armorStatValue(statOfRecord, lowNibble(statByte)));
        } else {
            kindsInRange = false;
        }
        if (withEndurance) {
            in.read(endurance);
        }
        uint16_t id = 0;
        if (in.read(id) && kindsInRange) {
            armorId = id;
        }
        in.read(dyeRed);
        in.read(dyeGreen);
        in.read(dyeBlue);
    }
    if (withEndurance) {
        in.read(upgradeLevel);
    }
    if (type == kArmorFullRecord) {
        in.read(flag);
        in.read(value);
    }
    return in.ok() && kindsInRange;
}

BinaryData Weapon::getIdBinary() const {
    BinaryData record(kWeaponIdRecord);
    record.append(static_cast<uint16_t>(weaponId));
    record.append(kindNibble(prefixKind));
    return record;
}

BinaryData Weapon::getBinary() const {
    BinaryData record(kWeaponRecord);
    record.append(static_cast<uint16_t>(weaponId));
    record.append(static_cast<uint8_t>(kindNibble(prefixKind) | lowNibble(upgradeLevel)));
    record.append(prefixLevel);
    record.append(static_cast<uint8_t>(kindNibble(statKind) | lowNibble(statLevel)));
    record.append(endurance);
    return record;
}

BinaryData Weapon::getFullBinary() const {
    return withFlagAndValue(Weapon::getBinary(), kWeaponFullRecord);
}

bool Weapon::load(BinaryData& record) {
    const uint64_t type = record.getType();
    if (type != kWeaponIdRecord && type != kWeaponRecord && type != kWeaponFullRecord) {
        return false;
    }
    const bool withEndurance = type != kWeaponIdRecord;
    FieldReader in(record);
    uint16_t id = 0;
    uint8_t prefixByte = 0;
    in.read(id);
    in.read(prefixByte);
    uint8_t statByte = 0;
    if (withEndurance) {
        in.read(prefixLevel);
        in.read(statByte);
    }
    bool kindsInRange = true;
    if (in.ok()) {
        weaponId = id;
        const int32_t prefix = prefixByte >> 4;
        if (prefix <= kLastWeaponPrefix) {
            prefixKind = prefix;
            prefixLevel = weaponPrefixLevel(prefix, weaponPrefixValue(prefix, prefixLevel));
        } else {
            kindsInRange = false;
        }
        const int32_t statOfRecord = statByte >> 4;
        if (statOfRecord <= kLastWeaponStat) {
            statKind = statOfRecord;
            statLevel = weaponStatLevel(statOfRecord,
                                        weaponStatValue(statOfRecord, lowNibble(statByte)));
        } else {
            kindsInRange = false;
        }
    }
    if (withEndurance) {
        in.read(endurance);
        // A record cut before the prefix byte leaves 0 here, as the byte read as 0.
        upgradeLevel = lowNibble(prefixByte);
    }
    if (type == kWeaponFullRecord) {
        in.read(flag);
        in.read(value);
    }
    return in.ok() && kindsInRange;
}

std::unique_ptr<Item> readItem(BinaryData& record, bool& ok) {
    ok = false;
    std::unique_ptr<Item> item;
    switch (record.getType()) {
        case kItemIdRecord:
        case kItemRecord:
        case kItemFullRecord:
            item = std::make_unique<Item>();
            break;
        case kGoldIdRecord:
        case kGoldRecord:
        case kGoldFullRecord:
            item = std::make_unique<Gold>();
            break;
        case kArmorIdRecord:
        case kArmorRecord:
        case kArmorFullRecord:
            item = std::make_unique<Armor>();
            break;
        case kWeaponIdRecord:
        case kWeaponRecord:
        case kWeaponFullRecord:
            item = std::make_unique<Weapon>();
            break;
        default:
            std::cerr << "unknown item " << record.getType() << '\n';
            return nullptr;
    }
    ok = item->load(record);
    return item;
}
