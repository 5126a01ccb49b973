#include "net/msg/equipment_msgs.h"

#include "net/msg/field_builders.h"

namespace {

using namespace field;

constexpr MsgField kItemRecord[] = {recordElement("item")};
constexpr MsgField kWhInventory[] = {
    id(),
    keepingFailedElements(
        list<&AesWhInventoryMsg::items>("items", NumberType::U8, 0, 255, kItemRecord)),
};

template <class M>
constexpr MsgField kStats[] = {
    id(),
    u8<&M::strength>("strength"),
    u8<&M::vitality>("vitality"),
    u8<&M::dexterity>("dexterity"),
    u8<&M::intelligence>("intelligence"),
    u8<&M::magic>("magic"),
    u8<&M::charisma>("charisma"),
};

constexpr MsgField kEquipEnd[] = {
    id(),
    array<&AesEquipEndMsg::pieceEndurance>("pieceEndurance", NumberType::U16),
};

template <class M>
constexpr MsgField kBagSlot[] = {
    id(),
    u8<&M::bagSlot>("bagSlot"),
};

constexpr MsgField kUnequip[] = {
    id(),
    u8<&AesUnequipMsg::equipSlot>("equipSlot"),
};

constexpr MsgField kDropRequest[] = {
    id(),
    u8<&AesDropRequestMsg::bagSlot>("bagSlot"),
    record<&AesDropRequestMsg::item>("item"),
};

constexpr MsgField kPickUpRequest[] = {
    id(),
    f64<&AesPickUpRequestMsg::clientTime>("clientTime"),
};

}  // namespace

FieldList AesWhInventoryMsg::fields() {
    return kWhInventory;
}

template <class Derived, uint32_t Type>
FieldList StatsMsg<Derived, Type>::fields() {
    return kStats<StatsMsg>;
}
template class StatsMsg<AesRestatRequestMsg, TYPE_AES_RESTAT_REQUEST>;
template class StatsMsg<AesRestatMsg, TYPE_AES_RESTAT>;

FieldList AesEquipEndMsg::fields() {
    return kEquipEnd;
}

template <class Derived, uint32_t Type>
FieldList BagSlotMsg<Derived, Type>::fields() {
    return kBagSlot<BagSlotMsg>;
}
template class BagSlotMsg<AesRequestEquipMsg, TYPE_AES_REQUEST_EQUIP>;
template class BagSlotMsg<AesEquipMsg, TYPE_AES_EQUIP>;

FieldList AesUnequipMsg::fields() {
    return kUnequip;
}

FieldList AesRequestOwnerUpdateMsg::fields() {
    return kIdOnly;
}

FieldList AesDropRequestMsg::fields() {
    return kDropRequest;
}

FieldList AesPickUpRequestMsg::fields() {
    return kPickUpRequest;
}
