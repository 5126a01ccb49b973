/*
 * Gives the chat, reputation, pf and skill messages their field tables. Two layouts are shared by
 * several classes through templates: id plus one text, and id plus one skill byte. Each template's
 * fields() is defined here and explicitly instantiated for every class the header declares with
 * extern template, so other files link against these instantiations instead of making their own.
 */
#include "net/msg/chat_msgs.h"

#include "net/msg/field_builders.h"

namespace {

using namespace field;

using ChatRequest = AesChatRequestMsg;
constexpr FlagBit kChatRequestChannels[] = {
    bit<&ChatRequest::globalChannel>("globalChannel"),
    bit<&ChatRequest::townChannel>("townChannel"),
    bit<&ChatRequest::guildChannel>("guildChannel"),
    bit<&ChatRequest::partyChannel>("partyChannel"),
};
// The request has four channel bits and carries whisperTarget as a text; the chat table below adds
// a fifth, whisper bit and carries both sender and receiver.
constexpr MsgField kChatRequest[] = {
    id(),
    text<&ChatRequest::text>("text"),
    text<&ChatRequest::whisperTarget>("whisperTarget"),
    flags("channels", NumberType::U8, kChatRequestChannels),
};

constexpr FlagBit kChatChannels[] = {
    bit<&AesChatMsg::globalChannel>("globalChannel"),
    bit<&AesChatMsg::townChannel>("townChannel"),
    bit<&AesChatMsg::guildChannel>("guildChannel"),
    bit<&AesChatMsg::partyChannel>("partyChannel"),
    bit<&AesChatMsg::whisper>("whisper"),
};
constexpr MsgField kChat[] = {
    id(),
    text<&AesChatMsg::text>("text"),
    text<&AesChatMsg::sender>("sender"),
    text<&AesChatMsg::receiver>("receiver"),
    flags("channels", NumberType::U8, kChatChannels),
};

constexpr MsgField kRepVote[] = {
    id(),
    text<&AesRepVoteMsg::name>("name"),
    u8<&AesRepVoteMsg::vote>("vote"),
};

// accepted is a plain u8 rather than a boolByte, so its exact value passes through; waitSeconds
// follows as f32.
constexpr MsgField kRepResponse[] = {
    id(),
    u8<&AesRepResponseMsg::accepted>("accepted"),
    f32<&AesRepResponseMsg::waitSeconds>("waitSeconds"),
};

// A variable template gives one table per class; fields() instantiates it with PlayerTextMsg
// itself, where &M::text names the base's text member, so all four text classes share this layout.
template <class M>
constexpr MsgField kPlayerText[] = {
    id(),
    text<&M::text>("text"),
};

constexpr MsgField kPfResponse[] = {
    id(),
    text<&AesPfResponseMsg::name>("name"),
    text<&AesPfResponseMsg::pf>("pf"),
};

// reputation is an I16 entry so negative values keep their sign.
constexpr MsgField kCheckRepResponse[] = {
    id(),
    number<&AesCheckRepResponseMsg::reputation>("reputation", NumberType::I16),
};

constexpr MsgField kRepChanged[] = {
    id(),
    u8<&AesRepChangedMsg::increased>("increased"),
};

constexpr MsgField kSkillChanged[] = {
    id(),
    u8<&AesSkillChangedMsg::skill>("skill"),
    u8<&AesSkillChangedMsg::value>("value"),
};

template <class M>
constexpr MsgField kSkillIndex[] = {
    id(),
    u8<&M::skill>("skill"),
};

}  // namespace

FieldList AesChatRequestMsg::fields() {
    return kChatRequest;
}

FieldList AesChatMsg::fields() {
    return kChat;
}

FieldList AesRepVoteMsg::fields() {
    return kRepVote;
}

FieldList AesRepResponseMsg::fields() {
    return kRepResponse;
}

template <class Derived, uint32_t Type>
FieldList PlayerTextMsg<Derived, Type>::fields() {
    return kPlayerText<PlayerTextMsg>;
}
// The header's extern template declarations stop other files from instantiating fields()
// themselves; without these four lines the link would fail for these classes.
template class PlayerTextMsg<AesSetPfMsg, TYPE_AES_SET_PF>;
template class PlayerTextMsg<AesGetPfMsg, TYPE_AES_GET_PF>;
template class PlayerTextMsg<AesCheckForPlayerMsg, TYPE_AES_CHECK_FOR_PLAYER>;
template class PlayerTextMsg<AesPlayerConnectedMsg, TYPE_AES_PLAYER_CONNECTED>;

FieldList AesPfResponseMsg::fields() {
    return kPfResponse;
}

FieldList AesCheckRepMsg::fields() {
    return kIdOnly;
}

FieldList AesCheckRepResponseMsg::fields() {
    return kCheckRepResponse;
}

FieldList AesRepChangedMsg::fields() {
    return kRepChanged;
}

FieldList AesSkillChangedMsg::fields() {
    return kSkillChanged;
}

template <class Derived, uint32_t Type>
FieldList SkillIndexMsg<Derived, Type>::fields() {
    return kSkillIndex<SkillIndexMsg>;
}
// These two lines supply the instantiations that the header's extern declarations for the
// skill-index classes rely on, just as for the text classes above.
template class SkillIndexMsg<AesSkillDownChangedMsg, TYPE_AES_SKILL_DOWN_CHANGED>;
template class SkillIndexMsg<AesSkillDownRequestMsg, TYPE_AES_SKILL_DOWN_REQUEST>;
