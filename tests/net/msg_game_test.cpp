#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "net/msg/activity_msgs.h"
#include "net/msg/admin_msgs.h"
#include "net/msg/combat_msgs.h"
#include "net/msg/equipment_msgs.h"
#include "net/msg/ground_info_msg.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/item_msgs.h"
#include "net/msg/movement_msgs.h"
#include "net/msg/party_quest_msgs.h"
#include "net/msg/shop_msgs.h"
#include "net/msg_test_support.h"
#include "net/net_test_support.h"
#include "world/armor.h"
#include "world/gold.h"
#include "world/item_record.h"
#include "world/quest.h"
#include "world/weapon.h"

// What the golden table cannot show: the constructor forms and what they
// fill in themselves, values narrowed by a constructor, messages built from
// items, the ground grid built from ground entries, and the equipment
// pieces' loads.

namespace {

std::string payloadHex(const Msg& m) {
    return toHex(payloadOf(m.pack()));
}

// The three forms of an entity ref: a player by name (id 0xFFFFFFFF), an
// NPC by id (empty name), or both as given.
TEST(EntityRefForms, nameFormsTakeThePlayerIdAndIdFormsAnEmptyName) {
    const Vec3d to(1, 2, 3);
    const AesWalkMsg walkByName("Ann", to, 5.0);
    EXPECT_EQ(walkByName.entityId, 0xFFFFFFFFu);
    const AesRunMsg runById(77u, to, 5.0);
    EXPECT_EQ(runById.name, "");
    EXPECT_EQ(runById.entityId, 77u);
    EXPECT_EQ(AesRemoveEntityMsg("Bob").entityId, 0xFFFFFFFFu);
    EXPECT_EQ(AesWhoIsMsg(12u).name, "");
    const AesWhoIsMsg both("Cid", 13u);
    EXPECT_EQ(both.name, "Cid");
    EXPECT_EQ(both.entityId, 13u);
    EXPECT_EQ(AesStopMovementMsg("Dee", 1.5f).entityId, 0xFFFFFFFFu);
    EXPECT_EQ(AesBattleModeMsg(14u, uint8_t{1}).name, "");
    EXPECT_EQ(AesCastMsg("Eve", 4, to, to, 1.0f, 2.0f).entityId, 0xFFFFFFFFu);
    EXPECT_EQ(AesCastMsg(15u, 4, to, to, 1.0f, 2.0f).name, "");
    // The client's own request: an empty name, four zero bytes, then the
    // player id.
    EXPECT_EQ(payloadHex(AesStopMovementMsg("", 0.0f)), "0000000000000000ffffffff00000000");
}

TEST(ConstructorForms, fillTheFieldsTheyDoNotTake) {
    const AesEffectChangeMsg effect("Ann", 3u);
    EXPECT_EQ(effect.seconds, 0.0f);
    EXPECT_EQ(effect.effect, 0);
    EXPECT_EQ(effect.text, "");

    const AesAdminKickMsg kick("Bob");
    const AesAdminBanMsg ban("Bob", true);
    const AesAdminNameChangeMsg rename("Bob", "Rob");
    for (const auto& [detail, result] :
         {std::pair{kick.detail, kick.resultText}, std::pair{ban.detail, ban.resultText},
          std::pair{rename.detail, rename.resultText}}) {
        EXPECT_EQ(detail, "");
        EXPECT_EQ(result, "");
    }

    const AesManuMsg manu(true, 82, true, 255, 1.0);
    EXPECT_FALSE(manu.created);
    EXPECT_EQ(manu.text, "");
    // Start and male, the manufacturing dialog's default: 1 + 4.
    EXPECT_EQ(payloadHex(manu).substr(8, 2), "05");
    EXPECT_EQ(payloadHex(AesManuMsg(false, 82, false, 255, 1.0)).substr(8, 2), "00");
    const AesAlchemyMsg alchemy(true, 3, 1.0);
    EXPECT_FALSE(alchemy.created);
    EXPECT_EQ(alchemy.text, "");
    const AesPretendMsg pretend(true, 1.0);
    EXPECT_FALSE(pretend.failed);
    EXPECT_EQ(pretend.tileX, 0);
    EXPECT_EQ(pretend.tileZ, 0);

    const AesTradeRequestMsg answer(false, true);
    EXPECT_FALSE(answer.request || answer.addItem || answer.accept);
    EXPECT_EQ(answer.partnerName, "");
    EXPECT_EQ(answer.bagSlot, 50u);
    EXPECT_EQ(answer.item.getType(), 0u);

    const AesTradeStatusMsg closing("Exchange completed");
    EXPECT_TRUE(closing.closed);
    EXPECT_FALSE(closing.leftAccepted || closing.rightAccepted);
    const AesTradeStatusMsg state("Ann", "Bob", {BinaryData(52)}, {}, true, false);
    EXPECT_FALSE(state.closed);
    EXPECT_EQ(state.text, "");
    EXPECT_EQ(state.leftItems.size(), 1u);

    EXPECT_EQ(AesCreateGuildMsg("Ember").playerName, "");
    EXPECT_EQ(AesJoinGuildRequestMsg("Yan", "Zed").entityName, "");
    EXPECT_TRUE(AesGuildMembersMsg("Ember").memberNames.empty());
    // Disbanding the own guild: the id and an empty name.
    EXPECT_EQ(payloadHex(AesDisbandGuildMsg()), "0000000000000000");
}

// Values wider than their field: the constructors keep the low bits, and a
// fishing wait is rounded down to whole seconds.
TEST(ConstructorNarrowing, keepsTheLowBitsAndWholeSeconds) {
    EXPECT_EQ(payloadHex(AesTeleportRequestMsg(70000, -1, 5)), "000000001170ffff0005");
    const AesAdminCreateMsg create(1, 0x1FF, 0x12345, -1, 1.5f, 256, 2.5f, 7);
    EXPECT_EQ(create.number2, 0xFF);
    EXPECT_EQ(create.number3, 0x2345);
    EXPECT_EQ(create.number4, 0xFF);
    EXPECT_EQ(create.number6, 0);
    EXPECT_EQ(payloadOf(create.pack()).size(), 4u + 22u);

    struct Wait {
        double seconds;
        uint8_t kept;
    };
    for (const Wait w : {Wait{4.9, 4}, Wait{0.0, 0}, Wait{5.0, 5}, Wait{-1.5, 0}, Wait{300.0, 255},
                         Wait{std::nan(""), 0}}) {
        EXPECT_EQ(AesFishingMsg(true, Vec3d(0, 0, 0), w.seconds, 1.0).extraWait, w.kept)
            << w.seconds;
    }
    // A spell id and an equipment slot are held in 32 bits and sent as their
    // low byte.
    EXPECT_EQ(payloadHex(AesUnequipMsg(8)), "0000000008");
    EXPECT_EQ(payloadHex(AesCastChargeRequestMsg(0x1FF, 0.0)).substr(8, 2), "ff");
}

TEST(PartyVitalLevels, areTruncatedShares) {
    struct Case {
        double current, maximum;
        uint8_t level;
    };
    for (const Case c : {Case{50, 200, 63}, Case{200, 200, 255}, Case{0, 200, 0}, Case{1, 0, 0},
                         Case{300, 200, 255}, Case{-5, 200, 0}, Case{std::nan(""), 200, 0}}) {
        EXPECT_EQ(partyVitalLevel(c.current, c.maximum), c.level) << c.current << "/" << c.maximum;
    }
}

// The messages that carry an item take its record from the item: the
// normal record where a count matters, the id-only record for the ground.
TEST(ItemMessages, takeTheItemsOwnRecord) {
    Item potions(7);
    potions.setCount(5);
    const Weapon sword(1005);
    EXPECT_EQ(AesDropRequestMsg(3, potions).item, potions.getBinary());
    EXPECT_EQ(AesGiveMsg("Bob", 4, sword).item, sword.getBinary());
    EXPECT_EQ(AesConsumeRequestMsg(5, potions, Vec3d(1, 2, 3), 50, 1.0).item, potions.getBinary());
    EXPECT_EQ(AesDropItemMsg(sword, Vec3d(1, 0, 2)).item, sword.getIdBinary());

    const AesTradeRequestMsg request("Sam", 49, potions);
    EXPECT_EQ(request.item, potions.getBinary());
    EXPECT_EQ(payloadHex(request).substr(8, 2), "09");
    const AesTradeRequestMsg offer(12, sword);
    EXPECT_EQ(offer.partnerName, "");
    EXPECT_EQ(payloadHex(offer).substr(8, 2), "08");
    EXPECT_EQ(payloadHex(AesTradeRequestMsg(true, false)).substr(8, 2), "02");
}

TEST(ItemMessages, aPurchaseTakesKindIdAndVersionFromTheItemsClass) {
    Armor gown(5);
    gown.setFemaleVersion(true);
    struct Case {
        const char* name;
        const Item& item;
        uint8_t kind;
        uint16_t id;
        bool female;
    };
    const Weapon sword(1005);
    const Armor helmet(3002);
    const Item potion(7);
    const Gold gold(40);
    for (const Case& c :
         {Case{"weapon", sword, 2, 1005, false}, Case{"female armour", gown, 1, 5, true},
          Case{"male armour", helmet, 1, 3002, false}, Case{"item", potion, 0, 7, false},
          Case{"gold", gold, 0, 164, false}}) {
        const AesPurchaseRequestMsg buy(c.item, 3, 2.5);
        EXPECT_EQ(buy.itemKind, c.kind) << c.name;
        EXPECT_EQ(buy.itemId, c.id) << c.name;
        EXPECT_EQ(buy.female, c.female) << c.name;
        EXPECT_EQ(buy.count, 3) << c.name;
    }
}

// Eight records through one scratch record: a piece that cannot be loaded
// fails the message, and every piece after it is still loaded.
TEST(EquipmentChange, loadsEveryPieceAfterOneItRefuses) {
    AesEquipChangeMsg sent;
    sent.name = "Quin";
    const int32_t ids[] = {1, 1000, 2000, 5000, 3000, 4000, 6000};
    for (size_t i = 0; i < 7; ++i) {
        sent.armor[i] = Armor(ids[i] + (i == 0 ? 4 : 2));
    }
    sent.armor[0].setFemaleVersion(true);
    sent.weapon = Weapon(1005);

    BinaryData record = sent.pack();
    AesEquipChangeMsg got;
    ASSERT_TRUE(got.unpack(record));
    EXPECT_TRUE(got == sent);
    EXPECT_FALSE(got.armor[0].isMaleVersion());

    // The third piece's record replaced by a weapon's.
    BinaryData forged(TYPE_AES_EQUIP_CHANGE);
    forged.append(uint32_t{9});
    forged.appendString("Quin");
    for (size_t i = 0; i < 7; ++i) {
        forged.appendData(i == 2 ? sent.weapon.getIdBinary() : sent.armor[i].getIdBinary());
    }
    forged.appendData(sent.weapon.getIdBinary());
    AesEquipChangeMsg refused;
    EXPECT_FALSE(refused.unpack(forged));
    EXPECT_EQ(refused.armor[3].getArmorId(), sent.armor[3].getArmorId());
    EXPECT_EQ(refused.armor[6].getArmorId(), sent.armor[6].getArmorId());
    EXPECT_EQ(refused.weapon.getWeaponId(), 1005);

    // Placeholder pieces of empty slots and the bare hand travel like any
    // other piece.
    AesEquipChangeMsg bare;
    for (size_t i = 0; i < 7; ++i) {
        bare.armor[i] = Armor(ids[i]);
    }
    BinaryData bareRecord = bare.pack();
    AesEquipChangeMsg gotBare;
    ASSERT_TRUE(gotBare.unpack(bareRecord));
    EXPECT_TRUE(gotBare == bare);
    EXPECT_EQ(gotBare.armor[5].getArmorId(), 4000);
    EXPECT_EQ(gotBare.weapon.getWeaponId(), 1);
}

TEST(QuestList, anAddedQuestTravelsAsItsRecord) {
    Quest quest;
    quest.id = 9;
    quest.title = "Wolves at the gate";
    quest.isKillRequirement = true;
    quest.requirementAmt = 12;
    AesQuestListMsg list;
    list.addQuest(quest);
    BinaryData record = list.pack();
    uint32_t id = 0;
    uint32_t count = 0;
    BinaryData first;
    record.rewind();
    ASSERT_TRUE(record.read(id) && record.read(count) && record.readData(first));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(first, quest.toBinary());
    bool ok = false;
    const Quest back(first, ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(back.equals(quest));
}

// A reused message reads a list afresh: the party list's members are
// those of the last record only.
TEST(ListReaders, readTheirListAfreshIntoAReusedMessage) {
    AesPartyListMsg first;
    first.members = {{"Ann", 1, 2, 3}, {"Bob", 4, 5, 6}};
    AesPartyListMsg second;
    second.members = {{"Cid", 7, 8, 9}};
    AesPartyListMsg got;
    BinaryData a = first.pack();
    BinaryData b = second.pack();
    ASSERT_TRUE(got.unpack(a));
    ASSERT_TRUE(got.unpack(b));
    EXPECT_TRUE(got == second);
}

}  // namespace
