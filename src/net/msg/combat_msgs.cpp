/*
 * Builds the constant field tables that the combat, casting, vitals and damage messages are
 * encoded and decoded by, and each message's fields() returns its table. Each table lists the
 * message's fields in the order they travel, starting with id(), and most entries name the member
 * they fill through a member pointer. Optional parts are groups guarded by a predicate on a member
 * that an earlier field fills, so the deciding field must come before its group. Creature records
 * nest through NestedCodec entries, whose four functions write, read, compare and print the
 * creature held by the message and reach the message through a void pointer.
 */
#include "net/msg/combat_msgs.h"

#include "net/msg/entity_codecs.h"
#include "net/msg/field_builders.h"

#include <ostream>

namespace {

using namespace field;

// The owner pointer must hold the address of the message's Msg base, so it is cast to Msg* first
// and only then down to M; a direct cast from void* to M* would be off whenever Msg does not sit
// at offset zero of M.
template <class M>
M& messageOf(void* owner) {
    return *static_cast<M*>(static_cast<Msg*>(owner));
}

// Const twin of the above, used by the write, compare and print functions.
template <class M>
const M& messageOf(const void* owner) {
    return *static_cast<const M*>(static_cast<const Msg*>(owner));
}

using Swing = AesSwingMsg;

// Null when no attacker is held or the held one is not a Player; with attackingNpc it splits the
// single attacker into the player/NPC pair that the entity codec helpers take.
Player* attackingPlayer(const Swing& m) {
    return dynamic_cast<Player*>(m.attacker.get());
}

Npc* attackingNpc(const Swing& m) {
    return dynamic_cast<Npc*>(m.attacker.get());
}

// Writing appends the attacker's record built for viewerTown. Reading drops the held attacker,
// installs whatever creatureFromRecord returns and, only if that is a Player, recomputes
// viewerTown from it and the record's type; for an NPC or a null result the old viewerTown stays.
const NestedCodec kAttackerCodec = {
    "attacker",
    [](const void* owner, BinaryData& out) {
        const Swing& m = messageOf<Swing>(owner);
        out.appendData(creatureRecord(attackingPlayer(m), attackingNpc(m), m.viewerTown));
    },
    [](void* owner, BinaryData& record) {
        Swing& m = messageOf<Swing>(owner);
        m.attacker.reset();
        bool ok = false;
        m.attacker.reset(creatureFromRecord(record, &ok));
        if (const Player* player = attackingPlayer(m)) {
            m.viewerTown = viewerTownFor(*player, record.getType());
        }
        // The result is the parse flag, not whether a creature was made, so a read can fail while
        // a creature is still held.
        return ok;
    },
    [](const void* a, const void* b) {
        const Swing& x = messageOf<Swing>(a);
        const Swing& y = messageOf<Swing>(b);
        return sameCreatures(attackingPlayer(x), attackingNpc(x), x.viewerTown,
                             attackingPlayer(y), attackingNpc(y), y.viewerTown);
    },
    [](std::ostream& out, const void* owner) {
        const Swing& m = messageOf<Swing>(owner);
        printCreatures(out, attackingPlayer(m), attackingNpc(m));
    },
};

// The four swing flags share the one U8 flags field.
constexpr FlagBit kSwingFlags[] = {
    bit<&Swing::arrowUsed>("arrowUsed"),
    bit<&Swing::dash>("dash"),
    bit<&Swing::critical>("critical"),
    bit<&Swing::fire>("fire"),
};
constexpr MsgField kAttackerRecord[] = {nestedElement("record", kAttackerCodec)};
constexpr MsgField kSwingDash[] = {vec3<&Swing::dashDestination>("dashDestination")};
// carriesRecord tests includeRecord, filled by the hasRecord byte just before the record group,
// and dashes tests dash, filled by the flags byte, so both groups must stay after the fields that
// decide them. With no record and no dash a swing is id, name, entityId, position, facing,
// duration, hasRecord, flags and target. facing goes out as f64.
constexpr MsgField kSwing[] = {
    id(),
    text<&Swing::name>("name"),
    u32<&Swing::entityId>("entityId"),
    vec3<&Swing::position>("position"),
    f64<&Swing::facing>("facing"),
    f32<&Swing::duration>("duration"),
    boolByte<&Swing::includeRecord>("hasRecord", BoolRule::NonZero),
    group<Swing, &Swing::carriesRecord>("record", kAttackerRecord),
    flags("flags", NumberType::U8, kSwingFlags),
    vec3<&Swing::target>("target"),
    group<Swing, &Swing::dashes>("dashDestination", kSwingDash),
};

using CastCharge = AesCastChargeMsg;

// A caster's place: the record type it takes and the creature it holds.
template <uint8_t Kind>
struct CasterPlace {
    // For the NPC kind only NpcRecordType is accepted; every other Kind accepts either player
    // record type.
    static bool takes(uint64_t type) {
        return Kind == CastCharge::kNpcCaster
                   ? type == NpcRecordType
                   : type == PlayerProtectedRecordType || type == PlayerVisibleRecordType;
    }
    // Each place sees only its own creature: the player place reports no NPC and the NPC place no
    // player, so its record, comparison and printout ignore the other member.
    static Player* player(const CastCharge& m) {
        return Kind == CastCharge::kPlayerCaster ? m.player.get() : nullptr;
    }
    static Npc* npc(const CastCharge& m) {
        return Kind == CastCharge::kNpcCaster ? m.npc.get() : nullptr;
    }
    static void write(const void* owner, BinaryData& out) {
        const CastCharge& m = messageOf<CastCharge>(owner);
        out.appendData(creatureRecord(player(m), npc(m), m.viewerTown));
    }
    // Both branches empty the place first, so a rejected record cannot leave an older creature
    // behind. The NPC branch succeeds exactly when a creature was made. The player branch refuses
    // a wrong type before building, but once built keeps the Player and sets viewerTown even when
    // ok comes back false.
    static bool read(void* owner, BinaryData& record) {
        CastCharge& m = messageOf<CastCharge>(owner);
        if constexpr (Kind == CastCharge::kNpcCaster) {
            m.npc.reset();
            if (takes(record.getType())) {
                m.npc.reset(createNpcFromBinary(record));
            }
            return static_cast<bool>(m.npc);
        } else {
            m.player.reset();
            if (!takes(record.getType())) {
                return false;
            }
            bool ok = false;
            m.player.reset(new Player(record, ok));
            m.viewerTown = viewerTownFor(*m.player, record.getType());
            return ok;
        }
    }
    static bool equal(const void* a, const void* b) {
        const CastCharge& x = messageOf<CastCharge>(a);
        const CastCharge& y = messageOf<CastCharge>(b);
        return sameCreatures(player(x), npc(x), x.viewerTown, player(y), npc(y), y.viewerTown);
    }
    static void print(std::ostream& out, const void* owner) {
        const CastCharge& m = messageOf<CastCharge>(owner);
        printCreatures(out, player(m), npc(m));
    }
    // Pointers to the static members make the codec a compile-time constant, one per caster kind.
    static constexpr NestedCodec kCodec = {"caster", &write, &read, &equal, &print};
};

constexpr MsgField kPlayerCaster[] = {
    nestedElement("player", CasterPlace<CastCharge::kPlayerCaster>::kCodec)};
constexpr MsgField kNpcCaster[] = {
    nestedElement("npc", CasterPlace<CastCharge::kNpcCaster>::kCodec)};
// casterKind travels before both groups and their guards test different values of it, so at most
// one record follows; kind 0 or any value above 2 sends none. spellId goes as u8, so only its low
// byte survives.
constexpr MsgField kCastCharge[] = {
    id(),
    u8<&CastCharge::spellId>("spellId"),
    text<&CastCharge::name>("name"),
    u32<&CastCharge::entityId>("entityId"),
    f32<&CastCharge::chargeTime>("chargeTime"),
    u8<&CastCharge::casterKind>("casterKind"),
    group<CastCharge, &CastCharge::playerFollows>("player", kPlayerCaster),
    group<CastCharge, &CastCharge::npcFollows>("npc", kNpcCaster),
};

using Attack = AesAttackRequestMsg;
constexpr FlagBit kAttackFlags[] = {
    bit<&Attack::dash>("dash"),
    bit<&Attack::critical>("critical"),
    bit<&Attack::safeMode>("safeMode"),
};
constexpr MsgField kDashDestination[] = {vec3<&Attack::dashDestination>("dashDestination")};
// The flags byte sets dash before dashes is asked, so the destination group must stay after flags;
// duration and clientTime follow as f64.
constexpr MsgField kAttackRequest[] = {
    id(),
    vec3Parts<&Attack::targetPosition>("targetPosition", kX | kZ, NumberType::F64),
    flags("flags", NumberType::U8, kAttackFlags),
    group<Attack, &Attack::dashes>("dashDestination", kDashDestination),
    f64<&Attack::duration>("duration"),
    f64<&Attack::clientTime>("clientTime"),
};

using Vitals = AesVitalsChangeMsg;
// The changes are signed, so a drop can travel as a negative value, e.g. hpChange -20 with hp 80;
// the new values are unsigned.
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

// safeMode travels as its own byte here, whereas the attack request packs it as a flag bit.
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
// The member pointers name DamageReport members, and AesDmgMsg is given as the message type so the
// builders reach them through the message's DamageReport base.
constexpr FlagBit kHitFlags[] = {
    bit<&Dmg::knockedBack, AesDmgMsg>("knockedBack"),
    bit<&Dmg::fatal, AesDmgMsg>("fatal"),
};
// Nine flags do not fit in eight bits, so pieceFlags travels as U16.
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
// amount is clamped on the way out: 700 goes as 675, while 600 goes as 600.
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

// name and text are separate strings; effect travels as u16.
constexpr MsgField kEffectChange[] = {
    id(),
    text<&AesEffectChangeMsg::name>("name"),
    u32<&AesEffectChangeMsg::entityId>("entityId"),
    f32<&AesEffectChangeMsg::seconds>("seconds"),
    u16<&AesEffectChangeMsg::effect>("effect"),
    text<&AesEffectChangeMsg::text>("text"),
};

}  // namespace

