#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/vec3d.h"
#include "net/msg/entity_ref.h"
#include "net/msg/field_msg.h"
#include "net/msg/owned_entity.h"

// The messages of fighting and spell casting and of the player's vitals.
// Each carries Msg::id first; creatures are named by entity refs. Spell ids
// are held in 32 bits and travel as their low byte. clientTime is the game
// screen's session clock in seconds when a request was built.

// One creature's attack: where it stands and faces, the attack's length,
// target and kind, and (when the sender includes it) a copy of the attacker
// as its nested record, written by the town rule of entity_codecs.h. The
// has-record byte reads as true for any non-zero value (a value of 1 is what
// is written); the record is then read into a new creature, replacing the
// one held: an Npc for a type-86 record, else a Player, which stays held
// even when its record failed to load. The dash destination follows only
// for a dash.
class AesSwingMsg : public FieldMsg<AesSwingMsg, TYPE_AES_SWING> {
public:
    AesSwingMsg() = default;
    // Name, id, position and facing from the attacker; with record, a copy
    // of the attacker travels along.
    AesSwingMsg(const Entity& creature, float seconds, bool record, Town town, bool arrow,
                const Vec3d& aim, bool dashing, const Vec3d& dashEnd, bool criticalHit,
                bool setsFire);
    static FieldList fields();
    static bool carriesRecord(const AesSwingMsg& m) { return m.includeRecord; }
    static bool dashes(const AesSwingMsg& m) { return m.dash; }

    std::string name;
    uint32_t entityId = 0;
    Vec3d position{0, 0, 0};
    // Radians; the entity holds it as a float.
    double facing = 0;
    // Length of the attack in seconds.
    float duration = 0;
    // The has-record byte: the attacker's record follows.
    bool includeRecord = false;
    Owned<Entity> attacker;
    Town viewerTown = 0;
    // An arrow was spent.
    bool arrowUsed = false;
    bool dash = false;
    bool critical = false;
    // The attack sets the ground at the target on fire.
    bool fire = false;
    Vec3d target{0, 0, 0};
    Vec3d dashDestination{0, 0, 0};
};

// The player's attack on a creature. Only x and z of the target's position
// travel (as f64); the dash destination follows only for a dash.
class AesAttackRequestMsg : public FieldMsg<AesAttackRequestMsg, TYPE_AES_ATTACK_REQUEST> {
public:
    AesAttackRequestMsg() = default;
    // The target's position is taken from the creature.
    AesAttackRequestMsg(const Entity& targetCreature, bool dashing, const Vec3d& dashEnd,
                        bool criticalHit, bool safe, double seconds, double time);
    static FieldList fields();
    static bool dashes(const AesAttackRequestMsg& m) { return m.dash; }

    Vec3d targetPosition{0, 0, 0};
    bool dash = false;
    // The attack uses one of the player's critical attacks.
    bool critical = false;
    bool safeMode = false;
    Vec3d dashDestination{0, 0, 0};
    // The player's attack duration in seconds.
    double duration = 0;
    double clientTime = 0;
};

// The player's vitals: the rises to report and the new values.
class AesVitalsChangeMsg : public FieldMsg<AesVitalsChangeMsg, TYPE_AES_VITALS_CHANGE> {
public:
    AesVitalsChangeMsg() = default;
    AesVitalsChangeMsg(int16_t hpRise, int16_t mpRise, int16_t spRise, uint16_t newHp,
                       uint16_t newMp, uint16_t newSp)
        : hpChange(hpRise), mpChange(mpRise), spChange(spRise), hp(newHp), mp(newMp), sp(newSp) {}
    static FieldList fields();

    int16_t hpChange = 0;
    int16_t mpChange = 0;
    int16_t spChange = 0;
    uint16_t hp = 0;
    uint16_t mp = 0;
    uint16_t sp = 0;
};

// The player's hunger, 0 to 100, higher is hungrier.
class AesHungerMsg : public FieldMsg<AesHungerMsg, TYPE_AES_HUNGER> {
public:
    AesHungerMsg() = default;
    explicit AesHungerMsg(uint8_t value) : hunger(value) {}
    static FieldList fields();

    uint8_t hunger = 0;
};

// The player starts charging a spell (id 1 to 120).
class AesCastChargeRequestMsg
    : public FieldMsg<AesCastChargeRequestMsg, TYPE_AES_CAST_CHARGE_REQUEST> {
public:
    AesCastChargeRequestMsg() = default;
    AesCastChargeRequestMsg(uint32_t spell, double time) : spellId(spell), clientTime(time) {}
    static FieldList fields();

    uint32_t spellId = 0;
    double clientTime = 0;
};

// A creature charges a spell (id held in 32 bits, sent as its low byte).
// The caster kind says which record follows: 1 a player record, which must
// be of type 118 or 15; 2 an NPC record of type 86; any other kind none.
// Reading a record replaces the player or NPC held in its place; a record of
// another type fails and leaves that place empty.
class AesCastChargeMsg : public FieldMsg<AesCastChargeMsg, TYPE_AES_CAST_CHARGE> {
public:
    static constexpr uint8_t kNoCaster = 0;
    static constexpr uint8_t kPlayerCaster = 1;
    static constexpr uint8_t kNpcCaster = 2;

