/*
 * Writes and reads the binary records of Item, Gold, Armor and Weapon. Each load builds an
 * ItemFieldReader that sorts the incoming type into id-only, normal, full or foreign. That kind
 * decides which fields are read, in the order the matching getter appends them. Attribute kinds
 * share bytes with other values through kindNibble and lowNibble, and takeAttribute passes each
 * level it reads through the class's value and level rules. readItem picks the class from the
 * record type and hands the record to that class's load.
 */
#include <iostream>

#include "world/armor.h"
#include "world/field_reader.h"
#include "world/gold.h"
#include "world/item.h"
#include "world/item_record.h"
#include "world/weapon.h"

// The records of the four item classes. Numbers travel big-endian in their
// own width; ids travel as 16 bits; an attribute kind travels in the high
// nibble of a byte, so only its low 4 bits survive.

namespace {

// Which of its class's three records a record is.
enum class RecordKind { Foreign, IdOnly, Normal, Full };

struct RecordTypes {
    uint32_t idOnly;
    uint32_t normal;
    uint32_t full;
};

constexpr RecordTypes kItemRecords{kItemIdRecord, kItemRecord, kItemFullRecord};
constexpr RecordTypes kGoldRecords{kGoldIdRecord, kGoldRecord, kGoldFullRecord};
constexpr RecordTypes kArmorRecords{kArmorIdRecord, kArmorRecord, kArmorFullRecord};
constexpr RecordTypes kWeaponRecords{kWeaponIdRecord, kWeaponRecord, kWeaponFullRecord};

// The type is compared with the id-only, normal and full types in turn; any other type is Foreign.
RecordKind kindOf(const BinaryData& record, const RecordTypes& types) {
    const uint64_t type = record.getType();
    if (type == types.idOnly) {
        return RecordKind::IdOnly;
    }
    if (type == types.normal) {
        return RecordKind::Normal;
    }
    return type == types.full ? RecordKind::Full : RecordKind::Foreign;
}

// A field reader that knows which of its class's records it reads.
class ItemFieldReader : public FieldReader {
public:
    ItemFieldReader(BinaryData& record, const RecordTypes& types)
        : FieldReader(record), kind_(kindOf(record, types)) {}

    // Which of the class's records is read; Foreign for any other type.
    [[nodiscard]] RecordKind kind() const { return kind_; }

private:
    // Fixed at construction from the record's type, before any field is read.
    RecordKind kind_;
};

// The two fields only the full records carry, after everything else.
void readFullFields(ItemFieldReader& in, uint8_t& flag, uint64_t& value) {
    // Only the full record carries these two fields, so a normal record ends after the class's
    // last ordinary field.
    if (in.kind() == RecordKind::Full) {
        in.read(flag);
        in.read(value);
    }
}

// The kind lands in bits 4..7: kind 3 gives 0x30, and kind 17 gives 0x10 because its higher bits
// fall off the byte.
uint8_t kindNibble(int32_t kind) { return static_cast<uint8_t>(static_cast<uint32_t>(kind) << 4); }

uint8_t armorAttributeByte(int32_t prefixKind, uint8_t femaleVersion) {
    // Bit 0 holds the female flag, so prefix kind 2 on a female version gives 0x21.
    return static_cast<uint8_t>(kindNibble(prefixKind) | (femaleVersion != 0 ? 1 : 0));
}

uint8_t lowNibble(uint8_t value) { return static_cast<uint8_t>(value & 0x0F); }

using ValueRule = float (*)(int32_t kind, uint8_t level);
using LevelRule = uint8_t (*)(int32_t kind, float value);

// Takes an attribute read from a record: the kind, and the level normalised
// through its value. A kind above `last` leaves both fields and gives false.
bool takeAttribute(int32_t kind, uint8_t level, int32_t last, ValueRule valueOf,
                   LevelRule levelOf, int32_t& kindField, uint8_t& levelField) {
    if (kind > last) {
        return false;
    }
    kindField = kind;
    // The stored level is whatever levelOf makes of valueOf's result for the kind, not the raw
    // level that was read.
    levelField = levelOf(kind, valueOf(kind, level));
    return true;
}

}  // namespace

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

// The normal record of the item's class with flag and value after it.
BinaryData Item::getFullBinary() const {
    BinaryData record = getBinary();
    // getBinary is virtual, so an Armor reaching here yields an Armor normal record, which is
    // retyped to the Armor full type. Gold is not in the list because it overrides this method.
    for (const RecordTypes& types : {kItemRecords, kArmorRecords, kWeaponRecords}) {
        if (record.getType() == types.normal) {
            record.setType(types.full);
        }
    }
    record.append(flag);
    record.append(value);
    return record;
}

