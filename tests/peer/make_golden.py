#!/usr/bin/python3
"""Writes the golden table of the message layer, tests/net/golden/messages.tsv,
from the peer's own codec (messages.py), and checks every row against that
codec before writing it.

One row per case, tab-separated:
    class   case   fields   payload   result   read   marks
fields: the values packed, by their wire names, in the text form of
messages.py ("-": none). payload: the payload bytes in hex ("-": none); {@kind:name} stands for a
world record that the C++ test writes with the world model's writers on its
small fixtures. result: ok or fail, what unpack of the payload gives. read:
the fields whose values after unpack differ from those packed ("-": none).
marks ("-": none), comma-separated:
    unpack-only         the payload is not what pack writes (bytes edited,
                        or a record no object can write); only unpack is
                        checked
    prefix-ok-from=N    strict prefixes of at least N bytes unpack too
    stderr=TEXT         unpack writes this line on standard error
    kept=FIELD:N[+M]    after the failed unpack the list FIELD holds N + M
                        elements, the first N equal to those given (M: failed
                        reads the reader keeps)
    pack-type=N         pack gives a record of type N, not the class's
    pack-stderr=TEXT    pack writes this line on standard error

Also writes tests/net/golden/types.tsv: the type number and class name of
every message class.

Usage: make_golden.py [--check] [--seeds DIR]
  --check      compare with the committed files instead of writing them;
               exits 1 and shows the first difference when they differ
  --seeds DIR  also write each readable payload as a seed of the message
               fuzz target: one byte of type, then the payload; payloads
               with world records are left to the C++ fixtures (msg_tests,
               FuzzSeeds), which write the real records
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import messages as m  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABLE = os.path.join(ROOT, "tests", "net", "golden", "messages.tsv")
TYPES_TABLE = os.path.join(ROOT, "tests", "net", "golden", "types.tsv")

# Fixed keys: an AES key record (a u64 length of 32, then the bytes 1 to 32)
# and a 2048-bit public key record (a u32 DER length, then the DER).
AES_KEY = m.Rec(11, struct.pack(">Q", 32) + bytes(range(1, 33)))
DER = bytes.fromhex("30820122300d06092a864886f70d01010105000382010f003082010a0282010100c2d06f32e5f8b2913b82ca5f0143ff1ff31c4f528d77b8e22cb14731b5251742a3de3b63fc320f8115876620e9f8353b32ca2528e9e20abcd70e63d6e04814755145c050900bfc4e205d46e332bbfa67e46260e05720b1c57d47ef4ccb77cb2e505c497fc083429f0f25dda1ab1fa75c3dfe216fdd2c97edc1748a54f7f86e0331d0398da12da9303b8759dcb5b1a5bf0f008ff88a458e1d4ba1eb54ed0f4d936bf2c0c1eb342d730f0e2f9422955963a1110b3656b19b6577c20b68e9a0b4e6b109a8e2e37ace75481fdaf89b7b651060588a34ecc47c8f402dd76260f8c627b8cb0ff45abd8fb7be23e2c48c5128b34e7584de4560d81c1d93b6bcbca1c4790203010001")
PUBLIC_KEY = m.Rec(10, struct.pack(">I", len(DER)) + DER)
DIGEST = bytes(range(0xA0, 0xC0))

ANN = m.Placeholder("owner51", "ann")
BOB = m.Placeholder("owner51", "bob")
NPC_RECORD = m.Rec(86)

# Creatures as their records: a player seen from its own town (118) and
# from another (15), its full record (16), and an NPC (86).
ANN_TOWN = m.Placeholder("player118", "ann")
ANN_SEEN = m.Placeholder("player15", "ann")
ANN_FULL = m.Placeholder("full16", "ann")
WOLF = m.Placeholder("npc86", "wolf")
# Worn pieces: the seven armour slots (the placeholder piece of an empty
# slot travels like any other) and a weapon.
ARMOR = [m.Placeholder("armor22", n) for n in
         ("chest", "hauberk", "legs", "feet", "helmet", "noShield", "cape")]
FEMALE_CHEST = m.Placeholder("armor22", "femaleChest")
SWORD = m.Placeholder("weapon38", "sword")
NO_WEAPON = m.Placeholder("weapon38", "hand")

# Item and quest records the messages hold whole: short records (u16 id,
# u8 count, u16 endurance), id-only records (u16 id) and a quest record.
POTIONS = m.Rec(52, bytes.fromhex("00070500 01".replace(" ", "")))
ARROWS = m.Rec(52, bytes.fromhex("000c3200 01".replace(" ", "")))
GOLD = m.Rec(53, bytes.fromhex("00a4640001"))
HELMET = m.Rec(54, bytes.fromhex("0011010050"))
BLADE = m.Rec(62, bytes.fromhex("0022010078"))
POTION_ID = m.Rec(18, bytes.fromhex("0007"))
BLADE_ID = m.Rec(38, bytes.fromhex("0022"))
QUEST_A = m.Rec(206, bytes.fromhex("0009000000034f6e65"))
QUEST_B = m.Rec(206, bytes.fromhex("000a000000034f7477"))
EMPTY = m.Rec(0)


def game_main_values():
    """The game messages' cases with every field distinct and non-default."""
    return {
        "AesWalkMsg": dict(id=41, name="Ann", entityId=7, destination=(10.5, 3.0, 20.25),
                           clientTime=812.5),
        "AesRunMsg": dict(id=42, name="Bob", entityId=8, destination=(-4.25, 1.0, 9.5),
                          clientTime=813.25),
        "AesAddEntityMsg": dict(id=43, entity=ANN_TOWN),
        "AesRemoveEntityMsg": dict(id=44, name="Cid", entityId=1001),
        "AesStopMovementMsg": dict(id=45, name="Dee", entityId=1002, facing=1.5),
        "AesBattleModeMsg": dict(id=46, name="Eve", entityId=1003, battleMode=1),
        "AesWhoIsMsg": dict(id=47, name="Fay", entityId=1004),
        "AesMoveRejectMsg": dict(id=48, staminaFlag=3, position=(-0.5, 2.0, 7.75)),
        "AesSwingMsg": dict(id=49, name="Gus", entityId=1005, position=(12.5, 0.25, -3.0),
                            facing=0.75, duration=1.25, hasRecord=True, record=ANN_TOWN,
                            arrowUsed=True, dash=True, critical=True, fire=True,
                            target=(13.5, 0.5, -2.0), dashDestination=(14.5, 0.75, -1.0)),
        "AesAttackRequestMsg": dict(id=50, targetPosition=(22.5, 0.0, 33.25), dash=True,
                                    critical=True, safeMode=True,
                                    dashDestination=(21.5, 1.5, 32.25), duration=0.8,
                                    clientTime=900.125),
        "AesVitalsChangeMsg": dict(id=51, hpChange=-12, mpChange=7, spChange=-3, hp=250,
                                   mp=140, sp=90),
        "AesHungerMsg": dict(id=52, hunger=73),
        "AesCastChargeRequestMsg": dict(id=53, spellId=42, clientTime=901.5),
        "AesCastChargeMsg": dict(id=54, spellId=43, name="Hal", entityId=1006, chargeTime=2.5,
                                 casterKind=1, player=ANN_TOWN),
        "AesCastRequestMsg": dict(id=55, safeMode=1, target=(5.5, 0.5, 6.5), clientTime=902.75),
        "AesCastMsg": dict(id=56, name="Ivy", entityId=1007, spellId=44,
                           **{"from": (7.0, 0.5, 8.5)}, to=(8.0, 1.0, 9.0), groundSeconds=6.5,
                           facing=2.25),
        "AesCastFailedMsg": dict(id=57, name="Jon"),
        "AesDmgMsg": dict(id=58, name="Kim", entityId=1008, amount=321, knockedBack=True,
                          fatal=True, knockBackX=-12, knockBackZ=34, facing=3.5, chestHit=True,
                          hauberkHit=True, legsHit=True, feetHit=True, helmetHit=True,
                          shieldHit=True, capeHit=True, weaponHit=True, spellInterrupted=True),
        "AesEffectChangeMsg": dict(id=59, name="Lou", entityId=1009, seconds=12.5, effect=19,
                                   text="Ann"),
        "AesChatRequestMsg": dict(id=60, text="hello all", whisperTarget="Bob",
                                  globalChannel=True, townChannel=True, guildChannel=True,
                                  partyChannel=True),
        "AesChatMsg": dict(id=61, text="hi there", sender="Ann", receiver="Bob",
                           globalChannel=True, townChannel=True, guildChannel=True,
                           partyChannel=True, whisper=True),
        "AesRepVoteMsg": dict(id=62, name="Mia", vote=1),
        "AesRepResponseMsg": dict(id=63, accepted=1, waitSeconds=600.5),
        "AesSetPfMsg": dict(id=64, text="likes fishing"),
        "AesGetPfMsg": dict(id=65, text="Ned"),
        "AesPfResponseMsg": dict(id=66, name="Ned", pf="a quiet smith"),
        "AesCheckRepMsg": dict(id=67),
        "AesCheckRepResponseMsg": dict(id=68, reputation=1234),
        "AesRepChangedMsg": dict(id=69, increased=1),
        "AesCheckForPlayerMsg": dict(id=70, text="Oli"),
        "AesPlayerConnectedMsg": dict(id=71, text="Pam"),
        "AesSkillChangedMsg": dict(id=72, skill=26, value=99),
        "AesSkillDownChangedMsg": dict(id=73, skill=25),
        "AesSkillDownRequestMsg": dict(id=74, skill=24),
        "AesWhInventoryMsg": dict(id=75, items=[POTIONS, GOLD, HELMET]),
        "AesRestatRequestMsg": dict(id=76, strength=21, vitality=22, dexterity=23,
                                    intelligence=24, magic=25, charisma=26),
        "AesRestatMsg": dict(id=77, strength=31, vitality=32, dexterity=33, intelligence=34,
                             magic=35, charisma=36),
        "AesEquipEndMsg": dict(id=78, pieceEndurance=[101, 102, 103, 104, 105, 106, 107, 108]),
        "AesEquipChangeMsg": dict(id=79, name="Quin", **dict(zip(m.ARMOR_SLOTS, ARMOR)),
                                  weapon=SWORD),
        "AesRequestEquipMsg": dict(id=80, bagSlot=11),
        "AesEquipMsg": dict(id=81, bagSlot=12),
        "AesUnequipMsg": dict(id=82, equipSlot=3),
        "AesRequestOwnerUpdateMsg": dict(id=83),
        "AesOwnerUpdateMsg": dict(id=84, player=ANN),
        "AesDropRequestMsg": dict(id=85, bagSlot=13, item=ARROWS),
        "AesPickUpRequestMsg": dict(id=86, clientTime=903.5),
        "AesGroundInfoMsg": dict(id=87, minX=5, minZ=7, maxX=6, maxZ=8, cellCount=4,
                                 cellRecords=[POTION_ID, EMPTY, EMPTY, BLADE_ID],
                                 cellEffects=[0x0501, 0, 0x0302, 0]),
        "AesPlayerPickedUpMsg": dict(id=88, playerName="Rex"),
        "AesPickUpResponseMsg": dict(id=89, failed=True, itemGone=True, text="too far"),
        "AesTradeRequestMsg": dict(id=90, request=True, accept=True, cancel=True, addItem=True,
                                   partnerName="Sam", bagSlot=14, item=POTIONS),
        "AesTradeStatusMsg": dict(id=91, leftAccepted=True, rightAccepted=True, closed=False,
                                  leftName="Ann", rightName="Bob", leftItems=[POTIONS, GOLD],
                                  rightItems=[BLADE]),
        "AesGiveMsg": dict(id=92, recipientName="Tia", bagSlot=15, item=GOLD),
        "AesExpMsg": dict(id=93, experience=123456789012),
        "AesConsumeRequestMsg": dict(id=94, bagSlot=16, item=POTIONS, target=(40.5, 0.0, -8.25),
                                     otherBagSlot=17, clientTime=904.25),
        "AesConsumeResponseMsg": dict(id=95, bagSlot=18, used=False, itemName="Potion",
                                      reason="not now"),
        "AesPgpMsg": dict(id=96, seconds=300.5),
        "AesDropItemMsg": dict(id=97, item=POTION_ID, position=(11.5, 0.0, 12.75)),
        "AesShopListRequestMsg": dict(id=98, kind1=True, kind2=True, kind3=True, kind4=True,
                                      clientTime=905.5),
        "AesShopListMsg": dict(id=99, entries=[[0, 7], [1, 17], [2, 34]]),
        "AesPurchaseRequestMsg": dict(id=100, itemKind=1, itemId=17, count=3, female=True,
                                      clientTime=906.5),
        "AesPurchaseResponseMsg": dict(id=101, succeeded=True, text="Purchased 3"),
        "AesRepairRequestMsg": dict(id=102, all=True, bagSlot=19, clientTime=907.5),
        "AesRepairResponseMsg": dict(id=103, repaired=True),
        "AesSellRequestMsg": dict(id=104, bagSlots=[20, 21, 22], clientTime=908.5),
        "AesSellResponseMsg": dict(id=105, texts=["Sold Potion", "Sold Helmet"]),
        "AesWhTransactionMsg": dict(id=106, warehouseIndex=99, bagSlot=23, amount=5000000000,
                                    clientTime=909.5),
        "AesSpellListMsg": dict(id=107, spellIds=[1, 42, 120]),
        "AesSpellRequestMsg": dict(id=108, spellId=42, clientTime=910.5),
        "AesSpellResponseMsg": dict(id=109, spellId=43),
        "AesCitizenshipRequestMsg": dict(id=110, town=2),
        "AesCitizenshipResponseMsg": dict(id=111, playerName="Uma", town=9),
        "AesCreateGuildMsg": dict(id=112, guildName="Ember", playerName="Vic"),
        "AesCreateGuildRespMsg": dict(id=113, guildName="Quill", playerName="Wes", created=True,
                                      reason="taken"),
        "AesDisbandGuildMsg": dict(id=114, guildName="Ember"),
        "AesJoinGuildRequestMsg": dict(id=115, entityName="Xia", otherName="Yan",
                                       requesterName="Zed"),
        "AesJoinGuildResponseMsg": dict(id=116, guildName="Quill", playerName="Abe",
                                        accepted=True, reason="welcome"),
        "AesKickGuildMemberMsg": dict(id=117, guildName="Ember", memberName="Bea"),
        "AesGetGuildMembersMsg": dict(id=118, guildName="Quill", playerName="Cal"),
        "AesGuildMembersMsg": dict(id=119, guildName="Ember", memberNames=["Ann", "Bob", "Cid"]),
        "AesGreetMsg": dict(id=120, name="Dan", entityId=1010, facing=4.5, duration=1.5,
                            clientTime=911.5),
        "AesCritChangeMsg": dict(id=121, criticalAttacks=6),
        "AesManuMsg": dict(id=122, start=True, created=True, male=True, recipeId=82,
                           gemBagSlot=24, clientTime=912.5, text="no gem"),
        "AesAlchemyMsg": dict(id=123, start=True, created=True, recipeId=23, clientTime=913.5,
                              text="no herbs"),
        "AesFishingMsg": dict(id=124, start=True, spot=(50.5, 0.0, 60.25), extraWait=4,
                              clientTime=914.5, text="caught a trout"),
        "AesSummonCmdMsg": dict(id=125, target=True, free=False, follow=False, hold=False,
                                kill=False, targetName="Wolf"),
        "AesReviveMsg": dict(id=126, accept=True),
        "AesPlayerKillMsg": dict(id=127, victimName="Eli", killFlag=True),
        "AesSpecialUseMsg": dict(id=128, playerName="Flo", activeSeconds=300),
        "AesFootstepMsg": dict(id=129, **{"from": (1.5, 0.0, 2.5)}, to=(3.5, 0.0, 4.5),
                               duration=2.25),
        "AesTeleportRequestMsg": dict(id=130, number1=4464, number2=65531, number3=12),
        "AesPretendMsg": dict(id=131, pretending=True, failed=True, tileX=-7, tileZ=300,
                              clientTime=915.5),
        "AesRecallFromDeathMsg": dict(id=132),
        "AesAdminUnlockMsg": dict(id=133, targetId=9876543210),
        "AesAdminMsg": dict(id=134, hp=True, mp=True, sp=True, invisible=True, critical=True),
        "AesAdminCreateMsg": dict(id=135, number1=0x0102030405060708, number2=9, number3=0x0A0B,
                                  number4=12, number5=13.5, number6=14, number7=15.25,
                                  number8=16),
        "AesAdminKickMsg": dict(id=136, playerName="Gil", detail="d1", resultText="Kicked Gil"),
        "AesAdminBanMsg": dict(id=137, playerName="Hap", ban=True, detail="d2",
                               resultText="Banned Hap"),
        "AesAdminNameChangeMsg": dict(id=138, oldName="Ida", newName="Ivo", detail="d3",
                                      resultText="Renamed"),
        "AesAdminTrackMsg": dict(id=139, playerName="Jay"),
        "AesPartyMsg": dict(id=140, invite=True, accept=True, withdraw=True, kick=True,
                            playerName="Kai"),
        "AesPartyListMsg": dict(id=141, partyId=77, text="Party formed",
                                members=[["Ann", 255, 128, 63], ["Bob", 10, 20, 30]]),
        "AesPartyVitalMsg": dict(id=142, memberName="Lea", hpLevel=200, mpLevel=100,
                                 spLevel=50),
        "AesQuestListMsg": dict(id=143, quests=[QUEST_A, QUEST_B]),
        "AesQuestRequestMsg": dict(id=144, questId=9, accept=True, takeRewards=True,
                                   abandon=True, rewardChoice=4),
        "AesQuestsUpdateMsg": dict(id=145, completedQuests=bytes(range(1, 101)),
                                   pendingQuests=bytes(range(101, 201)),
                                   activeQuestIds=[9, 10, 11, 12, 0xFFFF],
                                   activeQuestProgress=[1, 2, 3, 4, 0], dailyQuestCount=3),
    }


