#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/msg/field_msg.h"
#include "world/item.h"

// The messages of the shopkeeper, warehouse, spell-shop and town-hall NPCs.
// Each carries Msg::id first; clientTime is the game screen's clock in
// seconds when a request was built. Item kinds: 0 an ordinary item (item
// info id), 1 an armour piece (armour id), 2 a weapon (weapon id).

// Asks an NPC for its list: kinds 1 and 2 are item shops, 3 the warehouse,
// 4 the spell shop. The client sets exactly one.
class AesShopListRequestMsg : public FieldMsg<AesShopListRequestMsg, TYPE_AES_SHOP_LIST_REQUEST> {
public:
    AesShopListRequestMsg() = default;
    AesShopListRequestMsg(bool first, bool second, bool third, bool fourth, double time)
        : kind1(first), kind2(second), kind3(third), kind4(fourth), clientTime(time) {}
    static FieldList fields();

    bool kind1 = false;
    bool kind2 = false;
    bool kind3 = false;
    bool kind4 = false;
    double clientTime = 0;
};

// One good of a shop.
struct ShopEntry {
    uint8_t itemKind = 0;
    uint16_t itemId = 0;
};

// The goods of an item shop, in the shop's order; at most 1000 are read.
class AesShopListMsg : public FieldMsg<AesShopListMsg, TYPE_AES_SHOP_LIST> {
public:
    static constexpr uint64_t kMaxEntries = 1000;

    AesShopListMsg() = default;
    explicit AesShopListMsg(std::vector<ShopEntry> goods) : entries(std::move(goods)) {}
    static FieldList fields();

    std::vector<ShopEntry> entries;
};

// Buys a number of one shop entry; female is meaningful for armour only.
class AesPurchaseRequestMsg : public FieldMsg<AesPurchaseRequestMsg, TYPE_AES_PURCHASE_REQUEST> {
public:
    AesPurchaseRequestMsg() = default;
    // Kind, id and female from the item's class: an Armor gives kind 1, its
    // armour id and whether it is the female version; a Weapon kind 2 and
    // its weapon id; any other item kind 0 and its item id.
    AesPurchaseRequestMsg(const Item& wanted, uint16_t number, double time);
    static FieldList fields();

    uint8_t itemKind = 0;
    uint16_t itemId = 0;
    uint16_t count = 0;
    bool female = false;
    double clientTime = 0;
};

// The outcome of a purchase; the client shows only the text.
class AesPurchaseResponseMsg : public FieldMsg<AesPurchaseResponseMsg, TYPE_AES_PURCHASE_RESPONSE> {
public:
    AesPurchaseResponseMsg() = default;
    AesPurchaseResponseMsg(bool ok, std::string message)
        : succeeded(ok), text(std::move(message)) {}
    static FieldList fields();

    bool succeeded = false;
    std::string text;
};

// Repairs one bag item, or every repairable item with slot 50.
class AesRepairRequestMsg : public FieldMsg<AesRepairRequestMsg, TYPE_AES_REPAIR_REQUEST> {
public:
    AesRepairRequestMsg() = default;
    AesRepairRequestMsg(bool everything, uint8_t slot, double time)
        : all(everything), bagSlot(slot), clientTime(time) {}
    static FieldList fields();

    bool all = false;
    uint8_t bagSlot = 0;
    double clientTime = 0;
};

// The outcome of a repair.
class AesRepairResponseMsg : public FieldMsg<AesRepairResponseMsg, TYPE_AES_REPAIR_RESPONSE> {
public:
    AesRepairResponseMsg() = default;
    explicit AesRepairResponseMsg(bool done) : repaired(done) {}
    static FieldList fields();

    bool repaired = false;
};

// Sells bag items: at most the first 10 slots are sent, up to 50 are read.
class AesSellRequestMsg : public FieldMsg<AesSellRequestMsg, TYPE_AES_SELL_REQUEST> {
public:
    static constexpr uint64_t kMaxSent = 10;
    static constexpr uint64_t kMaxRead = 50;

    AesSellRequestMsg() = default;
    AesSellRequestMsg(std::vector<uint8_t> slots, double time)
        : bagSlots(std::move(slots)), clientTime(time) {}
    static FieldList fields();

    std::vector<uint8_t> bagSlots;
    double clientTime = 0;
};

// The outcome of a sale as lines of text; at most the first 10 are sent.
class AesSellResponseMsg : public FieldMsg<AesSellResponseMsg, TYPE_AES_SELL_RESPONSE> {
public:
    static constexpr uint64_t kMaxSent = 10;

    AesSellResponseMsg() = default;
    explicit AesSellResponseMsg(std::vector<std::string> lines) : texts(std::move(lines)) {}
    static FieldList fields();

    std::vector<std::string> texts;
};

// Moves a stack between bag and warehouse: warehouse entry 100 deposits
// into a new entry, bag slot 50 withdraws into any free slot.
class AesWhTransactionMsg : public FieldMsg<AesWhTransactionMsg, TYPE_AES_WH_TRANSACTION> {
public:
    AesWhTransactionMsg() = default;
    AesWhTransactionMsg(uint8_t entry, uint8_t slot, uint64_t units, double time)
        : warehouseIndex(entry), bagSlot(slot), amount(units), clientTime(time) {}
    static FieldList fields();

    uint8_t warehouseIndex = 0;
    uint8_t bagSlot = 0;
    uint64_t amount = 0;
    double clientTime = 0;
};

// The spells a spell shop offers (spell ids 1 to 120).
class AesSpellListMsg : public FieldMsg<AesSpellListMsg, TYPE_AES_SPELL_LIST> {
public:
    AesSpellListMsg() = default;
    explicit AesSpellListMsg(std::vector<uint16_t> spells) : spellIds(std::move(spells)) {}
    static FieldList fields();

    std::vector<uint16_t> spellIds;
};

// Learns (buys) a spell.
class AesSpellRequestMsg : public FieldMsg<AesSpellRequestMsg, TYPE_AES_SPELL_REQUEST> {
public:
    AesSpellRequestMsg() = default;
    AesSpellRequestMsg(uint16_t spell, double time) : spellId(spell), clientTime(time) {}
    static FieldList fields();

    uint16_t spellId = 0;
    double clientTime = 0;
};

// A spell was learned.
class AesSpellResponseMsg : public FieldMsg<AesSpellResponseMsg, TYPE_AES_SPELL_RESPONSE> {
public:
    AesSpellResponseMsg() = default;
    explicit AesSpellResponseMsg(uint16_t spell) : spellId(spell) {}
    static FieldList fields();

    uint16_t spellId = 0;
};

// Joins the town of the town-hall NPC.
class AesCitizenshipRequestMsg
    : public FieldMsg<AesCitizenshipRequestMsg, TYPE_AES_CITIZENSHIP_REQUEST> {
public:
    AesCitizenshipRequestMsg() = default;
    explicit AesCitizenshipRequestMsg(uint8_t townNumber) : town(townNumber) {}
    static FieldList fields();

    uint8_t town = 0;
};

// A player joined a town; receivers use the town's low three bits.
class AesCitizenshipResponseMsg
    : public FieldMsg<AesCitizenshipResponseMsg, TYPE_AES_CITIZENSHIP_RESPONSE> {
public:
    AesCitizenshipResponseMsg() = default;
    AesCitizenshipResponseMsg(std::string player, uint8_t townNumber)
        : playerName(std::move(player)), town(townNumber) {}
    static FieldList fields();

    std::string playerName;
    uint8_t town = 0;
};
