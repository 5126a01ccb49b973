/*
 * Gives the party and quest messages their wire form as constant field tables, one per message,
 * each returned by that message's fields(). Packing, unpacking, comparing and printing all walk
 * the same table. The element tables kMember and kQuestRecord each describe one list entry and sit
 * under a list field. The flag tables list named bools from bit 0 up. Two helpers turn vitals into
 * party levels from 0 to 255.
 */
#include "net/msg/party_quest_msgs.h"

#include <algorithm>

#include "net/msg/field_builders.h"

namespace {

using namespace field;

// The array order is the bit order: invite is bit 0, accept bit 1, withdraw bit 2 and kick bit 3,
// so reordering these entries changes the wire.
constexpr FlagBit kPartySteps[] = {
    bit<&AesPartyMsg::invite>("invite"),
    bit<&AesPartyMsg::accept>("accept"),
    bit<&AesPartyMsg::withdraw>("withdraw"),
    bit<&AesPartyMsg::kick>("kick"),
};
constexpr MsgField kParty[] = {
    id(),
    flags("flags", NumberType::U8, kPartySteps),
    text<&AesPartyMsg::playerName>("playerName"),
};

constexpr MsgField kMember[] = {
    text<&PartyMember::memberName>("memberName"),
    u8<&PartyMember::hpLevel>("hpLevel"),
    u8<&PartyMember::mpLevel>("mpLevel"),
    u8<&PartyMember::spLevel>("spLevel"),
};
// The member count travels in one byte, any value from 0 to 255 is accepted, and each member is
// read as the four kMember fields.
constexpr MsgField kPartyList[] = {
    id(),
    u32<&AesPartyListMsg::partyId>("partyId"),
    text<&AesPartyListMsg::text>("text"),
    list<&AesPartyListMsg::members>("members", NumberType::U8, 0, 255, kMember),
};

using Vital = AesPartyVitalMsg;
// These members belong to the PartyMember base, and Vital names the message as the owner type they
// are reached through.
constexpr MsgField kPartyVital[] = {
    id(),
    text<&PartyMember::memberName, Vital>("memberName"),
    u8<&PartyMember::hpLevel, Vital>("hpLevel"),
    u8<&PartyMember::mpLevel, Vital>("mpLevel"),
    u8<&PartyMember::spLevel, Vital>("spLevel"),
};

constexpr MsgField kQuestRecord[] = {recordElement("quest")};
// The u32 count has no cap below its width, but the list grows by one record per element read, so
// a large count that is cut short fails without allocating for it.
constexpr MsgField kQuestList[] = {
    id(),
    list<&AesQuestListMsg::quests>("quests", NumberType::U32, 0, 0xFFFFFFFF, kQuestRecord),
};

constexpr FlagBit kQuestSteps[] = {
    bit<&AesQuestRequestMsg::accept>("accept"),
    bit<&AesQuestRequestMsg::takeRewards>("takeRewards"),
    bit<&AesQuestRequestMsg::abandon>("abandon"),
};
constexpr MsgField kQuestRequest[] = {
    id(),
    u32<&AesQuestRequestMsg::questId>("questId"),
    flags("flags", NumberType::U8, kQuestSteps),
    u8<&AesQuestRequestMsg::rewardChoice>("rewardChoice"),
};

using Update = AesQuestsUpdateMsg;
constexpr MsgField kQuestSets[] = {
    array<&Update::completedQuests>("completedQuests", NumberType::U8),
    array<&Update::pendingQuests>("pendingQuests", NumberType::U8),
};
constexpr MsgField kQuestSlots[] = {
    array<&Update::activeQuestIds>("activeQuestIds", NumberType::U16),
    array<&Update::activeQuestProgress>("activeQuestProgress", NumberType::U16),
};
// The two sets travel byte by byte in turn (completed[0], pending[0], completed[1], and so on),
// then the five slots as id and progress pairs, then the daily count.
constexpr MsgField kQuestsUpdate[] = {
    id(),
    interleaved("questSets", kQuestSets),
    interleaved("questSlots", kQuestSlots),
    u8<&Update::dailyQuestCount>("dailyQuestCount"),
};

}  // namespace

uint8_t partyVitalLevel(double current, double maximum) {
    // Because the test is negated, a NaN maximum also gives 0.
    if (!(maximum > 0)) {
        return 0;
    }
    // For example, 50 of 200 gives 63.75, truncated to 63, and 300 of 200 gives 382.5, capped at
    // 255; a negative or NaN level fails the >= 0 test and gives 0.
    const double level = current * 255 / maximum;
    return level >= 0 ? static_cast<uint8_t>(std::min(level, 255.0)) : 0;
}

FieldList AesPartyMsg::fields() {
    return kParty;
}

namespace {

// For example, 30 of 40 gives 191.25, truncated to 191, and a maximum of 0 gives 0 without
// dividing.
uint8_t vitalLevel(uint32_t value, uint32_t maximum) {
    return maximum == 0 ? 0 : static_cast<uint8_t>(static_cast<double>(value) * 255.0 / maximum);
}

}  // namespace

PartyMember partyMemberOf(const Player& player) {
    return {player.getName(), vitalLevel(player.getHp(), player.getMaxHp()),
            vitalLevel(player.getMp(), player.getMaxMp()),
            vitalLevel(player.getSp(), player.getMaxSp())};
}

AesPartyListMsg::AesPartyListMsg(uint32_t party, std::string line,
                                 const std::vector<const Player*>& players)
    : partyId(party), text(std::move(line)) {
    // Each pointer is dereferenced, so none may be null, and the members keep the players' order.
    for (const Player* player : players) {
        members.push_back(partyMemberOf(*player));
    }
}

FieldList AesPartyListMsg::fields() {
    return kPartyList;
}

FieldList AesPartyVitalMsg::fields() {
    return kPartyVital;
}

FieldList AesQuestListMsg::fields() {
    return kQuestList;
}

FieldList AesQuestRequestMsg::fields() {
    return kQuestRequest;
}

AesQuestsUpdateMsg::AesQuestsUpdateMsg(const Player& player)
    : completedQuests(player.questsCompleted),
      pendingQuests(player.questsPendingComplete),
      activeQuestIds(player.activeQuests),
      activeQuestProgress(player.questProgress),
      dailyQuestCount(player.dailyQuestCount) {}

QuestStateBlock AesQuestsUpdateMsg::questState() const {
    return {completedQuests, pendingQuests, activeQuestIds, activeQuestProgress, dailyQuestCount};
}

FieldList AesQuestsUpdateMsg::fields() {
    return kQuestsUpdate;
}
