/*
 * Keeps the player's fixed-size bag of item slots and the growable warehouse list, and handles
 * gold payment across both. Bag slots own their items through unique_ptr, and the equipment array
 * stores bag indices, so any removal or clear of the bag must also drop the equipment entries that
 * point to it. Searches match items by kind through sameBagKind, ignoring count and attributes.
 * payGold totals gold in both stores before it takes anything, so a payment that cannot be met
 * changes neither.
 */
#include "world/player.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "world/armor.h"
#include "world/gold.h"
#include "world/item_record.h"
#include "world/weapon.h"

namespace {

constexpr int32_t kMapItemId = 26;
constexpr int32_t kArrowItemId = 165;
constexpr int32_t kPoisonArrowItemId = 166;
constexpr int32_t kCapeOfDestruction = 6002;

// Bag searches treat two pieces of armour (two weapons) as the same kind by
// their armour (weapon) id, any other item by its item id; attributes, dye,
// endurance and count do not matter.
bool sameBagKind(const Item& a, const Item& b) {
    // Armour is checked before weapons, so a pair with one armour piece and one non-armour item
    // never matches, even when their item ids agree.
    const auto* armorA = dynamic_cast<const Armor*>(&a);
    const auto* armorB = dynamic_cast<const Armor*>(&b);
    if (armorA != nullptr || armorB != nullptr) {
        return armorA != nullptr && armorB != nullptr && armorA->getArmorId() == armorB->getArmorId();
    }
    const auto* weaponA = dynamic_cast<const Weapon*>(&a);
    const auto* weaponB = dynamic_cast<const Weapon*>(&b);
    if (weaponA != nullptr || weaponB != nullptr) {
        return weaponA != nullptr && weaponB != nullptr &&
               weaponA->getWeaponId() == weaponB->getWeaponId();
    }
    return a.getItemId() == b.getItemId();
}

// A null pointer or any non-Gold item yields 0, because dynamic_cast of a null pointer gives null.
// Callers can therefore sum over empty slots freely.
uint64_t goldAmount(const Item* item) {
    const auto* gold = dynamic_cast<const Gold*>(item);
    return gold != nullptr ? gold->getAmount() : 0;
}

}  // namespace

Item* Player::getBagItem(uint64_t index) const {
    // An index past the bag gives null, the same as an empty slot, so callers need not range-check
    // first.
    return index < kBagSize ? bag[index].get() : nullptr;
}

bool Player::addToBag(const Item& item) {
    // A zero count is refused outright, so it never creates a stack or takes a slot.
    if (item.getCount() == 0) {
        return false;
    }
    const int64_t maxStack = item.getMaxStack();
    if (maxStack > 1) {
        // Merging goes into the first slot with the same item id whose total still fits. A stack
        // is never split. With max stack 100, a slot at 80 and 30 incoming gives 110, so the 30
        // goes to a free slot as a new stack.
        for (const std::unique_ptr<Item>& slot : bag) {
            if (slot == nullptr || slot->getItemId() != item.getItemId()) {
                continue;
            }
            const uint64_t sum = slot->getCount() + item.getCount();
            if (sum <= static_cast<uint64_t>(maxStack)) {
                slot->setCount(sum);
                return true;
            }
        }
    }
    // Reached for unstackable items or when no stack can absorb the count. The slot gets its own
    // clone, so the caller keeps its item.
    for (std::unique_ptr<Item>& slot : bag) {
        if (slot == nullptr) {
            slot = item.clone();
            return true;
        }
    }
    return false;
}

bool Player::addToBagIfLight(const Item& item) {
    // With a bag weight of 90, a limit of 100 and an item of 12, the total is 102 and the item is
    // refused before any slot is touched.
    if (item.getWeight() + bagWeight() > weightLimit()) {
        return false;
    }
    return addToBag(item);
}

void Player::removeFromBag(uint64_t index, uint64_t n) {
    if (index >= kBagSize) {
        return;
    }
    // Every equipment entry pointing at this index is unequipped, even on a partial removal. Entry
    // i maps to slot i + 1.
    for (size_t entry = 0; entry < equipment.size(); ++entry) {
        if (equipment[entry] == index) {
            unequipSlot(static_cast<EquipSlot>(entry + 1));
        }
    }
    std::unique_ptr<Item>& slot = bag[index];
    if (slot == nullptr) {
        return;
    }
    // A count equal to or above the stack empties the slot. A smaller count only lowers it.
    if (n < slot->getCount()) {
        slot->setCount(slot->getCount() - n);
    } else {
        slot.reset();
    }
}

