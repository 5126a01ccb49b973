/*
 * Tests the binary records that items are written to and read from. readItem picks the class from
 * the record type, and each item writes an id-only, a normal and a full record. load fills an
 * existing piece in place. Round trips check each record's type, payload size, class and rewritten
 * bytes. The other tests pin single bytes of the nibble packing, show which fields a failed or
 * partial load keeps and which it overwrites, and check that cut or unknown records fail.
 */
#include "world/item_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "item_fields.h"
#include "models/record_bytes.h"
#include "world/armor.h"
#include "world/gold.h"
#include "world/item.h"
#include "world/weapon.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// typeid on a reference to a polymorphic Item gives the dynamic class, so an Armor or Weapon read
// back compares as itself rather than as Item.
const std::type_info& classOf(const Item& item) { return typeid(item); }

// The item of a record that must load.
std::unique_ptr<Item> readGood(BinaryData record) {
    // ok starts false, so the expectation also fails if readItem never reports success.
    bool ok = false;
    std::unique_ptr<Item> item = readItem(record, ok);
    EXPECT_TRUE(ok);
    return item;
}

// Every field of each class set away from its default, flag and value
// included, as the full records carry them.
std::unique_ptr<Item> fullItem() {
    // Item 107 with count 7 (one byte) and endurance 180 (two bytes), then a one-byte flag and an
    // eight-byte value: 2 + 1 + 2 + 1 + 8 = 14 bytes, the full record size listed in kRoundTrips.
    return readGood(Bytes().u16(107).u8(7).u16(180).u8(3).u64(0x0102030405060708ULL)
                        .asRecord(kItemFullRecord));
}

std::unique_ptr<Item> fullArmor() {
    // 0x21 is prefix kind 2 with the low body bit set, as makeArmor packs it. Then come prefix
    // level 3, 0x75 (stat kind 7, level 5), endurance 2500, armour id 10, dye 74/0/130, upgrade 4,
    // then flag 9 and value 77. That is 20 bytes, and the normal record is its first 11.
    return readGood(Bytes()
                        .u8(0x21)
                        .u8(3)
                        .u8(0x75)
                        .u16(2500)
                        .u16(10)
                        .u8(74)
                        .u8(0)
                        .u8(130)
                        .u8(4)
                        .u8(9)
                        .u64(77)
                        .asRecord(kArmorFullRecord));
}

// Weapon 1019, 0x43 (prefix kind 4, upgrade 3), prefix level 2, 0x26 (stat kind 2, level 6),
// endurance 900, flag 1, value 5: 2 + 1 + 1 + 1 + 2 + 1 + 8 = 16 bytes.
std::unique_ptr<Item> fullWeapon() {
    return readGood(
        Bytes().u16(1019).u8(0x43).u8(2).u8(0x26).u16(900).u8(1).u64(5).asRecord(kWeaponFullRecord));
}

// make builds a fresh original for each use, write picks which of the three records to produce,
// and type and size are the expected record type and payload length.
struct RoundTrip {
    const char* name;
    std::function<std::unique_ptr<Item>()> make;
    std::function<BinaryData(const Item&)> write;
    uint32_t type;
    uint64_t size;
    // The id-only records leave quantity, endurance and flags out, so the
    // item read back only equals a fresh one made from the same record.
    bool keepsEverything;
};

// The gold cases use 5000000000, an amount past 32 bits. Gold's normal and full records are the
// 8-byte amount, and its id record has no payload at all.
const std::vector<RoundTrip> kRoundTrips = {
    {"itemId", fullItem, [](const Item& i) { return i.getIdBinary(); }, kItemIdRecord, 2, false},
    {"item", fullItem, [](const Item& i) { return i.getBinary(); }, kItemRecord, 5, false},
    {"itemFull", fullItem, [](const Item& i) { return i.getFullBinary(); }, kItemFullRecord, 14,
     true},
    {"goldId", [] { return std::make_unique<Gold>(5000000000ULL); },
     [](const Item& i) { return i.getIdBinary(); }, kGoldIdRecord, 0, false},
    {"gold", [] { return std::make_unique<Gold>(5000000000ULL); },
     [](const Item& i) { return i.getBinary(); }, kGoldRecord, 8, true},
    {"goldFull", [] { return std::make_unique<Gold>(5000000000ULL); },
     [](const Item& i) { return i.getFullBinary(); }, kGoldFullRecord, 8, true},
    {"armorId", fullArmor, [](const Item& i) { return i.getIdBinary(); }, kArmorIdRecord, 6, false},
    {"armor", fullArmor, [](const Item& i) { return i.getBinary(); }, kArmorRecord, 11, false},
    {"armorFull", fullArmor, [](const Item& i) { return i.getFullBinary(); }, kArmorFullRecord, 20,
     true},
    {"weaponId", fullWeapon, [](const Item& i) { return i.getIdBinary(); }, kWeaponIdRecord, 3,
     false},
    {"weapon", fullWeapon, [](const Item& i) { return i.getBinary(); }, kWeaponRecord, 7, false},
    {"weaponFull", fullWeapon, [](const Item& i) { return i.getFullBinary(); }, kWeaponFullRecord,
     16, true},
};

class ItemRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ItemRoundTrip, readsBackWhatItWrote) {
    const RoundTrip& c = GetParam();
    // Each item is written, read back, and written again. The rewrite must reproduce the bytes
    // even where the read-back item differs from the original.
    const std::unique_ptr<Item> original = c.make();
    BinaryData record = c.write(*original);
    EXPECT_EQ(record.getType(), c.type);
    EXPECT_EQ(record.size(), c.size);
    bool ok = false;
    const std::unique_ptr<Item> copy = readItem(record, ok);
    ASSERT_TRUE(ok);
    ASSERT_NE(copy, nullptr);
    // The class must match in every case, including the id-only records that cannot rebuild every
    // field.
    EXPECT_EQ(classOf(*copy), classOf(*original));
    if (c.keepsEverything) {
        EXPECT_TRUE(copy->equals(original.get()));
        EXPECT_TRUE(original->equals(copy.get()));
    }
    // Written again, the copy gives the same bytes.
    EXPECT_EQ(payloadOf(c.write(*copy)), payloadOf(record));
    // Reading the rewritten record must give an item equal to the copy, even where the copy itself
    // differs from the original.
    BinaryData again = c.write(*copy);
    bool okAgain = false;
    EXPECT_TRUE(copy->equals(readItem(again, okAgain).get()));
    EXPECT_TRUE(okAgain);
}

INSTANTIATE_TEST_SUITE_P(Items, ItemRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& i) { return std::string(i.param.name); });

// The payload is big-endian: 107 is 0x00 0x6B and 180 is 0x00 0xB4. The id record is just the two
// id bytes, and gold's full record is its eight-byte amount.
TEST(ItemRecordBytes, normalItemRecordIsIdCountEndurance) {
    Item bars(107);
    bars.setCount(7);
    bars.setEndurance(180);
    EXPECT_EQ(payloadOf(bars.getBinary()), (std::vector<uint8_t>{0x00, 0x6B, 0x07, 0x00, 0xB4}));
    EXPECT_EQ(payloadOf(bars.getIdBinary()), (std::vector<uint8_t>{0x00, 0x6B}));
    EXPECT_EQ(payloadOf(Gold(258).getFullBinary()), Bytes().u64(258).out);
}

TEST(ItemRecordBytes, armourPacksKindsIntoNibbles) {
    Armor armor(10);
    // setPrefix(2, 14) with the female flag packs into 0x21. Stat value 91 + 28 gives level 13, so
    // the stat byte is 1 << 4 | 13 = 0x1D. The dye, never set, writes 0xFF three times in the id
    // record.
    armor.setPrefix(2, 14);
    armor.setFemaleVersion(true);
    armor.setStat(1, 91 + 28);  // level 13
    const std::vector<uint8_t> id = payloadOf(armor.getIdBinary());
    EXPECT_EQ(id, (std::vector<uint8_t>{0x21, 0x00, 0x0A, 0xFF, 0xFF, 0xFF}));
    const std::vector<uint8_t> normal = payloadOf(armor.getBinary());
    EXPECT_EQ(normal[0], 0x21);
    EXPECT_EQ(normal[1], 2);     // prefix level
    EXPECT_EQ(normal[2], 0x1D);  // stat kind 1, level 13
}

// A stat level beyond what the setters store, as a copy made elsewhere could hold.
class ArmorWithStat : public Armor {
public:
    ArmorWithStat(int32_t kind, uint8_t level) : Armor(10) {
        // Writes the inherited fields directly, past the setters, so the level can exceed 15.
        statKind = kind;
        statLevel = level;
    }
};