bool Item::load(BinaryData& record) {
    ItemFieldReader in(record, kItemRecords);
    uint16_t id = 0;
    if (in.read(id)) {
        itemId = id;
    }
    if (in.kind() == RecordKind::Foreign) {
        return false;
    }
    // The id-only record ends after the id; the normal and full records go on with count and
    // endurance.
    if (in.kind() != RecordKind::IdOnly) {
        in.read(count);
        in.read(endurance);
    }
    readFullFields(in, flag, value);
    return in.ok();
}

BinaryData Gold::getIdBinary() const { return BinaryData(kGoldIdRecord); }

BinaryData Gold::getBinary() const {
    // The normal record is the full record retyped, so both carry only the amount; the id-only
    // record carries no fields.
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
    ItemFieldReader in(record, kGoldRecords);
    // An id-only record has no fields, so the load succeeds without reading anything and keeps the
    // current amount.
    if (in.kind() == RecordKind::IdOnly) {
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
    // The stat kind goes in the high nibble and the stat level in the low one, so a level above 15
    // loses its high bits.
    record.append(static_cast<uint8_t>(kindNibble(statKind) | lowNibble(statLevel)));
    record.append(endurance);
    record.append(static_cast<uint16_t>(armorId));
    record.append(dyeRed);
    record.append(dyeGreen);
    record.append(dyeBlue);
    record.append(upgradeLevel);
    return record;
}

bool Armor::load(BinaryData& record) {
    ItemFieldReader in(record, kArmorRecords);
    if (in.kind() == RecordKind::Foreign) {
        return false;
    }
    const bool withEndurance = in.kind() != RecordKind::IdOnly;
    uint8_t attributes = 0;
    if (in.read(attributes)) {
        // Bit 0 is the female flag; the high nibble is the prefix kind, which is taken below.
        femaleVersion = attributes & 1;
    }
    uint8_t statByte = 0;
    if (withEndurance) {
        in.read(prefixLevel);
        in.read(statByte);
    }
    bool kindsInRange = true;
    if (in.ok()) {
        // An id-only record has no prefix level, so the current prefixLevel goes through the rules
        // with the new kind. statByte stays 0 there, which gives stat kind 0 at level 0.
        kindsInRange = takeAttribute(attributes >> 4, prefixLevel, kLastArmorPrefix,
                                     armorPrefixValue, armorPrefixLevel, prefixKind, prefixLevel);
        // The call comes before the &&, so the stat attribute is still taken when the prefix kind
        // was out of range.
        kindsInRange = takeAttribute(statByte >> 4, lowNibble(statByte), kLastArmorStat,
                                     armorStatValue, armorStatLevel, statKind, statLevel) &&
                       kindsInRange;
        if (withEndurance) {
            in.read(endurance);
        }
        uint16_t id = 0;
        // The armour id is kept only when both kinds were in range; otherwise the old armorId
        // stays.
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
    readFullFields(in, flag, value);
    return in.ok() && kindsInRange;
}

BinaryData Weapon::getIdBinary() const {
    BinaryData record(kWeaponIdRecord);
    record.append(static_cast<uint16_t>(weaponId));
    // The id-only record's byte carries only the prefix kind, with a zero low nibble.
    record.append(kindNibble(prefixKind));
    return record;
}

BinaryData Weapon::getBinary() const {
    BinaryData record(kWeaponRecord);
    record.append(static_cast<uint16_t>(weaponId));
    // The upgrade level shares the prefix byte and sits in its low nibble.
    record.append(static_cast<uint8_t>(kindNibble(prefixKind) | lowNibble(upgradeLevel)));
    record.append(prefixLevel);
    record.append(static_cast<uint8_t>(kindNibble(statKind) | lowNibble(statLevel)));
    record.append(endurance);
    return record;
}

bool Weapon::load(BinaryData& record) {
    ItemFieldReader in(record, kWeaponRecords);
    if (in.kind() == RecordKind::Foreign) {
        return false;
    }
    const bool withEndurance = in.kind() != RecordKind::IdOnly;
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
        // The id is taken only after every field up to the stat byte has been read.
        weaponId = id;
        kindsInRange = takeAttribute(prefixByte >> 4, prefixLevel, kLastWeaponPrefix,
                                     weaponPrefixValue, weaponPrefixLevel, prefixKind,
                                     prefixLevel);
        kindsInRange = takeAttribute(statByte >> 4, lowNibble(statByte), kLastWeaponStat,
                                     weaponStatValue, weaponStatLevel, statKind, statLevel) &&
                       kindsInRange;
    }
    // Only the normal and full records carry endurance and the upgrade nibble, so an id-only load
    // leaves both as they were.
    if (withEndurance) {
        in.read(endurance);
        // A record cut before the prefix byte leaves 0 here, as the byte read as 0.
        upgradeLevel = lowNibble(prefixByte);
    }
    readFullFields(in, flag, value);
    return in.ok() && kindsInRange;
}

std::unique_ptr<Item> readItem(BinaryData& record, bool& ok) {
    // ok starts false, so the null return for an unknown type also reports failure.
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
