/*
 * Gives the shop, warehouse, spell-shop and town-hall messages their wire form as constant field
 * tables, each returned by its message's fields(). Every table starts with the message id, and the
 * request tables that carry clientTime send it as an f64. Each list sets its own count width and
 * accepted range. The sell lists also cap how many elements are written, so a sent list can be
 * shorter than one that is accepted on reading. The purchase constructor picks the item kind and
 * id from the item's dynamic class.
 */
#include "net/msg/shop_msgs.h"

#include "net/msg/field_builders.h"
#include "world/armor.h"
#include "world/weapon.h"

namespace {

using namespace field;

using ListRequest = AesShopListRequestMsg;
// The bit order follows the array: kind1 is bit 0 through kind4 at bit 3.
constexpr FlagBit kShopKinds[] = {
    bit<&ListRequest::kind1>("kind1"),
    bit<&ListRequest::kind2>("kind2"),
    bit<&ListRequest::kind3>("kind3"),
    bit<&ListRequest::kind4>("kind4"),
};
constexpr MsgField kShopListRequest[] = {
    id(),
    flags("kinds", NumberType::U8, kShopKinds),
    f64<&ListRequest::clientTime>("clientTime"),
};

constexpr MsgField kShopEntry[] = {
    u8<&ShopEntry::itemKind>("itemKind"),
    u16<&ShopEntry::itemId>("itemId"),
};
// The count is a u16, but only 0 to 1000 is accepted on reading; a count of 1001 fails the whole
// message before any entry is read.
constexpr MsgField kShopList[] = {
    id(),
    list<&AesShopListMsg::entries>("entries", NumberType::U16, 0, AesShopListMsg::kMaxEntries,
                                   kShopEntry),
};

using Purchase = AesPurchaseRequestMsg;
constexpr MsgField kPurchaseRequest[] = {
    id(),
    u8<&Purchase::itemKind>("itemKind"),
    u16<&Purchase::itemId>("itemId"),
    u16<&Purchase::count>("count"),
    // Not among the bools whose rule is given: any non-zero byte is true.
    boolByte<&Purchase::female>("female", BoolRule::NonZero),
    f64<&Purchase::clientTime>("clientTime"),
};

constexpr MsgField kPurchaseResponse[] = {
    id(),
    boolByte<&AesPurchaseResponseMsg::succeeded>("succeeded", BoolRule::NonZero),
    text<&AesPurchaseResponseMsg::text>("text"),
};

constexpr MsgField kRepairRequest[] = {
    id(),
    boolByte<&AesRepairRequestMsg::all>("all", BoolRule::NonZero),
    u8<&AesRepairRequestMsg::bagSlot>("bagSlot"),
    f64<&AesRepairRequestMsg::clientTime>("clientTime"),
};

constexpr MsgField kRepairResponse[] = {
    id(),
    boolByte<&AesRepairResponseMsg::repaired>("repaired", BoolRule::NonZero),
};

constexpr MsgField kBagSlot[] = {numberElement<uint8_t>("bagSlot", NumberType::U8)};
// Writing stops at 10 slots while reading accepts up to 50. For example, 12 held slots go out as a
// count of 10 followed by the first 10, and a received count of 51 fails.
constexpr MsgField kSellRequest[] = {
    id(),
    writingAtMost(list<&AesSellRequestMsg::bagSlots>("bagSlots", NumberType::U8, 0,
                                                     AesSellRequestMsg::kMaxRead, kBagSlot),
                  AesSellRequestMsg::kMaxSent),
    f64<&AesSellRequestMsg::clientTime>("clientTime"),
};

constexpr MsgField kLine[] = {textElement("text")};
// Reading accepts up to 255 lines, but writing sends a count of at most 10 and only those lines.
constexpr MsgField kSellResponse[] = {
    id(),
    writingAtMost(list<&AesSellResponseMsg::texts>("texts", NumberType::U8, 0, 255, kLine),
                  AesSellResponseMsg::kMaxSent),
};

using Transaction = AesWhTransactionMsg;
// The amount takes eight bytes on the wire.
constexpr MsgField kWhTransaction[] = {
    id(),
    u8<&Transaction::warehouseIndex>("warehouseIndex"),
    u8<&Transaction::bagSlot>("bagSlot"),
    u64<&Transaction::amount>("amount"),
    f64<&Transaction::clientTime>("clientTime"),
};

constexpr MsgField kSpellId[] = {numberElement<uint16_t>("spellId", NumberType::U16)};
// The u16 count is accepted over its whole range.
constexpr MsgField kSpellList[] = {
    id(),
    list<&AesSpellListMsg::spellIds>("spellIds", NumberType::U16, 0, 65535, kSpellId),
};

constexpr MsgField kSpellRequest[] = {
    id(),
    u16<&AesSpellRequestMsg::spellId>("spellId"),
    f64<&AesSpellRequestMsg::clientTime>("clientTime"),
};

constexpr MsgField kSpellResponse[] = {
    id(),
    u16<&AesSpellResponseMsg::spellId>("spellId"),
};

constexpr MsgField kCitizenshipRequest[] = {
    id(),
    u8<&AesCitizenshipRequestMsg::town>("town"),
};

// The town is written as the whole byte.
constexpr MsgField kCitizenshipResponse[] = {
    id(),
    text<&AesCitizenshipResponseMsg::playerName>("playerName"),
    u8<&AesCitizenshipResponseMsg::town>("town"),
};

}  // namespace

FieldList AesShopListRequestMsg::fields() {
    return kShopListRequest;
}

FieldList AesShopListMsg::fields() {
    return kShopList;
}

// The id starts as the item id kept to its low 16 bits. Kind 0 and female false stay for any item
// that is neither an Armor nor a Weapon.
AesPurchaseRequestMsg::AesPurchaseRequestMsg(const Item& wanted, uint16_t number, double time)
    : itemId(static_cast<uint16_t>(wanted.getItemId())), count(number), clientTime(time) {
    // Armor is tried first. An armour piece replaces the id with its armour id and sets female
    // when it is not the male version.
    if (const auto* piece = dynamic_cast<const Armor*>(&wanted)) {
        itemKind = 1;
        itemId = static_cast<uint16_t>(piece->getArmorId());
        female = !piece->isMaleVersion();
    } else if (const auto* weapon = dynamic_cast<const Weapon*>(&wanted)) {
        itemKind = 2;
        itemId = static_cast<uint16_t>(weapon->getWeaponId());
    }
}

FieldList AesPurchaseRequestMsg::fields() {
    return kPurchaseRequest;
}

FieldList AesPurchaseResponseMsg::fields() {
    return kPurchaseResponse;
}

FieldList AesRepairRequestMsg::fields() {
    return kRepairRequest;
}

FieldList AesRepairResponseMsg::fields() {
    return kRepairResponse;
}

FieldList AesSellRequestMsg::fields() {
    return kSellRequest;
}

FieldList AesSellResponseMsg::fields() {
    return kSellResponse;
}

FieldList AesWhTransactionMsg::fields() {
    return kWhTransaction;
}

FieldList AesSpellListMsg::fields() {
    return kSpellList;
}

FieldList AesSpellRequestMsg::fields() {
    return kSpellRequest;
}

FieldList AesSpellResponseMsg::fields() {
    return kSpellResponse;
}

FieldList AesCitizenshipRequestMsg::fields() {
    return kCitizenshipRequest;
}

FieldList AesCitizenshipResponseMsg::fields() {
    return kCitizenshipResponse;
}
