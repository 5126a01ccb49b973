/*
 * Base item: an id into itemInfoTable plus count, endurance, flag and value, with prices, weights
 * and limits read from the id's table row. Lookups go through rowOr, which logs an out-of-range
 * id; callers then fall back to a fixed value or the table's first row. createItem makes Gold for
 * the gold id and a plain Item for other accepted ids. The dye, equip and special-skill hooks here
 * answer no or zero.
 */
#include "world/item.h"

#include <cmath>
#include <iostream>

#include "world/gold.h"
#include "world/item_info.h"
#include "world/saturating_cast.h"

namespace {

// Fallbacks of the lookups for an item id outside the table.
constexpr double kUnknownPricePerUnit = 9999999.0;
constexpr double kUnknownWeight = 20000.0;
constexpr int64_t kUnknownMaxStack = 999;
constexpr double kUnknownSize = 1.0;
constexpr double kUnknownUseDelay = 1.0;

// The row of an id, or null after printing the message with the id.
const ItemInfo* rowOr(int32_t itemId, const char* message) {
    // isItemInfoId bounds the index before the table is read.
    if (isItemInfoId(itemId)) {
        return &itemInfoTable[static_cast<size_t>(itemId)];
    }
    std::cerr << message << itemId << '\n';
    return nullptr;
}

}  // namespace

Item::Item() = default;

// An invalid id is logged and itemId keeps its default; endurance starts at the table maximum for
// the kept id, clamped into uint16_t.
Item::Item(int32_t id) {
    if (isItemInfoId(id)) {
        itemId = id;
    } else {
        std::cerr << "error initializing item " << id << '\n';
    }
    endurance = saturatingCast<uint16_t>(itemInfoTable[static_cast<size_t>(itemId)].maxEndurance);
}

std::unique_ptr<Item> createItem(int32_t itemId) {
    if (itemId == kGoldItemId) {
        return std::make_unique<Gold>(1);
    }
    // Ids below 3 or past the table are refused with null.
    if (itemId < 3 || itemId >= kItemCount) {
        std::cerr << "error creating new item " << itemId << '\n';
        return nullptr;
    }
    return std::make_unique<Item>(itemId);
}

bool Item::sameBaseFields(const Item& other) const {
    return itemId == other.itemId && count == other.count && endurance == other.endurance &&
           flag == other.flag && value == other.value;
}

bool Item::equals(const Item* other) const { return other != nullptr && sameBaseFields(*other); }

// Same id and endurance; count, flag and value may differ.
bool Item::sameKind(const Item* other) const {
    return other != nullptr && itemId == other->itemId && endurance == other->endurance;
}

std::unique_ptr<Item> Item::clone() const { return std::make_unique<Item>(*this); }

void Item::setCount(uint64_t n) { count = static_cast<uint8_t>(n); }

// Clamped to the table maximum: 150 with a maximum of 100 stores 100.
void Item::setEndurance(uint16_t n) {
    endurance = n;
    const uint32_t maximum = getMaxEndurance();
    if (n > maximum) {
        endurance = static_cast<uint16_t>(maximum);
    }
}

void Item::reduceEndurance(uint16_t n) {
    // Floors at zero: 5 less 8 gives 0.
    endurance = n > endurance ? 0 : static_cast<uint16_t>(endurance - n);
}

uint64_t Item::getCount() const { return count; }

const ItemInfo& Item::getInfo() const {
    const ItemInfo* row = rowOr(itemId, "error getting item info ");
    return row != nullptr ? *row : itemInfoTable[0];
}

int64_t Item::getMaxStack() const {
    const ItemInfo* row = rowOr(itemId, "error getting item max capacity ");
    return row != nullptr ? row->maxStack : kUnknownMaxStack;
}

uint32_t Item::getMaxEndurance() const {
    const ItemInfo* row = rowOr(itemId, "error getting item maxend ");
    return static_cast<uint32_t>(row != nullptr ? row->maxEndurance : itemInfoTable[0].maxEndurance);
}

double Item::getPricePerUnit() const {
    const ItemInfo* row = rowOr(itemId, "error getting item ppu ");
    return row != nullptr ? row->pricePerUnit : kUnknownPricePerUnit;
}

int32_t Item::getPrice() const {
    const uint32_t maximum = getMaxEndurance();
    // Count 2 with endurance 50 of 100 at 10 per unit costs ceil(2 * 0.5 * 10) = 10.
    double ratio = maximum == 0 ? 0.0 : static_cast<double>(endurance) / maximum;
    // For bars, a ratio of 0.75 becomes 1.05.
    if (isBarItemId(itemId)) {
        // Never below the unit price, at most ten percent above it.
        ratio = ratio > 0.5 ? 1.0 + (ratio - 0.5) * 0.2 : 1.0;
    }
    const ItemInfo* row = rowOr(itemId, "error getting item price ");
    const double unit = row != nullptr ? row->pricePerUnit : kUnknownPricePerUnit;
    return saturatingCast<int32_t>(std::ceil(static_cast<double>(getCount()) * ratio * unit));
}

int32_t Item::getSellPrice() const { return saturatingCast<int32_t>(getPrice() * 0.5); }

double Item::getRepairPrice() const {
    const ItemInfo* row = rowOr(itemId, "error getting repair price for ");
    return 0.5 * (row != nullptr ? row->pricePerUnit : itemInfoTable[0].pricePerUnit);
}

uint64_t Item::getRepairCost() const {
    const uint32_t maximum = getMaxEndurance();
    if (endurance >= maximum) {
        return 0;
    }
    // Missing share times half the unit price: endurance 40 of 100 at 30 per unit costs ceil(15 *
    // 0.6) = 9.
    const double missing = static_cast<double>(maximum - endurance) / maximum;
    return saturatingCast<uint64_t>(std::ceil(getRepairPrice() * missing));
}

double Item::getWeight() const {
    const ItemInfo* row = rowOr(itemId, "error getting item weight ");
    // Weight scales with count, but an unknown id weighs kUnknownWeight whatever the count.
    return row != nullptr ? count * row->weightPerUnit : kUnknownWeight;
}

double Item::getSize() const {
    const ItemInfo* row = rowOr(itemId, "error getting item sz ");
    return row != nullptr ? row->displaySize : kUnknownSize;
}

double Item::getUseDelay() const {
    const ItemInfo* row = rowOr(itemId, "error getting item delay ");
    return row != nullptr ? row->useDelay : kUnknownUseDelay;
}

bool Item::isDyeable() const { return false; }

bool Item::isDyed() const { return false; }

void Item::dye(int32_t) {}

bool Item::isEquippable() const { return false; }

bool Item::hasSpecialSkill() const { return false; }

int32_t Item::getSpecialSkillSeconds() const { return 0; }

void Item::getTint(float& red, float& green, float& blue) const {
    // Unknown ids leave the three outputs untouched, so callers keep their own defaults.
    const ItemInfo* row = rowOr(itemId, "error getting item val ");
    if (row == nullptr) {
        return;
    }
    red = static_cast<float>(colorChannel(row->tintColor, 0));
    green = static_cast<float>(colorChannel(row->tintColor, 1));
    blue = static_cast<float>(colorChannel(row->tintColor, 2));
}
