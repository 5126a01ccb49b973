/*
 * Defines the field tables of the movement messages, all starting with the id. Walk and run share
 * one templated table, as do remove-entity and who-is, and the explicit instantiations at the end
 * compile their fields() here for the extern declarations. The add-entity message has no plain
 * fields: a custom nested codec writes, reads, compares and prints the owned player or NPC, taking
 * the whole message as its owner object rather than a member.
 */
#include "net/msg/movement_msgs.h"

#include "net/msg/entity_codecs.h"
#include "net/msg/field_builders.h"

#include <ostream>

namespace {

using namespace field;

// One table per instantiating class. Only x and z of the destination go on the wire, as f32, so a
// read leaves the stored y unchanged.
template <class M>
constexpr MsgField kEntityStep[] = {
    id(),
    text<&M::name>("name"),
    u32<&M::entityId>("entityId"),
    vec3Parts<&M::destination>("destination", kX | kZ, NumberType::F32, true),
    f64<&M::clientTime>("clientTime"),
};

template <class M>
constexpr MsgField kEntityName[] = {
    id(),
    text<&M::name>("name"),
    u32<&M::entityId>("entityId"),
};

constexpr MsgField kStopMovement[] = {
    id(),
    text<&AesStopMovementMsg::name>("name"),
    u32<&AesStopMovementMsg::entityId>("entityId"),
    f32<&AesStopMovementMsg::facing>("facing"),
};

constexpr MsgField kBattleMode[] = {
    id(),
    text<&AesBattleModeMsg::name>("name"),
    u32<&AesBattleModeMsg::entityId>("entityId"),
    u8<&AesBattleModeMsg::battleMode>("battleMode"),
};

constexpr MsgField kMoveReject[] = {
    id(),
    u8<&AesMoveRejectMsg::staminaFlag>("staminaFlag"),
    vec3Parts<&AesMoveRejectMsg::position>("position", kX | kZ, NumberType::F32, true),
};

using AddEntity = AesAddEntityMsg;

// The owner arrives as the message's Msg base, so it is cast back to Msg* before the downcast.
// Casting void* straight to the derived type would skip the base-to-derived pointer adjustment.
AddEntity& addEntityOf(void* owner) {
    return *static_cast<AddEntity*>(static_cast<Msg*>(owner));
}

const NestedCodec kAddEntityCodec = {
    "entity",
    [](const void* owner, BinaryData& out) {
        const AddEntity& m = addEntityOf(const_cast<void*>(owner));
        // creatureRecord chooses from the player, the NPC and viewerTown which record to emit.
        out.appendData(creatureRecord(m.player.get(), m.npc.get(), m.viewerTown));
    },
    [](void* owner, BinaryData& record) {
        AddEntity& m = addEntityOf(owner);
        // An NPC record reloads an existing NPC in place; otherwise a new one is built, and a null
        // result from createNpcFromBinary reports failure.
        if (record.getType() == NpcRecordType) {
            if (m.npc) {
                return m.npc->loadNew(record);
            }
            m.npc.reset(createNpcFromBinary(record));
            return static_cast<bool>(m.npc);
        }
        // A player is created only when none is owned, and any other record type loads into it.
        if (!m.player) {
            m.player.reset(new Player());
        }
        const bool ok = m.player->loadRecord(record);
        // viewerTown is recomputed from the record type even when loadRecord has failed.
        m.viewerTown = viewerTownFor(*m.player, record.getType());
        return ok;
    },
    [](const void* a, const void* b) {
        const AddEntity& x = addEntityOf(const_cast<void*>(a));
        const AddEntity& y = addEntityOf(const_cast<void*>(b));
        return sameCreatures(x.player.get(), x.npc.get(), x.viewerTown, y.player.get(),
                             y.npc.get(), y.viewerTown);
    },
    [](std::ostream& out, const void* owner) {
        const AddEntity& m = addEntityOf(const_cast<void*>(owner));
        printCreatures(out, m.player.get(), m.npc.get());
    },
};

constexpr MsgField kAddEntity[] = {id(), nestedElement("entity", kAddEntityCodec)};

}  // namespace

AesAddEntityMsg::AesAddEntityMsg(const Entity& entity, Town town) : viewerTown(town) {
    // Anything that is not an Npc is cast by reference to Player, so an entity of neither type
    // throws std::bad_cast.
    if (const auto* creature = dynamic_cast<const Npc*>(&entity)) {
        npc.reset(copyOf(*creature));
    } else {
        player.reset(copyOf(dynamic_cast<const Player&>(entity)));
    }
}

AesAddEntityMsg::AesAddEntityMsg(const Player& creature, Town town)
    : player(copyOf(creature)), viewerTown(town) {}

AesAddEntityMsg::AesAddEntityMsg(const Npc& creature, Town town)
    : npc(copyOf(creature)), viewerTown(town) {}

AesAddEntityMsg::AesAddEntityMsg(const Player* givenPlayer, const Npc* givenNpc, Town town)
    : viewerTown(town) {
    // When both pointers are given, only the player is kept.
    if (givenPlayer != nullptr) {
        player.reset(copyOf(*givenPlayer));
    } else if (givenNpc != nullptr) {
        npc.reset(copyOf(*givenNpc));
    }
}

FieldList AesAddEntityMsg::fields() {
    return kAddEntity;
}

template <class Derived, uint32_t Type>
FieldList EntityStepMsg<Derived, Type>::fields() {
    // The table is instantiated on the base template itself, whose members the pointers name,
    // giving one table per message Type.
    return kEntityStep<EntityStepMsg>;
}
// These explicit instantiations match the extern template declarations, so fields() is compiled
// only in this file.
template class EntityStepMsg<AesWalkMsg, TYPE_AES_WALK>;
template class EntityStepMsg<AesRunMsg, TYPE_AES_RUN>;

template <class Derived, uint32_t Type>
FieldList EntityNameMsg<Derived, Type>::fields() {
    return kEntityName<EntityNameMsg>;
}
template class EntityNameMsg<AesRemoveEntityMsg, TYPE_AES_REMOVE_ENTITY>;
template class EntityNameMsg<AesWhoIsMsg, TYPE_AES_WHO_IS>;

FieldList AesStopMovementMsg::fields() {
    return kStopMovement;
}

FieldList AesBattleModeMsg::fields() {
    return kBattleMode;
}

FieldList AesMoveRejectMsg::fields() {
    return kMoveReject;
}
