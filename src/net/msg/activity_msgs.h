#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/vec3d.h"
#include "net/msg/field_msg.h"

class Entity;

// The player's own activities and what other creatures do near the player:
// greeting, critical attacks, crafting, fishing, summon commands, revival,
// kills, special skills, footprints and pretending to be dead. Each carries
// Msg::id first; clientTime is the game screen's clock in seconds when a
// request was built. Positions travel as f64 x then z and come back with
// y 0.

// A creature greets (a gesture, not a chat line).
class AesGreetMsg : public FieldMsg<AesGreetMsg, TYPE_AES_GREET> {
public:
    AesGreetMsg() = default;
    // Name, id and facing from the creature.
    AesGreetMsg(const Entity& creature, double seconds, double time);
    static FieldList fields();

    std::string name;
    uint32_t entityId = 0;
    // The greeting creature's facing in radians.
    float facing = 0;
    // Length of the greeting animation in seconds.
    double duration = 0;
    double clientTime = 0;
};

// The number of critical attacks the player may still make.
class AesCritChangeMsg : public FieldMsg<AesCritChangeMsg, TYPE_AES_CRIT_CHANGE> {
public:
    AesCritChangeMsg() = default;
    explicit AesCritChangeMsg(uint8_t count) : criticalAttacks(count) {}
    static FieldList fields();

    uint8_t criticalAttacks = 0;
};

// One manufacturing step (recipe 0 to 82) and its outcome: start is true
// as it begins and false as it finishes; male makes armour in its male
// version; gem bag slot 255 means no gem.
class AesManuMsg : public FieldMsg<AesManuMsg, TYPE_AES_MANU> {
public:
    AesManuMsg() = default;
    AesManuMsg(bool starting, uint16_t recipe, bool maleVersion, uint8_t gemSlot, double time)
        : start(starting),
          male(maleVersion),
          recipeId(recipe),
          gemBagSlot(gemSlot),
          clientTime(time) {}
    static FieldList fields();

    bool start = false;
    // Set by the server when the item was made.
    bool created = false;
    bool male = false;
    uint16_t recipeId = 0;
    uint8_t gemBagSlot = 0;
    double clientTime = 0;
    // From the server: why nothing was made.
    std::string text;
};

// One alchemy step (recipe 0 to 23) and its outcome.
class AesAlchemyMsg : public FieldMsg<AesAlchemyMsg, TYPE_AES_ALCHEMY> {
public:
    AesAlchemyMsg() = default;
    AesAlchemyMsg(bool starting, uint16_t recipe, double time)
        : start(starting), recipeId(recipe), clientTime(time) {}
    static FieldList fields();

    bool start = false;
    bool created = false;
    uint16_t recipeId = 0;
    double clientTime = 0;
    std::string text;
};

// The start (true) or end of a fishing wait, and the catch.
class AesFishingMsg : public FieldMsg<AesFishingMsg, TYPE_AES_FISHING> {
public:
    AesFishingMsg() = default;
    // The extra wait is kept in whole seconds, rounded down.
    AesFishingMsg(bool starting, const Vec3d& at, double extraWaitSeconds, double time);
    static FieldList fields();

    bool start = false;
    Vec3d spot{0, 0, 0};
    // Whole seconds of random extra wait after the fixed 10; 0 at the end.
    uint8_t extraWait = 0;
    double clientTime = 0;
    // From the server: the result; one containing "caught" is a catch.
    std::string text;
};

// A command to the player's summoned creature. It travels as one code, of
// the first set flag in the order target, free, follow, hold, kill (codes 1
// to 5; 0 for none); the target's name follows only for target.
class AesSummonCmdMsg : public FieldMsg<AesSummonCmdMsg, TYPE_AES_SUMMON_CMD> {
public:
    AesSummonCmdMsg() = default;
    AesSummonCmdMsg(bool freeIt, bool followMe, bool holdOn, bool attack, bool killIt,
                    std::string targetOf)
        : free(freeIt),
          follow(followMe),
          hold(holdOn),
          target(attack),
          kill(killIt),
          targetName(std::move(targetOf)) {}
    static FieldList fields();
    static bool targets(const AesSummonCmdMsg& m) { return m.target; }

    bool free = false;
    bool follow = false;
    bool hold = false;
    bool target = false;
    bool kill = false;
    std::string targetName;
};

// Revival: to the server 1, the dead player takes up the offer.
class AesReviveMsg : public FieldMsg<AesReviveMsg, TYPE_AES_REVIVE> {
public:
    AesReviveMsg() = default;
    explicit AesReviveMsg(bool take) : accept(take) {}
    static FieldList fields();

    bool accept = false;
};

// The player killed someone; the flag, true only for the byte 1, picks the
// announcement's sound.
class AesPlayerKillMsg : public FieldMsg<AesPlayerKillMsg, TYPE_AES_PLAYER_KILL> {
public:
    AesPlayerKillMsg() = default;
    AesPlayerKillMsg(std::string victim, bool flag)
        : victimName(std::move(victim)), killFlag(flag) {}
    static FieldList fields();

    std::string victimName;
    bool killFlag = false;
};

// A special skill starts: to the server empty and 0, to the client the
// player and how long the skill stays active.
class AesSpecialUseMsg : public FieldMsg<AesSpecialUseMsg, TYPE_AES_SPECIAL_USE> {
public:
    static FieldList fields();

    std::string playerName;
    uint16_t activeSeconds = 0;
};

// Footprints of a walk from one point to another, appearing over some
// seconds.
class AesFootstepMsg : public FieldMsg<AesFootstepMsg, TYPE_AES_FOOTSTEP> {
public:
    AesFootstepMsg() = default;
    AesFootstepMsg(const Vec3d& start, const Vec3d& end, double seconds)
        : from(start), to(end), duration(seconds) {}
    static FieldList fields();

    Vec3d from{0, 0, 0};
    Vec3d to{0, 0, 0};
    double duration = 0;
};

// Pretending to be dead: the wanted or new state, whether the attempt
// failed, and the tile where the player now lies (0 from the client).
class AesPretendMsg : public FieldMsg<AesPretendMsg, TYPE_AES_PRETEND> {
public:
    AesPretendMsg() = default;
    AesPretendMsg(bool dead, double time) : pretending(dead), clientTime(time) {}
    static FieldList fields();

    bool pretending = false;
    bool failed = false;
    int16_t tileX = 0;
    int16_t tileZ = 0;
    double clientTime = 0;
};

// A dead player asks to be returned: the id alone.
class AesRecallFromDeathMsg : public FieldMsg<AesRecallFromDeathMsg, TYPE_AES_RECALL_FROM_DEATH> {
public:
    static FieldList fields();
};
