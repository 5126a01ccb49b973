/*
 * Sorts item ids by how they can be used from the bag, using lists of inclusive id ranges.
 */
#include "world/item_info.h"

namespace {

struct IdRange {
    int32_t first;
    int32_t last;
};

// Consumables, food, manuals and scrolls used on the player themself.
constexpr IdRange kSelfUse[] = {
    {3, 25},   {28, 51},  {60, 60},   {70, 70},   {75, 75},   {80, 80},   {86, 86},
    {91, 97},  {109, 109}, {112, 112}, {114, 114}, {146, 146}, {150, 150}, {154, 154},
    {162, 163}, {167, 167}, {183, 196},
};
// Dyes and Bleach.
constexpr IdRange kUsedOnItems[] = {{125, 140}, {170, 172}};

template <size_t N>
constexpr bool inRanges(const IdRange (&ranges)[N], int32_t id) {
    // Both bounds are inclusive, so {60, 60} matches 60 alone.
    for (const IdRange& range : ranges) {
        if (id >= range.first && id <= range.last) {
            return true;
        }
    }
    return false;
}

}  // namespace

ItemUseFlags itemUseFlags(int32_t itemId) {
    // The Fishing Rod is tested before the ranges. The two range lists share no id, so the order
    // of the last two tests does not change any result.
    if (itemId == kFishingRodItemId) {
        return {1, 1, 0};
    }
    if (inRanges(kUsedOnItems, itemId)) {
        return {1, 0, 1};
    }
    if (inRanges(kSelfUse, itemId)) {
        return {1, 0, 0};
    }
    return {0, 0, 0};
}