def main_values():
    """Per class, a case in which every field holds a distinct value that no
    default has."""
    return {
        "RsaLoginInitMsg": dict(versionMajor=2, versionMinor=6, versionPatch=7,
                                contentDigest=DIGEST, clientKey=PUBLIC_KEY),
        "RsaLoginAckMsg": dict(sessionKey=AES_KEY, port=11016, readyText="ready-7",
                               readyNumber=4242),
        "AesLoginInfoMsg": dict(userName="ann", password="s3cret!"),
        "RsaCreateAcctInitMsg": dict(versionMajor=2, versionMinor=6, versionPatch=7,
                                     clientKey=PUBLIC_KEY, accountName="annacct",
                                     password="pw-1", email="ann@example.org",
                                     secretQuestion="first pet?", secretAnswer="rex"),
        "RsaCreateAcctInitRespMsg": dict(success=True, text="check your e-mail"),
        "RsaCreateAcctRobotCheckMsg": dict(code="A1B2C3"),
        "AesLoginRespMsg": dict(serverVersionMajor=3, serverVersionMinor=1,
                                serverVersionPatch=4, success=True, failureText="fail-text",
                                noticeText="Maintenance at 5", characters=[ANN, BOB]),
        "AesCreateCharacterMsg": dict(name="Ann", gender=1, skinColour=3, hairStyle=4,
                                      hairColour=5, underwearColour=6, strength=11,
                                      vitality=12, dexterity=13, magic=14, intelligence=15,
                                      charisma=16),
        "AesDeleteCharRequestMsg": dict(name="Bob"),
        "AesLogoutMsg": dict(),
        "AesChangePasswordMsg": dict(currentPassword="old-pw", newPassword="new-pw"),
        "AesStartMsg": dict(name="Ann"),
        "AesForceLogoutMsg": dict(id=77),
        "AesLogoutNoticeMsg": dict(id=12, seconds=30.0),
        "AesChatDistributeMsg": dict(id=99, text1="t1", text2="t2", flag1=1, flag2=2,
                                     text3="t3", number=123456, text4="t4"),
        "AesPendingShutdownMsg": dict(id=5, text="Servers restart in 5 minutes"),
        "MultiClientMsg": dict(ownName="Ann", otherName="Bob"),
        "AesSteamLoginMsg": dict(ticket=bytes(range(0x40, 0x58)), steamId=76561197960265728),
        "InitLoadMsg": dict(versionMajor=2, versionMinor=6, versionPatch=7, text="GAME OVER",
                            loaded=True, steamId=76561197960265729),
        "AckMsg": dict(text="created"),
        "NakMsg": dict(id=7, text="already logged in"),
        "AckIdMsg": dict(ackedId=7),
        "AesGameInitMsg": dict(id=14, timeOfDay=43200.5, clockSpeed=12.0, morningStart=5,
                               morningLength=2, eveningStart=19, eveningLength=3,
                               dailyQuestLimit=4, interfaceValue1=8, interfaceValue2=9,
                               baseLight=0.25, lightAmplitude=0.625, rainLevel=0.5,
                               wind=(1.5, -0.75, 2.0), player=ANN),
        "AesRainChangeMsg": dict(id=21, rainLevel=0.75, wind=(0.1, -2.5, 3.75)),
        "AesPingMsg": dict(time=1234.5, activityWord=0x0123456789ABCDEF),
        "AesLogoutRequestMsg": dict(id=31),
        "AesStopLogoutRequestMsg": dict(id=32),
        "AesLogoutStoppedMsg": dict(id=33),
        "AesReadyForInitMsg": dict(id=1, initText="ready-7", initNumber=4242),
        "AesHandoverMsg": dict(id=8, serverAddress="127.0.0.1", serverPort=11015, mapId=12,
                               notice="Welcome to town", initText="init-3", initNumber=77,
                               handoverStamp=1024.25),
        "AesPopupMsg": dict(id=4, text="Hello"),
        "AesPvpCapeMsg": dict(id=9, position=(100.5, 0.0, -42.25), holderName="Ann",
                              damageFactor=1.5, damageBonus=12),
        "AesHeroCapeMsg": dict(id=10, damageFactor=2.25, damageBonus=30, requiredKills=500),
        "AesPurchaseHeroGearMsg": dict(id=11, purchase=True),
        "AesReqUpgradeMsg": dict(id=12, bagSlot=17),
        "AesUpgradeResponseMsg": dict(id=13, upgraded=True, text="Upgraded!"),
    }


