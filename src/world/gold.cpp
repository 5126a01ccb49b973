/*
 * Money as an Item whose quantity is a 64-bit amount: count, weight and description read it, and
 * equality compares only amounts.
 */
#include "world/gold.h"

#include "core/utilities.h"
#include "world/item_info.h"
#include "world/item_record.h"

namespace {

constexpr int64_t kGoldMaxStack = 100000000;

}  // namespace

// itemId is set to the gold id after the base constructor runs.
Gold::Gold(uint64_t goldAmount) : Item(), amount(goldAmount) { itemId = kGoldItemId; }

bool Gold::equals(const Item* other) const {
    const auto* gold = dynamic_cast<const Gold*>(other);
    return gold != nullptr && gold->amount == amount;
}

bool Gold::sameKind(const Item* other) const { return dynamic_cast<const Gold*>(other) != nullptr; }

std::unique_ptr<Item> Gold::clone() const { return std::make_unique<Gold>(*this); }

void Gold::setCount(uint64_t n) { amount = n; }

uint64_t Gold::getCount() const { return amount; }

int64_t Gold::getMaxStack() const { return kGoldMaxStack; }

// 15000 gold weighs 1.5.
double Gold::getWeight() const { return static_cast<double>(amount) / 10000.0; }

std::string Gold::getDescription() const { return groupedNumberText(amount) + " " + getName(); }
