/*
 * Holds the field tables of the guild messages. Each table starts with id(), followed by the
 * members in wire order. Each fields() returns its table, and FieldMsg derives pack, unpack and
 * equality from it. The declaration order of these tables is therefore the order the bytes go on
 * the wire.
 */
#include "net/msg/guild_msgs.h"

#include "net/msg/field_builders.h"
#include "world/entity.h"

namespace {

using namespace field;

constexpr MsgField kCreateGuild[] = {
    id(),
    text<&AesCreateGuildMsg::guildName>("guildName"),
    text<&AesCreateGuildMsg::playerName>("playerName"),
};

using CreateResp = AesCreateGuildRespMsg;
// created is one byte, and any nonzero byte reads as true.
constexpr MsgField kCreateGuildResp[] = {
    id(),
    text<&CreateResp::guildName>("guildName"),
    text<&CreateResp::playerName>("playerName"),
    boolByte<&CreateResp::created>("created", BoolRule::NonZero),
    text<&CreateResp::reason>("reason"),
};

constexpr MsgField kDisbandGuild[] = {
    id(),
    text<&AesDisbandGuildMsg::guildName>("guildName"),
};

// Three strings in this order. The Entity constructor fills only the first.
constexpr MsgField kJoinGuildRequest[] = {
    id(),
    text<&AesJoinGuildRequestMsg::entityName>("entityName"),
    text<&AesJoinGuildRequestMsg::otherName>("otherName"),
    text<&AesJoinGuildRequestMsg::requesterName>("requesterName"),
};

using JoinResp = AesJoinGuildResponseMsg;
// Laid out like the create response: names, then an accepted byte where any nonzero value reads as
// true, then the reason.
constexpr MsgField kJoinGuildResponse[] = {
    id(),
    text<&JoinResp::guildName>("guildName"),
    text<&JoinResp::playerName>("playerName"),
    boolByte<&JoinResp::accepted>("accepted", BoolRule::NonZero),
    text<&JoinResp::reason>("reason"),
};

constexpr MsgField kKickGuildMember[] = {
    id(),
    text<&AesKickGuildMemberMsg::guildName>("guildName"),
    text<&AesKickGuildMemberMsg::memberName>("memberName"),
};

constexpr MsgField kGetGuildMembers[] = {
    id(),
    text<&AesGetGuildMembersMsg::guildName>("guildName"),
    text<&AesGetGuildMembersMsg::playerName>("playerName"),
};

constexpr MsgField kMemberName[] = {textElement("memberName")};
// The member count travels as a u16, so the list holds 0 to 65535 names, each one text element.
constexpr MsgField kGuildMembers[] = {
    id(),
    text<&AesGuildMembersMsg::guildName>("guildName"),
    list<&AesGuildMembersMsg::memberNames>("memberNames", NumberType::U16, 0, 65535, kMemberName),
};

}  // namespace

FieldList AesCreateGuildMsg::fields() {
    return kCreateGuild;
}

FieldList AesCreateGuildRespMsg::fields() {
    return kCreateGuildResp;
}

FieldList AesDisbandGuildMsg::fields() {
    return kDisbandGuild;
}

// Only the entity's name is copied; otherName and requesterName stay empty.
AesJoinGuildRequestMsg::AesJoinGuildRequestMsg(const Entity& entity)
    : entityName(entity.getName()) {}

FieldList AesJoinGuildRequestMsg::fields() {
    return kJoinGuildRequest;
}

FieldList AesJoinGuildResponseMsg::fields() {
    return kJoinGuildResponse;
}

FieldList AesKickGuildMemberMsg::fields() {
    return kKickGuildMember;
}

FieldList AesGetGuildMembersMsg::fields() {
    return kGetGuildMembers;
}

FieldList AesGuildMembersMsg::fields() {
    return kGuildMembers;
}
