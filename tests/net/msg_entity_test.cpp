/*
 * Checks the messages whose constructors take a player or NPC: which nested record each one packs,
 * which fields it copies from the creature, and that it owns a clone of the creature. Most tests
 * build a message from wolfFixture or a named Player, pack it, unpack it into a fresh message, and
 * compare fields, the nested record's type or the payload hex. Owned creatures sit in smart
 * pointers whose addresses are compared, to tell a clone from its source and an object reloaded in
 * place from a new one. Copy tests destroy the source first, so a copy that shared its creature
 * would fail.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/msg/activity_msgs.h"
#include "net/msg/combat_msgs.h"
#include "net/msg/equipment_msgs.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/movement_msgs.h"
#include "net/msg/party_quest_msgs.h"
#include "net/msg_test_support.h"
#include "net/net_test_support.h"
#include "world/armor.h"
#include "world/item.h"
#include "world/npc.h"
#include "world/player.h"

// The messages built from creatures and the creatures they own: which
// record travels, what the constructors take from the creature, and that
// copies own copies of their own.

namespace {

std::string recordHex(const BinaryData& record) {
    // Hex of the whole serialised record, header included, which is how a nested record appears
    // inside a payload.
    return toHex(record.buffer(), record.fullSize());
}

std::string payloadHex(const Msg& m) {
    // Hex of the packed message's payload only; payloadOf leaves out the header.
    return toHex(payloadOf(m.pack()));
}

TEST(AddEntity, ownsACloneOfTheNpcAndSendsItsRecord) {
    Npc npc = wolfFixture();
    // Passed as an Entity reference, so the constructor has to tell for itself that the creature
    // is an NPC; the message then holds a clone, not npc itself.
    const AesAddEntityMsg byEntity(static_cast<const Entity&>(npc), 3);
    ASSERT_TRUE(byEntity.npc);
    EXPECT_FALSE(byEntity.player);
    EXPECT_NE(byEntity.npc.get(), &npc);
    // The payload is a zero id word followed by the NPC's base record, unchanged.
    EXPECT_EQ(payloadHex(byEntity), "00000000" + recordHex(npc.getBaseBinary()));

    BinaryData packed = byEntity.pack();
    AesAddEntityMsg got;
    ASSERT_TRUE(got.unpack(packed));
    ASSERT_TRUE(got.npc);
    EXPECT_EQ(got.npc->npcId, 2001u);
    EXPECT_EQ(got.npc->getBaseBinary(), npc.getBaseBinary());
    // A second record reloads the NPC already held rather than making one.
    const Npc* held = got.npc.get();
    ASSERT_TRUE(got.unpack(packed));
    // The same pointer after a second unpack shows the held NPC was reloaded in place.
    EXPECT_EQ(got.npc.get(), held);
}

// The type of the record nested after the id.
uint64_t nestedType(const Msg& m) {
    // Reads the four-byte id and then the nested record; if either read fails the check fails and
    // the type returned is that of an empty BinaryData.
    BinaryData packed = m.pack();
    uint32_t id = 0;
    BinaryData nested;
    EXPECT_TRUE(packed.read(id) && packed.readData(nested));
    return nested.getType();
}

TEST(AddEntity, sendsAPlayerOfTheViewersTownAs118AndAnyOtherAs15) {
    Player ann("Ann");
    ann.town = 2;
    // Ann's town 2 equals the viewer town 2, so the protected record goes; below, viewer town 1
    // gets the visible one.
    const AesAddEntityMsg sameTown(ann, 2);
    ASSERT_TRUE(sameTown.player);
    EXPECT_NE(sameTown.player.get(), &ann);
    EXPECT_EQ(nestedType(sameTown), PlayerProtectedRecordType);
    const AesAddEntityMsg otherTown(static_cast<const Entity&>(ann), 1);
    ASSERT_TRUE(otherTown.player);
    EXPECT_FALSE(otherTown.npc);
    EXPECT_EQ(nestedType(otherTown), PlayerVisibleRecordType);
    // Read back, each packs the kind of record it was read from.
    for (const AesAddEntityMsg* sent : {&sameTown, &otherTown}) {
        BinaryData packed = sent->pack();
        bool ok = false;
        // The reading constructor reports success through ok instead of a return value.
        const AesAddEntityMsg got(packed, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(got.player->getName(), "Ann");
        EXPECT_EQ(nestedType(got), nestedType(*sent));
    }
    // Given both, the player travels.
    const Npc npc = wolfFixture();
    // Given both a player and an NPC, the player's record is packed; given only the NPC, its
    // record is.
    EXPECT_EQ(nestedType(AesAddEntityMsg(&ann, &npc, 2)), PlayerProtectedRecordType);
    EXPECT_EQ(nestedType(AesAddEntityMsg(nullptr, &npc, 2)), NpcRecordType);
}

TEST(AddEntity, owningNothingPacksAnEmptyRecordThatNoReaderTakes) {
    const AesAddEntityMsg none(nullptr, nullptr, 0);
    // An empty nested record is its 16-byte header alone, all zero, so the payload is the zero id
    // and 32 hex zeros.
    EXPECT_EQ(payloadHex(none), "00000000" + std::string(32, '0'));
    BinaryData packed = none.pack();
    AesAddEntityMsg got;
    // unpack refuses it, so a message built with no creature cannot be read back.
    EXPECT_FALSE(got.unpack(packed));
}

TEST(AddEntity, copiesOutliveTheirSourceAndKeepTheNpcsClass) {
    // createNpc(64) builds an NPC whose class reports isMiningRock; the copy must keep that class
    // rather than become a plain Npc.
    const std::unique_ptr<Npc> rock(createNpc(64));
    rock->npcId = 77;
    auto source = std::make_unique<AesAddEntityMsg>(*rock, 0);
    const std::string sent = payloadHex(*source);
    // The copy constructor clones the held NPC: a different pointer, and a payload that survives
    // the source's destruction.
    const AesAddEntityMsg copy(*source);
    ASSERT_TRUE(copy.npc);
    EXPECT_NE(copy.npc.get(), source->npc.get());
    EXPECT_TRUE(copy.npc->isMiningRock());
    source.reset();
    EXPECT_EQ(payloadHex(copy), sent);
}

TEST(Swing, takesRefPlaceAndFacingFromTheAttackerAndCopiesItOnlyWhenAsked) {
    const Npc npc = wolfFixture();
    const Vec3d target(1, 2, 3);
    const Vec3d dashEnd(4, 5, 6);
    // plain and dashing differ only in the seventh argument, which adds the 24-byte dash
    // destination; withRecord also sets the third and last arguments and is the only one holding
    // an attacker.
    const AesSwingMsg plain(npc, 1.25f, false, 0, true, target, false, dashEnd, true, false);
    // An NPC is named by its id alone.
    EXPECT_EQ(plain.name, npc.getName());
    EXPECT_EQ(plain.entityId, static_cast<uint32_t>(npc.getId()));
    // 3.5 and 0.75 come from wolfFixture's position and facing; the attack-request test below
    // reads the same fixture.
    EXPECT_EQ(plain.position.x, 3.5);
    EXPECT_EQ(plain.facing, 0.75);
    EXPECT_FALSE(plain.attacker);
    // id, name, entity id, position, facing, duration, has-record byte,
    // flags, target; a dash adds its destination.
    const size_t plainLength = 4 + (4 + npc.getName().size()) + 4 + 24 + 8 + 4 + 1 + 1 + 24;
    EXPECT_EQ(plain.pack().size(), plainLength);
    const AesSwingMsg dashing(npc, 1.25f, false, 0, true, target, true, dashEnd, true, false);
    EXPECT_EQ(dashing.pack().size(), plainLength + 24);

    const AesSwingMsg withRecord(npc, 1.25f, true, 0, true, target, true, dashEnd, true, true);
    // The held attacker is a clone whose dynamic type is Npc.
    ASSERT_NE(dynamic_cast<Npc*>(withRecord.attacker.get()), nullptr);
    BinaryData packed = withRecord.pack();
    AesSwingMsg got;
    ASSERT_TRUE(got.unpack(packed));
    const auto* read = dynamic_cast<Npc*>(got.attacker.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->npcId, 2001u);
    // sameMsg finds the decoded message equal to the one sent, the attacker included.
    EXPECT_TRUE(sameMsg(got, withRecord));

    // Copying twice and destroying the middle copy checks that each copy owns its own attacker.
    auto source = std::make_unique<AesSwingMsg>(withRecord);
    const AesSwingMsg copy(*source);
    EXPECT_NE(copy.attacker.get(), source->attacker.get());
    source.reset();
    EXPECT_TRUE(sameMsg(copy, withRecord));
}

TEST(CastCharge, formsSetTheRefTheCasterKindAndTheRecord) {
    const Npc npc = wolfFixture();
    const AesCastChargeMsg byNpc(43, 2.5f, npc, 0);
    // An NPC caster travels by entity id, so the name stays empty.
    EXPECT_EQ(byNpc.name, "");
    EXPECT_EQ(byNpc.entityId, static_cast<uint32_t>(npc.getId()));
    EXPECT_EQ(byNpc.casterKind, AesCastChargeMsg::kNpcCaster);
    ASSERT_TRUE(byNpc.npc);
    BinaryData packed = byNpc.pack();
    AesCastChargeMsg got;
    ASSERT_TRUE(got.unpack(packed));
    ASSERT_TRUE(got.npc);
    EXPECT_FALSE(got.player);
    EXPECT_TRUE(sameMsg(got, byNpc));

    // Without a caster the payload ends with the kind.
    const AesCastChargeMsg byName(43, 2.5f, std::string("Hal"));
    EXPECT_EQ(byName.entityId, kPlayerEntityId);
    // The payload is the zero id, 43 as a u32, the name as length 3 and its bytes, an ffffffff
    // entity id word, 2.5 as an f32 (40200000), and the kind byte.
    EXPECT_EQ(payloadHex(byName), "000000002b0000000348616c" "ffffffff" "40200000" "00");
    // A bare number as the third argument gives no caster at all.
    EXPECT_EQ(AesCastChargeMsg(43, 2.5f, 1006u).casterKind, AesCastChargeMsg::kNoCaster);
    // A default message has viewer town 0xFF.
    EXPECT_EQ(AesCastChargeMsg().viewerTown, 0xFF);
}

TEST(CastCharge, aFieldThatFailsBeforeTheRecordLeavesNoCaster) {
    AesCastChargeMsg byNpc(43, 2.5f, wolfFixture(), 0);
    // A 101-character name packs, but unpack refuses it; the name comes before the nested record,
    // so no player or NPC is left behind.
    byNpc.name.assign(101, 'n');
    BinaryData packed = byNpc.pack();
    AesCastChargeMsg got;
    EXPECT_FALSE(got.unpack(packed));
    EXPECT_FALSE(got.npc);
    EXPECT_FALSE(got.player);
}

TEST(CreatureConstructors, takeTheCreaturesNamePlaceAndFacing) {
    const Npc npc = wolfFixture();
    const Vec3d dashEnd(7, 8, 9);
    // The target position is the NPC's (x 3.5, z 4.5), the dash destination is the argument, and
    // the three booleans fill dash, critical and safeMode in that order.
    const AesAttackRequestMsg attack(npc, true, dashEnd, true, false, 0.8, 900.5);
    EXPECT_EQ(attack.targetPosition.x, 3.5);
    EXPECT_EQ(attack.targetPosition.z, 4.5);
    EXPECT_TRUE(attack.dash && attack.critical && !attack.safeMode);
    EXPECT_EQ(attack.dashDestination.y, 8.0);

    const AesGreetMsg greet(npc, 1.5, 911.5);
    EXPECT_EQ(greet.name, npc.getName());
    EXPECT_EQ(greet.entityId, static_cast<uint32_t>(npc.getId()));
    EXPECT_EQ(greet.facing, 0.75f);
    EXPECT_EQ(greet.duration, 1.5);
    Player ann("Ann");
    ann.facing = 1.25f;
    const AesGreetMsg greeting(ann, 1.5, 911.5);
    EXPECT_EQ(greeting.name, "Ann");
    // A player greets with kPlayerEntityId and its own facing, not the fixture's.
    EXPECT_EQ(greeting.entityId, kPlayerEntityId);
    EXPECT_EQ(greeting.facing, 1.25f);

    const AesJoinGuildRequestMsg join(ann);
    EXPECT_EQ(join.entityName, "Ann");
    // Only the entity name is filled from the player; the other two names stay empty.
    EXPECT_EQ(join.otherName, "");
    EXPECT_EQ(join.requesterName, "");
}

TEST(PlayerConstructors, warehouseAndQuestStateComeFromThePlayer) {
    Player player("Ann");
    for (int32_t id : {7, 12, 17}) {
        player.warehouse.push_back(std::make_unique<Item>(id));
    }
    const AesWhInventoryMsg inventory(player);
    ASSERT_EQ(inventory.items.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Each warehouse item travels as its own getBinary record, in warehouse order.
        EXPECT_EQ(inventory.items[i], player.warehouse[i]->getBinary()) << i;
    }

    player.questsCompleted[1] = 2;
    player.questsPendingComplete[99] = 0x80;
    player.activeQuests = {9, 10, kFreeQuestSlot, kFreeQuestSlot, kFreeQuestSlot};
    player.questProgress = {3, 4, 0, 0, 0};
    player.dailyQuestCount = 2;
    const AesQuestsUpdateMsg update(player);
    // Five active slots, five progress values and the two maps pack to 225 payload bytes.
    EXPECT_EQ(update.pack().size(), 225u);
    // questState rebuilds the quest block from the message, which must equal the player's maps and
    // arrays.
    const QuestStateBlock block = update.questState();
    EXPECT_EQ(block.completed, player.questsCompleted);
    EXPECT_EQ(block.pending, player.questsPendingComplete);
    EXPECT_EQ(block.activeIds, player.activeQuests);
    EXPECT_EQ(block.progress, player.questProgress);
    EXPECT_EQ(block.dailyCount, 2);
}

TEST(PlayerConstructors, partyLevelsAreTheVitalsTimes255OverTheirMaximaTruncated) {
    Player ann("Ann");
    // The level is hp times 255 over max hp, truncated: for example 33 of 100 gives 84.15, sent as
    // 84.
    ann.setHp(ann.getMaxHp() / 3);
    ann.setMp(ann.getMaxMp());
    ann.setSp(0);
    const AesPartyVitalMsg vital(ann);
    EXPECT_EQ(vital.memberName, "Ann");
    EXPECT_EQ(vital.hpLevel,
              static_cast<uint8_t>(static_cast<double>(ann.getHp()) * 255.0 / ann.getMaxHp()));
    // Full mana gives 255 and zero stamina gives 0, the ends of the range.
    EXPECT_EQ(vital.mpLevel, 255);
    EXPECT_EQ(vital.spLevel, 0);
    Player bob("Bob");
    // Members are built from each player in the given order and carry the same levels as a vital
    // message.
    const AesPartyListMsg list(77, "formed", {&ann, &bob});
    ASSERT_EQ(list.members.size(), 2u);
    EXPECT_EQ(list.members[0].memberName, "Ann");
    EXPECT_EQ(list.members[0].hpLevel, vital.hpLevel);
    EXPECT_EQ(list.members[1].memberName, "Bob");
    EXPECT_EQ(list.partyId, 77u);
    const AesPartyListMsg none(0, "", {});
    // An empty party with an empty text packs to thirteen zero bytes.
    EXPECT_EQ(payloadHex(none), "00000000" "00000000" "00000000" "00");
}

TEST(PlayerConstructors, equipmentMessagesTakeTheWornPiecesAndPlaceholders) {
    Player ann("Ann");
    Armor helmet(3002);
    helmet.setEndurance(41);
    ASSERT_TRUE(ann.addToBag(helmet));
    // The helmet equipped from bag slot 0 lands in piece slot 4; slot 0 still reports the chest.
    ASSERT_TRUE(ann.equip(0));
    const AesEquipEndMsg end(ann);
    EXPECT_EQ(end.pieceEndurance[4], 41);
    EXPECT_EQ(end.pieceEndurance[0], ann.getChest().getEndurance());
    const AesEquipChangeMsg change(ann);
    EXPECT_EQ(change.name, "Ann");
    EXPECT_EQ(change.armor[4].getIdBinary(), helmet.getIdBinary());
    EXPECT_EQ(change.armor[0].getIdBinary(), ann.getChest().getIdBinary());
    // Pieces the player did not change come from getChest and getWeapon, compared by their id
    // records.
    EXPECT_EQ(change.weapon.getIdBinary(), ann.getWeapon().getIdBinary());
}

}  // namespace