void Player::removeFromBagChecked(uint64_t index, uint64_t n) {
    if (index >= kBagSize) {
        std::cerr << "error removing bag item " << index << '\n';
        return;
    }
    removeFromBag(index, n);
}

void Player::clearBag() {
    for (std::unique_ptr<Item>& slot : bag) {
        slot.reset();
    }
    // Equipment holds bag indices, so it is reset too, or it would name empty slots.
    equipment.fill(kNoBagSlot);
}

int32_t Player::bagCount() const {
    return static_cast<int32_t>(
        std::count_if(bag.begin(), bag.end(), [](const auto& slot) { return slot != nullptr; }));
}

uint32_t Player::bagWeight() const {
    double sum = 0.0;
    for (const std::unique_ptr<Item>& slot : bag) {
        if (slot != nullptr) {
            sum += slot->getWeight();
        }
    }
    // Server counts can weigh beyond 32 bits: such a bag weighs the most it
    // can, so nothing more fits into it.
    const double weight = std::ceil(sum);
    // The negated comparison also sends a NaN sum to the cap. Otherwise the sum is rounded up, so
    // 1.2 + 2.5 reports 4.
    constexpr uint32_t kHeaviest = std::numeric_limits<uint32_t>::max();
    if (!(weight < static_cast<double>(kHeaviest) + 1.0)) {
        return kHeaviest;
    }
    return weight > 0.0 ? static_cast<uint32_t>(weight) : 0;
}

uint64_t Player::carryableCount(const Item& item) const {
    const uint64_t freeSlots = kBagSize - static_cast<uint64_t>(bagCount());
    // A negative max stack counts as 0. With 10 free slots and max stack 50, n is 500.
    const uint64_t n = freeSlots * static_cast<uint64_t>(std::max<int64_t>(item.getMaxStack(), 0));
    // With level 10 and strength 20 the limit is 150. Carrying 100 with a weight of 2.0 gives 25,
    // and min(500, 25) returns 25.
    const int64_t limit = 5 * (static_cast<int64_t>(level) + strength);
    const int64_t carried = bagWeight();
    const double weight = item.getWeight();
    // Weightless items are bounded only by free slots and stack size.
    if (weight <= 0.0) {
        return n;
    }
    if (limit <= carried) {
        return 0;
    }
    const auto fitting = static_cast<uint64_t>(static_cast<double>(limit - carried) / weight);
    return std::min(n, fitting);
}

uint64_t Player::countInBag(const Item& item) const {
    uint64_t sum = 0;
    for (const std::unique_ptr<Item>& slot : bag) {
        if (slot != nullptr && sameBagKind(*slot, item)) {
            sum += slot->getCount();
        }
    }
    return sum;
}

// Returns the first matching slot in bag order, or kNoBagSlot when none matches. Callers test the
// result against kBagSize.
uint8_t Player::findInBag(const Item& item) const {
    for (uint8_t i = 0; i < kBagSize; ++i) {
        if (bag[i] != nullptr && sameBagKind(*bag[i], item)) {
            return i;
        }
    }
    return kNoBagSlot;
}

bool Player::hasMap() const {
    return findInBag(Item(kMapItemId)) < kBagSize;
}

uint8_t Player::findCapeOfDestruction() const {
    // Matched by armour id alone, so any dye or endurance of the cape is found.
    return findInBag(Armor(kCapeOfDestruction));
}

int32_t Player::getArrowType() const {
    // The first arrow stack in bag order decides the type, whether it holds plain or poison
    // arrows. 0 means none.
    for (const std::unique_ptr<Item>& slot : bag) {
        if (slot != nullptr &&
            (slot->getItemId() == kArrowItemId || slot->getItemId() == kPoisonArrowItemId)) {
            return slot->getItemId();
        }
    }
    return 0;
}

void Player::useArrow() {
    const int32_t arrow = getArrowType();
    if (arrow == 0) {
        return;
    }
    for (uint8_t i = 0; i < kBagSize; ++i) {
        // Exactly one arrow leaves the first slot holding that id. removeFromBag drops the slot
        // once its count reaches zero.
        if (bag[i] != nullptr && bag[i]->getItemId() == arrow) {
            removeFromBag(i, 1);
            return;
        }
    }
}