// The attacker is copied only when record is set, so includeRecord and the held attacker agree;
// viewerTown is stored either way, and the entity id is cut to 32 bits.
AesSwingMsg::AesSwingMsg(const Entity& creature, float seconds, bool record, Town town,
                         bool arrow, const Vec3d& aim, bool dashing, const Vec3d& dashEnd,
                         bool criticalHit, bool setsFire)
    : name(creature.getName()),
      entityId(static_cast<uint32_t>(creature.getId())),
      position(creature.position),
      facing(creature.facing),
      duration(seconds),
      includeRecord(record),
      attacker(record ? copyOf(creature) : nullptr),
      viewerTown(town),
      arrowUsed(arrow),
      dash(dashing),
      critical(criticalHit),
      fire(setsFire),
      target(aim),
      dashDestination(dashEnd) {}

// The table has static storage, so the returned list stays valid for the whole run.
FieldList AesSwingMsg::fields() {
    return kSwing;
}

AesAttackRequestMsg::AesAttackRequestMsg(const Entity& targetCreature, bool dashing,
                                         const Vec3d& dashEnd, bool criticalHit, bool safe,
                                         double seconds, double time)
    : targetPosition(targetCreature.position),
      dash(dashing),
      critical(criticalHit),
      safeMode(safe),
      dashDestination(dashEnd),
      duration(seconds),
      clientTime(time) {}

