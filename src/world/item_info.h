#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Item ids run 0..196; each is the row of its item in the item info table.
inline constexpr int32_t kItemCount = 197;

// Item ids other code treats specially.
inline constexpr int32_t kUnknownItemId = 0;  // placeholder "Unk" and fallback row
inline constexpr int32_t kArmorItemId = 1;
inline constexpr int32_t kWeaponItemId = 2;
inline constexpr int32_t kFishingRodItemId = 27;
inline constexpr int32_t kBleachItemId = 140;
inline constexpr int32_t kGoldItemId = 164;

// One row of the catalogue of ordinary items.
struct ItemInfo {
    std::string_view name;
    double weightPerUnit;
    double pricePerUnit;
    int32_t maxEndurance;  // also the endurance of a new item
    double useDelay;       // seconds before the next item may be consumed after this one
    int32_t maxStack;      // largest count of one bag stack
    int32_t iconIndex;     // the item atlas frame is iconIndex + 190
    uint64_t tintColor;    // low 32 bits: red, green, blue, alpha, red most significant
    double displaySize;    // relative size of the icon in the bag
};

// Channel 0 (red) .. 2 (blue) of a colour held as red, green, blue and alpha
// bytes from the most significant down, in 0..1.
[[nodiscard]] constexpr double colorChannel(uint64_t rgba, int channel) {
    return static_cast<double>((rgba >> (24 - 8 * channel)) & 0xFFu) / 255.0;
}

// Rows by item id; constant, so static initialisers and any thread may read it.
extern const std::array<ItemInfo, kItemCount> itemInfoTable;

// True for the ids of the table, 0..196.
[[nodiscard]] constexpr bool isItemInfoId(int32_t itemId) {
    return static_cast<uint32_t>(itemId) < static_cast<uint32_t>(kItemCount);
}

// The bars (steel, copper, gold, silver, mystic): their endurance is their
// quality, which sets their price and shows in percent.
[[nodiscard]] constexpr bool isBarItemId(int32_t itemId) {
    return itemId == 107 || itemId == 108 || itemId == 110 || itemId == 111 || itemId == 113;
}

// How an item can be used from the bag.
struct ItemUseFlags {
    uint8_t usable;
    uint8_t needsTargetPoint;  // the Fishing Rod: used on a point of the world
    uint8_t needsTargetItem;   // dyes and Bleach: used on another item
};

// The use flags of any id; ids outside the table cannot be used. Prints nothing.
[[nodiscard]] ItemUseFlags itemUseFlags(int32_t itemId);
