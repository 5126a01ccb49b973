#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "net/msg/field_msg.h"

// Chat lines, reputation votes and queries, the per-player pf text, the
// presence query and the skill bookkeeping. Each carries Msg::id first.

// A line the player typed, without its channel prefix; no channel bit set
// means a local line.
class AesChatRequestMsg : public FieldMsg<AesChatRequestMsg, TYPE_AES_CHAT_REQUEST> {
public:
    AesChatRequestMsg() = default;
    AesChatRequestMsg(std::string line, std::string whisperTo, bool global, bool town, bool guild,
                      bool party)
        : text(std::move(line)),
          whisperTarget(std::move(whisperTo)),
          globalChannel(global),
          townChannel(town),
          guildChannel(guild),
          partyChannel(party) {}
    static FieldList fields();

    std::string text;
    // The receiving player's name for a whisper, else empty.
    std::string whisperTarget;
    bool globalChannel = false;
    bool townChannel = false;
    bool guildChannel = false;
    bool partyChannel = false;
};

// A chat line to show; the first channel bit set, in field order, picks
// its channel, none a local line.
class AesChatMsg : public FieldMsg<AesChatMsg, TYPE_AES_CHAT> {
public:
    AesChatMsg() = default;
    AesChatMsg(std::string line, std::string from, std::string to, bool global, bool town,
               bool guild, bool party, bool whispered)
        : text(std::move(line)),
          sender(std::move(from)),
          receiver(std::move(to)),
          globalChannel(global),
          townChannel(town),
          guildChannel(guild),
          partyChannel(party),
          whisper(whispered) {}
    static FieldList fields();

    std::string text;
    std::string sender;
    // For a whisper, the receiving player's name.
    std::string receiver;
    bool globalChannel = false;
    bool townChannel = false;
    bool guildChannel = false;
    bool partyChannel = false;
    bool whisper = false;
};

// A reputation vote on a player: 1 up, 0 down.
class AesRepVoteMsg : public FieldMsg<AesRepVoteMsg, TYPE_AES_REP_VOTE> {
public:
    AesRepVoteMsg() = default;
    AesRepVoteMsg(std::string player, uint8_t up) : name(std::move(player)), vote(up) {}
    static FieldList fields();

    std::string name;
    uint8_t vote = 0;
};

// The answer to a vote: non-zero when it counted; otherwise the seconds
// until the player may vote again (0 when refused for another reason).
class AesRepResponseMsg : public FieldMsg<AesRepResponseMsg, TYPE_AES_REP_RESPONSE> {
public:
    AesRepResponseMsg() = default;
    AesRepResponseMsg(uint8_t counted, float wait) : accepted(counted), waitSeconds(wait) {}
    static FieldList fields();

    uint8_t accepted = 0;
    float waitSeconds = 0;
};

// One text: the layout of setting the pf text, asking for a player's pf,
// looking for a player and the answer that one is connected.
template <class Derived, uint32_t Type>
class PlayerTextMsg : public FieldMsg<Derived, Type> {
public:
    PlayerTextMsg() = default;
    explicit PlayerTextMsg(std::string value) : text(std::move(value)) {}
    static FieldList fields();

    std::string text;
};

// Sets the player's own pf text.
class AesSetPfMsg : public PlayerTextMsg<AesSetPfMsg, TYPE_AES_SET_PF> {
public:
    using PlayerTextMsg::PlayerTextMsg;
};

// Asks for the pf text of the named player.
class AesGetPfMsg : public PlayerTextMsg<AesGetPfMsg, TYPE_AES_GET_PF> {
public:
    using PlayerTextMsg::PlayerTextMsg;
};

// Asks whether the named player is connected.
class AesCheckForPlayerMsg : public PlayerTextMsg<AesCheckForPlayerMsg, TYPE_AES_CHECK_FOR_PLAYER> {
public:
    using PlayerTextMsg::PlayerTextMsg;
};

// The named player is connected.
class AesPlayerConnectedMsg
    : public PlayerTextMsg<AesPlayerConnectedMsg, TYPE_AES_PLAYER_CONNECTED> {
public:
    using PlayerTextMsg::PlayerTextMsg;
};

extern template class PlayerTextMsg<AesSetPfMsg, TYPE_AES_SET_PF>;
extern template class PlayerTextMsg<AesGetPfMsg, TYPE_AES_GET_PF>;
extern template class PlayerTextMsg<AesCheckForPlayerMsg, TYPE_AES_CHECK_FOR_PLAYER>;
extern template class PlayerTextMsg<AesPlayerConnectedMsg, TYPE_AES_PLAYER_CONNECTED>;

// A player's pf text.
class AesPfResponseMsg : public FieldMsg<AesPfResponseMsg, TYPE_AES_PF_RESPONSE> {
public:
    AesPfResponseMsg() = default;
    AesPfResponseMsg(std::string player, std::string text)
        : name(std::move(player)), pf(std::move(text)) {}
    static FieldList fields();

    std::string name;
    std::string pf;
};

// Asks for the player's own reputation: the id alone.
class AesCheckRepMsg : public FieldMsg<AesCheckRepMsg, TYPE_AES_CHECK_REP> {
public:
    static FieldList fields();
};

// The player's reputation, signed.
class AesCheckRepResponseMsg
    : public FieldMsg<AesCheckRepResponseMsg, TYPE_AES_CHECK_REP_RESPONSE> {
public:
    AesCheckRepResponseMsg() = default;
    explicit AesCheckRepResponseMsg(int16_t value) : reputation(value) {}
    static FieldList fields();

    int16_t reputation = 0;
};

// The player's reputation rose (non-zero) or fell (0).
class AesRepChangedMsg : public FieldMsg<AesRepChangedMsg, TYPE_AES_REP_CHANGED> {
public:
    AesRepChangedMsg() = default;
    explicit AesRepChangedMsg(uint8_t rose) : increased(rose) {}
    static FieldList fields();

    uint8_t increased = 0;
};

// A skill (index 0 to 26) has a new value (0 to 100).
class AesSkillChangedMsg : public FieldMsg<AesSkillChangedMsg, TYPE_AES_SKILL_CHANGED> {
public:
    AesSkillChangedMsg() = default;
    AesSkillChangedMsg(uint8_t index, uint8_t newValue) : skill(index), value(newValue) {}
    static FieldList fields();

    uint8_t skill = 0;
    uint8_t value = 0;
};

// One skill index (0 to 26): the layout of the skill chosen to go down and
// of the request to choose it.
template <class Derived, uint32_t Type>
class SkillIndexMsg : public FieldMsg<Derived, Type> {
public:
    SkillIndexMsg() = default;
    explicit SkillIndexMsg(uint8_t index) : skill(index) {}
    static FieldList fields();

    uint8_t skill = 0;
};

// The skill the server lets go down.
class AesSkillDownChangedMsg
    : public SkillIndexMsg<AesSkillDownChangedMsg, TYPE_AES_SKILL_DOWN_CHANGED> {
public:
    using SkillIndexMsg::SkillIndexMsg;
};

// The skill the player chose to go down.
class AesSkillDownRequestMsg
    : public SkillIndexMsg<AesSkillDownRequestMsg, TYPE_AES_SKILL_DOWN_REQUEST> {
public:
    using SkillIndexMsg::SkillIndexMsg;
};

extern template class SkillIndexMsg<AesSkillDownChangedMsg, TYPE_AES_SKILL_DOWN_CHANGED>;
extern template class SkillIndexMsg<AesSkillDownRequestMsg, TYPE_AES_SKILL_DOWN_REQUEST>;
