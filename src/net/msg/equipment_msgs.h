#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "net/msg/field_msg.h"
#include "net/msg/owned_entity.h"
#include "world/armor.h"
#include "world/item.h"
#include "world/player.h"
#include "world/weapon.h"

// The player's belongings and statistics: the warehouse contents, the stat
// redistribution, equipment wear and equipping, dropping and picking up.
// Each carries Msg::id first. Equipment slots are 1 to 8 (chest, hauberk,
// legs, feet, helmet, shield, cape, weapon); bag slots 0 to 49.

// The warehouse contents: one item record per entry, in warehouse order,
// held whole. The count travels as the number of records modulo 256, and
// exactly that many records follow (the warehouse holds at most 100).
class AesWhInventoryMsg : public FieldMsg<AesWhInventoryMsg, TYPE_AES_WH_INVENTORY> {
public:
    AesWhInventoryMsg() = default;
    // The first (warehouse length modulo 256) warehouse items, each as its
    // Item::getBinary record.
    explicit AesWhInventoryMsg(const Player& player);
    static FieldList fields();

    std::vector<BinaryData> items;
};

// The six stats in wire order: STR, VIT, DEX, INT, MAG, CHR. The layout of
// the player's chosen distribution and of the stats the server set.
template <class Derived, uint32_t Type>
class StatsMsg : public FieldMsg<Derived, Type> {
public:
    StatsMsg() = default;
    StatsMsg(uint8_t str, uint8_t vit, uint8_t dex, uint8_t intel, uint8_t mag, uint8_t chr)
        : strength(str),
          vitality(vit),
          dexterity(dex),
          intelligence(intel),
          magic(mag),
          charisma(chr) {}
    static FieldList fields();

    uint8_t strength = 0;
    uint8_t vitality = 0;
    uint8_t dexterity = 0;
    uint8_t intelligence = 0;
    uint8_t magic = 0;
    uint8_t charisma = 0;
};

// The distribution the player chose in the level-up dialog.
class AesRestatRequestMsg : public StatsMsg<AesRestatRequestMsg, TYPE_AES_RESTAT_REQUEST> {
public:
    using StatsMsg::StatsMsg;
};

// The stats the server set.
class AesRestatMsg : public StatsMsg<AesRestatMsg, TYPE_AES_RESTAT> {
public:
    using StatsMsg::StatsMsg;
};

extern template class StatsMsg<AesRestatRequestMsg, TYPE_AES_RESTAT_REQUEST>;
extern template class StatsMsg<AesRestatMsg, TYPE_AES_RESTAT>;

// The new endurance of the worn pieces, slots 1 to 8 in order; 0 means the
// piece broke.
class AesEquipEndMsg : public FieldMsg<AesEquipEndMsg, TYPE_AES_EQUIP_END> {
public:
    AesEquipEndMsg() = default;
    // The endurance of the player's worn pieces (the slot's placeholder
    // piece where nothing is worn).
    explicit AesEquipEndMsg(const Player& player);
    static FieldList fields();

    std::array<uint16_t, 8> pieceEndurance{};
};

// Another player's visible equipment: the seven armour pieces (slots 1 to
// 7) and the weapon, each as its id-only record. An empty slot holds the
// slot's placeholder piece, which travels like any other. Reading loads
// each record into its piece, also after a record that could not be read.
class AesEquipChangeMsg : public FieldMsg<AesEquipChangeMsg, TYPE_AES_EQUIP_CHANGE> {
public:
    AesEquipChangeMsg() = default;
    // The player's name and copies of its worn pieces.
    explicit AesEquipChangeMsg(const Player& player);
    static FieldList fields();

    std::string name;
    std::array<Armor, 7> armor;
    Weapon weapon;
};

// One bag slot: the layout of the request to wear a bag item and of the
// server's order to wear it.
template <class Derived, uint32_t Type>
class BagSlotMsg : public FieldMsg<Derived, Type> {
public:
    BagSlotMsg() = default;
    explicit BagSlotMsg(uint8_t slot) : bagSlot(slot) {}
    static FieldList fields();

    uint8_t bagSlot = 0;
};

// The player asks to wear the item in a bag slot.
class AesRequestEquipMsg : public BagSlotMsg<AesRequestEquipMsg, TYPE_AES_REQUEST_EQUIP> {
public:
    using BagSlotMsg::BagSlotMsg;
};

// The player wears the item in a bag slot.
class AesEquipMsg : public BagSlotMsg<AesEquipMsg, TYPE_AES_EQUIP> {
public:
    using BagSlotMsg::BagSlotMsg;
};

extern template class BagSlotMsg<AesRequestEquipMsg, TYPE_AES_REQUEST_EQUIP>;
extern template class BagSlotMsg<AesEquipMsg, TYPE_AES_EQUIP>;

// Takes off the piece in an equipment slot (1 to 8), held in 32 bits and
// sent as its low byte.
class AesUnequipMsg : public FieldMsg<AesUnequipMsg, TYPE_AES_UNEQUIP> {
public:
    AesUnequipMsg() = default;
    explicit AesUnequipMsg(uint32_t slot) : equipSlot(slot) {}
    static FieldList fields();

    uint32_t equipSlot = 0;
};

// Asks for the player's own record: the id alone.
class AesRequestOwnerUpdateMsg
    : public FieldMsg<AesRequestOwnerUpdateMsg, TYPE_AES_REQUEST_OWNER_UPDATE> {
public:
    static FieldList fields();
};

// The player's own record refreshed, as its own-player record (type 51),
// loaded into the held player with Player::loadRecord.
class AesOwnerUpdateMsg : public FieldMsg<AesOwnerUpdateMsg, TYPE_AES_OWNER_UPDATE> {
public:
    AesOwnerUpdateMsg() = default;
    explicit AesOwnerUpdateMsg(const Player& own) : player(copyOf(own)) {}
    static FieldList fields();

    // Held, never null, so the receive thread moves the message into its
    // queue without copying the player (a copy rebuilds its model).
    Owned<Player> player{new Player()};
};

// Drops from a bag slot; the item record (its count the amount dropped) is
// held whole, as read, without being interpreted.
class AesDropRequestMsg : public FieldMsg<AesDropRequestMsg, TYPE_AES_DROP_REQUEST> {
public:
    AesDropRequestMsg() = default;
    // The item's normal record; its count is the amount to drop.
    AesDropRequestMsg(uint8_t slot, const Item& dropped)
        : bagSlot(slot), item(dropped.getBinary()) {}
    static FieldList fields();

    uint8_t bagSlot = 0;
    BinaryData item;
};

// The pick-up action; it names no item.
class AesPickUpRequestMsg : public FieldMsg<AesPickUpRequestMsg, TYPE_AES_PICK_UP_REQUEST> {
public:
    AesPickUpRequestMsg() = default;
    explicit AesPickUpRequestMsg(double time) : clientTime(time) {}
    static FieldList fields();

    // The game screen's session clock in seconds when the request was built.
    double clientTime = 0;
};