uint64_t Player::getBagGold() const {
    // Only the first Gold stack is reported. Further gold stacks are not added.
    for (const std::unique_ptr<Item>& slot : bag) {
        if (dynamic_cast<const Gold*>(slot.get()) != nullptr) {
            return goldAmount(slot.get());
        }
    }
    return 0;
}

int64_t Player::sumGold(const std::vector<const Item*>& items) {
    uint64_t sum = 0;
    for (const Item* item : items) {
        sum += goldAmount(item);
    }
    // The total is kept unsigned while adding and converted to signed only at the end.
    return static_cast<int64_t>(sum);
}

bool Player::payGold(uint64_t amount) {
    // Nothing is taken unless bag and warehouse together hold the amount.
    uint64_t total = 0;
    for (const std::unique_ptr<Item>& slot : bag) {
        total += goldAmount(slot.get());
    }
    for (const std::unique_ptr<Item>& entry : warehouse) {
        total += goldAmount(entry.get());
    }
    if (total < amount) {
        return false;
    }
    uint64_t remaining = amount;
    // Bag gold is spent first, slot by slot, and the warehouse covers the rest.
    for (uint8_t i = 0; i < kBagSize && remaining != 0; ++i) {
        const uint64_t stack = goldAmount(bag[i].get());
        if (stack == 0) {
            continue;
        }
        const uint64_t taken = std::min(stack, remaining);
        removeFromBagChecked(i, taken);
        remaining -= taken;
    }
    // i advances only when an entry is left partly paid. A fully spent entry is erased, which
    // shifts the next entry into i.
    for (uint64_t i = 0; i < warehouse.size() && remaining != 0;) {
        const uint64_t stack = goldAmount(warehouse[i].get());
        if (stack == 0) {
            ++i;
            continue;
        }
        const uint64_t taken = std::min(stack, remaining);
        removeFromWarehouse(i, taken);
        remaining -= taken;
        if (taken < stack) {
            ++i;
        }
    }
    return remaining == 0;
}

uint64_t Player::getRepairTotal() const {
    uint64_t sum = 0;
    for (const std::unique_ptr<Item>& slot : bag) {
        // Only equippable items count toward the repair total. Others are skipped even if they
        // report a cost.
        if (slot != nullptr && slot->isEquippable()) {
            sum += slot->getRepairCost();
        }
    }
    return sum;
}

bool Player::addToWarehouse(const Item& item) {
    if (warehouse.size() >= kWarehouseSize) {
        return false;
    }
    addToWarehouseUnchecked(item);
    return true;
}

// No size check is made here. addToWarehouse applies the kWarehouseSize cap.
void Player::addToWarehouseUnchecked(const Item& item) {
    warehouse.push_back(item.clone());
}

Item* Player::getWarehouseItem(uint64_t index) const {
    return index < warehouse.size() ? warehouse[index].get() : nullptr;
}

void Player::removeFromWarehouse(uint64_t index, uint64_t n) {
    if (index >= warehouse.size()) {
        std::cerr << "error removing warehouse item " << index << '\n';
        return;
    }
    // Unlike the bag, an emptied entry is erased, so later indices shift down by one.
    Item* item = warehouse[index].get();
    if (item == nullptr) {
        return;
    }
    if (n < item->getCount()) {
        item->setCount(item->getCount() - n);
    } else {
        warehouse.erase(warehouse.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void Player::clearWarehouse() {
    warehouse.clear();
}

bool Player::loadWarehouse(const std::vector<BinaryData>& records) {
    clearWarehouse();
    for (const BinaryData& record : records) {
        // Each record is copied before readItem, which takes it by non-const reference. The
        // caller's records stay unchanged.
        BinaryData copy = record;
        bool ok = false;
        std::unique_ptr<Item> item = readItem(copy, ok);
        // A record of no item type gives no item: it is skipped, and the
        // warehouse never holds an empty entry.
        if (item == nullptr) {
            return false;
        }
        // An item read with ok false is still stored before the load stops and returns false,
        // leaving the warehouse partly filled.
        warehouse.push_back(std::move(item));
        if (!ok) {
            return false;
        }
    }
    return true;
}