TEST(ItemRecordBytes, statLevelsTravelAsFourBits) {
    // Kind 1 in the high nibble with level 17 gives 0x11, and that byte reads back as level 1.
    BinaryData record = ArmorWithStat(1, 17).getBinary();
    EXPECT_EQ(payloadOf(record)[2], 0x11);
    Armor armor;
    ASSERT_TRUE(armor.load(record));
    EXPECT_EQ(armor.getStatLevel(), 1);
    // Upgrade 15 fills the low nibble of the weapon's prefix byte, so with prefix kind 0 the byte
    // is 0x0F.
    const Weapon weapon = makeWeapon({.weaponId = 2, .upgrade = 15});
    EXPECT_EQ(payloadOf(weapon.getBinary())[2], 0x0F);
}

TEST(ItemRecordBytes, weaponPrefixByteCarriesTheUpgradeOnlyInTheNormalRecord) {
    const Weapon weapon =
        makeWeapon({.weaponId = 2, .prefixKind = 4, .prefixLevel = 1, .upgrade = 3});
    // The normal record packs 4 << 4 | 3 = 0x43. The id record carries 0x40 with the upgrade
    // nibble cleared, so loading it into another weapon takes the id and prefix kind but keeps
    // that weapon's upgrade 9 and endurance 123.
    EXPECT_EQ(payloadOf(weapon.getBinary())[2], 0x43);
    EXPECT_EQ(payloadOf(weapon.getIdBinary()),
              (std::vector<uint8_t>{0x00, 0x02, 0x40}));
    Weapon other = makeWeapon({.weaponId = 5, .upgrade = 9, .endurance = 123});
    BinaryData idRecord = weapon.getIdBinary();
    ASSERT_TRUE(other.load(idRecord));
    EXPECT_EQ(other.getWeaponId(), 2);
    EXPECT_EQ(other.getPrefixKind(), 4);
    EXPECT_EQ(other.getUpgradeLevel(), 9);
    EXPECT_EQ(other.getEndurance(), 123);
}

TEST(ItemRecordRead, goldIdRecordHasNoPayloadAndGivesAmountOne) {
    // A record with no payload still has fullSize 16. Gold read from it has count 1.
    BinaryData record(kGoldIdRecord);
    EXPECT_EQ(record.fullSize(), 16u);
    bool ok = false;
    const std::unique_ptr<Item> gold = readItem(record, ok);
    EXPECT_TRUE(ok);
    ASSERT_NE(dynamic_cast<Gold*>(gold.get()), nullptr);
    EXPECT_EQ(gold->getCount(), 1u);
}

TEST(ItemRecordRead, armourIdRecordNormalisesTheKeptPrefixLevelAndClearsTheStat) {
    Armor armor = makeArmor({.armorId = 10, .prefixKind = 1, .prefixLevel = 12,
                             .statKind = 9, .statLevel = 4, .upgrade = 5, .endurance = 99});
    // 0x30 gives prefix kind 3, then armour id 11 and dye 1, 2, 3. The stat is cleared, while the
    // endurance and upgrade of the earlier load stay.
    BinaryData record = Bytes().u8(0x30).u16(11).u8(1).u8(2).u8(3).asRecord(kArmorIdRecord);
    ASSERT_TRUE(armor.load(record));
    EXPECT_EQ(armor.getArmorId(), 11);
    EXPECT_EQ(armor.getPrefixKind(), 3);
    EXPECT_EQ(armor.getPrefixLevel(), 5);  // 12 kept, then limited to kind 3's 1..5
    EXPECT_EQ(armor.getStatKind(), 0);
    EXPECT_EQ(armor.getStatLevel(), 0);
    EXPECT_EQ(armor.getEndurance(), 99);
    EXPECT_EQ(armor.getUpgradeLevel(), 5);
    EXPECT_EQ(armor.getDyeBlue(), 3);
}

