/*
 * Sets out the wire layout of the belongings and stats messages as constant field tables, which
 * each fields() hands out. The equipment change keeps its seven armour pieces in an array, so a
 * custom codec is needed. writePieces and readPieces walk those pieces in slot order and then the
 * weapon, and kPieces names those eight parts.
 */
#include "net/msg/equipment_msgs.h"

#include "net/msg/entity_codecs.h"
#include "net/msg/field_builders.h"
#include "net/msg/item_codecs.h"

namespace {

using namespace field;

constexpr MsgField kItemRecord[] = {recordElement("item")};
// The u8 count accepts 0 to 255. An item record that fails to read stays in items, and the list
// goes on.
constexpr MsgField kWhInventory[] = {
    id(),
    keepingFailedElements(
        list<&AesWhInventoryMsg::items>("items", NumberType::U8, 0, 255, kItemRecord)),
};

// M is the StatsMsg instantiation, which is the class that declares the six members.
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

using EquipChange = AesEquipChangeMsg;

EquipChange& equipChangeOf(void* owner) {
    // The owner arrives as a Msg*, so the cast goes through Msg to reach the right address.
    return *static_cast<EquipChange*>(static_cast<Msg*>(owner));
}

void writePieces(const void* owner, BinaryData& out) {
    // The const_cast only lets this share equipChangeOf; m stays const.
    const EquipChange& m = equipChangeOf(const_cast<void*>(owner));
    for (const Armor& piece : m.armor) {
        kArmorIdCodec.write(&piece, out);
    }
    kWeaponIdCodec.write(&m.weapon, out);
}

// Eight records through one scratch record, emptied before each; every
// piece is loaded even from a record that could not be read whole.
bool readPieces(void* owner, BinaryData& in) {
    EquipChange& m = equipChangeOf(owner);
    bool ok = true;
    BinaryData scratch;
    const auto next = [&](void* piece, const NestedCodec& codec) {
        // The reset keeps bytes from the previous piece's record out of the next one.
        scratch = BinaryData();
        // ok sits on the right of && so the read still runs after an earlier failure; with ok
        // first, one failure would skip every later read.
        ok = in.readData(scratch) && ok;
        ok = codec.read(piece, scratch) && ok;
    };
    for (Armor& piece : m.armor) {
        next(&piece, kArmorIdCodec);
    }
    next(&m.weapon, kWeaponIdCodec);
    return ok;
}

constexpr CustomCodec kPiecesCodec = {&writePieces, &readPieces};

template <size_t Slot>
void* pieceOf(void* owner) {
    // Array index 0 to 6 is equipment slot 1 to 7, chest through cape.
    return &equipChangeOf(owner).armor[Slot];
}

// Array elements have no member pointer for nested<>, so this field is built by hand with pieceOf
// as its accessor.
constexpr MsgField armorField(const char* name, FieldAccess at) {
    return {.kind = FieldKind::Nested, .name = name, .at = at, .codec = &kArmorIdCodec};
}

constexpr MsgField kPieces[] = {
    armorField("chest", &pieceOf<0>),  armorField("hauberk", &pieceOf<1>),
    armorField("legs", &pieceOf<2>),   armorField("feet", &pieceOf<3>),
    armorField("helmet", &pieceOf<4>), armorField("shield", &pieceOf<5>),
    armorField("cape", &pieceOf<6>),   nested<&EquipChange::weapon>("weapon", kWeaponIdCodec),
};
constexpr MsgField kEquipChange[] = {
    id(),
    text<&EquipChange::name>("name"),
    custom("pieces", kPiecesCodec, kPieces),
};

template <class M>
constexpr MsgField kBagSlot[] = {
    id(),
    u8<&M::bagSlot>("bagSlot"),
};

// equipSlot is held in 32 bits but written as a u8, which holds allows because it is wider and of
// the same family.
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

// The owned codec writes the held player as its own-player record and, on reading, loads into that
// same player in place.
constexpr MsgField kOwnerUpdate[] = {
    id(),
    nested<&AesOwnerUpdateMsg::player>("player", kOwnedOwnPlayerCodec),
};

}  // namespace

AesEquipEndMsg::AesEquipEndMsg(const Player& player)
    : pieceEndurance{player.getChest().getEndurance(),  player.getHauberk().getEndurance(),
                     player.getLegs().getEndurance(),   player.getFeet().getEndurance(),
                     player.getHelmet().getEndurance(), player.getShield().getEndurance(),
                     player.getCape().getEndurance(),   player.getWeapon().getEndurance()} {}

AesEquipChangeMsg::AesEquipChangeMsg(const Player& player)
    : name(player.getName()),
      armor{player.getChest(), player.getHauberk(), player.getLegs(),  player.getFeet(),
            player.getHelmet(), player.getShield(), player.getCape()},
      weapon(player.getWeapon()) {}

AesWhInventoryMsg::AesWhInventoryMsg(const Player& player) {
    // The count wraps like the u8 count that is written, so 260 entries give 4, and the items held
    // match the count sent.
    const size_t n = player.warehouse.size() % 256;
    for (size_t i = 0; i < n; ++i) {
        items.push_back(player.warehouse[i]->getBinary());
    }
}

FieldList AesWhInventoryMsg::fields() {
    return kWhInventory;
}

template <class Derived, uint32_t Type>
FieldList StatsMsg<Derived, Type>::fields() {
    return kStats<StatsMsg>;
}
// These explicit instantiations match the extern template declarations in the header, so fields()
// is compiled only here.
template class StatsMsg<AesRestatRequestMsg, TYPE_AES_RESTAT_REQUEST>;
template class StatsMsg<AesRestatMsg, TYPE_AES_RESTAT>;

FieldList AesEquipEndMsg::fields() {
    return kEquipEnd;
}

FieldList AesEquipChangeMsg::fields() {
    return kEquipChange;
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

FieldList AesOwnerUpdateMsg::fields() {
    return kOwnerUpdate;
}

FieldList AesDropRequestMsg::fields() {
    return kDropRequest;
}

FieldList AesPickUpRequestMsg::fields() {
    return kPickUpRequest;
}
