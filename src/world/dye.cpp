/*
 * Maps dye colour indexes and dye item ids to colours. kDyeColorTable holds the 19 colours as
 * doubles in 0..1. getDyeColorBytes turns one entry into bytes through getDyeColor. dyeOfItem
 * finds an item in kDyeItems and returns the bytes of its colour index.
 */
#include "world/dye.h"

#include <array>

#include "world/item_info.h"

namespace {

struct DyeColor {
    double red;
    double green;
    double blue;
};

// Each component lies inside its byte's step, so truncating x 255 gives the byte.
constexpr std::array<DyeColor, kDyeColorCount> kDyeColorTable = {{
    {1.0, 1.0, 1.0},          // white
    {0.294, 0.0, 0.51},       // indigo
    {0.202, 0.5, 0.202},      // green
    {0.5, 0.5, 0.5},          // gray
    {0.0, 0.602, 0.602},      // aqua
    {0.575, 0.0, 0.869},      // violet
    {0.202, 0.202, 0.802},    // blue
    {0.825, 0.708, 0.547},    // tan
    {0.625, 0.602, 0.367},    // khaki
    {0.7, 0.7, 0.0},          // yellow
    {0.602, 0.202, 0.202},    // red
    {0.0, 0.5, 0.5},          // teal
    {0.0, 0.0, 0.543},        // dark blue
    {1.0, 0.535, 0.0},        // orange
    {0.9, 0.9, 0.845},        // ivory
    {0.9, 0.759, 0.0},        // gold
    {0.865, 0.076, 0.233},    // bright red
    {1.0, 0.755, 0.794},      // pink
    {0.1, 0.1, 0.1},          // black
}};

struct DyeItem {
    int32_t itemId;
    int32_t colorIndex;
};

constexpr DyeItem kDyeItems[] = {
    {kBleachItemId, 0}, {125, 1},  {129, 2},  {130, 3},  {131, 4},  {133, 5},  {134, 6},
    {135, 7},           {136, 8},  {137, 9},  {138, 10}, {170, 11}, {171, 12}, {172, 13},
    {126, 14},          {127, 15}, {128, 16}, {132, 17}, {139, 18},
};

// Rejects negatives here, before they could be cast to size_t in getDyeColor.
bool validIndex(int32_t index) { return index >= 0 && index < kDyeColorCount; }

}  // namespace

bool getDyeColor(int32_t index, double& red, double& green, double& blue) {
    if (!validIndex(index)) {
        return false;
    }
    const DyeColor& colour = kDyeColorTable[static_cast<size_t>(index)];
    red = colour.red;
    green = colour.green;
    blue = colour.blue;
    return true;
}

bool getDyeColorBytes(int32_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    // Reads into locals first, so a bad index leaves the caller's outputs untouched.
    if (!getDyeColor(index, r, g, b)) {
        return false;
    }
    // Truncation, not rounding. Example: indigo red 0.294 × 255 = 74.97 becomes 74, and gray 0.5 ×
    // 255 = 127.5 becomes 127.
    red = static_cast<uint8_t>(r * 255.0);
    green = static_cast<uint8_t>(g * 255.0);
    blue = static_cast<uint8_t>(b * 255.0);
    return true;
}

std::optional<DyeBytes> dyeOfItem(int32_t itemId) {
    // A linear search in which the first matching item id wins.
    for (const DyeItem& dye : kDyeItems) {
        if (dye.itemId == itemId) {
            DyeBytes bytes{};
            (void)getDyeColorBytes(dye.colorIndex, bytes.red, bytes.green, bytes.blue);
            return bytes;
        }
    }
    return std::nullopt;
}
