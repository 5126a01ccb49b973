/*
 * Holds the field tables of the item, trade, experience and stamina messages. Each fields()
 * returns its table for FieldMsg to pack, unpack and compare. Boolean members are packed into one
 * u8 flags field. A group includes its fields only when its predicate, a static member of the
 * message, returns true.
 */
#include "net/msg/item_msgs.h"

#include "net/msg/field_builders.h"

namespace {

using namespace field;

constexpr MsgField kPlayerPickedUp[] = {
    id(),
    text<&AesPlayerPickedUpMsg::playerName>("playerName"),
};

// failed and itemGone share the one u8 flags field that follows the id.
constexpr FlagBit kPickUpFlags[] = {
    bit<&AesPickUpResponseMsg::failed>("failed"),
    bit<&AesPickUpResponseMsg::itemGone>("itemGone"),
};
constexpr MsgField kPickUpResponse[] = {
    id(),
    flags("flags", NumberType::U8, kPickUpFlags),
    text<&AesPickUpResponseMsg::text>("text"),
};

using Trade = AesTradeRequestMsg;
constexpr FlagBit kTradeSteps[] = {
    bit<&Trade::request>("request"),
    bit<&Trade::accept>("accept"),
    bit<&Trade::cancel>("cancel"),
    bit<&Trade::addItem>("addItem"),
};
constexpr MsgField kOfferedItem[] = {record<&Trade::item>("item")};
// The item record follows only when offers() is true (bagSlot at most 49). The answer form's
// kNoSlot of 50 therefore sends no record.
constexpr MsgField kTradeRequest[] = {
    id(),
    flags("flags", NumberType::U8, kTradeSteps),
    text<&Trade::partnerName>("partnerName"),
    u64<&Trade::bagSlot>("bagSlot"),
    group<Trade, &Trade::offers>("item", kOfferedItem),
};

using Status = AesTradeStatusMsg;
constexpr FlagBit kTradeState[] = {
    bit<&Status::leftAccepted>("leftAccepted"),
    bit<&Status::rightAccepted>("rightAccepted"),
    bit<&Status::closed>("closed"),
};
constexpr MsgField kItemRecord[] = {recordElement("item")};
constexpr MsgField kClosingText[] = {text<&Status::text>("text")};
// Each list's length is a u8, so each side can offer at most 255 records.
constexpr MsgField kOffers[] = {
    list<&Status::leftItems>("leftItems", NumberType::U8, 0, 255, kItemRecord),
    list<&Status::rightItems>("rightItems", NumberType::U8, 0, 255, kItemRecord),
};
// isClosed and isOpen are exact opposites, so exactly one of the two groups follows the names. A
// closed trade sends its text, and an open one sends its offers.
constexpr MsgField kTradeStatus[] = {
    id(),
    flags("flags", NumberType::U8, kTradeState),
    text<&Status::leftName>("leftName"),
    text<&Status::rightName>("rightName"),
    group<Status, &Status::isClosed>("text", kClosingText),
    group<Status, &Status::isOpen>("offers", kOffers),
};

constexpr MsgField kGive[] = {
    id(),
    text<&AesGiveMsg::recipientName>("recipientName"),
    u64<&AesGiveMsg::bagSlot>("bagSlot"),
    record<&AesGiveMsg::item>("item"),
};

// experience is a signed 64-bit value, so a negative change travels as is.
constexpr MsgField kExp[] = {
    id(),
    number<&AesExpMsg::experience>("experience", NumberType::I64),
};

using Consume = AesConsumeRequestMsg;
// Only x and z go on the wire, as f64, and the y of a read target stays 0. The other slot is 50
// when no second item is involved.
constexpr MsgField kConsumeRequest[] = {
    id(),
    u8<&Consume::bagSlot>("bagSlot"),
    record<&Consume::item>("item"),
    vec3Parts<&Consume::target>("target", kX | kZ, NumberType::F64),
    u8<&Consume::otherBagSlot>("otherBagSlot"),
    f64<&Consume::clientTime>("clientTime"),
};

using Consumed = AesConsumeResponseMsg;
constexpr MsgField kReason[] = {text<&Consumed::reason>("reason")};
// The reason follows only when used is false.
constexpr MsgField kConsumeResponse[] = {
    id(),
    u8<&Consumed::bagSlot>("bagSlot"),
    boolByte<&Consumed::used>("used", BoolRule::NonZero),
    text<&Consumed::itemName>("itemName"),
    group<Consumed, &Consumed::refused>("reason", kReason),
};

// The duration travels as a 32-bit float.
constexpr MsgField kPgp[] = {
    id(),
    f32<&AesPgpMsg::seconds>("seconds"),
};

// The item's id-only record, then the drop point's x and z as f64.
constexpr MsgField kDropItem[] = {
    id(),
    record<&AesDropItemMsg::item>("item"),
    vec3Parts<&AesDropItemMsg::position>("position", kX | kZ, NumberType::F64),
};

}  // namespace

FieldList AesPlayerPickedUpMsg::fields() {
    return kPlayerPickedUp;
}

FieldList AesPickUpResponseMsg::fields() {
    return kPickUpResponse;
}

FieldList AesTradeRequestMsg::fields() {
    return kTradeRequest;
}

FieldList AesTradeStatusMsg::fields() {
    return kTradeStatus;
}

FieldList AesGiveMsg::fields() {
    return kGive;
}

FieldList AesExpMsg::fields() {
    return kExp;
}

FieldList AesConsumeRequestMsg::fields() {
    return kConsumeRequest;
}

FieldList AesConsumeResponseMsg::fields() {
    return kConsumeResponse;
}

FieldList AesPgpMsg::fields() {
    return kPgp;
}

FieldList AesDropItemMsg::fields() {
    return kDropItem;
}
