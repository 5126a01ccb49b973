// The player records (visible 15, visible with protection 118, owner 51,
// full 16): round trips, bytes at fixed places, records cut at every
// length, duplicate and bad indexes, broken worn pieces, warehouse entries
// that give no item, unknown types and the effects a record restores.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entity_test_support.h"
#include "models/record_bytes.h"
#include "scene/ground_image_effects.h"
#include "world/armor.h"
#include "world/gold.h"
#include "world/item_record.h"
#include "world/npc.h"
#include "world/player.h"
#include "world/player_record_writer.h"
#include "world/weapon.h"

namespace {

// Payload offsets of a record of a fresh player named "Ann" (a 7-byte
// name) with no guild and no record text.
constexpr size_t kLooksAt = 7;
// The offsets assume a blank player named "Ann" with no guild and no record text, so any change to
// the name or to the layout before an offset shifts every constant after it. The cases below check
// bytes at these places instead of decoding a whole record.
constexpr size_t kVisibleSpecialAt = 17;
constexpr size_t kVisibleTileAt = 20;
constexpr size_t kVisibleFlagsAt = 28;
constexpr size_t kVisibleAliveAt = 37;
constexpr size_t kVisibleWornAt = 38;
constexpr size_t kVisibleEffectsAt = 39;
constexpr size_t kProtectionAt = 42;
// Each record type puts its fields at its own offsets. For example, the owner record's flags sit
// at 29, while the visible record's sit at 28.
constexpr size_t kOwnerSpecialMinutesAt = 13;
constexpr size_t kOwnerFlagsAt = 29;
constexpr size_t kOwnerExperienceAt = 38;
constexpr size_t kOwnerBagAt = 121;
constexpr size_t kFullMinutesAt = 23;
constexpr size_t kFullFlagsAt = 36;
constexpr size_t kFullStatusAt = 37;
constexpr size_t kFullSpAt = 72;
// The bag count is one byte. With an empty bag the two-byte warehouse count follows directly, at
// 184, which is why the warehouse tests splice out two bytes there.
constexpr size_t kFullBagAt = 183;
constexpr size_t kFullWarehouseAt = 184;

// Armour, weapon and item ids the characters carry.
constexpr int32_t kChainMail = 10;
constexpr int32_t kHelmet = 3001;
constexpr int32_t kShield = 4001;
constexpr int32_t kLongSword = 1004;
constexpr int32_t kRedPotion = 4;
constexpr int32_t kSnakeSkin = 52;

// The record's whole serialised bytes.
Bytes wholeRecord(const BinaryData& record) {
    // fullSize() covers the header as well as the payload. A nested item record spliced into a bag
    // or warehouse therefore carries its own type and length.
    Bytes b;
    b.out.assign(record.buffer(), record.buffer() + record.fullSize());
    return b;
}

// Only the payload is taken, without the header. The payload offsets above index into these bytes.
Bytes payloadBytes(const BinaryData& record) {
    Bytes b;
    b.out.assign(record.payload(), record.payload() + record.size());
    return b;
}

// The payload with `removed` bytes at `at` replaced by `inserted`.
BinaryData spliced(const BinaryData& record, size_t at, size_t removed, const Bytes& inserted) {
    // The result is built as the first `at` payload bytes, then `inserted`, then the tail from `at
    // + removed` on. It is re-wrapped with the original record's type, so a count byte can be
    // swapped for a count plus entries.
    const Bytes p = payloadBytes(record);
    Bytes out = p.cut(at);
    out.append(inserted);
    out.out.insert(out.out.end(), p.out.begin() + static_cast<std::ptrdiff_t>(at + removed),
                   p.out.end());
    return out.asRecord(static_cast<uint32_t>(record.getType()));
}

// Gives the readable suffix of the parameterised test names. Any type that is not visible,
// protected or owner is named "full".
const char* typeName(uint64_t type) {
    switch (type) {
        case PlayerVisibleRecordType:
            return "visible";
        case PlayerProtectedRecordType:
            return "protected";
        case PlayerOwnerRecordType:
            return "owner";
        default:
            return "full";
    }
}

// An item with the flag and value fields that only full records carry.
std::unique_ptr<Item> flaggedItem(int32_t itemId, uint8_t count) {
    BinaryData record = Bytes().u16(static_cast<uint16_t>(itemId)).u8(count).u16(1).u8(7)
                            .u64(0x1122334455667788ULL).asRecord(kItemFullRecord);
    bool ok = false;
    std::unique_ptr<Item> item = readItem(record, ok);
    EXPECT_TRUE(ok);
    return item;
}

// A plain stack created by id, with only its count set. For the visible and owner records this is
// the kind of bag entry that must be dropped or kept as the record type demands.
std::unique_ptr<Item> stack(int32_t itemId, uint64_t count) {
    std::unique_ptr<Item> item = createItem(itemId);
    item->setCount(count);
    return item;
}

// Prefix, stat and dye are set so that a round trip of the armour's own record shows as a change
// if any of them is lost. The `female` argument lets the visible test check the version bit of a
// worn chest.
std::unique_ptr<Armor> piece(int32_t armorId, bool female) {
    auto armor = std::make_unique<Armor>(armorId);
    armor->setPrefix(static_cast<int32_t>(ArmorPrefix::Strong), 20.0f);
    armor->setStat(static_cast<int32_t>(ArmorStat::DefenseRatio), 10.0f);
    armor->setDyeColor(200, 40, 90);
    armor->setFemaleVersion(female);
    return armor;
}

// A sword with a prefix and stat. It is used both as a worn weapon and as a bag and warehouse
// entry.
std::unique_ptr<Weapon> sword() {
    auto weapon = std::make_unique<Weapon>(kLongSword);
    weapon->setPrefix(static_cast<int32_t>(WeaponPrefix::Sharp), 10.0f);
    weapon->setStat(static_cast<int32_t>(WeaponStat::Experience), 5.0f);
    return weapon;
}

// Which of a character's fields a record type carries.
enum class Carried { Owner, Full };

// A female guild master of town 2 in battle stance with a worn chest,
// helmet and sword, a bag of every item class (a stack, gold, armour,
// weapons), effects, running timers, quests under way and, for the full
// record, a warehouse of every class and the fields only it carries.
std::unique_ptr<Player> character(Carried carried) {
    // Every field below is given a value different from a fresh player's, so that equals() and the
    // byte comparison catch any field a record drops or misplaces.
    auto p = std::make_unique<Player>("Ann");
    p->gender = 1;
    p->skinColour = 3;
    p->hairStyle = 2;
    p->hairColour = 7;
    p->underwearColour = 5;
    p->guildName = "Wardens";
    p->isGuildMaster = true;
    p->town = 2;
    p->battleMode = true;
    p->position = Vec3d(12.5, 0.0, -3.5);
    p->facing = 1.25f;
    p->auxValue = 0xBEEF;
    p->isAdmin = true;
    p->adminInvisible = true;
    p->experience = 1470;
    p->level = 8;
    p->charisma = 12;
    p->vitality = 30;
    p->dexterity = 25;
    p->strength = 40;
    p->intelligence = 15;
    p->magic = 18;
    p->contribution = 300;
    p->enemyKills = 7;
    p->hunger = 40;
    p->criticalAttacks = 3;
    // The two end times are stored as absolute clock times. The records carry them as minutes left
    // from now, so they are set relative to the player's own effect clock.
    const double now = p->effectClock.getSeconds();
    p->unlimitedSpEnd = now + 600.0;
    p->lightEnd = now + 300.0;
    for (uint8_t i = 0; i < kSkillCount; ++i) {
        p->skills[i] = static_cast<uint8_t>(i * 3);
    }
    p->selectedSkill = 4;
    p->spells[0] = 0x81;
    p->spells[14] = 0x40;
    p->hp = 150;
    p->mp = 80;
    p->sp = 60;
    p->bag[0] = stack(kRedPotion, 20);
    p->bag[1] = std::make_unique<Gold>(12345);
    p->bag[2] = piece(kChainMail, true);
    p->bag[3] = sword();
    p->bag[5] = piece(kHelmet, false);
    p->bag[9] = piece(kShield, false);
    p->bag[49] = stack(kSnakeSkin, 3);
    // The equipment entries hold bag indexes: the chest is bag[2], the helmet bag[5] and the
    // weapon bag[3]. The shield at bag[9] is left unworn, and the visible record drops it.
    p->equipment[equipIndex(EquipSlot::Chest)] = 2;
    p->equipment[equipIndex(EquipSlot::Helmet)] = 5;
    p->equipment[equipIndex(EquipSlot::Weapon)] = 3;
    // Effect 8 later reads back as protectionKind 8 and effect 2 as poison. These are the two
    // fields the protected, owner and full records add over the plain visible one.
    p->applyEffect(8, 30.0);
    p->applyEffect(2, 12.0);
    p->applyEffect(12, 9.0);
    p->applyEffect(19, 50.0);
    p->questsCompleted[12] = 0x21;
    p->questsPendingComplete[13] = 0x04;
    p->activeQuests[0] = 101;
    p->questProgress[0] = 6;
    p->activeQuests[3] = 104;
    p->questProgress[3] = 1;
    p->dailyQuestCount = 2;
    p->dailyQuestMonth = 12;
    p->dailyQuestDay = 15;
    p->isChampion = true;
    // Only the owner-form character is given a party. The full-form one keeps 0, so the equality
    // check on the full record does not depend on a party id.
    p->partyId = carried == Carried::Owner ? 77 : 0;
    p->hourTimer.setSeconds(600.0);
    p->specialSkillTimer.setSeconds(600.0);
    p->minutesTimer.setSeconds(125 * 60.0);
    // These fields are set only for the full form, so the owner round trip's equals() is not asked
    // to keep fields that only the full record carries.
    if (carried == Carried::Full) {
        p->reputation = -321;
        p->bonusFlags = 0xB00B;
        p->recordText = "kept by the server";
        p->statusFlag = false;
        p->adminFlag1 = true;
        p->adminFlag3 = true;
        p->skillExperience[0] = 1234;
        p->skillExperience[26] = 65535;
        p->protectionValue = 12;
        p->poisonValue = 3;
        p->bag[7] = flaggedItem(kRedPotion, 5);
        p->warehouse.push_back(flaggedItem(kSnakeSkin, 9));
        p->warehouse.push_back(std::make_unique<Gold>(5000000000ULL));
        p->warehouse.push_back(piece(kChainMail, false));
        p->warehouse.push_back(sword());
        p->warehouse.push_back(stack(kRedPotion, 200));
    }
    return p;
}

// The player read from a record that must read whole.
std::unique_ptr<Player> readWhole(BinaryData record) {
    // The EXPECT inside the helper reports a failed read at the caller's test without stopping it.
    // The player is returned either way.
    bool ok = false;
    auto p = std::make_unique<Player>(record, ok);
    EXPECT_TRUE(ok);
    return p;
}

using PlayerRecord = EntityTest;

// Runs once for each entry of kPlayerRecordTypes, named through typeCaseName.
class PlayerRecordType : public EntityTest, public ::testing::WithParamInterface<uint64_t> {};

std::string typeCaseName(const ::testing::TestParamInfo<uint64_t>& info) {
    return typeName(info.param);
}

TEST_P(PlayerRecordType, readsBackWhatItWroteAndWritesTheSameBytesAgain) {
    // The full type is fed the character with full-only fields. Every other type gets the owner
    // form, whose fields all those records can carry or drop without breaking the byte comparison.
    const uint64_t type = GetParam();
    auto source = character(type == PlayerFullRecordType ? Carried::Full : Carried::Owner);
    BinaryData written = writePlayerRecord(*source, type);
    ASSERT_EQ(written.getType(), type);
    bool ok = false;
    Player read(written, ok);
    ASSERT_TRUE(ok);
    // Writing the read player again must reproduce the first record byte for byte. Anything read
    // into the wrong field or lost would change the second write.
    EXPECT_TRUE(writePlayerRecord(read, type) == written);
    EXPECT_EQ(read.name, "Ann");
    EXPECT_EQ(read.guildName, "Wardens");
    EXPECT_EQ(read.position, Vec3d(12.5, 0.0, -3.5));
    EXPECT_EQ(read.facing, 1.25f);
    EXPECT_EQ(read.auxValue, 0xBEEF);
    EXPECT_EQ(read.equipment, source->equipment);
    // Protection and poison travel in every record but the plain visible one.
    EXPECT_EQ(read.hasDefenseShield(), type != PlayerVisibleRecordType);
    EXPECT_EQ(read.isPoisoned(), type != PlayerVisibleRecordType);
}

TEST_P(PlayerRecordType, aRecordCutAtAnyLengthFailsAndLeavesAUsablePlayer) {
    const uint64_t type = GetParam();
    // The full-form character is used for every type, so even the shorter records are cut at each
    // length of a rich record.
    auto source = character(Carried::Full);
    const BinaryData written = writePlayerRecord(*source, type);
    const Bytes whole = payloadBytes(written);
    testing::internal::CaptureStderr();
    // n runs from 0 to one byte short of the payload, so every strict prefix is tried, including
    // an empty payload. Each one must fail.
    for (size_t n = 0; n < whole.size(); ++n) {
        // Each prefix is wrapped again with the original type, so the reader sees a well-formed
        // record of the right type whose payload ends early.
        BinaryData cut = whole.cut(n).asRecord(static_cast<uint32_t>(type));
        bool ok = true;
        Player read(cut, ok);
        EXPECT_FALSE(ok) << "cut at " << n;
        // However far a failed read got, no empty warehouse entry may be left behind for later
        // code to dereference.
        for (const auto& item : read.warehouse) {
            ASSERT_NE(item, nullptr) << "cut at " << n;
        }
        // Every writer works on what was read, and a whole record still
        // reads into it.
        for (const uint64_t other : kPlayerRecordTypes) {
            BinaryData again = writePlayerRecord(read, other);
            bool okAgain = false;
            Player copy(again, okAgain);
            EXPECT_TRUE(okAgain) << "cut at " << n << ", written as " << typeName(other);
        }
        // A fresh whole record of the same type must still load into the player a failed read left
        // behind, so a failure leaves nothing that blocks a later load.
        BinaryData full = writePlayerRecord(*source, type);
        EXPECT_TRUE(read.loadRecord(full)) << "cut at " << n;
    }
    testing::internal::GetCapturedStderr();
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerRecordType, ::testing::ValuesIn(kPlayerRecordTypes), typeCaseName);

TEST_F(PlayerRecord, theFullRecordKeepsTheWholeCharacter) {
    auto source = character(Carried::Full);
    // getFullBinary() is the full-type writer. readWhole also checks that the record read to its
    // end.
    const std::unique_ptr<Player> read = readWhole(source->getFullBinary());
    EXPECT_TRUE(read->equals(*source));
    ASSERT_EQ(read->warehouse.size(), 5u);
    for (size_t i = 0; i < read->warehouse.size(); ++i) {
        EXPECT_TRUE(read->warehouse[i]->equals(source->warehouse[i].get())) << i;
    }
    EXPECT_NE(dynamic_cast<Armor*>(read->bag[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<Gold*>(read->warehouse[1].get()), nullptr);
    // 5000000000 is above what 32 bits hold, so this shows gold counts in the warehouse travel in
    // a field wide enough for it.
    EXPECT_EQ(read->warehouse[1]->getCount(), 5000000000ULL);
    EXPECT_EQ(read->bag[7]->getValue(), 0x1122334455667788ULL);
    // The timers travel in minutes.
    EXPECT_DOUBLE_EQ(read->hourTimer.getSeconds(), 600.0);
    EXPECT_DOUBLE_EQ(read->specialSkillTimer.getSeconds(), 600.0);
    EXPECT_DOUBLE_EQ(read->minutesTimer.getSeconds(), 125 * 60.0);
}

TEST_F(PlayerRecord, theOwnerRecordKeepsEverythingButTheFullRecordsFields) {
    auto source = character(Carried::Owner);
    // getOwnerBinary() writes the owner type. Because equals() holds here, every field the owner
    // form of the character sets must be carried by that record.
    const std::unique_ptr<Player> read = readWhole(source->getOwnerBinary());
    EXPECT_TRUE(read->equals(*source));
    EXPECT_EQ(read->partyId, 77u);
    EXPECT_EQ(read->level, 8);
    EXPECT_TRUE(read->isAdmin);
    EXPECT_TRUE(read->adminInvisible);
    EXPECT_DOUBLE_EQ(read->specialSkillTimer.getSeconds(), 600.0);
}

TEST_F(PlayerRecord, theVisibleRecordsCarryLooksPlaceWornItemsAndEffects) {
    // Effects 7, 15 and 18 fill the visible record's effect bytes, which the read cases map to
    // pulse, frozen and invisible end times.
    auto source = character(Carried::Owner);
    source->applyEffect(7, 4.0);
    source->applyEffect(15, 6.0);
    source->applyEffect(18, 2.2);
    // getBinary() writes a visible record, and is read back here without loss of the checked
    // fields.
    const std::unique_ptr<Player> read = readWhole(source->getBinary());
    EXPECT_EQ(read->gender, 1);
    EXPECT_EQ(read->skinColour, 3);
    EXPECT_EQ(read->underwearColour, 5);
    EXPECT_EQ(read->hairStyle, 2);
    EXPECT_EQ(read->hairColour, 7);
    EXPECT_EQ(read->partyId, 77u);
    EXPECT_TRUE(read->battleMode);
    EXPECT_TRUE(read->isGuildMaster);
    EXPECT_EQ(read->town, 2);
    EXPECT_TRUE(read->adminInvisible);
    // The visible flags byte carries invisibility but not admin, so a hidden admin reads back as a
    // non-admin who is invisible.
    EXPECT_FALSE(read->isAdmin);
    // The visible record carries only an alive byte. A living player reads back with hp 1, not the
    // 150 set on the character.
    EXPECT_EQ(read->hp, 1u);
    // Only the worn pieces, as their id-only records.
    EXPECT_EQ(read->bag[0], nullptr);
    EXPECT_EQ(read->bag[9], nullptr);
    ASSERT_NE(dynamic_cast<Armor*>(read->bag[2].get()), nullptr);
    EXPECT_EQ(static_cast<Armor&>(*read->bag[2]).getArmorId(), kChainMail);
    EXPECT_FALSE(static_cast<Armor&>(*read->bag[2]).isMaleVersion());
    EXPECT_EQ(static_cast<Armor&>(*read->bag[2]).getDyeRed(), 200);
    ASSERT_NE(dynamic_cast<Weapon*>(read->bag[3].get()), nullptr);
    EXPECT_EQ(read->bag[3]->getItemId(), source->bag[3]->getItemId());
    // Protection kind 8 comes from applyEffect(8, 30.0) in character(). Reading it back shows that
    // getBinary() writes the protected record type, which carries protection and poison.
    EXPECT_EQ(read->protectionKind, 8u);
    EXPECT_TRUE(read->hasDefenseShield());
    EXPECT_TRUE(read->isPoisoned());
    EXPECT_TRUE(read->isInvisible());
    EXPECT_TRUE(read->isFrozen());
    advance(2.9);
    EXPECT_TRUE(read->isFrozen());
    advance(0.2);
    EXPECT_FALSE(read->isFrozen());
    EXPECT_TRUE(read->hasPulseTint());
}

// One field of a written record: the player's state and the bytes at a
// payload offset of the record of a type.
struct WrittenCase {
    // Each case's name becomes its test name. `set` changes a blank "Ann", and `bytes` must appear
    // at payload offset `at` of the record of `type`.
    const char* name;
    std::function<void(Player&)> set;
    uint64_t type;
    size_t at;
    std::vector<uint8_t> bytes;
};

class WrittenField : public EntityTest, public ::testing::WithParamInterface<WrittenCase> {};

// Only the checked bytes are compared, so a case states one field and not the whole record around
// it.
TEST_P(WrittenField, landsAtItsPlaceInTheRecord) {
    const WrittenCase& c = GetParam();
    Player p("Ann");
    c.set(p);
    testing::internal::CaptureStderr();
    // Some cases, such as a worn slot that names no item, make the writer print an error.
    // Capturing stderr keeps that out of the output.
    const BinaryData written = writePlayerRecord(p, c.type);
    testing::internal::GetCapturedStderr();
    const Bytes bytes = payloadBytes(written);
    // This guards against a record shorter than the case expects, which would otherwise read past
    // its end.
    ASSERT_LE(c.at + c.bytes.size(), bytes.size());
    const std::vector<uint8_t> got(bytes.out.begin() + static_cast<std::ptrdiff_t>(c.at),
                                   bytes.out.begin() + static_cast<std::ptrdiff_t>(c.at + c.bytes.size()));
    EXPECT_EQ(got, c.bytes);
}

// Time fields are rounded as the case names say. For example, an hour timer at 1000.4 seconds
// leaves 2599.6 seconds, or 43.3 minutes, written as 44. At 3600.5 seconds nothing is left and 0
// is written. Tiles are floored: x 12.9 gives tile 12 (0x000C) and z -0.5 gives -1 (0xFFFF). Far
// positions saturate to 0x7FFF and 0x8000. A special skill of 20 seconds with 7.5 run shows 12.
const WrittenCase kWrittenCases[] = {
    {"femaleSkin3Underwear5", [](Player& p) { p.gender = 1; p.skinColour = 3; p.underwearColour = 5; },
     PlayerVisibleRecordType, kLooksAt, {0xB5}},
    {"hairStyle2Colour7", [](Player& p) { p.hairStyle = 2; p.hairColour = 7; },
     PlayerVisibleRecordType, kLooksAt + 1, {0x27}},
    {"guildMasterOfTown2InBattle",
     [](Player& p) { p.isGuildMaster = true; p.town = 2; p.battleMode = true; },
     PlayerVisibleRecordType, kVisibleFlagsAt, {0x29}},
    {"visibleBit6IsInvisibility", [](Player& p) { p.isAdmin = true; p.adminInvisible = true; },
     PlayerVisibleRecordType, kVisibleFlagsAt, {0x40}},
    {"ownerBits6And7AreAdminAndInvisibility",
     [](Player& p) { p.isAdmin = true; p.adminInvisible = true; },
     PlayerOwnerRecordType, kOwnerFlagsAt, {0xC0}},
    {"fullBits6And7AreStatusFlagAndAdmin", [](Player& p) { p.isAdmin = true; },
     PlayerFullRecordType, kFullFlagsAt, {0xC0}},
    {"statusOfAnAdminWithFlags1And3",
     [](Player& p) { p.isAdmin = true; p.adminFlag1 = true; p.adminFlag3 = true; },
     PlayerFullRecordType, kFullStatusAt, {0x0B}},
    {"statusOfAnInvisibleNonAdmin",
     [](Player& p) { p.adminInvisible = true; p.adminFlag2 = true; },
     PlayerFullRecordType, kFullStatusAt, {0x11}},
    {"statusSwitchedOff",
     [](Player& p) { p.adminStatusOff = true; p.isAdmin = true; p.adminFlag1 = true; p.adminInvisible = true; },
     PlayerFullRecordType, kFullStatusAt, {0x00}},
    {"effectWith2Point2SecondsLeftTravelsAs3", [](Player& p) { p.applyEffect(7, 2.2); },
     PlayerVisibleRecordType, kVisibleEffectsAt, {3}},
    {"effectWith300SecondsLeftTravelsAs44", [](Player& p) { p.applyEffect(18, 300.0); },
     PlayerVisibleRecordType, kVisibleEffectsAt + 1, {44}},
    {"protectionAndPoison", [](Player& p) { p.applyEffect(5, 40.0); p.applyEffect(2, 2.2); },
     PlayerProtectedRecordType, kProtectionAt, {5, 40, 3}},
    {"tile12Point9IsWrittenAs12", [](Player& p) { p.position.x = 12.9; },
     PlayerVisibleRecordType, kVisibleTileAt, {0x00, 0x0C}},
    {"tileMinus0Point5IsWrittenAsMinus1", [](Player& p) { p.position.z = -0.5; },
     PlayerVisibleRecordType, kVisibleTileAt + 2, {0xFF, 0xFF}},
    {"farTilesSaturate", [](Player& p) { p.position.x = 1e9; p.position.z = -1e12; },
     PlayerOwnerRecordType, 21, {0x7F, 0xFF, 0x80, 0x00}},
    {"aDeadPlayerIsNotAlive", [](Player& p) { p.hp = 0; },
     PlayerVisibleRecordType, kVisibleAliveAt, {0}},
    {"aPretendedCorpseIsNotAlive", [](Player& p) { p.pretendingCorpse = true; },
     PlayerVisibleRecordType, kVisibleAliveAt, {0}},
    {"anyHpIsAlive", [](Player& p) { p.hp = 500; },
     PlayerVisibleRecordType, kVisibleAliveAt, {1}},
    {"specialSecondsLeft",
     [](Player& p) { p.specialSkillSeconds = 20; p.specialSkillTimer.setSeconds(7.5); },
     PlayerVisibleRecordType, kVisibleSpecialAt, {12}},
    {"specialMinutesOfTheCooldown", [](Player& p) { p.specialSkillTimer.setSeconds(600.0); },
     PlayerOwnerRecordType, kOwnerSpecialMinutesAt, {20}},
    {"ownerSpecialMinutesAreNotCapped",
     [](Player& p) { p.specialSkillSeconds = 200; p.specialSkillTimer.setSeconds(0.0); },
     PlayerOwnerRecordType, kOwnerSpecialMinutesAt, {34}},
    {"fullSpecialMinutesAreCappedAt30",
     [](Player& p) { p.specialSkillSeconds = 200; p.specialSkillTimer.setSeconds(0.0); },
     PlayerFullRecordType, kFullMinutesAt + 1, {30}},
    {"hourMinutesRoundUp", [](Player& p) { p.hourTimer.setSeconds(1000.4); },
     PlayerFullRecordType, kFullMinutesAt, {44}},
    {"anHourRunOutIs0", [](Player& p) { p.hourTimer.setSeconds(3600.5); },
     PlayerFullRecordType, kFullMinutesAt, {0}},
    {"elapsedMinutesStopAt255", [](Player& p) { p.minutesTimer.setSeconds(300 * 60.0); },
     PlayerFullRecordType, kFullMinutesAt + 2, {255}},
    {"unlimitedSpInWholeMinutesAndLightToTheNearest",
     [](Player& p) {
         // 90.9 seconds left is 1.515 minutes. The unlimited SP time is written in whole minutes
         // as 1, and the light time to the nearest minute as 2.
         p.unlimitedSpEnd = p.effectClock.getSeconds() + 90.9;
         p.lightEnd = p.effectClock.getSeconds() + 90.9;
     },
     PlayerFullRecordType, kFullSpAt, {1, 2}},
    {"aBrokenWornSlotIsNotCounted", [](Player& p) { p.equipment[0] = 5; p.equipment[6] = 60; },
     PlayerVisibleRecordType, kVisibleWornAt, {0}},
};

// Each case is named after its `name` field, so a failing byte points straight at the field it
// checks.
INSTANTIATE_TEST_SUITE_P(Player, WrittenField, ::testing::ValuesIn(kWrittenCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Bytes put at a payload offset of a fresh player's record, and what the
// player read from it must hold.
struct ReadCase {
    // `check` receives the player's clock time at load, so end times read from seconds or minutes
    // left can be compared to an exact sum.
    const char* name;
    uint64_t type;
    size_t at;
    std::vector<uint8_t> bytes;
    std::function<void(const Player&, double now)> check;
};

class ReadField : public EntityTest, public ::testing::WithParamInterface<ReadCase> {};

// A blank player's record is written, the case's bytes overwrite the same number of bytes at `at`,
// and the result is loaded. The record's length and every other field stay as written.
TEST_P(ReadField, isTakenFromItsPlaceInTheRecord) {
    const ReadCase& c = GetParam();
    Player blank("Ann");
    Bytes bytes;
    bytes.out = c.bytes;
    BinaryData record = spliced(writePlayerRecord(blank, c.type), c.at, c.bytes.size(), bytes);
    // The reader is a default-constructed player, so any field the check finds set must have come
    // from the record.
    Player p;
    // The clock is moved 50 seconds on before loading, so end times must be computed from the
    // current time and not from zero.
    advance(50.0);
    ASSERT_TRUE(p.loadRecord(record));
    c.check(p, p.effectClock.getSeconds());
}

const ReadCase kReadCases[] = {
    {"appearanceB5", PlayerVisibleRecordType, kLooksAt, {0xB5},
     [](const Player& p, double) {
         // The byte 0xB5 is the one the writer produced for these three looks, so reading it gives
         // them back.
         EXPECT_EQ(p.gender, 1);
         EXPECT_EQ(p.skinColour, 3);
         EXPECT_EQ(p.underwearColour, 5);
     }},
    {"appearance27", PlayerVisibleRecordType, kLooksAt + 1, {0x27},
     [](const Player& p, double) {
         // 0x27 reads as hair style 2 and colour 7, which are its two nibbles.
         EXPECT_EQ(p.hairStyle, 2);
         EXPECT_EQ(p.hairColour, 7);
     }},
    {"flags29", PlayerVisibleRecordType, kVisibleFlagsAt, {0x29},
     [](const Player& p, double) {
         // Reading 0x29 gives battle mode, town 2 and guild master. It must leave hostility and
         // invisibility off, so those flags have bits of their own.
         EXPECT_TRUE(p.battleMode);
         EXPECT_FALSE(p.hostile);
         EXPECT_EQ(p.town, 2);
         EXPECT_TRUE(p.isGuildMaster);
         EXPECT_FALSE(p.adminInvisible);
     }},
    {"status11", PlayerFullRecordType, kFullStatusAt, {0x11},
     [](const Player& p, double) {
         // 0x11 is what an invisible non-admin with flag 2 was written as. It reads back as
         // invisible with no admin flags, so flag 2 does not survive for a non-admin.
         EXPECT_TRUE(p.adminInvisible);
         EXPECT_FALSE(p.adminStatusOff);
         EXPECT_FALSE(p.adminFlag1 || p.adminFlag2 || p.adminFlag3);
     }},
    {"status10", PlayerFullRecordType, kFullStatusAt, {0x10},
     [](const Player& p, double) {
         // 0x10 alone reads as the status switched off and not invisible.
         EXPECT_TRUE(p.adminStatusOff);
         EXPECT_FALSE(p.adminInvisible);
     }},
    {"status0B", PlayerFullRecordType, kFullStatusAt, {0x0B},
     [](const Player& p, double) {
         // 0x0B reads back as flags 1 and 3 with the status on, matching what an admin with those
         // flags was written as.
         EXPECT_TRUE(p.adminFlag1);
         EXPECT_FALSE(p.adminFlag2);
         EXPECT_TRUE(p.adminFlag3);
         EXPECT_FALSE(p.adminStatusOff);
     }},
    {"tile12IsItsCentre", PlayerVisibleRecordType, kVisibleTileAt, {0x00, 0x0C, 0xFF, 0xFF},
     [](const Player& p, double) {
         // A tile number reads back as the centre of its tile. Tile 12 becomes x 12.5, and tile -1
         // (0xFFFF) becomes z -0.5.
         EXPECT_EQ(p.position.x, 12.5);
         EXPECT_EQ(p.position.z, -0.5);
     }},
    {"effectSecondsLeft", PlayerVisibleRecordType, kVisibleEffectsAt, {3, 44, 0},
     [](const Player& p, double now) {
         // The effect bytes are seconds left. Bytes 3 and 44 end pulse and frozen 3 and 44 seconds
         // after load, and 0 leaves invisibility unset at 0.0.
         EXPECT_EQ(p.pulseEnd, now + 3.0);
         EXPECT_EQ(p.frozenEnd, now + 44.0);
         EXPECT_EQ(p.invisibleEnd, 0.0);
     }},
    {"specialSecondsRestartTheSkill", PlayerVisibleRecordType, kVisibleSpecialAt, {20},
     [](const Player& p, double) {
         // A special-skill byte from a visible record restarts the skill: its seconds are taken as
         // read and its timer reset to 0.
         EXPECT_EQ(p.specialSkillSeconds, 20);
         EXPECT_EQ(p.specialSkillTimer.getSeconds(), 0.0);
     }},
    {"aliveByte0IsDead", PlayerVisibleRecordType, kVisibleAliveAt, {0},
     [](const Player& p, double) {
         // An alive byte of 0 gives hp 0 and puts the player into the die animation.
         EXPECT_EQ(p.hp, 0u);
         EXPECT_EQ(p.animation, CharAnimType::DIE);
     }},
    {"experience152IsLevel3", PlayerOwnerRecordType, kOwnerExperienceAt, {0, 0, 0, 0, 0, 0, 0, 152},
     [](const Player& p, double) { EXPECT_EQ(p.level, 3); }},
    {"experience149IsLevel2", PlayerOwnerRecordType, kOwnerExperienceAt, {0, 0, 0, 0, 0, 0, 0, 149},
     [](const Player& p, double) { EXPECT_EQ(p.level, 2); }},
    {"timersFromMinutes", PlayerFullRecordType, kFullMinutesAt, {44, 20, 125},
     [](const Player& p, double) {
         // The minutes are turned back into elapsed timer seconds. The hour timer gets 3600 -
         // 44*60 = 960, the special-skill timer 1800 - 20*60 = 600, and the minutes counter 125*60
         // = 7500.
         EXPECT_EQ(p.hourTimer.getSeconds(), 3600.0 - 44 * 60.0);
         EXPECT_EQ(p.specialSkillTimer.getSeconds(), 1800.0 - 20 * 60.0);
         EXPECT_EQ(p.minutesTimer.getSeconds(), 125 * 60.0);
     }},
    {"unlimitedSpAndLightFromMinutes", PlayerFullRecordType, kFullSpAt, {2, 0},
     [](const Player& p, double now) {
         // 2 minutes of unlimited SP end 120 seconds after load, and 0 minutes of light end at the
         // load time itself.
         EXPECT_EQ(p.unlimitedSpEnd, now + 120.0);
         EXPECT_EQ(p.lightEnd, now);
     }},
};

// The read cases are named after their `name` fields, like the written ones.
INSTANTIATE_TEST_SUITE_P(Player, ReadField, ::testing::ValuesIn(kReadCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A full record restores the special skill's timer from minutes but not its running seconds. A
// skill running in the source, or already set in the reader, is left at 0 seconds.
TEST_F(PlayerRecord, theFullRecordEndsARunningSpecialSkill) {
    auto source = character(Carried::Full);
    source->specialSkillSeconds = 60;
    // The timer is restarted so the source's skill is running at the moment the record is written.
    source->specialSkillTimer.restart();
    BinaryData written = source->getFullBinary();
    Player read;
    // The reader starts with 30 seconds, so the check shows the load clears them rather than just
    // not setting them.
    read.specialSkillSeconds = 30;
    EXPECT_TRUE(read.loadRecord(written));
    EXPECT_EQ(read.specialSkillSeconds, 0);
}

// A bag entry: its index byte and the item record the type carries.
Bytes entry(uint8_t index, const Item& item, uint64_t type) {
    // Each record type nests a different item form: owner bags use the item's own record, full
    // bags the full record, and the visible worn list only the id record.
    const BinaryData record = type == PlayerOwnerRecordType  ? item.getBinary()
                              : type == PlayerFullRecordType ? item.getFullBinary()
                                                             : item.getIdBinary();
    // A bag entry is its one index byte followed by the whole nested record, header included.
    return Bytes().u8(index).append(wholeRecord(record));
}

// Where a fresh player's record has its bag (or worn items) count.
size_t bagCountAt(uint64_t type) {
    // The visible and protected types share the worn-items count at kVisibleWornAt.
    switch (type) {
        case PlayerOwnerRecordType:
            return kOwnerBagAt;
        case PlayerFullRecordType:
            return kFullBagAt;
        default:
            return kVisibleWornAt;
    }
}

// Each case gives the error text that type's reader prints before the raw index byte.
struct DuplicateCase {
    const char* name;
    uint64_t type;
    const char* message;
};

class DuplicateIndex : public EntityTest, public ::testing::WithParamInterface<DuplicateCase> {};

// Two entries with the same index 3 are loaded. The read still succeeds, the second item replaces
// the first, and one error is printed.
TEST_P(DuplicateIndex, keepsTheLastItemAndPrintsTheRawIndex) {
    const DuplicateCase& c = GetParam();
    Player blank("Ann");
    // The single count byte of an empty bag is replaced by a count of 2 and two entries. The
    // record stays otherwise as written.
    BinaryData record = spliced(writePlayerRecord(blank, c.type), bagCountAt(c.type), 1,
                                Bytes().u8(2).append(entry(3, *stack(kRedPotion, 4), c.type))
                                    .append(entry(3, *stack(kSnakeSkin, 9), c.type)));
    Player p;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(p.loadRecord(record));
    const std::string err = testing::internal::GetCapturedStderr();
    // The index is printed as a raw byte, not as digits, so the expected text ends in '\x03'
    // before the newline.
    EXPECT_EQ(err, std::string(c.message) + '\x03' + '\n');
    ASSERT_NE(p.bag[3], nullptr);
    EXPECT_EQ(p.bag[3]->getItemId(), kSnakeSkin);
}

INSTANTIATE_TEST_SUITE_P(Player, DuplicateIndex,
                         ::testing::Values(DuplicateCase{"visible", PlayerVisibleRecordType,
                                                         "mrxed multiple items for idx "},
                                           DuplicateCase{"owner", PlayerOwnerRecordType,
                                                         "orxed multiple items for idx "},
                                           DuplicateCase{"full", PlayerFullRecordType,
                                                         "rxed multiple items for idx "}),
                         [](const auto& i) { return std::string(i.param.name); });

// 50 is one past the last bag index. An entry with that index ends the read with a failure before
// the entry with index 4 is kept.
TEST_F(PlayerRecord, aBagIndexOf50EndsTheReading) {
    Player blank("Ann");
    blank.isChampion = true;
    // The bad entry comes first, so even the valid entry that follows it must not reach the bag.
    BinaryData record = spliced(blank.getOwnerBinary(), kOwnerBagAt, 1,
                                Bytes().u8(2).append(entry(50, *stack(kRedPotion, 4), PlayerOwnerRecordType))
                                    .append(entry(4, *stack(kSnakeSkin, 9), PlayerOwnerRecordType)));
    Player p;
    EXPECT_FALSE(p.loadRecord(record));
    for (const auto& item : p.bag) {
        EXPECT_EQ(item, nullptr);
    }
    // The champion mark written on the blank player is not restored on a failed read.
    EXPECT_FALSE(p.isChampion);
}

// A worn slot that points at an empty bag slot is left out of the worn list, and the rest of the
// record is still written.
TEST_F(PlayerRecord, aWornSlotWithoutItsItemIsLeftOutOfTheVisibleRecord) {
    Player source("Ann");
    source.bag[4] = piece(kHelmet, false);
    // Bag[7] is empty, so the chest slot names no item, while the helmet slot points at the helmet
    // in bag[4].
    source.equipment[equipIndex(EquipSlot::Chest)] = 7;
    source.equipment[equipIndex(EquipSlot::Helmet)] = 4;
    source.applyEffect(15, 6.0);
    testing::internal::CaptureStderr();
    BinaryData written = source.getBaseBinary();
    // The error names the empty slot with the raw byte 0x07, not with digits.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error null item during min \x07\n");
    bool ok = false;
    Player read(written, ok);
    EXPECT_TRUE(ok);
    ASSERT_NE(read.bag[4], nullptr);
    EXPECT_EQ(read.bag[7], nullptr);
    EXPECT_TRUE(read.isInvisible());
}

// A worn slot of a full record and what it points at.
struct WornCase {
    const char* name;
    EquipSlot slot;
    std::function<std::unique_ptr<Item>()> make;
    bool stays;
};

class WornAfterFullRecord : public EntityTest, public ::testing::WithParamInterface<WornCase> {};

// After a full record is read, a worn slot keeps its bag index only if the item there suits the
// slot and is not broken. Otherwise the slot becomes kNoBagSlot.
TEST_P(WornAfterFullRecord, staysOnlyWhenWearable) {
    const WornCase& c = GetParam();
    Player source("Ann");
    if (c.make) {
        source.bag[6] = c.make();
    }
    source.equipment[equipIndex(c.slot)] = 6;
    BinaryData written = source.getFullBinary();
    Player read;
    EXPECT_TRUE(read.loadRecord(written));
    // Wearability is checked on reading. The written equipment points at bag[6] in every case.
    EXPECT_EQ(read.equipment[equipIndex(c.slot)], c.stays ? 6 : kNoBagSlot);
}

// Endurance 0 is the broken state. The same chest with endurance left stays worn.
std::unique_ptr<Item> brokenChest() {
    auto armor = piece(kChainMail, false);
    armor->setEndurance(0);
    return armor;
}

std::unique_ptr<Item> brokenSword() {
    auto weapon = sword();
    weapon->setEndurance(0);
    return weapon;
}

// The cases cover the right item, a broken one, the wrong item class and an empty bag slot, for
// both an armour slot and the weapon slot.
const WornCase kWornCases[] = {
    {"wholeChest", EquipSlot::Chest, [] { return std::unique_ptr<Item>(piece(kChainMail, false)); }, true},
    {"brokenChest", EquipSlot::Chest, brokenChest, false},
    {"chestSlotOnAWeapon", EquipSlot::Chest, [] { return std::unique_ptr<Item>(sword()); }, false},
    {"chestSlotOnNothing", EquipSlot::Chest, nullptr, false},
    {"wholeSword", EquipSlot::Weapon, [] { return std::unique_ptr<Item>(sword()); }, true},
    {"brokenSword", EquipSlot::Weapon, brokenSword, false},
    {"weaponSlotOnAPotion", EquipSlot::Weapon, [] { return stack(kRedPotion, 1); }, false},
};

INSTANTIATE_TEST_SUITE_P(Player, WornAfterFullRecord, ::testing::ValuesIn(kWornCases),
                         [](const auto& i) { return std::string(i.param.name); });

// An entry of unknown type 99 between two gold records is skipped. The read goes on and keeps both
// golds, but the load still reports failure.
TEST_F(PlayerRecord, aWarehouseEntryThatGivesNoItemIsLeftOut) {
    Player blank("Ann");
    blank.isChampion = true;
    const Bytes gold = wholeRecord(Gold(700).getFullBinary());
    // Type 99 is wrapped as a whole record with a 4-byte payload, so the reader can step past it
    // by its length.
    const Bytes unknown = Bytes().record(99, Bytes().u32(1));
    // The two bytes removed are the blank player's warehouse count of 0, which is replaced by 3
    // followed by the three entries.
    BinaryData record = spliced(blank.getFullBinary(), kFullWarehouseAt, 2,
                                Bytes().u16(3).append(gold).append(unknown).append(gold));
    Player p;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(p.loadRecord(record));
    // Only the one error for the unknown type is printed. The golds on either side read without
    // complaint.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "unknown item 99\n");
    ASSERT_EQ(p.warehouse.size(), 2u);
    EXPECT_EQ(p.warehouse[0]->getCount(), 700u);
    EXPECT_EQ(p.warehouse[1]->getCount(), 700u);
    EXPECT_FALSE(p.isChampion);
}

// A count of 65535 with only one entry after it fails when the record runs out, and keeps the one
// entry it did read.
TEST_F(PlayerRecord, aWarehouseCountBeyondItsEntriesFails) {
    Player blank("Ann");
    // The count is two bytes, so 65535 is the largest a record can claim.
    BinaryData record = spliced(blank.getFullBinary(), kFullWarehouseAt, 2,
                                Bytes().u16(65535).append(wholeRecord(Gold(5).getFullBinary())));
    Player p;
    EXPECT_FALSE(p.loadRecord(record));
    EXPECT_EQ(p.warehouse.size(), 1u);
}

// A read that fails before the flags byte resets the flag fields to a fresh player's values
// instead of keeping what the reader had.
TEST_F(PlayerRecord, aFullRecordThatFailsBeforeTheFlagsLeavesAPlainPlayer) {
    Player blank("Ann");
    // A record text beyond 100 bytes fails its read.
    blank.recordText = std::string(101, 'x');
    BinaryData record = blank.getFullBinary();
    Player p;
    p.isAdmin = true;
    p.battleMode = true;
    p.town = 1;
    p.adminFlag2 = true;
    EXPECT_FALSE(p.loadRecord(record));
    // Each of these was set before the load and is checked back at its fresh value. adminStatusOff
    // ends up true.
    EXPECT_FALSE(p.isAdmin);
    EXPECT_FALSE(p.battleMode);
    EXPECT_EQ(p.town, 0);
    EXPECT_FALSE(p.statusFlag);
    EXPECT_FALSE(p.adminFlag2);
    EXPECT_TRUE(p.adminStatusOff);
}

// A type that is no player record is rejected up front. loadRecord leaves the player untouched,
// while the constructor gives a player named "unknown".
TEST_F(PlayerRecord, anUnknownTypeIsRefusedAndChangesNothing) {
    auto source = character(Carried::Full);
    BinaryData record = source->getFullBinary();
    // The payload is a valid full record; only its type is changed. The rejection therefore comes
    // from the type alone.
    record.setType(17);
    Player p("Bob");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(p.loadRecord(record));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Player error, unknown binary 17\n");
    EXPECT_EQ(p.name, "Bob");
    bool ok = true;
    Player made(record, ok);
    EXPECT_FALSE(ok);
    // The constructor still yields a usable player, but with its placeholder name and ok set to
    // false.
    EXPECT_EQ(made.name, "unknown");
}

// Restoring a protection also sets the model's ground effect and poison effect, not just the end
// time.
TEST_F(PlayerRecord, aRestoredProtectionBringsItsGroundVisual) {
    Player source("Ann");
    source.applyEffect(5, 40.0);
    source.applyEffect(2, 10.0);
    BinaryData written = source.getBinary();
    // 100 seconds pass between writing and loading. Because the record carries seconds left, the
    // protection still lasts 40 seconds from the load, ending between 39.9 and 40.1.
    advance(100.0);
    Player p;
    ASSERT_TRUE(p.loadRecord(written));
    EXPECT_TRUE(p.hasProtectionFromMagic());
    EXPECT_NE(dynamic_cast<ProtectionFromMagicGroundEffect*>(p.model.getGroundEffect()), nullptr);
    EXPECT_NE(p.model.getPoisonedEffect(), nullptr);
    advance(39.9);
    EXPECT_TRUE(p.hasProtectionFromMagic());
    advance(0.2);
    EXPECT_FALSE(p.hasProtectionFromMagic());
}

// Protection kind 23 is not one of the protections, so it reads back as kind 0 with no ground
// effect. The poison and pulse effects are kept, unlike a dispel, which would end them.
TEST_F(PlayerRecord, aKindThatIsNoProtectionIsRestoredAsNothing) {
    Player source("Ann");
    // The kind and end time are set directly, since applyEffect might not accept a kind that is
    // not a protection.
    source.protectionKind = 23;
    source.protectionEnd = source.effectClock.getSeconds() + 40.0;
    source.applyEffect(2, 10.0);
    source.applyEffect(7, 10.0);
    BinaryData written = source.getBinary();
    Player p;
    ASSERT_TRUE(p.loadRecord(written));
    EXPECT_EQ(p.protectionKind, 0u);
    EXPECT_EQ(p.model.getGroundEffect(), nullptr);
    // A dispel would have ended the poison and the pulse.
    EXPECT_TRUE(p.isPoisoned());
    EXPECT_TRUE(p.hasPulseTint());
}

// The record kit: every record reads, and writes the same bytes again; the
// characters are of both genders and carry bags (one a full bag of 50),
// worn pieces, warehouses and quests under way.
TEST_F(PlayerRecord, everyKitRecordReadsAndWritesItsOwnBytes) {
    // EQ_CONTENT_DIR comes from the build. The list names one record file per line, and the test
    // fails at once if it is missing.
    const std::string folder = std::string(EQ_CONTENT_DIR) + "records/";
    std::ifstream list(folder + "records.list");
    ASSERT_TRUE(list) << "the record kit is missing; build the pack_records target";
    std::string file;
    int players = 0;
    int npcs = 0;
    bool genders[2] = {false, false};
    bool warehouse = false;
    bool quest = false;
    bool fullBag = false;
    while (std::getline(list, file)) {
        SCOPED_TRACE(file);
        BinaryData record(folder + file);
        // The type is the text between the first and last dots of the file name. The test checks
        // it against the record's own type.
        const std::string type = file.substr(file.find('.') + 1, file.rfind('.') - file.find('.') - 1);
        EXPECT_EQ(std::to_string(record.getType()), type);
        // NPC records in the kit go through the NPC factory and load, and getBaseBinary must give
        // back the same bytes.
        if (record.getType() == NpcRecordType) {
            ++npcs;
            const std::unique_ptr<Npc> npc(createNpcFromBinary(record));
            ASSERT_NE(npc, nullptr);
            EXPECT_TRUE(npc->load(record));
            EXPECT_TRUE(npc->getBaseBinary() == record);
            continue;
        }
        ++players;
        Player p;
        ASSERT_TRUE(p.loadRecord(record));
        EXPECT_TRUE(writePlayerRecord(p, record.getType()) == record);
        EXPECT_GT(p.bagCount(), 0);
        // gender & 1 keeps the index at 0 or 1, whatever value a record holds.
        genders[p.gender & 1] = true;
        warehouse = warehouse || !p.warehouse.empty();
        quest = quest || p.activeQuests[0] != kFreeQuestSlot;
        fullBag = fullBag || p.bagCount() == 50;
    }
    // The kit must hold exactly 20 player records and at least 6 NPCs. It must also cover both
    // genders, a warehouse, a quest under way and a full bag of 50.
    EXPECT_EQ(players, 20);
    EXPECT_GE(npcs, 6);
    EXPECT_TRUE(genders[0] && genders[1]);
    EXPECT_TRUE(warehouse);
    EXPECT_TRUE(quest);
    EXPECT_TRUE(fullBag);
}

}  // namespace