TEST(ItemRecordRead, outOfRangeKindsFailAndKeepKindAndArmourId) {
    Armor armor = makeArmor({.armorId = 10, .prefixKind = 2, .prefixLevel = 3});
    // Prefix kind 6 (0x60) is out of range, so load fails. The prefix kind and armour id keep
    // their old values, but prefix level 4, endurance 77, dye and upgrade 6 are still taken from
    // the record.
    BinaryData record = Bytes().u8(0x60).u8(4).u8(0x00).u16(77).u16(11).u8(1).u8(2).u8(3).u8(6)
                            .asRecord(kArmorRecord);
    EXPECT_FALSE(armor.load(record));
    EXPECT_EQ(armor.getPrefixKind(), 2);
    EXPECT_EQ(armor.getPrefixLevel(), 4);
    EXPECT_EQ(armor.getArmorId(), 10);
    EXPECT_EQ(armor.getEndurance(), 77);
    EXPECT_EQ(armor.getDyeRed(), 1);
    EXPECT_EQ(armor.getUpgradeLevel(), 6);
    // Here 0xA1 carries stat kind 10, so load fails. Prefix kind 1 is taken this time, the stat
    // kind reads 0 and the armour id stays 10.
    BinaryData badStat = Bytes().u8(0x10).u8(4).u8(0xA1).u16(77).u16(11).u8(1).u8(2).u8(3).u8(6)
                             .asRecord(kArmorRecord);
    EXPECT_FALSE(armor.load(badStat));
    EXPECT_EQ(armor.getPrefixKind(), 1);
    EXPECT_EQ(armor.getStatKind(), 0);
    EXPECT_EQ(armor.getArmorId(), 10);

    Weapon weapon = makeWeapon({.weaponId = 2, .prefixKind = 1, .prefixLevel = 2});
    // Prefix kind 11 (0xB0) fails the weapon load. Unlike the armour, the weapon takes the new id
    // 3, and it keeps prefix kind 1 and takes endurance 5.
    BinaryData badWeapon = Bytes().u16(3).u8(0xB0).u8(0).u8(0x50).u16(5).asRecord(kWeaponRecord);
    EXPECT_FALSE(weapon.load(badWeapon));
    EXPECT_EQ(weapon.getWeaponId(), 3);
    EXPECT_EQ(weapon.getPrefixKind(), 1);
    EXPECT_EQ(weapon.getStatKind(), 0);
    EXPECT_EQ(weapon.getEndurance(), 5);
}

TEST(ItemRecordRead, recordsOfAnotherClassAreRefused) {
    // A record of another class's type fails load and leaves the id as it was.
    BinaryData weaponRecord = Weapon(2).getBinary();
    Armor armor(10);
    EXPECT_FALSE(armor.load(weaponRecord));
    EXPECT_EQ(armor.getArmorId(), 10);
    BinaryData armorRecord = Armor(2).getBinary();
    Weapon weapon(2);
    EXPECT_FALSE(weapon.load(armorRecord));
    EXPECT_EQ(weapon.getWeaponId(), 2);
    Item item(27);
    EXPECT_FALSE(item.load(armorRecord));
}

TEST(ItemRecordRead, cutArmourRecordStillGivesArmour) {
    BinaryData full = fullArmor()->getBinary();
    // The full armour payload is given a length of only 4 bytes, so the read stops inside the
    // fields.
    BinaryData cut(kArmorRecord, 4, full.payload());
    bool ok = true;
    const std::unique_ptr<Item> item = readItem(cut, ok);
    // ok starts true so that the test sees readItem report the failure. A class is still chosen by
    // the record type.
    EXPECT_FALSE(ok);
    ASSERT_NE(dynamic_cast<Armor*>(item.get()), nullptr);
}

TEST(ItemRecordRead, unknownTypeGivesNothing) {
    // Each of these types prints one "unknown item" line and gives a null item with ok false.
    for (const uint32_t type : {0u, 17u, 24u, 40u, 63u}) {
        BinaryData record(type);
        bool ok = true;
        CaptureStderr();
        EXPECT_EQ(readItem(record, ok), nullptr);
        EXPECT_EQ(GetCapturedStderr(), "unknown item " + std::to_string(type) + "\n");
        EXPECT_FALSE(ok);
    }
}

// Every record cut at each field boundary short of its end fails, whatever
// the cut, and reads nothing beyond the record.
TEST_P(ItemRoundTrip, everyCutShortOfTheEndFails) {
    const RoundTrip& c = GetParam();
    const BinaryData full = c.write(*c.make());
    // n goes from 0 to size - 1, covering every proper prefix of the payload including the empty
    // one.
    for (uint64_t n = 0; n < full.size(); ++n) {
        std::vector<uint8_t> bytes(full.payload(), full.payload() + n);
        BinaryData cut(c.type, n, bytes.data());
        bool ok = true;
        const std::unique_ptr<Item> item = readItem(cut, ok);
        EXPECT_FALSE(ok) << n;
        // Even a failed read gives a non-null item of the record's class for each of these types.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(classOf(*item), classOf(*c.make())) << n;
        EXPECT_LE(cut.getReadPos(), cut.fullSize()) << n;
    }
}

}  // namespace
