/*
 * Runs every row of the golden table as a parameterised case. A row names a class, its payload
 * bytes, the field values that are written and read, whether unpack succeeds, and optional marks.
 * SetUp fills an expected message from the row. The pack test checks that the bytes, stderr and
 * record type match, and that the value constructor rebuilds the same message. The unpack test
 * checks the result, the log, the kept list elements and the values, with and without trailing
 * bytes. Further cases check that only the low 32 bits of the type are compared and that strict
 * prefixes fail, and a final test requires a row for every built class.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/msg/ack_msgs.h"
#include "net/msg/activity_msgs.h"
#include "net/msg/admin_msgs.h"
#include "net/msg/chat_msgs.h"
#include "net/msg/combat_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/equipment_msgs.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/init_load_msg.h"
#include "net/msg/item_msgs.h"
#include "net/msg/login_msgs.h"
#include "net/msg/movement_msgs.h"
#include "net/msg/party_quest_msgs.h"
#include "net/msg/shop_msgs.h"
#include "net/msg/world_entry_msgs.h"
#include "net/msg_test_support.h"
#include "net/net_test_support.h"

namespace {

// Each class's field-values constructor, called with the values a row gives
// (taken from the object the row's fields filled in). With every value
// distinct, a parameter stored in the wrong member shows.
template <class M>
const M& as(const Msg& m) {
    // An unchecked static_cast. It is only sound because each lambda is looked up by the same
    // class name that created the object it is given.
    return static_cast<const M&>(m);
}

using Construct = std::function<std::unique_ptr<Msg>(const Msg&)>;

// Built once as a function-local static and keyed by class name. Each entry reads the members of
// the filled object and passes them to that class's value constructor, so a swapped or dropped
// parameter makes the rebuilt message differ. Classes without an entry skip this check.
const std::map<std::string, Construct>& constructors() {
    static const std::map<std::string, Construct> table = {
        {"RsaLoginInitMsg",
         [](const Msg& m) {
             const auto& e = as<RsaLoginInitMsg>(m);
             // The five values go in declaration order, and the row gives each a distinct value.
             return std::make_unique<RsaLoginInitMsg>(e.versionMajor, e.versionMinor,
                                                      e.versionPatch, e.contentDigest, e.clientKey);
         }},
        {"RsaLoginAckMsg",
         [](const Msg& m) {
             const auto& e = as<RsaLoginAckMsg>(m);
             // The port is handed over as text, and sameMsg later requires the built message to
             // equal the original. The constructor must therefore turn that text back into the
             // same port number.
             return std::make_unique<RsaLoginAckMsg>(e.sessionKey, std::to_string(e.port),
                                                     e.readyText, e.readyNumber);
         }},
        {"AesLoginInfoMsg",
         [](const Msg& m) {
             const auto& e = as<AesLoginInfoMsg>(m);
             return std::make_unique<AesLoginInfoMsg>(e.userName, e.password);
         }},
        {"RsaCreateAcctInitMsg",
         [](const Msg& m) {
             const auto& e = as<RsaCreateAcctInitMsg>(m);
             // Nine parameters, five of them strings. With distinct row values, any two strings
             // swapped in the constructor would show.
             return std::make_unique<RsaCreateAcctInitMsg>(
                 e.versionMajor, e.versionMinor, e.versionPatch, e.clientKey, e.accountName,
                 e.password, e.email, e.secretQuestion, e.secretAnswer);
         }},
        {"RsaCreateAcctInitRespMsg",
         [](const Msg& m) {
             const auto& e = as<RsaCreateAcctInitRespMsg>(m);
             return std::make_unique<RsaCreateAcctInitRespMsg>(e.success, e.text);
         }},
        {"RsaCreateAcctRobotCheckMsg",
         [](const Msg& m) {
             // A one-value constructor: only the code is taken, and every other member must match
             // what create() leaves.
             return std::make_unique<RsaCreateAcctRobotCheckMsg>(
                 as<RsaCreateAcctRobotCheckMsg>(m).code);
         }},
        {"AesLoginRespMsg",
         [](const Msg& m) {
             const auto& e = as<AesLoginRespMsg>(m);
             // The characters list is passed whole, so its element count and order must survive
             // the constructor.
             return std::make_unique<AesLoginRespMsg>(
                 e.serverVersionMajor, e.serverVersionMinor, e.serverVersionPatch, e.success,
                 e.failureText, e.noticeText, e.characters);
         }},
        {"AesGameInitMsg",
         [](const Msg& m) {
             const auto& e = as<AesGameInitMsg>(m);
             // Fourteen values, among them many numbers of similar kinds. Distinct row values are
             // what expose an out-of-order assignment here.
             return std::make_unique<AesGameInitMsg>(
                 e.timeOfDay, e.clockSpeed, e.morningStart, e.morningLength, e.eveningStart,
                 e.eveningLength, e.baseLight, e.lightAmplitude, e.rainLevel, e.wind, e.player,
                 e.dailyQuestLimit, e.interfaceValue1, e.interfaceValue2);
         }},
        {"AesOwnerUpdateMsg",
         [](const Msg& m) { return std::make_unique<AesOwnerUpdateMsg>(*as<AesOwnerUpdateMsg>(m).player); }},
        {"AesCreateCharacterMsg",
         [](const Msg& m) {
             const auto& e = as<AesCreateCharacterMsg>(m);
             return std::make_unique<AesCreateCharacterMsg>(
                 e.name, e.gender, e.skinColour, e.hairStyle, e.hairColour, e.underwearColour,
                 e.strength, e.vitality, e.dexterity, e.magic, e.intelligence, e.charisma);
         }},
        {"AesDeleteCharRequestMsg",
         [](const Msg& m) {
             return std::make_unique<AesDeleteCharRequestMsg>(as<AesDeleteCharRequestMsg>(m).name);
         }},
        {"AesLogoutMsg", [](const Msg&) { return std::make_unique<AesLogoutMsg>(); }},
        {"AesChangePasswordMsg",
         [](const Msg& m) {
             const auto& e = as<AesChangePasswordMsg>(m);
             // The current password comes first and the new one second, so a swap would show since
             // the row's values differ.
             return std::make_unique<AesChangePasswordMsg>(e.currentPassword, e.newPassword);
         }},
        {"AesStartMsg",
         [](const Msg& m) { return std::make_unique<AesStartMsg>(as<AesStartMsg>(m).name); }},
        {"AesLogoutNoticeMsg",
         [](const Msg& m) {
             return std::make_unique<AesLogoutNoticeMsg>(as<AesLogoutNoticeMsg>(m).seconds);
         }},
        {"AesChatDistributeMsg",
         [](const Msg& m) {
             const auto& e = as<AesChatDistributeMsg>(m);
             // Texts and flags are interleaved in the constructor's order. Each must land in the
             // member of the same name.
             return std::make_unique<AesChatDistributeMsg>(e.text1, e.text2, e.flag1, e.flag2,
                                                           e.text3, e.number, e.text4);
         }},
        {"AesPendingShutdownMsg",
         [](const Msg& m) {
             return std::make_unique<AesPendingShutdownMsg>(as<AesPendingShutdownMsg>(m).text);
         }},
        {"MultiClientMsg",
         [](const Msg& m) {
             const auto& e = as<MultiClientMsg>(m);
             return std::make_unique<MultiClientMsg>(e.ownName, e.otherName);
         }},
        {"AesSteamLoginMsg",
         [](const Msg& m) {
             const auto& e = as<AesSteamLoginMsg>(m);
             // The ticket is passed as its raw pointer and size taken from the ByteArray. expected
             // outlives this call, so the pointer stays valid.
             return std::make_unique<AesSteamLoginMsg>(e.ticket.data, e.ticket.size, e.steamId);
         }},
        {"InitLoadMsg",
         [](const Msg& m) {
             const auto& e = as<InitLoadMsg>(m);
             // The loaded flag comes first, then the three version parts, the text and the account
             // id.
             return std::make_unique<InitLoadMsg>(e.loaded, e.versionMajor, e.versionMinor,
                                                  e.versionPatch, e.text, e.steamId);
         }},
        {"AckIdMsg",
         [](const Msg& m) { return std::make_unique<AckIdMsg>(as<AckIdMsg>(m).ackedId); }},
        {"AesRainChangeMsg",
         [](const Msg& m) {
             const auto& e = as<AesRainChangeMsg>(m);
             return std::make_unique<AesRainChangeMsg>(e.rainLevel, e.wind);
         }},
        {"AesPingMsg",
         [](const Msg& m) {
             const auto& e = as<AesPingMsg>(m);
             return std::make_unique<AesPingMsg>(e.time, e.activityWord);
         }},
        {"AesReadyForInitMsg",
         [](const Msg& m) {
             const auto& e = as<AesReadyForInitMsg>(m);
             // The same two values that AesHandoverMsg also takes as its fifth and sixth
             // parameters.
             return std::make_unique<AesReadyForInitMsg>(e.initText, e.initNumber);
         }},
        {"AesHandoverMsg",
         [](const Msg& m) {
             const auto& e = as<AesHandoverMsg>(m);
             // Address, port and map id come first, then the notice, the init pair and the stamp.
             return std::make_unique<AesHandoverMsg>(e.serverAddress, e.serverPort, e.mapId,
                                                     e.notice, e.initText, e.initNumber,
                                                     e.handoverStamp);
         }},
        {"AesPopupMsg",
         [](const Msg& m) { return std::make_unique<AesPopupMsg>(as<AesPopupMsg>(m).text); }},
        {"AesPvpCapeMsg",
         [](const Msg& m) {
             const auto& e = as<AesPvpCapeMsg>(m);
             // Position and holder name come before the two damage values, whereas AesHeroCapeMsg
             // below starts with the damage values.
             return std::make_unique<AesPvpCapeMsg>(e.position, e.holderName, e.damageFactor,
                                                    e.damageBonus);
         }},
        {"AesHeroCapeMsg",
         [](const Msg& m) {
             const auto& e = as<AesHeroCapeMsg>(m);
             return std::make_unique<AesHeroCapeMsg>(e.damageFactor, e.damageBonus,
                                                     e.requiredKills);
         }},
        {"AesPurchaseHeroGearMsg",
         [](const Msg& m) {
             return std::make_unique<AesPurchaseHeroGearMsg>(
                 as<AesPurchaseHeroGearMsg>(m).purchase);
         }},
        {"AesReqUpgradeMsg",
         [](const Msg& m) {
             return std::make_unique<AesReqUpgradeMsg>(as<AesReqUpgradeMsg>(m).bagSlot);
         }},
        {"AesUpgradeResponseMsg",
         [](const Msg& m) {
             const auto& e = as<AesUpgradeResponseMsg>(m);
             return std::make_unique<AesUpgradeResponseMsg>(e.upgraded, e.text);
         }},

        {"AesRemoveEntityMsg",
         [](const Msg& m) {
             const auto& e = as<AesRemoveEntityMsg>(m);
             // Name and id are both given here, the form that keeps both as passed.
             return std::make_unique<AesRemoveEntityMsg>(e.name, e.entityId);
         }},
        {"AesWhoIsMsg",
         [](const Msg& m) {
             const auto& e = as<AesWhoIsMsg>(m);
             return std::make_unique<AesWhoIsMsg>(e.name, e.entityId);
         }},
        {"AesMoveRejectMsg",
         [](const Msg& m) {
             const auto& e = as<AesMoveRejectMsg>(m);
             return std::make_unique<AesMoveRejectMsg>(e.staminaFlag, e.position);
         }},
        {"AesVitalsChangeMsg",
         [](const Msg& m) {
             const auto& e = as<AesVitalsChangeMsg>(m);
             return std::make_unique<AesVitalsChangeMsg>(e.hpChange, e.mpChange, e.spChange, e.hp,
                                                         e.mp, e.sp);
         }},
        {"AesHungerMsg",
         [](const Msg& m) {
             const auto& e = as<AesHungerMsg>(m);
             return std::make_unique<AesHungerMsg>(e.hunger);
         }},
        {"AesCastChargeRequestMsg",
         [](const Msg& m) {
             const auto& e = as<AesCastChargeRequestMsg>(m);
             return std::make_unique<AesCastChargeRequestMsg>(e.spellId, e.clientTime);
         }},
        {"AesCastRequestMsg",
         [](const Msg& m) {
             const auto& e = as<AesCastRequestMsg>(m);
             return std::make_unique<AesCastRequestMsg>(e.safeMode, e.target, e.clientTime);
         }},
        {"AesCastFailedMsg",
         [](const Msg& m) {
             const auto& e = as<AesCastFailedMsg>(m);
             return std::make_unique<AesCastFailedMsg>(e.name);
         }},
        {"AesDmgMsg",
         [](const Msg& m) {
             const auto& e = as<AesDmgMsg>(m);
             // The cast picks the constructor that takes the damage report the message derives
             // from, copying that whole part at once.
             return std::make_unique<AesDmgMsg>(static_cast<const DamageReport&>(e));
         }},
        {"AesChatRequestMsg",
         [](const Msg& m) {
             const auto& e = as<AesChatRequestMsg>(m);
             // The text and the whisper target come before the four channel flags.
             return std::make_unique<AesChatRequestMsg>(e.text, e.whisperTarget, e.globalChannel,
                                                        e.townChannel, e.guildChannel,
                                                        e.partyChannel);
         }},
        {"AesChatMsg",
         [](const Msg& m) {
             const auto& e = as<AesChatMsg>(m);
             // Sender and receiver follow the text, and the whisper flag comes last after the four
             // channels.
             return std::make_unique<AesChatMsg>(e.text, e.sender, e.receiver, e.globalChannel,
                                                 e.townChannel, e.guildChannel, e.partyChannel,
                                                 e.whisper);
         }},
        {"AesRepVoteMsg",
         [](const Msg& m) {
             const auto& e = as<AesRepVoteMsg>(m);
             return std::make_unique<AesRepVoteMsg>(e.name, e.vote);
         }},
        {"AesRepResponseMsg",
         [](const Msg& m) {
             const auto& e = as<AesRepResponseMsg>(m);
             return std::make_unique<AesRepResponseMsg>(e.accepted, e.waitSeconds);
         }},
        {"AesSetPfMsg",
         [](const Msg& m) {
             const auto& e = as<AesSetPfMsg>(m);
             return std::make_unique<AesSetPfMsg>(e.text);
         }},
        {"AesGetPfMsg",
         [](const Msg& m) {
             const auto& e = as<AesGetPfMsg>(m);
             return std::make_unique<AesGetPfMsg>(e.text);
         }},
        {"AesPfResponseMsg",
         [](const Msg& m) {
             const auto& e = as<AesPfResponseMsg>(m);
             return std::make_unique<AesPfResponseMsg>(e.name, e.pf);
         }},
        {"AesCheckRepResponseMsg",
         [](const Msg& m) {
             const auto& e = as<AesCheckRepResponseMsg>(m);
             return std::make_unique<AesCheckRepResponseMsg>(e.reputation);
         }},
        {"AesRepChangedMsg",
         [](const Msg& m) {
             const auto& e = as<AesRepChangedMsg>(m);
             return std::make_unique<AesRepChangedMsg>(e.increased);
         }},
        {"AesCheckForPlayerMsg",
         [](const Msg& m) {
             const auto& e = as<AesCheckForPlayerMsg>(m);
             return std::make_unique<AesCheckForPlayerMsg>(e.text);
         }},
        {"AesPlayerConnectedMsg",
         [](const Msg& m) {
             const auto& e = as<AesPlayerConnectedMsg>(m);
             return std::make_unique<AesPlayerConnectedMsg>(e.text);
         }},
        {"AesSkillChangedMsg",
         [](const Msg& m) {
             const auto& e = as<AesSkillChangedMsg>(m);
             return std::make_unique<AesSkillChangedMsg>(e.skill, e.value);
         }},
        {"AesSkillDownChangedMsg",
         [](const Msg& m) {
             const auto& e = as<AesSkillDownChangedMsg>(m);
             return std::make_unique<AesSkillDownChangedMsg>(e.skill);
         }},
        {"AesSkillDownRequestMsg",
         [](const Msg& m) {
             const auto& e = as<AesSkillDownRequestMsg>(m);
             return std::make_unique<AesSkillDownRequestMsg>(e.skill);
         }},
        {"AesRestatRequestMsg",
         [](const Msg& m) {
             const auto& e = as<AesRestatRequestMsg>(m);
             // Here intelligence comes before magic, while AesCreateCharacterMsg above takes magic
             // first; with distinct values a mixed-up order shows.
             return std::make_unique<AesRestatRequestMsg>(e.strength, e.vitality, e.dexterity,
                                                          e.intelligence, e.magic, e.charisma);
         }},
        {"AesRestatMsg",
         [](const Msg& m) {
             const auto& e = as<AesRestatMsg>(m);
             return std::make_unique<AesRestatMsg>(e.strength, e.vitality, e.dexterity,
                                                   e.intelligence, e.magic, e.charisma);
         }},
        {"AesRequestEquipMsg",
         [](const Msg& m) {
             const auto& e = as<AesRequestEquipMsg>(m);
             return std::make_unique<AesRequestEquipMsg>(e.bagSlot);
         }},
        {"AesEquipMsg",
         [](const Msg& m) {
             const auto& e = as<AesEquipMsg>(m);
             return std::make_unique<AesEquipMsg>(e.bagSlot);
         }},
        {"AesUnequipMsg",
         [](const Msg& m) {
             const auto& e = as<AesUnequipMsg>(m);
             return std::make_unique<AesUnequipMsg>(e.equipSlot);
         }},
        {"AesPickUpRequestMsg",
         [](const Msg& m) {
             const auto& e = as<AesPickUpRequestMsg>(m);
             return std::make_unique<AesPickUpRequestMsg>(e.clientTime);
         }},
        {"AesPlayerPickedUpMsg",
         [](const Msg& m) {
             const auto& e = as<AesPlayerPickedUpMsg>(m);
             return std::make_unique<AesPlayerPickedUpMsg>(e.playerName);
         }},
        {"AesPickUpResponseMsg",
         [](const Msg& m) {
             const auto& e = as<AesPickUpResponseMsg>(m);
             // Two flags and then the text; with distinct values, failed and itemGone swapped
             // would show.
             return std::make_unique<AesPickUpResponseMsg>(e.failed, e.itemGone, e.text);
         }},
        {"AesExpMsg",
         [](const Msg& m) {
             const auto& e = as<AesExpMsg>(m);
             return std::make_unique<AesExpMsg>(e.experience);
         }},
        {"AesConsumeResponseMsg",
         [](const Msg& m) {
             const auto& e = as<AesConsumeResponseMsg>(m);
             return std::make_unique<AesConsumeResponseMsg>(e.bagSlot, e.used, e.itemName,
                                                            e.reason);
         }},
        {"AesPgpMsg",
         [](const Msg& m) {
             const auto& e = as<AesPgpMsg>(m);
             return std::make_unique<AesPgpMsg>(e.seconds);
         }},
        {"AesShopListRequestMsg",
         [](const Msg& m) {
             const auto& e = as<AesShopListRequestMsg>(m);
             // Four kinds, then the client time.
             return std::make_unique<AesShopListRequestMsg>(e.kind1, e.kind2, e.kind3, e.kind4,
                                                            e.clientTime);
         }},
        {"AesShopListMsg",
         [](const Msg& m) {
             const auto& e = as<AesShopListMsg>(m);
             // The list of entries is passed whole; its bound of 1000 entries is tested in the
             // generic field tests.
             return std::make_unique<AesShopListMsg>(e.entries);
         }},
        {"AesPurchaseResponseMsg",
         [](const Msg& m) {
             const auto& e = as<AesPurchaseResponseMsg>(m);
             return std::make_unique<AesPurchaseResponseMsg>(e.succeeded, e.text);
         }},
        {"AesRepairRequestMsg",
         [](const Msg& m) {
             const auto& e = as<AesRepairRequestMsg>(m);
             return std::make_unique<AesRepairRequestMsg>(e.all, e.bagSlot, e.clientTime);
         }},
        {"AesRepairResponseMsg",
         [](const Msg& m) {
             const auto& e = as<AesRepairResponseMsg>(m);
             return std::make_unique<AesRepairResponseMsg>(e.repaired);
         }},
        {"AesSellRequestMsg",
         [](const Msg& m) {
             const auto& e = as<AesSellRequestMsg>(m);
             // The list of bag slots is passed whole; its bound of 50 is tested in the generic
             // field tests.
             return std::make_unique<AesSellRequestMsg>(e.bagSlots, e.clientTime);
         }},
        {"AesSellResponseMsg",
         [](const Msg& m) {
             const auto& e = as<AesSellResponseMsg>(m);
             return std::make_unique<AesSellResponseMsg>(e.texts);
         }},
        {"AesWhTransactionMsg",
         [](const Msg& m) {
             const auto& e = as<AesWhTransactionMsg>(m);
             // The warehouse index, the bag slot and the amount are integers next to one another,
             // so a swap needs distinct row values to show.
             return std::make_unique<AesWhTransactionMsg>(e.warehouseIndex, e.bagSlot, e.amount,
                                                          e.clientTime);
         }},
        {"AesSpellListMsg",
         [](const Msg& m) {
             const auto& e = as<AesSpellListMsg>(m);
             return std::make_unique<AesSpellListMsg>(e.spellIds);
         }},
        {"AesSpellRequestMsg",
         [](const Msg& m) {
             const auto& e = as<AesSpellRequestMsg>(m);
             return std::make_unique<AesSpellRequestMsg>(e.spellId, e.clientTime);
         }},
        {"AesSpellResponseMsg",
         [](const Msg& m) {
             const auto& e = as<AesSpellResponseMsg>(m);
             return std::make_unique<AesSpellResponseMsg>(e.spellId);
         }},
        {"AesCitizenshipRequestMsg",
         [](const Msg& m) {
             const auto& e = as<AesCitizenshipRequestMsg>(m);
             return std::make_unique<AesCitizenshipRequestMsg>(e.town);
         }},
        {"AesCitizenshipResponseMsg",
         [](const Msg& m) {
             const auto& e = as<AesCitizenshipResponseMsg>(m);
             return std::make_unique<AesCitizenshipResponseMsg>(e.playerName, e.town);
         }},
        {"AesCreateGuildMsg",
         [](const Msg& m) {
             const auto& e = as<AesCreateGuildMsg>(m);
             return std::make_unique<AesCreateGuildMsg>(e.guildName, e.playerName);
         }},
        {"AesCreateGuildRespMsg",
         [](const Msg& m) {
             const auto& e = as<AesCreateGuildRespMsg>(m);
             // The guild name, then the player name, the result and the reason.
             return std::make_unique<AesCreateGuildRespMsg>(e.guildName, e.playerName, e.created,
                                                            e.reason);
         }},
        {"AesDisbandGuildMsg",
         [](const Msg& m) {
             const auto& e = as<AesDisbandGuildMsg>(m);
             return std::make_unique<AesDisbandGuildMsg>(e.guildName);
         }},
        {"AesJoinGuildResponseMsg",
         [](const Msg& m) {
             const auto& e = as<AesJoinGuildResponseMsg>(m);
             return std::make_unique<AesJoinGuildResponseMsg>(e.guildName, e.playerName, e.accepted,
                                                              e.reason);
         }},
        {"AesKickGuildMemberMsg",
         [](const Msg& m) {
             const auto& e = as<AesKickGuildMemberMsg>(m);
             return std::make_unique<AesKickGuildMemberMsg>(e.guildName, e.memberName);
         }},
        {"AesGetGuildMembersMsg",
         [](const Msg& m) {
             const auto& e = as<AesGetGuildMembersMsg>(m);
             return std::make_unique<AesGetGuildMembersMsg>(e.guildName, e.playerName);
         }},
        {"AesCritChangeMsg",
         [](const Msg& m) {
             const auto& e = as<AesCritChangeMsg>(m);
             return std::make_unique<AesCritChangeMsg>(e.criticalAttacks);
         }},
        {"AesSummonCmdMsg",
         [](const Msg& m) {
             const auto& e = as<AesSummonCmdMsg>(m);
             // Five flags in order, then the target name; a single flag moved shows as a mismatch.
             return std::make_unique<AesSummonCmdMsg>(e.free, e.follow, e.hold, e.target, e.kill,
                                                      e.targetName);
         }},
        {"AesReviveMsg",
         [](const Msg& m) {
             const auto& e = as<AesReviveMsg>(m);
             return std::make_unique<AesReviveMsg>(e.accept);
         }},
        {"AesPlayerKillMsg",
         [](const Msg& m) {
             const auto& e = as<AesPlayerKillMsg>(m);
             return std::make_unique<AesPlayerKillMsg>(e.victimName, e.killFlag);
         }},
        {"AesFootstepMsg",
         [](const Msg& m) {
             const auto& e = as<AesFootstepMsg>(m);
             return std::make_unique<AesFootstepMsg>(e.from, e.to, e.duration);
         }},
        {"AesTeleportRequestMsg",
         [](const Msg& m) {
             const auto& e = as<AesTeleportRequestMsg>(m);
             // The two members are cast to int16_t, the constructor's parameter type. The
             // constructor keeps the low bits, as the narrowing test shows for 70000 and -1, so
             // the rebuilt fields equal the stored ones.
             return std::make_unique<AesTeleportRequestMsg>(
                 e.number1, static_cast<int16_t>(e.number2), static_cast<int16_t>(e.number3));
         }},
        {"AesAdminUnlockMsg",
         [](const Msg& m) {
             const auto& e = as<AesAdminUnlockMsg>(m);
             return std::make_unique<AesAdminUnlockMsg>(e.targetId);
         }},
        {"AesAdminMsg",
         [](const Msg& m) {
             const auto& e = as<AesAdminMsg>(m);
             return std::make_unique<AesAdminMsg>(e.hp, e.mp, e.sp, e.invisible, e.critical);
         }},
        {"AesAdminCreateMsg",
         [](const Msg& m) {
             const auto& e = as<AesAdminCreateMsg>(m);
             // The stored values are already narrowed, so passing them back through the narrowing
             // constructor leaves them unchanged.
             return std::make_unique<AesAdminCreateMsg>(e.number1, e.number2, e.number3, e.number4,
                                                        e.number5, e.number6, e.number7, e.number8);
         }},
        {"AesAdminTrackMsg",
         [](const Msg& m) {
             const auto& e = as<AesAdminTrackMsg>(m);
             return std::make_unique<AesAdminTrackMsg>(e.playerName);
         }},
        {"AesPartyMsg",
         [](const Msg& m) {
             const auto& e = as<AesPartyMsg>(m);
             return std::make_unique<AesPartyMsg>(e.invite, e.accept, e.withdraw, e.kick,
                                                  e.playerName);
         }},
        {"AesQuestRequestMsg",
         [](const Msg& m) {
             const auto& e = as<AesQuestRequestMsg>(m);
             // The quest id, then three flags and the reward choice.
             return std::make_unique<AesQuestRequestMsg>(e.questId, e.accept, e.takeRewards,
                                                         e.abandon, e.rewardChoice);
         }},
    };
    // Returned by reference to the static, so every lookup shares one table.
    return table;
}

// The log without the lines of the player's record reader, which names a
// record type it does not know on its own (tested with the reader); the
// rest is what the message layer prints.
std::string messageLines(const std::string& log) {
    // rfind with position 0 only matches at the start, so this keeps each line that does not begin
    // with the prefix and restores its newline.
    std::string kept;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Player error, unknown binary ", 0) != 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

// Every row of the golden table, checked against the C++ field lists.
class GoldenTable : public ::testing::TestWithParam<GoldenRow> {
protected:
    // Resolves the row's class and decodes its payload. payloadBytes gives nothing when the row
    // refers to a world record with no fixture. expected is then filled from the row's written
    // values.
    void SetUp() override {
        const GoldenRow& row = GetParam();
        cls = msgClassNamed(row.className);
        ASSERT_NE(cls, nullptr) << row.className << " is not built";
        const auto bytes = payloadBytes(row.payload);
        ASSERT_TRUE(bytes) << "a world record without a fixture in " << row.payload;
        payload = *bytes;
        expected = cls->create();
        std::string error;
        // The bytes of a failing row may carry a record its class cannot
        // hold (a weapon where armour belongs): then only unpack is checked.
        if (!setFields(*expected, cls->fields(), row.fields, &error)) {
            // A failed fill is only allowed on rows that are expected to fail and are marked
            // unpack-only.
            ASSERT_TRUE(!row.ok && row.has("unpack-only")) << error;
        }
    }

    // The message read from the payload, and whether it read.
    std::unique_ptr<Msg> unpacked(const Bytes& bytes, bool* ok) const {
        // The record carries the class's own type, so only the payload bytes decide the result.
        auto msg = cls->create();
        BinaryData record(cls->type, bytes.size(), bytes.data());
        *ok = msg->unpack(record);
        return msg;
    }

    // "FIELD:N[+M]": the list holds N + M elements, the first N those given.
    void expectKept(const Msg& got, const std::string& kept) const {
        // The mark "members:2+1" gives name members, n 2 and more 1: the read list must hold 3
        // elements, and the first 2 must equal the given ones. stoul stops at '+', so n parses
        // without cutting the string there.
        const size_t colon = kept.find(':');
        const size_t plus = kept.find('+');
        const std::string name = kept.substr(0, colon);
        const size_t n = std::stoul(kept.substr(colon + 1));
        const size_t more = plus == std::string::npos ? 0 : std::stoul(kept.substr(plus + 1));
        const MsgField* f = findField(cls->fields(), name);
        ASSERT_TRUE(f != nullptr && f->kind == FieldKind::List) << name;
        void* gotList = f->at(static_cast<Msg*>(const_cast<Msg*>(&got)));
        void* givenList = f->at(static_cast<Msg*>(expected.get()));
        ASSERT_EQ(f->list->size(gotList), n + more) << got;
        ASSERT_GE(f->list->size(givenList), n);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_TRUE(
                fieldsEqual(f->list->at(gotList, i), f->list->at(givenList, i), f->subFields()))
                << name << " #" << i;
        }
    }

    // Filled in SetUp for each row; payload is the decoded golden bytes.
    const MsgClass* cls = nullptr;
    Bytes payload;
    std::unique_ptr<Msg> expected;
};

TEST_P(GoldenTable, packWritesTheGoldenBytesFromTheFieldsAndTheConstructor) {
    const GoldenRow& row = GetParam();
    if (row.has("unpack-only")) {
        return;  // these bytes are not what pack writes
    }
    // The captured stderr must be exactly the row's pack-stderr mark plus a newline, or empty when
    // there is no mark.
    testing::internal::CaptureStderr();
    const BinaryData packed = expected->pack();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              row.mark("pack-stderr") ? *row.mark("pack-stderr") + "\n" : "");
    const auto packType = row.mark("pack-type");
    // A pack-type mark says pack writes a type other than the class's own. Without it the class's
    // type is expected.
    EXPECT_EQ(packed.getType(), packType ? std::stoul(*packType) : cls->type);
    EXPECT_EQ(toHex(payloadOf(packed)), toHex(payload)) << row.payload;
    // Msg::id goes on the wire only where the field list carries it.
    if (findField(cls->fields(), "id") == nullptr) {
        // A nonzero id set on a copy must leave the payload unchanged when the field list has no
        // id.
        auto stamped = cls->copy(*expected);
        stamped->id = 12345;
        EXPECT_EQ(payloadOf(stamped->pack()), payload);
    }
    const auto ctor = constructors().find(row.className);
    // Rows with a pack-type mark skip the constructor check.
    if (ctor != constructors().end() && !packType) {
        const auto built = ctor->second(*expected);
        // A constructor must leave id at 0. It is then copied from expected, so sameMsg compares
        // only the other fields.
        EXPECT_EQ(built->id, 0u);
        built->id = expected->id;
        EXPECT_TRUE(sameMsg(*built, *expected)) << *built << "\n" << *expected;
    }
}

TEST_P(GoldenTable, unpackGivesTheRowsResultAndValuesAlsoWithTrailingBytes) {
    const GoldenRow& row = GetParam();
    std::string error;
    // expected is refilled from the row's read values, which can differ from those written.
    ASSERT_TRUE(setFields(*expected, cls->fields(), row.read, &error)) << error;
    testing::internal::CaptureStderr();
    bool ok = false;
    const auto got = unpacked(payload, &ok);
    // The record reader's own lines are dropped before comparing, so only the message layer's
    // output counts.
    const std::string log = messageLines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(ok, row.ok) << *got;
    EXPECT_EQ(log, row.mark("stderr") ? *row.mark("stderr") + "\n" : "");
    // A kept mark is checked even on failing rows, to show which list elements were read before
    // the failure.
    if (const auto kept = row.mark("kept")) {
        expectKept(*got, *kept);
    }
    if (!row.ok) {
        return;
    }
    EXPECT_TRUE(sameMsg(*got, *expected)) << *got << "\n" << *expected;
    // id is read only where the field list carries it. Otherwise it must stay at the 0 that
    // create() gives.
    EXPECT_EQ(got->id, findField(cls->fields(), "id") != nullptr ? expected->id : 0u);

    Bytes longer = payload;
    // Three extra bytes after the payload must be ignored, and the message must still read to the
    // same values.
    longer.insert(longer.end(), {0xA5, 0x5A, 0x00});
    const auto again = unpacked(longer, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(sameMsg(*again, *expected)) << *again;
}

TEST_P(GoldenTable, onlyTheLow32BitsOfTheTypeAreCompared) {
    const GoldenRow& row = GetParam();
    auto msg = cls->create();
    const auto before = cls->copy(*msg);
    // The first wrong type is NAK, or ACK when the class itself is NAK, so it always differs from
    // the class's type. 0 and type + 1 follow.
    for (uint64_t other : {uint64_t{cls->type == TYPE_NAK ? TYPE_ACK : TYPE_NAK}, uint64_t{0},
                           uint64_t{cls->type} + 1}) {
        BinaryData record = recordWithType(other, payload);
        EXPECT_FALSE(msg->unpack(record)) << other;
        // A wrong type must fail before any payload byte is read and must leave the message as
        // create() left it.
        EXPECT_EQ(record.getReadPos(), BinaryData::kHeaderSize);
        EXPECT_TRUE(sameMsg(*msg, *before)) << "the message changed on type " << other;
    }
    // Bit 32 set above the class's type must be ignored, so the result must equal the row's.
    BinaryData high = recordWithType(uint64_t{1} << 32 | cls->type, payload);
    testing::internal::CaptureStderr();
    EXPECT_EQ(msg->unpack(high), row.ok);
    // The output is captured only to keep the log quiet; it is discarded.
    testing::internal::GetCapturedStderr();
}

TEST_P(GoldenTable, everyStrictPrefixFails) {
    const GoldenRow& row = GetParam();
    if (!row.ok) {
        return;  // the whole payload fails already
    }
    // Without the prefix-ok-from mark, readsFrom is the payload size, so every strict prefix must
    // fail. With the mark 10 and a 14-byte payload, prefixes of 10 to 13 bytes must read.
    const auto okFrom = row.mark("prefix-ok-from");
    const size_t readsFrom = okFrom ? std::stoul(*okFrom) : payload.size();
    testing::internal::CaptureStderr();
    for (size_t n = 0; n < payload.size(); ++n) {
        bool ok = false;
        unpacked(Bytes(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(n)), &ok);
        EXPECT_EQ(ok, n >= readsFrom) << "prefix of " << n << " bytes";
    }
    testing::internal::GetCapturedStderr();
}

// Each row's label becomes its test name.
INSTANTIATE_TEST_SUITE_P(Messages, GoldenTable, ::testing::ValuesIn(loadGoldenRows()),
                         [](const auto& row) { return row.param.label(); });

// Besides requiring a row for each built class, more than 40 rows are required, so a truncated
// table file is caught.
TEST(GoldenTableFile, holdsACaseForEveryBuiltClass) {
    const auto rows = loadGoldenRows();
    ASSERT_GT(rows.size(), 40u);
    for (const MsgClass& c : msgClasses()) {
        bool found = false;
        for (const GoldenRow& row : rows) {
            found = found || row.className == c.name;
        }
        EXPECT_TRUE(found) << c.name;
    }
}

}  // namespace
