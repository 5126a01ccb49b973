#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/binary_data.h"
#include "core/vec3d.h"
#include "net/msg/field_msg.h"
#include "world/item.h"

// The messages that move items between the ground, the bag, another player
// and the player's own use, and that report experience and the
// unlimited-stamina time. Each carries Msg::id first. Item records are held
// whole, as read; whoever uses one builds the item from it. Bag slots are 0
// to 49, 50 meaning none; ground positions travel as f64 x then z and come
// back with y 0.

// Another player picked an item up.
class AesPlayerPickedUpMsg : public FieldMsg<AesPlayerPickedUpMsg, TYPE_AES_PLAYER_PICKED_UP> {
public:
    AesPlayerPickedUpMsg() = default;
    explicit AesPlayerPickedUpMsg(std::string player) : playerName(std::move(player)) {}
    static FieldList fields();

    std::string playerName;
};

// The answer to the client's pick-up request.
class AesPickUpResponseMsg : public FieldMsg<AesPickUpResponseMsg, TYPE_AES_PICK_UP_RESPONSE> {
public:
    AesPickUpResponseMsg() = default;
    AesPickUpResponseMsg(bool didFail, bool gone, std::string message)
        : failed(didFail), itemGone(gone), text(std::move(message)) {}
    static FieldList fields();

    bool failed = false;
    // The item is no longer on the ground.
    bool itemGone = false;
    std::string text;
};

// One step of a trade: opening it with a player, offering an item,
// accepting or cancelling. The item record follows only for a bag slot of
// at most 49.
class AesTradeRequestMsg : public FieldMsg<AesTradeRequestMsg, TYPE_AES_TRADE_REQUEST> {
public:
    static constexpr uint64_t kNoSlot = 50;

    AesTradeRequestMsg() = default;
    // The request form: opens a trade with the partner, offering the item
    // (its normal record, its count the amount offered).
    AesTradeRequestMsg(std::string partner, uint64_t slot, const Item& offered)
        : request(true),
          addItem(true),
          partnerName(std::move(partner)),
          bagSlot(slot),
          item(offered.getBinary()) {}
    // The answer form: accept or cancel, no partner, no slot, no item.
    AesTradeRequestMsg(bool accepting, bool cancelling)
        : accept(accepting), cancel(cancelling), bagSlot(kNoSlot) {}
    // The offer form.
    AesTradeRequestMsg(uint64_t slot, const Item& offered)
        : addItem(true), bagSlot(slot), item(offered.getBinary()) {}
    static FieldList fields();
    static bool offers(const AesTradeRequestMsg& m) { return m.bagSlot <= 49; }

    bool request = false;
    bool accept = false;
    bool cancel = false;
    bool addItem = false;
    std::string partnerName;
    uint64_t bagSlot = 0;
    // The offered item, its count the amount offered.
    BinaryData item;
};

// The open trade as both sides see it, or its end: a closed trade carries
// its closing text and no item lists. Each list travels as its length held
// in 8 bits and exactly that many records.
class AesTradeStatusMsg : public FieldMsg<AesTradeStatusMsg, TYPE_AES_TRADE_STATUS> {
public:
    AesTradeStatusMsg() = default;
    // The closing form.
    explicit AesTradeStatusMsg(std::string closingText)
        : closed(true), text(std::move(closingText)) {}
    // The state form.
    AesTradeStatusMsg(std::string left, std::string right, std::vector<BinaryData> leftOffer,
                      std::vector<BinaryData> rightOffer, bool leftAccepts, bool rightAccepts)
        : leftAccepted(leftAccepts),
          rightAccepted(rightAccepts),
          leftName(std::move(left)),
          rightName(std::move(right)),
          leftItems(std::move(leftOffer)),
          rightItems(std::move(rightOffer)) {}
    static FieldList fields();
    static bool isClosed(const AesTradeStatusMsg& m) { return m.closed; }
    static bool isOpen(const AesTradeStatusMsg& m) { return !m.closed; }

    bool leftAccepted = false;
    bool rightAccepted = false;
    bool closed = false;
    std::string leftName;
    std::string rightName;
    std::string text;
    std::vector<BinaryData> leftItems;
    std::vector<BinaryData> rightItems;
};

// Gives an item from a bag slot to a named player.
class AesGiveMsg : public FieldMsg<AesGiveMsg, TYPE_AES_GIVE> {
public:
    AesGiveMsg() = default;
    AesGiveMsg(std::string recipient, uint64_t slot, const Item& given)
        : recipientName(std::move(recipient)), bagSlot(slot), item(given.getBinary()) {}
    static FieldList fields();

    std::string recipientName;
    uint64_t bagSlot = 0;
    // Its count the amount given.
    BinaryData item;
};

// Experience to add, or to remove when negative; a u64 on the wire read as
// a signed value.
class AesExpMsg : public FieldMsg<AesExpMsg, TYPE_AES_EXP> {
public:
    AesExpMsg() = default;
    explicit AesExpMsg(int64_t change) : experience(change) {}
    static FieldList fields();

    int64_t experience = 0;
};

// Uses a bag item, at a ground point or on another bag item (50: none).
class AesConsumeRequestMsg : public FieldMsg<AesConsumeRequestMsg, TYPE_AES_CONSUME_REQUEST> {
public:
    AesConsumeRequestMsg() = default;
    AesConsumeRequestMsg(uint8_t slot, const Item& used, const Vec3d& at, uint8_t otherSlot,
                         double time)
        : bagSlot(slot),
          item(used.getBinary()),
          target(at),
          otherBagSlot(otherSlot),
          clientTime(time) {}
    static FieldList fields();

    uint8_t bagSlot = 0;
    BinaryData item;
    Vec3d target{0, 0, 0};
    uint8_t otherBagSlot = 0;
    double clientTime = 0;
};

// The outcome of a use; the reason travels only when the item was not used.
class AesConsumeResponseMsg : public FieldMsg<AesConsumeResponseMsg, TYPE_AES_CONSUME_RESPONSE> {
public:
    AesConsumeResponseMsg() = default;
    AesConsumeResponseMsg(uint8_t slot, bool wasUsed, std::string name, std::string why)
        : bagSlot(slot), used(wasUsed), itemName(std::move(name)), reason(std::move(why)) {}
    static FieldList fields();
    static bool refused(const AesConsumeResponseMsg& m) { return !m.used; }

    uint8_t bagSlot = 0;
    bool used = false;
    std::string itemName;
    std::string reason;
};

// Unlimited stamina for some seconds from now.
class AesPgpMsg : public FieldMsg<AesPgpMsg, TYPE_AES_PGP> {
public:
    AesPgpMsg() = default;
    explicit AesPgpMsg(float duration) : seconds(duration) {}
    static FieldList fields();

    float seconds = 0;
};

// An item now lies on the ground.
class AesDropItemMsg : public FieldMsg<AesDropItemMsg, TYPE_AES_DROP_ITEM> {
public:
    AesDropItemMsg() = default;
    // The item's id-only record.
    AesDropItemMsg(const Item& dropped, const Vec3d& where)
        : item(dropped.getIdBinary()), position(where) {}
    static FieldList fields();

    BinaryData item;
    Vec3d position{0, 0, 0};
};