    AesCastChargeMsg() = default;
    AesCastChargeMsg(uint32_t spell, float seconds, std::string playerName);
    AesCastChargeMsg(uint32_t spell, float seconds, uint32_t npcId);
    // The player's name, its copy and kind 1.
    AesCastChargeMsg(uint32_t spell, float seconds, const Player& caster, Town town);
    // The NPC's id, its clone and kind 2.
    AesCastChargeMsg(uint32_t spell, float seconds, const Npc& caster, Town town);
    static FieldList fields();
    static bool playerFollows(const AesCastChargeMsg& m) { return m.casterKind == kPlayerCaster; }
    static bool npcFollows(const AesCastChargeMsg& m) { return m.casterKind == kNpcCaster; }

    uint32_t spellId = 0;
    std::string name;
    uint32_t entityId = 0;
    // Seconds the charge lasts.
    float chargeTime = 0;
    uint8_t casterKind = kNoCaster;
    Owned<Player> player;
    Owned<Npc> npc;
    // 0xFF unless a constructor takes it.
    Town viewerTown = 0xFF;
};

// The player releases the charged spell at a point.
class AesCastRequestMsg : public FieldMsg<AesCastRequestMsg, TYPE_AES_CAST_REQUEST> {
public:
    AesCastRequestMsg() = default;
    AesCastRequestMsg(uint8_t safe, const Vec3d& at, double time)
        : safeMode(safe), target(at), clientTime(time) {}
    static FieldList fields();

    // The player's safe-mode setting, 0 or 1.
    uint8_t safeMode = 0;
    Vec3d target{0, 0, 0};
    double clientTime = 0;
};

// A creature casts a spell from one point to another.
class AesCastMsg : public FieldMsg<AesCastMsg, TYPE_AES_CAST> {
public:
    AesCastMsg() = default;
    AesCastMsg(std::string playerName, uint32_t spell, const Vec3d& start, const Vec3d& end,
               float seconds, float angle);
    AesCastMsg(uint32_t npcId, uint32_t spell, const Vec3d& start, const Vec3d& end, float seconds,
               float angle);
    static FieldList fields();

    std::string name;
    uint32_t entityId = 0;
    uint32_t spellId = 0;
    Vec3d from{0, 0, 0};
    Vec3d to{0, 0, 0};
    // How long a ground effect of the spell lasts.
    float groundSeconds = 0;
    // The caster's facing in radians.
    float facing = 0;
};

// A player's cast failed.
class AesCastFailedMsg : public FieldMsg<AesCastFailedMsg, TYPE_AES_CAST_FAILED> {
public:
    AesCastFailedMsg() = default;
    explicit AesCastFailedMsg(std::string playerName) : name(std::move(playerName)) {}
    static FieldList fields();

    std::string name;
};

// One hit on a creature: the damage, a knock-back, its new facing, the
// pieces of equipment the hit broke and whether it ends the prepared spell.
struct DamageReport {
    std::string name;
    uint32_t entityId = 0;
    uint32_t amount = 0;
    // Pushed to the tile (knockBackX, knockBackZ).
    bool knockedBack = false;
    bool fatal = false;
    int16_t knockBackX = 0;
    int16_t knockBackZ = 0;
    // The creature's new facing in radians.
    float facing = 0;
    // The piece in that equipment slot broke (endurance 0, taken off).
    bool chestHit = false;
    bool hauberkHit = false;
    bool legsHit = false;
    bool feetHit = false;
    bool helmetHit = false;
    bool shieldHit = false;
    bool capeHit = false;
    bool weaponHit = false;
    bool spellInterrupted = false;
};

// A creature is hit. The amount travels as kMaxAmount when it is greater,
// else as its low 16 bits.
class AesDmgMsg : public FieldMsg<AesDmgMsg, TYPE_AES_DMG>, public DamageReport {
public:
    // The most damage a hit can show, the product of 250 and 2.7.
    static constexpr uint64_t kMaxAmount = 675;

    AesDmgMsg() = default;
    explicit AesDmgMsg(const DamageReport& d) : DamageReport(d) {}
    static FieldList fields();
};

// A status effect (0 to 28) starts or ends on a creature for some seconds;
// effect 19 takes the appearance of the player named by text.
class AesEffectChangeMsg : public FieldMsg<AesEffectChangeMsg, TYPE_AES_EFFECT_CHANGE> {
public:
    AesEffectChangeMsg() = default;
    AesEffectChangeMsg(std::string entityName, uint32_t entity)
        : name(std::move(entityName)), entityId(entity) {}
    static FieldList fields();

    std::string name;
    uint32_t entityId = 0;
    float seconds = 0;
    uint16_t effect = 0;
    std::string text;
};
