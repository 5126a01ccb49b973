#include "net/msg/movement_msgs.h"

#include "net/msg/field_builders.h"

namespace {

using namespace field;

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

}  // namespace

template <class Derived, uint32_t Type>
FieldList EntityStepMsg<Derived, Type>::fields() {
    return kEntityStep<EntityStepMsg>;
}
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
