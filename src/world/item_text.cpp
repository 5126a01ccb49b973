/*
 * Builds an item's plain name, its count-prefixed display name and its multi-line description, all
 * read from the item info table row at the item's id. The description appends at most one extra
 * line from kItemTexts; for spell manuals that line is followed by the INT the spell needs, taken
 * from Spell.
 */
#include <iostream>
#include <string>

#include "core/utilities.h"
#include "scene/spell/spell.h"
#include "world/item.h"
#include "world/item_info.h"

namespace {

// The line an ordinary item adds to its description; for a manual it
// continues with the INT its spell needs.
struct ItemText {
    // Inclusive id range the row covers; single items have first equal to last.
    int32_t first;
    int32_t last;
    const char* text;
    int32_t spellId;  // 0: no requirement line
};

// No two rows' id ranges overlap, so the first match in getDescription is the only match. The same
// text appears in several rows where its ids are not contiguous, such as 3..4 and 109.
constexpr ItemText kItemTexts[] = {
    {3, 4, "\nRejuvenates HP", 0},
    {109, 109, "\nRejuvenates HP", 0},
    {5, 6, "\nRejuvenates MP", 0},
    {112, 112, "\nRejuvenates MP", 0},
    {7, 8, "\nRejuvenates SP", 0},
    {114, 114, "\nRejuvenates SP", 0},
    {9, 9, "\nUnlimited SP for a short time", 0},
    {10, 10, "\nUnlimited SP for a time", 0},
    {42, 42, "\nLearn Ice Tornado", 64},
    {43, 43, "\nLearn Fire Blast", 74},
    {44, 44, "\nLearn Blood Ring Blast", 85},
    {45, 45, "\nLearn Cancellation", 91},
    {46, 46, "\nLearn Shock Wave", 113},
    {194, 194, "\nLearn Shock Wave", 113},
    {47, 47, "\nLearn Inhibition", 100},
    {96, 96, "\nSummon an Ogre", 0},
    {125, 139, "\nDyes clothing", 0},
    {170, 172, "\nDyes clothing", 0},
    {140, 140, "\nRemoves dye from clothing", 0},
    {159, 159, "\nDrops upon death", 0},
    {160, 160, "\nUpgrades weapons", 0},
    {161, 161, "\nUpgrades armor", 0},
    {163, 163, "\nCreates a random item", 0},
    {183, 183, "\nLearn Fireworks", 16},
    {184, 184, "\nLearn Frost", 56},
    {185, 185, "\nLearn Mass Frost", 76},
    {186, 186, "\nLearn Berzerk", 66},
    {187, 187, "\nLearn Earthworm Attack", 77},
    {188, 188, "\nLearn Magic Aura", 78},
    {189, 189, "\nLearn Lightning Blast", 87},
    {190, 190, "\nLearn Ice Blast", 89},
    {191, 191, "\nLearn Meteor Attack", 98},
    {192, 192, "\nLearn Mass Illusion Movement", 111},
    {193, 193, "\nLearn Snow Storm", 110},
    {195, 195, "\nLight up the area around you", 0},
    {196, 196, "\nReset all player stats to 10", 0},
};

}  // namespace

// An id outside the info table is logged and answered with row 0's name, so callers always get a
// string.
std::string Item::getName() const {
    if (!isItemInfoId(itemId)) {
        std::cerr << "error getting item name " << itemId << '\n';
        return std::string(itemInfoTable[0].name);
    }
    return std::string(itemInfoTable[static_cast<size_t>(itemId)].name);
}

std::string Item::getDisplayName() const {
    if (!isItemInfoId(itemId)) {
        std::cerr << "error getting item name " << itemId << '\n';
        return std::string(itemInfoTable[0].name);
    }
    const std::string name(itemInfoTable[static_cast<size_t>(itemId)].name);
    const uint64_t n = getCount();
    // A zero count gives the bare name; any other count, including 1, is prefixed, so count 5 of a
    // row named Gold gives "5 Gold".
    return n == 0 ? name : std::to_string(n) + " " + name;
}

// Unlike getDisplayName, the prefix needs count above 1 and uses groupedNumberText. A bar item
// shows endurance as a percent, another item shows "endurance / max" only when its row's maximum
// exceeds 1. An unknown id gives "unk".
std::string Item::getDescription() const {
    if (!isItemInfoId(itemId)) {
        std::cerr << "error getting item description " << itemId << '\n';
        return "unk";
    }
    const ItemInfo& row = itemInfoTable[static_cast<size_t>(itemId)];
    std::string text(row.name);
    if (count > 1) {
        text = groupedNumberText(count) + " " + text;
    }
    if (isBarItemId(itemId)) {
        text += "\n" + std::to_string(endurance) + "%";
    } else if (row.maxEndurance > 1) {
        text += "\n" + std::to_string(endurance) + " / " + std::to_string(row.maxEndurance);
    }
    for (const ItemText& own : kItemTexts) {
        // The range is inclusive, so id 130 matches the 125..139 dye row; break stops after the
        // first hit.
        if (itemId >= own.first && itemId <= own.last) {
            text += own.text;
            if (own.spellId != 0) {
                text += "\nRequires " + std::to_string(Spell(own.spellId).getMinInt()) + " INT";
            }
            break;
        }
    }
    return text;
}
