#include "net/msg/combat_msgs.h"

#include "net/msg/field_builders.h"

namespace {

using namespace field;

using Attack = AesAttackRequestMsg;
constexpr FlagBit kAttackFlags[] = {
    bit<&Attack::dash>("dash"),
    bit<&Attack::critical>("critical"),
    bit<&Attack::safeMode>("safeMode"),
};
constexpr MsgField kDashDestination[] = {vec3<&Attack::dashDestination>("dashDestination")};
constexpr MsgField kAttackRequest[] = {
    id(),
    vec3Parts<&Attack::targetPosition>("targetPosition", kX | kZ, NumberType::F64),
    flags("flags", NumberType::U8, kAttackFlags),
    group<Attack, &Attack::dashes>("dashDestination", kDashDestination),
    f64<&Attack::duration>("duration"),
    f64<&Attack::clientTime>("clientTime"),
};

using Vitals = AesVitalsChangeMsg;
constexpr MsgField kVitalsChange[] = {
    id(),
    number<&Vitals::hpChange>("hpChange", NumberType::I16),
    number<&Vitals::mpChange>("mpChange", NumberType::I16),
    number<&Vitals::spChange>("spChange", NumberType::I16),
    u16<&Vitals::hp>("hp"),
    u16<&Vitals::mp>("mp"),
    u16<&Vitals::sp>("sp"),
};

constexpr MsgField kHunger[] = {
    id(),
    u8<&AesHungerMsg::hunger>("hunger"),
};

constexpr MsgField kCastChargeRequest[] = {
    id(),
    u8<&AesCastChargeRequestMsg::spellId>("spellId"),
    f64<&AesCastChargeRequestMsg::clientTime>("clientTime"),
};

constexpr MsgField kCastRequest[] = {
    id(),
    u8<&AesCastRequestMsg::safeMode>("safeMode"),
    vec3<&AesCastRequestMsg::target>("target"),
    f64<&AesCastRequestMsg::clientTime>("clientTime"),
};

constexpr MsgField kCast[] = {
    id(),
    text<&AesCastMsg::name>("name"),
    u32<&AesCastMsg::entityId>("entityId"),
    u8<&AesCastMsg::spellId>("spellId"),
    vec3<&AesCastMsg::from>("from"),
    vec3<&AesCastMsg::to>("to"),
    f32<&AesCastMsg::groundSeconds>("groundSeconds"),
    f32<&AesCastMsg::facing>("facing"),
};

constexpr MsgField kCastFailed[] = {
    id(),
    text<&AesCastFailedMsg::name>("name"),
};

// The message's members come from its damage report.
using Dmg = DamageReport;
constexpr FlagBit kHitFlags[] = {
    bit<&Dmg::knockedBack, AesDmgMsg>("knockedBack"),
    bit<&Dmg::fatal, AesDmgMsg>("fatal"),
};
constexpr FlagBit kPieceFlags[] = {
    bit<&Dmg::chestHit, AesDmgMsg>("chestHit"),
    bit<&Dmg::hauberkHit, AesDmgMsg>("hauberkHit"),
    bit<&Dmg::legsHit, AesDmgMsg>("legsHit"),
    bit<&Dmg::feetHit, AesDmgMsg>("feetHit"),
    bit<&Dmg::helmetHit, AesDmgMsg>("helmetHit"),
    bit<&Dmg::shieldHit, AesDmgMsg>("shieldHit"),
    bit<&Dmg::capeHit, AesDmgMsg>("capeHit"),
    bit<&Dmg::weaponHit, AesDmgMsg>("weaponHit"),
    bit<&Dmg::spellInterrupted, AesDmgMsg>("spellInterrupted"),
};
constexpr MsgField kDmg[] = {
    id(),
    text<&Dmg::name, AesDmgMsg>("name"),
    u32<&Dmg::entityId, AesDmgMsg>("entityId"),
    capped<&Dmg::amount, AesDmgMsg>("amount", NumberType::U16, AesDmgMsg::kMaxAmount),
    flags("hitFlags", NumberType::U8, kHitFlags),
    number<&Dmg::knockBackX, AesDmgMsg>("knockBackX", NumberType::I16),
    number<&Dmg::knockBackZ, AesDmgMsg>("knockBackZ", NumberType::I16),
    f32<&Dmg::facing, AesDmgMsg>("facing"),
    flags("pieceFlags", NumberType::U16, kPieceFlags),
};

constexpr MsgField kEffectChange[] = {
    id(),
    text<&AesEffectChangeMsg::name>("name"),
    u32<&AesEffectChangeMsg::entityId>("entityId"),
    f32<&AesEffectChangeMsg::seconds>("seconds"),
    u16<&AesEffectChangeMsg::effect>("effect"),
    text<&AesEffectChangeMsg::text>("text"),
};

}  // namespace

FieldList AesAttackRequestMsg::fields() {
    return kAttackRequest;
}

FieldList AesVitalsChangeMsg::fields() {
    return kVitalsChange;
}

FieldList AesHungerMsg::fields() {
    return kHunger;
}

FieldList AesCastChargeRequestMsg::fields() {
    return kCastChargeRequest;
}

FieldList AesCastRequestMsg::fields() {
    return kCastRequest;
}

AesCastMsg::AesCastMsg(std::string playerName, uint32_t spell, const Vec3d& start, const Vec3d& end,
                       float seconds, float angle)
    : name(std::move(playerName)),
      entityId(kPlayerEntityId),
      spellId(spell),
      from(start),
      to(end),
      groundSeconds(seconds),
      facing(angle) {}

AesCastMsg::AesCastMsg(uint32_t npcId, uint32_t spell, const Vec3d& start, const Vec3d& end,
                       float seconds, float angle)
    : entityId(npcId),
      spellId(spell),
      from(start),
      to(end),
      groundSeconds(seconds),
      facing(angle) {}

FieldList AesCastMsg::fields() {
    return kCast;
}

FieldList AesCastFailedMsg::fields() {
    return kCastFailed;
}

FieldList AesDmgMsg::fields() {
    return kDmg;
}

FieldList AesEffectChangeMsg::fields() {
    return kEffectChange;
}
