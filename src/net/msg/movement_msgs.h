#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/vec3d.h"
#include "net/msg/entity_ref.h"
#include "net/msg/field_msg.h"
#include "net/msg/owned_entity.h"

// The messages that move creatures, turn them, switch their battle mode and
// take them out of the client's world. Each carries Msg::id first and names
// its creature by an entity ref; the client's own requests use the name
// form with an empty name.

// One step of a creature to a destination: the layout of a walk and of a
// run. Only x and z of the destination travel (as f32); reading leaves its
// y as it was.
template <class Derived, uint32_t Type>
class EntityStepMsg : public FieldMsg<Derived, Type> {
public:
    EntityStepMsg() = default;
    EntityStepMsg(std::string playerName, const Vec3d& to, double time)
        : name(std::move(playerName)),
          entityId(kPlayerEntityId),
          destination(to),
          clientTime(time) {}
    EntityStepMsg(uint32_t npcId, const Vec3d& to, double time)
        : entityId(npcId), destination(to), clientTime(time) {}
    static FieldList fields();

    std::string name;
    uint32_t entityId = 0;
    Vec3d destination{0, 0, 0};
    // The sender's session clock in seconds when the step was made.
    double clientTime = 0;
};

// A walking step (0.5 s per step on the receiver).
class AesWalkMsg : public EntityStepMsg<AesWalkMsg, TYPE_AES_WALK> {
public:
    using EntityStepMsg::EntityStepMsg;
};

// A running step (1/3 s per step on the receiver).
class AesRunMsg : public EntityStepMsg<AesRunMsg, TYPE_AES_RUN> {
public:
    using EntityStepMsg::EntityStepMsg;
};

extern template class EntityStepMsg<AesWalkMsg, TYPE_AES_WALK>;
extern template class EntityStepMsg<AesRunMsg, TYPE_AES_RUN>;

// A creature comes into view or is refreshed: the player or the NPC the
// message owns, as its nested record (the town rule of entity_codecs.h picks
// the player's record by viewerTown, which does not travel). Reading a type-86
// record reloads the owned NPC (Npc::loadNew) or creates one; any other type
// loads into the owned player (Player::loadRecord), made first when there is
// none.
class AesAddEntityMsg : public FieldMsg<AesAddEntityMsg, TYPE_AES_ADD_ENTITY> {
public:
    AesAddEntityMsg() = default;
    // A Player is copied, an Npc cloned, by the entity's dynamic type.
    AesAddEntityMsg(const Entity& entity, Town town);
    AesAddEntityMsg(const Player& creature, Town town);
    AesAddEntityMsg(const Npc& creature, Town town);
    // The player when one is given, else the NPC when one is given, else
    // neither.
    AesAddEntityMsg(const Player* givenPlayer, const Npc* givenNpc, Town town);
    AesAddEntityMsg(BinaryData& record, bool* ok) { readRecord(record, ok); }
    static FieldList fields();

    Owned<Player> player;
    Owned<Npc> npc;
    Town viewerTown = 0;
};

// A creature named by its entity ref alone: the layout of the removal of a
// creature and of the client's question about an unknown one.
template <class Derived, uint32_t Type>
class EntityNameMsg : public FieldMsg<Derived, Type> {
public:
    EntityNameMsg() = default;
    explicit EntityNameMsg(std::string playerName)
        : name(std::move(playerName)), entityId(kPlayerEntityId) {}
    explicit EntityNameMsg(uint32_t npcId) : entityId(npcId) {}
    EntityNameMsg(std::string entityName, uint32_t entity)
        : name(std::move(entityName)), entityId(entity) {}
    static FieldList fields();

    std::string name;
    uint32_t entityId = 0;
};

// A creature leaves the client's world.
class AesRemoveEntityMsg : public EntityNameMsg<AesRemoveEntityMsg, TYPE_AES_REMOVE_ENTITY> {
public:
    using EntityNameMsg::EntityNameMsg;
};

// Asks the server for a creature the client does not know.
class AesWhoIsMsg : public EntityNameMsg<AesWhoIsMsg, TYPE_AES_WHO_IS> {
public:
    using EntityNameMsg::EntityNameMsg;
};

extern template class EntityNameMsg<AesRemoveEntityMsg, TYPE_AES_REMOVE_ENTITY>;
extern template class EntityNameMsg<AesWhoIsMsg, TYPE_AES_WHO_IS>;

// A creature stops and faces a direction (radians).
class AesStopMovementMsg : public FieldMsg<AesStopMovementMsg, TYPE_AES_STOP_MOVEMENT> {
public:
    AesStopMovementMsg() = default;
    AesStopMovementMsg(std::string playerName, float angle)
        : name(std::move(playerName)), entityId(kPlayerEntityId), facing(angle) {}
    AesStopMovementMsg(uint32_t npcId, float angle) : entityId(npcId), facing(angle) {}
    static FieldList fields();

    std::string name;
    uint32_t entityId = 0;
    float facing = 0;
};

// A creature enters (1) or leaves (0) battle mode; receivers use bit 0.
class AesBattleModeMsg : public FieldMsg<AesBattleModeMsg, TYPE_AES_BATTLE_MODE> {
public:
    AesBattleModeMsg() = default;
    AesBattleModeMsg(std::string playerName, uint8_t mode)
        : name(std::move(playerName)), entityId(kPlayerEntityId), battleMode(mode) {}
    AesBattleModeMsg(uint32_t npcId, uint8_t mode) : entityId(npcId), battleMode(mode) {}
    static FieldList fields();

    std::string name;
    uint32_t entityId = 0;
    uint8_t battleMode = 0;
};

// The server puts the player back; x and z travel as f32, reading leaves
// the position's y as it was.
class AesMoveRejectMsg : public FieldMsg<AesMoveRejectMsg, TYPE_AES_MOVE_REJECT> {
public:
    AesMoveRejectMsg() = default;
    AesMoveRejectMsg(uint32_t stamina, const Vec3d& where)
        : staminaFlag(stamina), position(where) {}
    static FieldList fields();

    // Travels as its low byte; 0 makes the client set the player's SP to 0.
    uint32_t staminaFlag = 0;
    Vec3d position{0, 0, 0};
};
