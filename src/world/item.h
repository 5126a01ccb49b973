#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/binary_data.h"

struct ItemInfo;

// One inventory item: a stack of an ordinary item, money (Gold), a piece of
// armour (Armor) or a weapon (Weapon). Its item id selects its row of the
// item info table. The rest of the client holds items through Item pointers
// and uses only the virtual operations, so a bag holds any mix of them.
// Whoever holds an item owns it; no locking: an item belongs to the thread
// that holds it (the receive thread builds them, the main thread uses them).
class Item {
public:
    // Item 0 ("Unk"), count 1, endurance 1: the state a record is loaded into.
    Item();
    // An item of the id with count 1 and its row's maximum endurance. An id
    // outside 0..196 prints "error initializing item " with the id and gives
    // item 0 of endurance 1.
    explicit Item(int32_t itemId);
    virtual ~Item() = default;
    Item(const Item&) = default;
    Item& operator=(const Item&) = default;

    // Same item in every respect: item id, count, endurance, flag and value;
    // the class of the other item is not looked at. False for null.
    [[nodiscard]] virtual bool equals(const Item* other) const;
    // Interchangeable units of one thing: same item id and endurance.
    [[nodiscard]] virtual bool sameKind(const Item* other) const;

    // The id-only, normal and full records of the item's class; the full
    // record is the normal one with flag and value after it.
    [[nodiscard]] virtual BinaryData getIdBinary() const;
    [[nodiscard]] virtual BinaryData getBinary() const;
    [[nodiscard]] virtual BinaryData getFullBinary() const;
    // Reads any of the class's three records from their start. False when a
    // field is missing (the fields before it keep their new values) or the
    // record is not one of the class's.
    [[nodiscard]] virtual bool load(BinaryData& record);
    [[nodiscard]] virtual std::unique_ptr<Item> clone() const;

    // The count keeps the low 8 bits of n.
    virtual void setCount(uint64_t n);
    // Stores n, capped at getMaxEndurance(); there is no lower bound.
    virtual void setEndurance(uint16_t n);
    // Endurance minus n, 0 when n is larger.
    virtual void reduceEndurance(uint16_t n);

    [[nodiscard]] virtual std::string getName() const;
    // "12 Arrow": the count and the name; the bare name with a count of 0.
    [[nodiscard]] virtual std::string getDisplayName() const;
    [[nodiscard]] virtual uint64_t getCount() const;
    [[nodiscard]] virtual int64_t getMaxStack() const;
    // What the shop pays or asks; saturates at the 32-bit range.
    [[nodiscard]] virtual int32_t getPrice() const;
    [[nodiscard]] virtual double getPricePerUnit() const;
    // Half the price, truncated.
    [[nodiscard]] virtual int32_t getSellPrice() const;
    [[nodiscard]] virtual double getWeight() const;
    [[nodiscard]] virtual uint32_t getMaxEndurance() const;
    [[nodiscard]] virtual bool isDyeable() const;
    [[nodiscard]] virtual bool isDyed() const;
    // Colours the item with a dye item (125-139, 170-172) or Bleach (140).
    virtual void dye(int32_t dyeItemId);
    [[nodiscard]] virtual bool isEquippable() const;
    // The price of a repair from no endurance to full.
    [[nodiscard]] virtual double getRepairPrice() const;
    // Whether wearing or wielding the item gives a special skill, and how
    // many seconds the skill lasts once used.
    [[nodiscard]] virtual bool hasSpecialSkill() const;
    [[nodiscard]] virtual int32_t getSpecialSkillSeconds() const;
    // Red, green and blue in 0..1 (above 1 for a few weapons); an item id
    // outside the table leaves the outputs as they were.
    virtual void getTint(float& red, float& green, float& blue) const;
    // The tooltip: a name line, then lines that each begin with a newline.
    [[nodiscard]] virtual std::string getDescription() const;

    [[nodiscard]] int32_t getItemId() const { return itemId; }
    [[nodiscard]] uint16_t getEndurance() const { return endurance; }
    [[nodiscard]] uint8_t getFlag() const { return flag; }
    [[nodiscard]] uint64_t getValue() const { return value; }

    // The item's row; row 0 with a message for an id outside the table.
    [[nodiscard]] const ItemInfo& getInfo() const;
    // What a repair to full endurance costs now: 0 at full endurance.
    [[nodiscard]] uint64_t getRepairCost() const;
    // Relative icon size in the bag; 1.0 with a message outside the table.
    [[nodiscard]] double getSize() const;
    // Seconds before the next consume; 1.0 with a message outside the table.
    [[nodiscard]] double getUseDelay() const;

protected:
    // The five fields every record class compares first.
    [[nodiscard]] bool sameBaseFields(const Item& other) const;

    int32_t itemId = 0;
    uint8_t count = 1;
    uint16_t endurance = 1;
    // Carried only by the full records: compared and copied, no meaning here.
    uint8_t flag = 0;
    uint64_t value = 0;
};

// A new ordinary item: Gold of amount 1 for id 164, an Item of the id with
// its row's endurance for 3..196; null with "error creating new item " for
// any other id (armour and weapons have their own constructors).
[[nodiscard]] std::unique_ptr<Item> createItem(int32_t itemId);