class Case:
    def __init__(self, cls, name, values, result="ok", edit=None, read=None, marks=()):
        self.cls, self.name, self.values, self.result = cls, name, values, result
        self.edit, self.read, self.marks = edit, dict(read or {}), list(marks)
        if edit is not None:
            self.marks.insert(0, "unpack-only")


def with_(base, **changes):
    values = dict(base)
    values.update(changes)
    return values


def set_byte(offset_from_end, value):
    def edit(payload):
        b = bytearray(payload)
        b[len(b) - offset_from_end] = value
        return bytes(b)
    return edit


def cut(n):
    return lambda payload: payload[:-n]


def append(extra):
    return lambda payload: payload + extra


def set_field(field, chunk):
    """Replaces the bytes one field wrote; usable around world records."""
    def edit(writer):
        writer.replace(field, chunk)
    edit.on_writer = True
    return edit


def be16(n):
    return struct.pack(">H", n)


def record_list_bytes(records):
    return b"".join(r.encode() for r in records)


def game_cases():
    main = game_main_values()
    out = [Case(cls, "main", values) for cls, values in main.items()]
    walk, swing, attack = main["AesWalkMsg"], main["AesSwingMsg"], main["AesAttackRequestMsg"]
    dmg, trade, status = main["AesDmgMsg"], main["AesTradeRequestMsg"], main["AesTradeStatusMsg"]
    consumed, ground = main["AesConsumeResponseMsg"], main["AesGroundInfoMsg"]
    swing_plain = with_(swing, hasRecord=False, record=EMPTY, dash=False,
                        dashDestination=(0.0, 0.0, 0.0))
    out += [
        # Movement: the client's own requests carry an empty name.
        Case("AesWalkMsg", "own", with_(walk, id=0, name="", entityId=m.PLAYER_ID)),
        Case("AesRunMsg", "own", with_(main["AesRunMsg"], name="", entityId=m.PLAYER_ID)),
        Case("AesStopMovementMsg", "own",
             with_(main["AesStopMovementMsg"], name="", entityId=m.PLAYER_ID)),
        Case("AesBattleModeMsg", "own",
             with_(main["AesBattleModeMsg"], name="", entityId=m.PLAYER_ID, battleMode=0)),
        Case("AesMoveRejectMsg", "minusHalf", with_(main["AesMoveRejectMsg"], staminaFlag=0)),
        Case("AesAddEntityMsg", "npc86", dict(id=43, entity=WOLF)),
        Case("AesAddEntityMsg", "player15", dict(id=43, entity=ANN_SEEN)),
        # Records that a receiver takes but no add-entity message writes: it
        # sends a player as 118 or 15.
        Case("AesAddEntityMsg", "owner51", dict(id=43, entity=ANN), edit=lambda p: p),
        Case("AesAddEntityMsg", "full16", dict(id=43, entity=ANN_FULL), edit=lambda p: p),
        Case("AesAddEntityMsg", "itemRecord", dict(id=43, entity=HELMET), "fail",
             edit=lambda p: p),
        # Combat: the swing's record and dash are optional parts.
        Case("AesSwingMsg", "noRecordNoDash", swing_plain),
        Case("AesSwingMsg", "noRecordDash",
             with_(swing_plain, dash=True, dashDestination=swing["dashDestination"])),
        Case("AesSwingMsg", "npcRecord", with_(swing, record=WOLF)),
        Case("AesSwingMsg", "hasRecord2", swing, edit=set_field("hasRecord", b"\x02")),
        Case("AesSwingMsg", "itemRecord", with_(swing, record=HELMET), "fail",
             edit=lambda p: p),
        Case("AesAttackRequestMsg", "noDash",
             with_(attack, dash=False, dashDestination=(0.0, 0.0, 0.0))),
        Case("AesDmgMsg", "amount675", with_(dmg, amount=675)),
        Case("AesDmgMsg", "amount1000", with_(dmg, amount=1000), read=dict(amount=675)),
        Case("AesDmgMsg", "amount70000", with_(dmg, amount=70000), read=dict(amount=675)),
        Case("AesDmgMsg", "weaponAndInterrupt",
             with_(dmg, chestHit=False, hauberkHit=False, legsHit=False, feetHit=False,
                   helmetHit=False, shieldHit=False, capeHit=False)),
        Case("AesDmgMsg", "ninthFlagOnly",
             with_(dmg, chestHit=False, hauberkHit=False, legsHit=False, feetHit=False,
                   helmetHit=False, shieldHit=False, capeHit=False, weaponHit=False)),
        Case("AesCastChargeMsg", "kind0", with_(main["AesCastChargeMsg"], casterKind=0,
                                                player=EMPTY)),
        Case("AesCastChargeMsg", "kind2Npc", with_(main["AesCastChargeMsg"], casterKind=2,
                                                   player=EMPTY, npc=WOLF)),
        Case("AesCastChargeMsg", "kind1Npc", with_(main["AesCastChargeMsg"], player=WOLF),
             "fail", edit=lambda p: p),
        Case("AesCastChargeMsg", "kind2Player", with_(main["AesCastChargeMsg"], casterKind=2,
                                                      player=EMPTY, npc=ANN_TOWN),
             "fail", edit=lambda p: p),
        Case("AesCastChargeMsg", "kind1Seen", with_(main["AesCastChargeMsg"], player=ANN_SEEN)),
        Case("AesCastRequestMsg", "vec123", with_(main["AesCastRequestMsg"],
                                                  target=(1.0, 2.0, 3.0))),
        # Chat and reputation.
        Case("AesChatRequestMsg", "local", with_(main["AesChatRequestMsg"], whisperTarget="",
                                                 globalChannel=False, townChannel=False,
                                                 guildChannel=False, partyChannel=False)),
        Case("AesChatRequestMsg", "party", with_(main["AesChatRequestMsg"], whisperTarget="",
                                                 globalChannel=False, townChannel=False,
                                                 guildChannel=False)),
        Case("AesChatMsg", "whisper", with_(main["AesChatMsg"], globalChannel=False,
                                            townChannel=False, guildChannel=False,
                                            partyChannel=False)),
        Case("AesChatMsg", "text101", with_(main["AesChatMsg"], text="c" * 101), "fail"),
        Case("AesCheckRepResponseMsg", "minus5", dict(id=68, reputation=-5)),
        # Equipment and the warehouse.
        Case("AesWhInventoryMsg", "empty", dict(id=75, items=[])),
        Case("AesWhInventoryMsg", "items256", dict(id=75, items=[POTIONS] * 256),
             read=dict(items=[])),
        Case("AesWhInventoryMsg", "countBeyondPayload", main["AesWhInventoryMsg"], "fail",
             edit=set_field("items", b"\x05" + record_list_bytes(main["AesWhInventoryMsg"]
                                                                 ["items"])),
             marks=["kept=items:3+2"]),
        Case("AesUnequipMsg", "slot8", dict(id=82, equipSlot=8)),
        Case("AesEquipChangeMsg", "femaleBareHanded",
             with_(main["AesEquipChangeMsg"], chest=FEMALE_CHEST, weapon=NO_WEAPON)),
        Case("AesEquipChangeMsg", "weaponAsArmor",
             with_(main["AesEquipChangeMsg"], cape=SWORD), "fail", edit=lambda p: p),
        Case("AesEquipEndMsg", "allBroken", dict(id=78, pieceEndurance=[0] * 8)),
        # Trades, gifts, experience and consumption.
        Case("AesTradeRequestMsg", "accept",
             dict(id=0, request=False, accept=True, cancel=False, addItem=False,
                  partnerName="", bagSlot=50, item=EMPTY)),
        Case("AesTradeRequestMsg", "cancel",
             dict(id=0, request=False, accept=False, cancel=True, addItem=False,
                  partnerName="", bagSlot=50, item=EMPTY)),
        Case("AesTradeRequestMsg", "request",
             with_(trade, accept=False, cancel=False)),
        Case("AesTradeRequestMsg", "offer",
             with_(trade, request=False, accept=False, cancel=False, partnerName="")),
        Case("AesTradeRequestMsg", "slot49", with_(trade, bagSlot=49)),
        Case("AesTradeRequestMsg", "slot50", with_(trade, bagSlot=50), read=dict(item=EMPTY)),
        Case("AesTradeStatusMsg", "closed",
             with_(status, leftAccepted=False, rightAccepted=False, closed=True, leftName="",
                   rightName="", text="Exchange completed"),
             read=dict(leftItems=[], rightItems=[])),
        Case("AesTradeStatusMsg", "recordCut", status, "fail",
             edit=cut(2), marks=["kept=rightItems:0"]),
        Case("AesConsumeResponseMsg", "used",
             with_(consumed, used=True, reason="unsent"), read=dict(reason="")),
        Case("AesConsumeResponseMsg", "usedWithReason",
             with_(consumed, used=True, reason=""),
             edit=append(struct.pack(">I", 6) + b"unsent")),
        Case("AesConsumeResponseMsg", "used2", with_(consumed, used=True, reason=""),
             edit=set_byte(4 + len("Potion") + 1, 2)),
        Case("AesExpMsg", "minus2", dict(id=93, experience=-2)),
        # Shops, sales and spells.
        Case("AesShopListMsg", "entries1000",
             dict(id=99, entries=[[i % 3, i] for i in range(1000)])),
        Case("AesShopListMsg", "entries1001",
             dict(id=99, entries=[[i % 3, i] for i in range(1000)]), "fail",
             edit=lambda p: p[:4] + be16(1001) + p[6:] + b"\x00\x03\xe8"),
        Case("AesSellRequestMsg", "slots12",
             dict(id=104, bagSlots=list(range(12)), clientTime=908.5),
             read=dict(bagSlots=list(range(10)))),
        Case("AesSellRequestMsg", "slots50", dict(id=104, bagSlots=list(range(50)),
                                                  clientTime=908.5),
             edit=lambda p: p[:4] + bytes([50]) + bytes(range(50)) + struct.pack(">d", 908.5)),
        Case("AesSellRequestMsg", "slots51", dict(id=104, bagSlots=list(range(51)),
                                                  clientTime=908.5), "fail",
             edit=lambda p: p[:4] + bytes([51]) + bytes(range(51)) + struct.pack(">d", 908.5)),
        Case("AesSellResponseMsg", "texts11", dict(id=105, texts=["line %d" % i
                                                                  for i in range(11)]),
             read=dict(texts=["line %d" % i for i in range(10)])),
        Case("AesShopListRequestMsg", "kind3", with_(main["AesShopListRequestMsg"], kind1=False,
                                                     kind2=False, kind4=False)),
        Case("AesPurchaseRequestMsg", "weapon", with_(main["AesPurchaseRequestMsg"], itemKind=2,
                                                      itemId=34, female=False)),
        Case("AesPurchaseRequestMsg", "female2", main["AesPurchaseRequestMsg"],
             edit=set_byte(9, 2)),
        Case("AesSpellListMsg", "empty", dict(id=107, spellIds=[])),
        # Guilds.
        Case("AesDisbandGuildMsg", "ownGuild", dict(id=0, guildName="")),
        Case("AesJoinGuildResponseMsg", "decline",
             dict(id=0, guildName="", playerName="Zed", accepted=False, reason="")),
        Case("AesJoinGuildResponseMsg", "accepted7", main["AesJoinGuildResponseMsg"],
             edit=set_byte(4 + len("welcome") + 1, 7)),
        Case("AesGuildMembersMsg", "none", dict(id=119, guildName="Ember", memberNames=[])),
        Case("AesGuildMembersMsg", "member101",
             dict(id=119, guildName="Ember", memberNames=["Ann", "m" * 101]), "fail"),
        # Crafting, fishing, summons, revival and kills.
        Case("AesSummonCmdMsg", "targetAndKill", with_(main["AesSummonCmdMsg"], kill=True),
             read=dict(kill=False)),
        Case("AesSummonCmdMsg", "none", with_(main["AesSummonCmdMsg"], target=False),
             read=dict(targetName="")),
        Case("AesSummonCmdMsg", "kill", with_(main["AesSummonCmdMsg"], target=False, kill=True,
                                              targetName=""),),
        Case("AesSummonCmdMsg", "code6", with_(main["AesSummonCmdMsg"], target=False,
                                               targetName=""),
             edit=set_byte(1, 6)),
        Case("AesReviveMsg", "accept2", main["AesReviveMsg"], edit=set_byte(1, 2)),
        Case("AesManuMsg", "startMale", with_(main["AesManuMsg"], created=False, text="")),
        Case("AesManuMsg", "finishFemale", with_(main["AesManuMsg"], start=False,
                                                 created=False, male=False, text="")),
        Case("AesPlayerKillMsg", "flag2", with_(main["AesPlayerKillMsg"], killFlag=False),
             edit=set_byte(1, 2)),
        Case("AesFishingMsg", "startBit0Only", main["AesFishingMsg"],
             edit=lambda p: p[:4] + b"\xff" + p[5:]),
        # Administrator commands.
        Case("AesAdminMsg", "invisible", dict(id=134, hp=False, mp=False, sp=False,
                                              invisible=True, critical=False)),
        Case("AesAdminBanMsg", "ban2", main["AesAdminBanMsg"],
             edit=lambda p: p[:4 + 4 + 3] + b"\x02" + p[4 + 4 + 3 + 1:]),
        # Parties and quests.
        Case("AesPartyListMsg", "none", dict(id=0, partyId=0, text="", members=[])),
        Case("AesPartyListMsg", "members255",
             dict(id=141, partyId=77, text="",
                  members=[["m%03d" % i, i, 255 - i, i // 2] for i in range(255)])),
        Case("AesPartyListMsg", "memberCut", main["AesPartyListMsg"], "fail", edit=cut(1),
             marks=["kept=members:1"]),
        Case("AesQuestsUpdateMsg", "quest9",
             dict(id=0, completedQuests=bytes([0, 2]) + bytes(98), pendingQuests=bytes(100),
                  activeQuestIds=[0xFFFF] * 5, activeQuestProgress=[0] * 5,
                  dailyQuestCount=0)),
        Case("AesQuestRequestMsg", "acceptStep",
             dict(id=0, questId=9, accept=True, takeRewards=False, abandon=False,
                  rewardChoice=255)),
        Case("AesQuestRequestMsg", "rewardsStep",
             dict(id=0, questId=9, accept=False, takeRewards=True, abandon=False,
                  rewardChoice=3)),
        Case("AesQuestListMsg", "twoOfOne", main["AesQuestListMsg"], "fail",
             edit=lambda p: p[:len(p) - len(QUEST_B.encode())], marks=["kept=quests:1"]),
        Case("AesQuestListMsg", "empty", dict(id=143, quests=[])),
        # The ground grid.
        Case("AesGroundInfoMsg", "grid3x3",
             dict(id=87, minX=0, minZ=0, maxX=2, maxZ=2, cellCount=9,
                  cellRecords=[EMPTY] * 8 + [POTION_ID],
                  cellEffects=[0] * 8 + [0x0A01])),
        Case("AesGroundInfoMsg", "zeroSeconds", with_(ground, cellEffects=[0x0003, 0, 0, 0]),
             read=dict(cellEffects=[0, 0, 0, 0])),
        Case("AesGroundInfoMsg", "singleTile",
             dict(id=87, minX=-1, minZ=4, maxX=-1, maxZ=4, cellCount=1, cellRecords=[EMPTY],
                  cellEffects=[0])),
        Case("AesGroundInfoMsg", "emptyList",
             dict(id=0, minX=32767, minZ=32767, maxX=-32768, maxZ=-32768, cellCount=0,
                  cellRecords=[], cellEffects=[]), "fail",
             marks=["stderr=error loading agim"]),
        Case("AesGroundInfoMsg", "inconsistent", with_(ground, cellCount=5), "fail",
             marks=["pack-type=0", "pack-stderr=error getting agim bin"]),
        Case("AesGroundInfoMsg", "hugeBounds", ground, "fail",
             edit=lambda p: p[:4] + bytes.fromhex("80008000" "7fff7fff") + bytes(8),
             marks=["stderr=error loading agim"]),
    ]
    for c in out:
        if c.cls in ("AesWalkMsg", "AesRunMsg", "AesMoveRejectMsg"):
            # y does not travel; a fresh message reads it as 0.
            field = "position" if c.cls == "AesMoveRejectMsg" else "destination"
            x, _, z = c.values[field]
            c.read = with_(c.read, **{field: (x, 0.0, z)})
        if c.cls == "AesMoveRejectMsg" or c.name == "main" and c.cls == "AesWalkMsg":
            c.read = {n: (float(struct.unpack(">f", struct.pack(">f", v[0]))[0]), v[1], v[2])
                      if isinstance(v, tuple) else v for n, v in c.read.items()}
        if c.cls == "AesAttackRequestMsg" and c.name == "main":
            c.read = dict(targetPosition=(22.5, 0.0, 33.25))
        if c.name == "usedWithReason":
            # Bytes after what the reader takes: its prefixes read from there.
            c.marks.append("prefix-ok-from=%d" % len(unedited_bytes(c)))
    return out


def unedited_bytes(case):
    return m.pack(case.cls, with_(case.values, **case.read)).bytes_with(stand_in)


def cases():
    main = main_values()
    out = [Case(cls, "main", values) for cls, values in main.items()]
    init = main["InitLoadMsg"]
    out += [
        Case("AesStartMsg", "name100", dict(name="n" * 100)),
        Case("AesStartMsg", "name101", dict(name="n" * 101), "fail"),
        Case("AesPopupMsg", "text1000", with_(main["AesPopupMsg"], text="p" * 1000)),
        Case("AesPopupMsg", "text1001", with_(main["AesPopupMsg"], text="p" * 1001), "fail"),
        Case("RsaLoginInitMsg", "digest0", with_(main["RsaLoginInitMsg"], contentDigest=b""),
             "fail"),
        Case("RsaLoginInitMsg", "digest33",
             with_(main["RsaLoginInitMsg"], contentDigest=DIGEST + b"\xC0"), "fail"),
        Case("AesSteamLoginMsg", "ticket5000",
             with_(main["AesSteamLoginMsg"], ticket=b"\x5A" * 5000)),
        Case("AesSteamLoginMsg", "ticket5001",
             with_(main["AesSteamLoginMsg"], ticket=b"\x5A" * 5001), "fail"),
        Case("AesSteamLoginMsg", "ticket0", with_(main["AesSteamLoginMsg"], ticket=b""), "fail"),
        Case("InitLoadMsg", "noSteamId", init, edit=cut(8),
             read=dict(steamId=0x1D01D01D01D01D)),
        Case("InitLoadMsg", "loaded2", init, edit=set_byte(9, 2), read=dict(loaded=False)),
        Case("InitLoadMsg", "loaded3", with_(init, loaded=False), edit=set_byte(9, 3),
             read=dict(loaded=True)),
        Case("RsaCreateAcctInitRespMsg", "success2", main["RsaCreateAcctInitRespMsg"],
             edit=lambda p: b"\x02" + p[1:]),
        Case("AckMsg", "empty", dict(text="")),
        Case("AesLoginRespMsg", "noCharacters",
             with_(main["AesLoginRespMsg"], characters=[])),
        Case("AesLoginRespMsg", "secondRefused",
             with_(main["AesLoginRespMsg"], characters=[ANN, NPC_RECORD, BOB]), "fail",
             edit=lambda p: p,
             # The refused player was appended before its load, and stays.
             marks=["stderr=login resp: failed to load p #1", "kept=characters:1+1"]),
        Case("AesGameInitMsg", "npcRecord", with_(main["AesGameInitMsg"], player=NPC_RECORD),
             "fail", edit=lambda p: p),
        Case("AesHandoverMsg", "port1835", with_(main["AesHandoverMsg"], serverPort=1835)),
        Case("AesUpgradeResponseMsg", "upgraded2", with_(main["AesUpgradeResponseMsg"],
                                                         upgraded=False),
             edit=set_byte(len("Upgraded!") + 5, 2)),
        Case("AesReadyForInitMsg", "emptyText", dict(id=0, initText="", initNumber=4242)),
    ]
    out += game_cases()
    for c in out:
        if c.cls == "AesRainChangeMsg":
            c.read = dict(wind=(0.10000000149011612, -2.5, 3.75))
        if c.cls == "InitLoadMsg" and c.result == "ok":
            # A Steam ID cut short reads as missing: every prefix from the
            # one without it on still reads.
            full = len(m.pack("InitLoadMsg", c.values).bytes_with(None))
            c.marks.append("prefix-ok-from=%d" % (full - 8))
    return out


def stand_in_record(placeholder):
    """The opaque record the peer's checks use for a world placeholder: its
    kind's record type around its fixture name."""
    return m.Rec(placeholder.record_type(), placeholder.name.encode())


def stand_in(placeholder):
    return stand_in_record(placeholder).encode()


def resolve(v):
    if isinstance(v, m.Placeholder):
        return stand_in_record(v)
    if isinstance(v, list):
        return [resolve(e) for e in v]
    return v


def payload_of(case):
    """The row's payload hex (world records as placeholders) and the bytes
    the peer checks (world records as stand-ins), and the packing writer."""
    w = m.pack(case.cls, case.values)
    if case.edit is None:
        return w.hex(), w.bytes_with(stand_in), w
    if getattr(case.edit, "on_writer", False):
        # Field edits keep the world placeholders in their places.
        case.edit(w)
        return w.hex(), w.bytes_with(stand_in), w
    plain = w.bytes_with(stand_in)
    edited = case.edit(plain)
    if edited == plain:
        return w.hex(), edited, w
    if any(isinstance(p, m.Placeholder) for p in w.parts):
        raise SystemExit("%s %s: cannot edit around placeholders" % (case.cls, case.name))
    return edited.hex(), edited, w


def expected_after_read(case):
    values = {n: resolve(v) for n, v in case.values.items()}
    values.update({n: resolve(v) for n, v in case.read.items()})
    return values


def is_default(v):
    return v in (0, 0.0, False, "", [], b"", (0.0, 0.0, 0.0)) or v == EMPTY


def mark_value(case, key):
    return next((k[len(key) + 1:] for k in case.marks if k.startswith(key + "=")), None)


def check(case, payload, writer):
    """The peer's codec agrees with the row: fails loudly otherwise."""
    msg = m.CLASSES[case.cls]
    where = "%s %s" % (case.cls, case.name)
    if "unpack-only" not in case.marks:
        if (writer.type, writer.lines) != (
                None if mark_value(case, "pack-type") is None else int(mark_value(case, "pack-type")),
                [x for x in [mark_value(case, "pack-stderr")] if x is not None]):
            raise SystemExit(where + ": pack gives type %r and lines %r" % (writer.type,
                                                                          writer.lines))
    lines = []
    got = m.unpack(case.cls, msg.type, payload, lines)
    if (got is not None) != (case.result == "ok"):
        raise SystemExit(where + ": unpack gives " + ("ok" if got else "fail"))
    if lines != [x for x in [mark_value(case, "stderr")] if x is not None]:
        raise SystemExit(where + ": unpack prints %r" % lines)
    if m.unpack(case.cls, msg.type | 1 << 32, payload) != got:
        raise SystemExit(where + ": a type differing above bit 31 reads otherwise")
    other = 43 if msg.type != 43 else 42
    if m.unpack(case.cls, other, payload) is not None:
        raise SystemExit(where + ": another type reads")
    if got is None:
        return
    want = expected_after_read(case)
    for n in msg.names():
        if n not in got:
            # Not on the wire (an optional part left out): the receiving
            # object keeps its default there.
            if n in want and not is_default(want[n]):
                raise SystemExit("%s: field %s is not read, wants %r" % (where, n, want[n]))
            continue
        if not m.same_values(got[n], want.get(n, got[n])) or n not in want and n != "id":
            raise SystemExit("%s: field %s reads %r, wants %r" % (where, n, got[n], want.get(n)))
    if m.unpack(case.cls, msg.type, payload + b"\xA5\x5A\x00") != got:
        raise SystemExit(where + ": trailing bytes change the result")
    ok_from = next((int(k[len("prefix-ok-from="):]) for k in case.marks
                    if k.startswith("prefix-ok-from=")), len(payload))
    for n in range(len(payload)):
        if (m.unpack(case.cls, msg.type, payload[:n], []) is not None) != (n >= ok_from):
            raise SystemExit("%s: the prefix of %d bytes reads otherwise" % (where, n))


def rows():
    out = []
    for case in cases():
        hexed, payload, writer = payload_of(case)
        check(case, payload, writer)
        read = m.format_fields(case.cls, case.read) if case.read else "-"
        out.append([case.cls, case.name, m.format_fields(case.cls, case.values) or "-",
                    hexed or "-", case.result, read, ",".join(case.marks) or "-"])
        out[-1].append(payload)
    return out


def table_text(table_rows):
    lines = ["# class\tcase\tfields\tpayload\tresult\tread\tmarks (written by"
             " tests/peer/make_golden.py)"]
    lines += ["\t".join(r[:7]) for r in table_rows]
    return "\n".join(lines) + "\n"


def types_text():
    return "".join("%d\t%s\n" % (t, c) for t, c in m.TYPES)


def compare(path, text):
    with open(path) as f:
        old = f.read()
    if old == text:
        return True
    for i, (a, b) in enumerate(zip(old.splitlines(), text.splitlines())):
        if a != b:
            print("%s:%d differs:\n  committed: %s\n  generated: %s" % (path, i + 1, a[:300],
                                                                        b[:300]))
            return False
    print("%s: %d lines committed, %d generated" % (path, len(old.splitlines()),
                                                     len(text.splitlines())))
    return False


def main(argv):
    table_rows = rows()
    outputs = [(TABLE, table_text(table_rows)), (TYPES_TABLE, types_text())]
    if "--check" in argv:
        same = all([compare(p, t) for p, t in outputs])
        print("golden tables are current" if same else
              "golden tables differ: run tests/peer/make_golden.py and review the change")
        return 0 if same else 1
    for path, text in outputs:
        with open(path, "w") as f:
            f.write(text)
    if "--seeds" in argv:
        folder = argv[argv.index("--seeds") + 1]
        os.makedirs(folder, exist_ok=True)
        for r in table_rows:
            if r[4] == "ok" and "{@" not in r[3]:
                with open(os.path.join(folder, "%s-%s" % (r[0], r[1])), "wb") as f:
                    f.write(bytes([m.CLASSES[r[0]].type]) + r[7])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
