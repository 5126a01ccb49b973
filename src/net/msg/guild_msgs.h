#pragma once

#include <string>
#include <utility>
#include <vector>

#include "net/msg/field_msg.h"

class Entity;

// The guild messages: founding, dissolving, joining, removing members and
// the member list. Each carries Msg::id first. Several strings are filled
// only by the server; the client sends them empty.

// Founds a guild with the name the player typed.
class AesCreateGuildMsg : public FieldMsg<AesCreateGuildMsg, TYPE_AES_CREATE_GUILD> {
public:
    AesCreateGuildMsg() = default;
    explicit AesCreateGuildMsg(std::string guild) : guildName(std::move(guild)) {}
    AesCreateGuildMsg(std::string guild, std::string player)
        : guildName(std::move(guild)), playerName(std::move(player)) {}
    static FieldList fields();

    std::string guildName;
    std::string playerName;
};

// The outcome of founding; reason is shown when the guild was not created.
class AesCreateGuildRespMsg : public FieldMsg<AesCreateGuildRespMsg, TYPE_AES_CREATE_GUILD_RESP> {
public:
    AesCreateGuildRespMsg() = default;
    AesCreateGuildRespMsg(std::string guild, std::string player, bool done, std::string why)
        : guildName(std::move(guild)),
          playerName(std::move(player)),
          created(done),
          reason(std::move(why)) {}
    static FieldList fields();

    std::string guildName;
    std::string playerName;
    bool created = false;
    std::string reason;
};

// Dissolves a guild: to the server empty (the player's own guild), to the
// client the dissolved guild.
class AesDisbandGuildMsg : public FieldMsg<AesDisbandGuildMsg, TYPE_AES_DISBAND_GUILD> {
public:
    AesDisbandGuildMsg() = default;
    explicit AesDisbandGuildMsg(std::string guild) : guildName(std::move(guild)) {}
    static FieldList fields();

    std::string guildName;
};

// A player asks the guild master to be admitted; the client reads only the
// requester's name.
class AesJoinGuildRequestMsg
    : public FieldMsg<AesJoinGuildRequestMsg, TYPE_AES_JOIN_GUILD_REQUEST> {
public:
    AesJoinGuildRequestMsg() = default;
    AesJoinGuildRequestMsg(std::string other, std::string requester)
        : otherName(std::move(other)), requesterName(std::move(requester)) {}
    // The entity's name; the other two empty.
    explicit AesJoinGuildRequestMsg(const Entity& entity);
    static FieldList fields();

    std::string entityName;
    std::string otherName;
    std::string requesterName;
};

// The guild master's answer to a join request, and its report.
class AesJoinGuildResponseMsg
    : public FieldMsg<AesJoinGuildResponseMsg, TYPE_AES_JOIN_GUILD_RESPONSE> {
public:
    AesJoinGuildResponseMsg() = default;
    AesJoinGuildResponseMsg(std::string guild, std::string player, bool yes, std::string why)
        : guildName(std::move(guild)),
          playerName(std::move(player)),
          accepted(yes),
          reason(std::move(why)) {}
    static FieldList fields();

    std::string guildName;
    std::string playerName;
    bool accepted = false;
    std::string reason;
};

// Removes a member from a guild; a member leaving names himself.
class AesKickGuildMemberMsg : public FieldMsg<AesKickGuildMemberMsg, TYPE_AES_KICK_GUILD_MEMBER> {
public:
    AesKickGuildMemberMsg() = default;
    AesKickGuildMemberMsg(std::string guild, std::string member)
        : guildName(std::move(guild)), memberName(std::move(member)) {}
    static FieldList fields();

    std::string guildName;
    std::string memberName;
};

// Asks for the member list of the player's guild.
class AesGetGuildMembersMsg : public FieldMsg<AesGetGuildMembersMsg, TYPE_AES_GET_GUILD_MEMBERS> {
public:
    AesGetGuildMembersMsg() = default;
    AesGetGuildMembersMsg(std::string guild, std::string player)
        : guildName(std::move(guild)), playerName(std::move(player)) {}
    static FieldList fields();

    std::string guildName;
    std::string playerName;
};

// The member list, in the server's order.
class AesGuildMembersMsg : public FieldMsg<AesGuildMembersMsg, TYPE_AES_GUILD_MEMBERS> {
public:
    AesGuildMembersMsg() = default;
    explicit AesGuildMembersMsg(std::string guild) : guildName(std::move(guild)) {}
    static FieldList fields();

    std::string guildName;
    std::vector<std::string> memberNames;
};
