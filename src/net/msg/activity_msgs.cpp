/*
 * Defines the field tables of the activity messages, each returned by its class's fields() and
 * listing that record's fields in order. Several booleans share a single U8 flags entry built from
 * a FlagBit list, and fishing and footstep positions list only their x and z parts as f64. The two
 * constructors defined here take their values from a creature or round a wait down to whole
 * seconds.
 */
#include "net/msg/activity_msgs.h"

#include <algorithm>
#include <cmath>

#include "net/msg/field_builders.h"
#include "world/entity.h"

namespace {

using namespace field;

constexpr MsgField kGreet[] = {
    id(),
    text<&AesGreetMsg::name>("name"),
    u32<&AesGreetMsg::entityId>("entityId"),
    f32<&AesGreetMsg::facing>("facing"),
    f64<&AesGreetMsg::duration>("duration"),
    f64<&AesGreetMsg::clientTime>("clientTime"),
};

constexpr MsgField kCritChange[] = {
    id(),
    u8<&AesCritChangeMsg::criticalAttacks>("criticalAttacks"),
};

constexpr FlagBit kManuSteps[] = {
    bit<&AesManuMsg::start>("start"),
    bit<&AesManuMsg::created>("created"),
    bit<&AesManuMsg::male>("male"),
};
// start, created and male share the one U8 flags entry; the alchemy table below has no male bit.
constexpr MsgField kManu[] = {
    id(),
    flags("flags", NumberType::U8, kManuSteps),
    u16<&AesManuMsg::recipeId>("recipeId"),
    u8<&AesManuMsg::gemBagSlot>("gemBagSlot"),
    f64<&AesManuMsg::clientTime>("clientTime"),
    text<&AesManuMsg::text>("text"),
};

constexpr FlagBit kAlchemySteps[] = {
    bit<&AesAlchemyMsg::start>("start"),
    bit<&AesAlchemyMsg::created>("created"),
};
constexpr MsgField kAlchemy[] = {
    id(),
    flags("flags", NumberType::U8, kAlchemySteps),
    u16<&AesAlchemyMsg::recipeId>("recipeId"),
    f64<&AesAlchemyMsg::clientTime>("clientTime"),
    text<&AesAlchemyMsg::text>("text"),
};

constexpr FlagBit kFishingStart[] = {bit<&AesFishingMsg::start>("start")};
// Only x and z of spot are listed, as f64; extraWait goes out as the byte that wholeSeconds
// produced.
constexpr MsgField kFishing[] = {
    id(),
    flags("flags", NumberType::U8, kFishingStart),
    vec3Parts<&AesFishingMsg::spot>("spot", kX | kZ, NumberType::F64),
    u8<&AesFishingMsg::extraWait>("extraWait"),
    f64<&AesFishingMsg::clientTime>("clientTime"),
    text<&AesFishingMsg::text>("text"),
};

using Summon = AesSummonCmdMsg;
constexpr FlagBit kSummonCommands[] = {
    bit<&Summon::target>("target"), bit<&Summon::free>("free"), bit<&Summon::follow>("follow"),
    bit<&Summon::hold>("hold"),     bit<&Summon::kill>("kill"),
};
constexpr MsgField kTargetName[] = {text<&Summon::targetName>("targetName")};
// command is a choice over the five summon bits, and the targetName group is tied to targets(),
// which reads only the target flag, so the name's presence hangs on that one bit.
constexpr MsgField kSummonCmd[] = {
    id(),
    choice("command", kSummonCommands),
    group<Summon, &Summon::targets>("targetName", kTargetName),
};

// accept uses BoolRule::NonZero while killFlag below uses BoolRule::EqualsOne, so the two tables
// read their bool byte under different rules.
constexpr MsgField kRevive[] = {
    id(),
    boolByte<&AesReviveMsg::accept>("accept", BoolRule::NonZero),
};

constexpr MsgField kPlayerKill[] = {
    id(),
    text<&AesPlayerKillMsg::victimName>("victimName"),
    boolByte<&AesPlayerKillMsg::killFlag>("killFlag", BoolRule::EqualsOne),
};

constexpr MsgField kSpecialUse[] = {
    id(),
    text<&AesSpecialUseMsg::playerName>("playerName"),
    u16<&AesSpecialUseMsg::activeSeconds>("activeSeconds"),
};

constexpr MsgField kFootstep[] = {
    id(),
    vec3Parts<&AesFootstepMsg::from>("from", kX | kZ, NumberType::F64),
    vec3Parts<&AesFootstepMsg::to>("to", kX | kZ, NumberType::F64),
    f64<&AesFootstepMsg::duration>("duration"),
};

constexpr FlagBit kPretendState[] = {
    bit<&AesPretendMsg::pretending>("pretending"),
    bit<&AesPretendMsg::failed>("failed"),
};
// tileX and tileZ are signed 16-bit entries, so tiles at negative coordinates keep their sign.
constexpr MsgField kPretend[] = {
    id(),
    flags("flags", NumberType::U8, kPretendState),
    number<&AesPretendMsg::tileX>("tileX", NumberType::I16),
    number<&AesPretendMsg::tileZ>("tileZ", NumberType::I16),
    f64<&AesPretendMsg::clientTime>("clientTime"),
};

// Seconds rounded down to a byte; a negative or NaN wait counts as none.
uint8_t wholeSeconds(double seconds) {
    const double whole = std::floor(seconds);
    // Example: 3.7 floors to 3; 300 floors to 300 and is capped at 255; -0.5 floors to -1 and
    // gives 0; NaN fails the >= test and also gives 0.
    return whole >= 0 ? static_cast<uint8_t>(std::min(whole, 255.0)) : 0;
}

}  // namespace

// The creature's id is cast to uint32_t to fit the 32-bit entityId entry; facing is copied
// straight from the creature's field.
AesGreetMsg::AesGreetMsg(const Entity& creature, double seconds, double time)
    : name(creature.getName()),
      entityId(static_cast<uint32_t>(creature.getId())),
      facing(creature.facing),
      duration(seconds),
      clientTime(time) {}

FieldList AesGreetMsg::fields() {
    return kGreet;
}

FieldList AesCritChangeMsg::fields() {
    return kCritChange;
}

FieldList AesManuMsg::fields() {
    return kManu;
}

FieldList AesAlchemyMsg::fields() {
    return kAlchemy;
}

// The wait passes through wholeSeconds before it is stored, so extraWait never holds a fraction or
// a value above 255.
AesFishingMsg::AesFishingMsg(bool starting, const Vec3d& at, double extraWaitSeconds, double time)
    : start(starting), spot(at), extraWait(wholeSeconds(extraWaitSeconds)), clientTime(time) {}

FieldList AesFishingMsg::fields() {
    return kFishing;
}

FieldList AesSummonCmdMsg::fields() {
    return kSummonCmd;
}

FieldList AesReviveMsg::fields() {
    return kRevive;
}

FieldList AesPlayerKillMsg::fields() {
    return kPlayerKill;
}

FieldList AesSpecialUseMsg::fields() {
    return kSpecialUse;
}

FieldList AesFootstepMsg::fields() {
    return kFootstep;
}

FieldList AesPretendMsg::fields() {
    return kPretend;
}

// Recall uses the shared kIdOnly table, the same one the reputation check returns.
FieldList AesRecallFromDeathMsg::fields() {
    return kIdOnly;
}