// These two constructors leave casterKind at kNoCaster, so their messages carry no caster record.
AesCastChargeMsg::AesCastChargeMsg(uint32_t spell, float seconds, std::string playerName)
    : spellId(spell), name(std::move(playerName)), entityId(kPlayerEntityId), chargeTime(seconds) {}

AesCastChargeMsg::AesCastChargeMsg(uint32_t spell, float seconds, uint32_t npcId)
    : spellId(spell), entityId(npcId), chargeTime(seconds) {}

AesCastChargeMsg::AesCastChargeMsg(uint32_t spell, float seconds, const Player& caster, Town town)
    : spellId(spell),
      name(caster.getName()),
      entityId(kPlayerEntityId),
      chargeTime(seconds),
      casterKind(kPlayerCaster),
      player(copyOf(caster)),
      viewerTown(town) {}

// The NPC's id is cut to 32 bits; name stays empty.
AesCastChargeMsg::AesCastChargeMsg(uint32_t spell, float seconds, const Npc& caster, Town town)
    : spellId(spell),
      entityId(static_cast<uint32_t>(caster.getId())),
      chargeTime(seconds),
      casterKind(kNpcCaster),
      npc(copyOf(caster)),
      viewerTown(town) {}

FieldList AesCastChargeMsg::fields() {
    return kCastCharge;
}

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

// A player's cast is named by kPlayerEntityId, while the NPC constructor below leaves name empty
// and takes the id from its caller.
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
