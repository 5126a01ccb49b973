/*
 * Gives each administrator command message its field table, returned by the class's fields(). The
 * tables list wire widths that match the member types: the create command's eight numbers go as
 * u64, u8, u16, u8, f32, u8, f32, u8, and the five self-effects share one U8 flags entry. Kick,
 * ban and rename list their request fields before detail and resultText, so one class holds both
 * the command and the server's answer.
 */
#include "net/msg/admin_msgs.h"

#include "net/msg/field_builders.h"

namespace {

using namespace field;

// Three u16 entries; the constructor has already cut the typed numbers to their low 16 bits, so a
// typed -1 goes out as 65535.
constexpr MsgField kTeleportRequest[] = {
    id(),
    u16<&AesTeleportRequestMsg::number1>("number1"),
    u16<&AesTeleportRequestMsg::number2>("number2"),
    u16<&AesTeleportRequestMsg::number3>("number3"),
};

constexpr MsgField kAdminUnlock[] = {
    id(),
    u64<&AesAdminUnlockMsg::targetId>("targetId"),
};

constexpr FlagBit kAdminEffects[] = {
    bit<&AesAdminMsg::hp>("hp"),
    bit<&AesAdminMsg::mp>("mp"),
    bit<&AesAdminMsg::sp>("sp"),
    bit<&AesAdminMsg::invisible>("invisible"),
    bit<&AesAdminMsg::critical>("critical"),
};
constexpr MsgField kAdmin[] = {
    id(),
    flags("flags", NumberType::U8, kAdminEffects),
};

using Create = AesAdminCreateMsg;
constexpr MsgField kAdminCreate[] = {
    id(),
    u64<&Create::number1>("number1"),
    u8<&Create::number2>("number2"),
    u16<&Create::number3>("number3"),
    u8<&Create::number4>("number4"),
    f32<&Create::number5>("number5"),
    u8<&Create::number6>("number6"),
    f32<&Create::number7>("number7"),
    u8<&Create::number8>("number8"),
};

// The constructor fills only playerName; detail and resultText stay empty on the way out.
constexpr MsgField kAdminKick[] = {
    id(),
    text<&AesAdminKickMsg::playerName>("playerName"),
    text<&AesAdminKickMsg::detail>("detail"),
    text<&AesAdminKickMsg::resultText>("resultText"),
};

// ban sits between the name and the two texts and uses BoolRule::NonZero, like the revive answer.
constexpr MsgField kAdminBan[] = {
    id(),
    text<&AesAdminBanMsg::playerName>("playerName"),
    boolByte<&AesAdminBanMsg::ban>("ban", BoolRule::NonZero),
    text<&AesAdminBanMsg::detail>("detail"),
    text<&AesAdminBanMsg::resultText>("resultText"),
};

using Rename = AesAdminNameChangeMsg;
constexpr MsgField kAdminNameChange[] = {
    id(),
    text<&Rename::oldName>("oldName"),
    text<&Rename::newName>("newName"),
    text<&Rename::detail>("detail"),
    text<&Rename::resultText>("resultText"),
};

// Tracking lists only the name; this table carries no result text.
constexpr MsgField kAdminTrack[] = {
    id(),
    text<&AesAdminTrackMsg::playerName>("playerName"),
};

}  // namespace

FieldList AesTeleportRequestMsg::fields() {
    return kTeleportRequest;
}

FieldList AesAdminUnlockMsg::fields() {
    return kAdminUnlock;
}

FieldList AesAdminMsg::fields() {
    return kAdmin;
}

FieldList AesAdminCreateMsg::fields() {
    return kAdminCreate;
}

FieldList AesAdminKickMsg::fields() {
    return kAdminKick;
}

FieldList AesAdminBanMsg::fields() {
    return kAdminBan;
}

FieldList AesAdminNameChangeMsg::fields() {
    return kAdminNameChange;
}

FieldList AesAdminTrackMsg::fields() {
    return kAdminTrack;
}
