/*
 * Keeps one compile-time table of every message class, sorted by type number, and answers every
 * type lookup with a binary search over it. Each entry carries the type, the name, a factory for a
 * default object, a copier and the field list, all built from the message class itself by classOf.
 * createMsg, sameMsg and the stream operator all start from msgClassOf. A type missing from the
 * table therefore cannot be created, never compares equal and prints only as its number. A
 * static_assert checks the sort order, so a misplaced entry stops the build instead of breaking
 * lookups.
 */
#include "net/msg/msg_factory.h"

#include <algorithm>
#include <ostream>

#include "net/msg/ack_msgs.h"
#include "net/msg/activity_msgs.h"
#include "net/msg/admin_msgs.h"
#include "net/msg/chat_msgs.h"
#include "net/msg/combat_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/equipment_msgs.h"
#include "net/msg/ground_info_msg.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/init_load_msg.h"
#include "net/msg/item_msgs.h"
#include "net/msg/login_msgs.h"
#include "net/msg/movement_msgs.h"
#include "net/msg/party_quest_msgs.h"
#include "net/msg/shop_msgs.h"
#include "net/msg/world_entry_msgs.h"

namespace {

// Builds the entry for message class M from its kType and its static fields function. The
// static_assert forces msgClassName to run at compile time, so a type number with no name fails
// the build. The copier casts the given Msg to M, so it must only be called with a message whose
// class is M.
template <class M>
constexpr MsgClass classOf() {
    static_assert(msgClassName(M::kType) != nullptr, "a message class has a type number");
    return {M::kType, msgClassName(M::kType),
            []() -> std::unique_ptr<Msg> { return std::make_unique<M>(); },
            [](const Msg& msg) -> std::unique_ptr<Msg> {
                return std::make_unique<M>(static_cast<const M&>(msg));
            },
            &M::fields};
}

// Each new class goes in at the place its type number takes. The binary search in msgClassOf
// relies on this order, and the check below enforces it.
constexpr MsgClass kClasses[] = {
    classOf<RsaLoginInitMsg>(),
    classOf<RsaLoginAckMsg>(),
    classOf<AesLoginInfoMsg>(),
    classOf<AckMsg>(),
    classOf<NakMsg>(),
    classOf<RsaCreateAcctInitMsg>(),
    classOf<RsaCreateAcctInitRespMsg>(),
    classOf<RsaCreateAcctRobotCheckMsg>(),
    classOf<AesLoginRespMsg>(),
    classOf<AesCreateCharacterMsg>(),
    classOf<AesDeleteCharRequestMsg>(),
    classOf<AesLogoutMsg>(),
    classOf<AesChangePasswordMsg>(),
    classOf<AesStartMsg>(),
    classOf<AesForceLogoutMsg>(),
    classOf<AesLogoutNoticeMsg>(),
    classOf<AesGameInitMsg>(),
    classOf<AesRainChangeMsg>(),
    classOf<AesPingMsg>(),
    classOf<AckIdMsg>(),
    classOf<AesWalkMsg>(),
    classOf<AesRunMsg>(),
    classOf<AesAddEntityMsg>(),
    classOf<AesRemoveEntityMsg>(),
    classOf<AesStopMovementMsg>(),
    classOf<AesBattleModeMsg>(),
    classOf<AesWhoIsMsg>(),
    classOf<AesSwingMsg>(),
    classOf<AesAttackRequestMsg>(),
    classOf<AesVitalsChangeMsg>(),
    classOf<AesHungerMsg>(),
    classOf<AesMoveRejectMsg>(),
    classOf<AesLogoutRequestMsg>(),
    classOf<AesStopLogoutRequestMsg>(),
    classOf<AesLogoutStoppedMsg>(),
    classOf<AesChatRequestMsg>(),
    classOf<AesChatMsg>(),
    classOf<AesRepVoteMsg>(),
    classOf<AesRepResponseMsg>(),
    classOf<AesChatDistributeMsg>(),
    classOf<AesSetPfMsg>(),
    classOf<AesGetPfMsg>(),
    classOf<AesPfResponseMsg>(),
    classOf<AesCheckRepMsg>(),
    classOf<AesCheckRepResponseMsg>(),
    classOf<AesRepChangedMsg>(),
    classOf<AesCheckForPlayerMsg>(),
    classOf<AesPlayerConnectedMsg>(),
    classOf<AesSkillChangedMsg>(),
    classOf<AesSkillDownChangedMsg>(),
    classOf<AesSkillDownRequestMsg>(),
    classOf<AesCastChargeRequestMsg>(),
    classOf<AesCastChargeMsg>(),
    classOf<AesCastRequestMsg>(),
    classOf<AesCastMsg>(),
    classOf<AesCastFailedMsg>(),
    classOf<AesDmgMsg>(),
    classOf<AesEffectChangeMsg>(),
    classOf<AesWhInventoryMsg>(),
    classOf<AesRestatRequestMsg>(),
    classOf<AesRestatMsg>(),
    classOf<AesEquipEndMsg>(),
    classOf<AesEquipChangeMsg>(),
    classOf<AesRequestEquipMsg>(),
    classOf<AesEquipMsg>(),
    classOf<AesUnequipMsg>(),
    classOf<AesRequestOwnerUpdateMsg>(),
    classOf<AesOwnerUpdateMsg>(),
    classOf<AesDropRequestMsg>(),
    classOf<AesPickUpRequestMsg>(),
    classOf<AesGroundInfoMsg>(),
    classOf<AesPlayerPickedUpMsg>(),
    classOf<AesPickUpResponseMsg>(),
    classOf<AesReadyForInitMsg>(),
    classOf<AesTradeRequestMsg>(),
    classOf<AesTradeStatusMsg>(),
    classOf<AesGiveMsg>(),
    classOf<AesExpMsg>(),
    classOf<AesConsumeRequestMsg>(),
    classOf<AesConsumeResponseMsg>(),
    classOf<AesPgpMsg>(),
    classOf<AesShopListRequestMsg>(),
    classOf<AesShopListMsg>(),
    classOf<AesPurchaseRequestMsg>(),
    classOf<AesPurchaseResponseMsg>(),
    classOf<AesRepairRequestMsg>(),
    classOf<AesRepairResponseMsg>(),
    classOf<AesSellRequestMsg>(),
    classOf<AesSellResponseMsg>(),
    classOf<AesWhTransactionMsg>(),
    classOf<AesSpellListMsg>(),
    classOf<AesSpellRequestMsg>(),
    classOf<AesSpellResponseMsg>(),
    classOf<AesCitizenshipRequestMsg>(),
    classOf<AesCitizenshipResponseMsg>(),
    classOf<AesCreateGuildMsg>(),
    classOf<AesCreateGuildRespMsg>(),
    classOf<AesDisbandGuildMsg>(),
    classOf<AesJoinGuildRequestMsg>(),
    classOf<AesJoinGuildResponseMsg>(),
    classOf<AesKickGuildMemberMsg>(),
    classOf<AesGetGuildMembersMsg>(),
    classOf<AesGuildMembersMsg>(),
    classOf<AesGreetMsg>(),
    classOf<AesDropItemMsg>(),
    classOf<AesCritChangeMsg>(),
    classOf<AesManuMsg>(),
    classOf<AesAlchemyMsg>(),
    classOf<AesFishingMsg>(),
    classOf<AesSummonCmdMsg>(),
    classOf<AesReviveMsg>(),
    classOf<AesPlayerKillMsg>(),
    classOf<AesPendingShutdownMsg>(),
    classOf<AesSpecialUseMsg>(),
    classOf<AesFootstepMsg>(),
    classOf<AesTeleportRequestMsg>(),
    classOf<AesPretendMsg>(),
    classOf<AesRecallFromDeathMsg>(),
    classOf<MultiClientMsg>(),
    classOf<AesAdminUnlockMsg>(),
    classOf<AesAdminMsg>(),
    classOf<AesHandoverMsg>(),
    classOf<AesAdminCreateMsg>(),
    classOf<AesAdminKickMsg>(),
    classOf<AesAdminBanMsg>(),
    classOf<AesAdminNameChangeMsg>(),
    classOf<AesPartyMsg>(),
    classOf<AesPartyListMsg>(),
    classOf<AesAdminTrackMsg>(),
    classOf<AesPartyVitalMsg>(),
    classOf<AesSteamLoginMsg>(),
    classOf<InitLoadMsg>(),
    classOf<AesQuestListMsg>(),
    classOf<AesQuestRequestMsg>(),
    classOf<AesQuestsUpdateMsg>(),
    classOf<AesPopupMsg>(),
    classOf<AesPvpCapeMsg>(),
    classOf<AesHeroCapeMsg>(),
    classOf<AesPurchaseHeroGearMsg>(),
    classOf<AesReqUpgradeMsg>(),
    classOf<AesUpgradeResponseMsg>(),
};

// The comparison is strict, so a duplicate fails as well as an inversion: types 12 then 12, or 12
// then 9, both give false.
constexpr bool ascending() {
    for (size_t i = 1; i < std::size(kClasses); ++i) {
        if (kClasses[i - 1].type >= kClasses[i].type) {
            return false;
        }
    }
    return true;
}
static_assert(ascending(), "classes listed once each, by type number");

}  // namespace

