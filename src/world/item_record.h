#pragma once

#include <cstdint>
#include <memory>

#include "core/binary_data.h"

class Item;

// Record types of the items: the id-only, normal and full record of each
// class. The id-only record identifies an item and its looks (worn
// equipment others see), the normal one adds quantity and endurance, the
// full one the flag and value fields.
inline constexpr uint32_t kItemIdRecord = 18;
inline constexpr uint32_t kItemRecord = 52;
inline constexpr uint32_t kItemFullRecord = 19;
inline constexpr uint32_t kGoldIdRecord = 20;
inline constexpr uint32_t kGoldRecord = 53;
inline constexpr uint32_t kGoldFullRecord = 21;
inline constexpr uint32_t kArmorIdRecord = 22;
inline constexpr uint32_t kArmorRecord = 54;
inline constexpr uint32_t kArmorFullRecord = 23;
inline constexpr uint32_t kWeaponIdRecord = 38;
inline constexpr uint32_t kWeaponRecord = 62;
inline constexpr uint32_t kWeaponFullRecord = 39;

// The item of any of the twelve record types, built as its class's default
// (Armor and Weapon at their maximum endurance) and loaded from the record;
// ok is the load's result, and the item is returned either way. Any other
// type prints "unknown item " with the type and gives null. The caller owns
// the item. Any thread.
[[nodiscard]] std::unique_ptr<Item> readItem(BinaryData& record, bool& ok);