// lower_bound gives the first entry whose type is not below the one asked for, so only an exact
// hit counts. With neighbouring entries 40 and 42, asking for 41 lands on 42 and returns null.
// Asking past the last entry lands on the end and also returns null.
const MsgClass* msgClassOf(uint32_t type) {
    const auto* it = std::lower_bound(std::begin(kClasses), std::end(kClasses), type,
                                      [](const MsgClass& c, uint32_t t) { return c.type < t; });
    return it != std::end(kClasses) && it->type == type ? it : nullptr;
}

// Unknown types give null rather than an object, so callers must check before unpacking.
std::unique_ptr<Msg> createMsg(uint32_t type) {
    const MsgClass* c = msgClassOf(type);
    return c != nullptr ? c->create() : nullptr;
}

std::span<const MsgClass> msgClasses() {
    return kClasses;
}

// The field list of a's class serves for both messages, which holds only because the types are
// checked equal first. A type with no class is never equal, not even to the same object.
bool sameMsg(const Msg& a, const Msg& b) {
    const MsgClass* c = msgClassOf(a.getType());
    return c != nullptr && a.getType() == b.getType() &&
           fieldsEqual(static_cast<const void*>(&a), static_cast<const void*>(&b), c->fields());
}

// Unknown types still print, as their bare number, so any received message can be logged.
std::ostream& operator<<(std::ostream& out, const Msg& msg) {
    const MsgClass* c = msgClassOf(msg.getType());
    if (c == nullptr) {
        return out << "Msg{type=" << msg.getType() << '}';
    }
    // Fields follow as space-separated name=value pairs, and printFields hides the masked ones.
    out << c->name << '{';
    printFields(out, static_cast<const void*>(&msg), c->fields());
    return out << '}';
}
