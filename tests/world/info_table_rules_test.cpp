/*
 * Checks the armour and weapon info tables against fixed expectations. armorRows and weaponRows
 * list every id of every id range with its group and the address of the row its lookup returns,
 * and each TEST walks those lists. The rows written out below are compared column by column. Rows
 * that are neither written out nor variants are checked against family words, variant rows against
 * their base rows by formula, and model ids against model file prefixes and shared icon cells. A
 * last test checks that lookups outside the ranges print one line each and fall back to the id 1
 * row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "models/model_table.h"
#include "world/armor_info.h"
#include "world/weapon_info.h"

// The armour and weapon tables against the rules they were written by: the
// game's given rows exactly, the regularities, the variants against their
// base rows, the family words, and the model ids against the model table and
// the item icon cells.

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Default colour of the rows written out below, and the colour expected of every family that sets
// none of its own.
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Every row of both tables with its id and the kind prefix of its models.
struct ArmorRow {
    // A table row as the tests see it; info holds the address the lookup returned, which the
    // fallback test compares.
    int32_t id;
    ArmorGroup group;
    const ArmorInfo* info;
};

struct WeaponRow {
    int32_t id;
    WeaponGroup group;
    const WeaponInfo* info;
};

// Both ends of each range are included and ranges are taken in table order, so this list fixes
// which ids the copy count and the per-row checks cover.
std::vector<ArmorRow> armorRows() {
    std::vector<ArmorRow> rows;
    for (const ArmorIdRange& range : kArmorIdRanges) {
        for (int32_t id = range.first; id <= range.last; ++id) {
            rows.push_back({id, range.group, &getArmorInfo(id)});
        }
    }
    return rows;
}

std::vector<WeaponRow> weaponRows() {
    std::vector<WeaponRow> rows;
    for (const WeaponIdRange& range : kWeaponIdRanges) {
        for (int32_t id = range.first; id <= range.last; ++id) {
            rows.push_back({id, range.group, &getWeaponInfo(id)});
        }
    }
    return rows;
}

// The default branch also covers the body kinds, but the model test checks those through their
// men's and women's pair instead. "cape" has no underscore, so any file beginning with those four
// letters passes.
const char* modelPrefix(ArmorGroup group) {
    switch (group) {
        case ArmorGroup::Helmet:
            return "helm_";
        case ArmorGroup::Shield:
            return "shield_";
        case ArmorGroup::Cape:
            return "cape";
        default:
            return "m_";
    }
}

// BareHand gives the empty prefix, which every file name starts with; the model test checks a
// model id of 0 for that group instead.
const char* modelPrefix(WeaponGroup group) {
    switch (group) {
        case WeaponGroup::ShortSword:
            return "ss_";
        case WeaponGroup::LongSword:
            return "ls_";
        case WeaponGroup::Fencing:
            return "f_";
        case WeaponGroup::Axe:
            return "a_";
        case WeaponGroup::Hammer:
            return "h_";
        case WeaponGroup::Bow:
            return "b_";
        case WeaponGroup::Wand:
            return "s_";
        case WeaponGroup::BareHand:
            break;
    }
    return "";
}

// Negative or too large ids give an empty view; it fails every non-empty prefix check but passes
// the body rule that allows an unnamed men's entry.
std::string_view modelFile(int32_t modelId) {
    return modelId >= 0 && modelId < kModelCount
               ? modelTable[static_cast<size_t>(modelId)].fileName
               : std::string_view();
}

// The armour rows the game's data gives, with every column.
const std::vector<std::pair<int32_t, ArmorInfo>> kGivenArmor = {
    {1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kWhite, 0, "", 0}},
    {2, {0, 0, 0, 0, 0, 5, 300, 350, 0, 0, 0, 0, kWhite, 3, "Tunic", 136}},
    {6, {0, 0, 0, 100, 0, 10, 1000, 1000, 0, 12, 1, 0, kWhite, 2, "Robe", 122}},
    {7, {0, 0, 0, 100, 0, 10, 1200, 3000, 80, 14, 2, 0, 0xB3A878FF, 3, "Wizard Robe", 122}},
    {11, {0, 0, 0, 0, 0, 100, 3000, 4500, 0, 37, 40, 0, kWhite, 3, "Plate Mail", 118}},
    {12, {0, 0, 0, 0, 0, 100, 3500, 10000, 85, 40, 42, 0, 0xFFF0ABFF, 3, "Knight Plate Mail",
          118}},
    {18, {0, 0, 0, 0, 0, 100, 5000, 45000, 0, 53, 50, 0, 0xABE080FF, 9, "Xiyra Plate Mail", 118}},
    {1001, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kWhite, 0, "", 142}},
    {1004, {100, 0, 0, 0, 0, 12, 1000, 2400, 70, 12, 12, 0, 0xFFF0ABFF, 3, "Knight Hauberk", 112}},
    {2000, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kWhite, 0, "", 138}},
    {3007, {0, 0, 0, 130, 0, 15, 800, 3000, 80, 10, 15, 0, kWhite, 2, "Wizard Hat", 62}},
    {3009, {0, 0, 0, 150, 0, 15, 30000, 5000, 180, 12, 20, 0, 0x808080FF, 9, "Dark Mage Hat", 62}},
    {4001, {0, 0, 0, 0, 0, 8, 300, 100, 0, 0, 8, 0, kWhite, 1, "Wooden Shield", 204}},
    {4009, {0, 0, 0, 0, 0, 40, 800, 1800, 0, 0, 35, 0, kWhite, 3, "Kite Shield", 203}},
    {4010, {0, 0, 0, 0, 0, 40, 1600, 45000, 0, 0, 50, 0, kWhite, 9, "Xiyra Shield", 200}},
    {6002, {0, 0, 0, 0, 0, 2, 300, 1, 0, 0, 0, 0, kWhite, 3, "Cape Of Destruction", 409}},
    {6003, {0, 0, 0, 0, 0, 2, 300, 2000, 0, 0, 0, 0, kWhite, 9, "Champion's Cape", 412}},
    {6004, {0, 0, 0, 0, 0, 2, 300, 2000, 0, 0, 0, 0, kWhite, 9, "Champion's Cape", 413}},
};
// Ids whose rows are empty; they count as given, so the family test skips them. 1, 1001 and 2000
// are also written out above, and 1001 and 2000 carry model ids, so only the rest are compared
// whole against the id 1 row.
const int32_t kEmptyArmor[] = {1, 1000, 1001, 2000, 2008, 3000, 4000, 5000, 6000};

const std::vector<std::pair<int32_t, WeaponInfo>> kGivenWeapons = {
    {1, {1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, kWhite, 0, "", 0}},
    {2, {1, 0, 2, 0, 800, 25, 0, 0, 1, 5, 1, 4, 0, 1, kWhite, 0, "Dagger", 209}},
    {3, {1, 0, 2, 0, 800, 100, 10, 0, 1, 5, 1, 4, 1, 1, kWhite, 0, "Dagger+1", 209}},
    {10, {1, 4, 40, 0, 8000, 10000, 100, 30, 2, 10, 2, 12, 4, 1, kWhite, 9, "Excalibur", 210}},
    {1013, {2, 6, 28, 0, 800, 250, 0, 0, 2, 7, 2, 8, 0, 1, kWhite, 0, "Broad Sword", 76}},
    {1037, {2, 11, 131, 0, 8000, 31000, 0, 0, 4, 7, 4, 7, 1, 1, 0xFF6666FF, 9, "Blood Sword", 76}},
    {1042, {2, 13, 140, 47, 4000, 14000, 0, 0, 1, 11, 1, 12, 3, 4, kWhite, 9, "Lizoga Blade", 89}},
    {2008, {1, 3, 12, 0, 30000, 1100, 180, 0, 1, 14, 1, 15, 0, 1, 0x1A0066FF, 9,
            "Dark Knight Rapier", 39}},
    {3001, {1, 10, 10, 0, 1000, 500, 0, 0, 2, 4, 2, 4, 0, 1, kWhite, 0, "Pickaxe", 6}},
    {4001, {2, 12, 90, 0, 2000, 3000, 0, 0, 3, 7, 3, 9, 0, 1, kWhite, 1, "Hammer", 54}},
    {5002, {2, 5, 12, 0, 800, 200, 0, 0, 1, 7, 1, 7, 0, 10, kWhite, 1, "Long Bow", 17}},
    {6001, {1, 3, 10, 0, 600, 200, 0, 0, 2, 4, 2, 4, 0, 1, kWhite, 1, "Magic Wand (MS0)", 189}},
    {6005, {1, 3, 10, 130, 5000, 5000, 0, 0, 2, 4, 2, 4, 0, 1, kWhite, 9, "Magic Shield Wand",
            191}},
    {6016, {1, 3, 10, 150, 5000, 10000, 0, 0, 2, 4, 2, 4, 0, 1, kWhite, 9,
            "Revitalization Wand (MS0)", 192}},
};

// True when the id is written out above or listed as empty.
bool isGivenArmor(int32_t id) {
    for (const auto& [given, row] : kGivenArmor) {
        if (given == id) {
            return true;
        }
    }
    return std::find(std::begin(kEmptyArmor), std::end(kEmptyArmor), id) != std::end(kEmptyArmor);
}

// Weapons have no empty list; the only nameless weapon row is id 1.
bool isGivenWeapon(int32_t id) {
    for (const auto& [given, row] : kGivenWeapons) {
        if (given == id) {
            return true;
        }
    }
    return false;
}

// The item icon cells: armour (male, female) by id; weapons by id.
std::map<int32_t, std::pair<int, int>> armorCells() {
    // firsts is paired with cells by position, so the fourth group starts at 5000, not 3000. Id
    // 3002 is group index 4, entry 2, giving {35, 35}. The group sizes 19, 7, 9, 3, 10, 11 and 5
    // add up to the 64 cells checked later.
    const int32_t firsts[] = {1, 1000, 2000, 5000, 3000, 4000, 6000};
    const std::vector<std::vector<std::pair<int, int>>> cells = {
        {{99, 99}, {1, 11}, {1, 11}, {1, 6},   {1, 16},  {2, 12}, {2, 12},
         {3, 13},  {4, 14}, {5, 15}, {0, 10},  {0, 10},  {3, 13}, {4, 14},
         {5, 15},  {0, 10}, {2, 12}, {0, 10},  {28, 38}},
        {{99, 99}, {99, 99}, {7, 17}, {8, 18}, {8, 18}, {8, 18}, {8, 18}},
        {{99, 99}, {21, 31}, {20, 30}, {20, 9}, {22, 32}, {23, 33}, {23, 33}, {23, 33},
         {99, 99}},
        {{99, 99}, {24, 24}, {34, 34}},
        {{99, 99}, {25, 25}, {35, 35}, {35, 35}, {26, 26}, {36, 36}, {27, 27}, {37, 37},
         {35, 35}, {37, 37}},
        {{99, 99}, {40, 40}, {50, 50}, {41, 41}, {51, 51}, {42, 42}, {52, 52}, {43, 43},
         {53, 53}, {44, 44}, {54, 54}},
        {{99, 99}, {19, 19}, {29, 29}, {39, 39}, {49, 49}},
    };
    std::map<int32_t, std::pair<int, int>> byId;
    // Each group's entries take consecutive ids from its first id; the ranges do not overlap, so
    // no entry overwrites another.
    for (size_t g = 0; g < cells.size(); ++g) {
        for (size_t i = 0; i < cells[g].size(); ++i) {
            byId[firsts[g] + static_cast<int32_t>(i)] = cells[g][i];
        }
    }
    return byId;
}

std::map<int32_t, int> weaponCells() {
    // Each group lists one cell per consecutive id from its first id; sizes 1, 9, 47, 11, 24, 4, 6
    // and 27 add up to 129. Cells may repeat out of order: 1013 (index 12) and 1037 (index 36)
    // both have cell 109, so they must share a model.
    const std::vector<std::pair<int32_t, std::vector<int>>> groups = {
        {1, {189}},
        {2, {100, 100, 101, 101, 102, 102, 103, 103, 104}},
        {1001, {105, 105, 105, 106, 106, 106, 107, 107, 107, 108, 108, 108, 109, 109, 109, 110,
                110, 110, 111, 111, 111, 112, 112, 112, 112, 112, 113, 113, 113, 113, 113, 113,
                114, 114, 115, 116, 109, 117, 118, 119, 120, 121, 122, 123, 124, 125, 157}},
        {2001, {126, 126, 126, 127, 127, 127, 126, 126, 126, 128, 129}},
        {3001, {130, 131, 131, 131, 132, 132, 132, 133, 133, 133, 134, 134, 134, 135, 135, 135,
                135, 136, 136, 136, 135, 137, 138, 139}},
        {4001, {140, 141, 142, 141}},
        {5001, {143, 144, 145, 146, 147, 148}},
        {6001, {149, 149, 149, 150, 156, 151, 151, 149, 152, 153, 153, 153, 154, 154, 154, 155,
                155, 155, 158, 158, 158, 159, 159, 159, 160, 160, 160}},
    };
    std::map<int32_t, int> byId;
    for (const auto& [first, cells] : groups) {
        for (size_t i = 0; i < cells.size(); ++i) {
            byId[first + static_cast<int32_t>(i)] = cells[i];
        }
    }
    return byId;
}

// Compares every column, name and model included, with the id named in any failure.
void expectSameRow(const ArmorInfo& a, const ArmorInfo& b, int32_t id) {
    SCOPED_TRACE("armour " + std::to_string(id));
    EXPECT_EQ(a.dexRequired, b.dexRequired);
    EXPECT_EQ(a.vitRequired, b.vitRequired);
    EXPECT_EQ(a.intRequired, b.intRequired);
    EXPECT_EQ(a.magRequired, b.magRequired);
    EXPECT_EQ(a.chrRequired, b.chrRequired);
    EXPECT_EQ(a.weight, b.weight);
    EXPECT_EQ(a.maxEndurance, b.maxEndurance);
    EXPECT_EQ(a.price, b.price);
    EXPECT_EQ(a.minLevel, b.minLevel);
    EXPECT_EQ(a.defense, b.defense);
    EXPECT_EQ(a.absorption, b.absorption);
    EXPECT_EQ(a.magicAbsorption, b.magicAbsorption);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.grade, b.grade);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.modelId, b.modelId);
}

// Every column but price, minLevel, damageBonus, name and model.
void expectSameWeaponBody(const WeaponInfo& a, const WeaponInfo& b) {
    EXPECT_EQ(a.hands, b.hands);
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.weight, b.weight);
    EXPECT_EQ(a.intRequired, b.intRequired);
    EXPECT_EQ(a.maxEndurance, b.maxEndurance);
    EXPECT_EQ(a.hitRatio, b.hitRatio);
    EXPECT_EQ(a.smallDiceCount, b.smallDiceCount);
    EXPECT_EQ(a.smallDiceSides, b.smallDiceSides);
    EXPECT_EQ(a.largeDiceCount, b.largeDiceCount);
    EXPECT_EQ(a.largeDiceSides, b.largeDiceSides);
    EXPECT_EQ(a.range, b.range);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.grade, b.grade);
}

TEST(ArmorTable, keepsTheGivenRowsAndEmptyRows) {
    // Every row written out must match the table exactly.
    for (const auto& [id, row] : kGivenArmor) {
        expectSameRow(getArmorInfo(id), row, id);
    }
    // These empty ids must equal the id 1 row in every column, model id 0 included.
    for (const int32_t id : {1000, 2008, 3000, 4000, 5000, 6000}) {
        expectSameRow(getArmorInfo(id), kGivenArmor[0].second, id);
    }
    for (const ArmorRow& row : armorRows()) {
        EXPECT_EQ(row.info->magicAbsorption, 0) << row.id;
        // A name is empty exactly when the row is given or listed as empty and has grade 0.
        EXPECT_EQ(row.info->name.empty(), isGivenArmor(row.id) && row.info->grade == 0) << row.id;
    }
}

TEST(WeaponTable, keepsTheGivenRowsAndItsRegularities) {
    for (const auto& [id, given] : kGivenWeapons) {
        const WeaponInfo& row = getWeaponInfo(id);
        SCOPED_TRACE("weapon " + std::to_string(id));
        expectSameWeaponBody(row, given);
        EXPECT_EQ(row.price, given.price);
        EXPECT_EQ(row.minLevel, given.minLevel);
        EXPECT_EQ(row.damageBonus, given.damageBonus);
        EXPECT_EQ(row.name, given.name);
        EXPECT_EQ(row.modelId, given.modelId);
    }
    // A single row checked beyond the written-out list.
    EXPECT_EQ(getWeaponInfo(1019).maxEndurance, 1000);
    for (const WeaponRow& row : weaponRows()) {
        if (row.group == WeaponGroup::Bow) {
            EXPECT_EQ(row.info->hands, 2) << row.id;
            EXPECT_EQ(row.info->range, 10) << row.id;
        }
        if (row.group == WeaponGroup::Wand) {
            EXPECT_EQ(row.info->hands, 1) << row.id;
            EXPECT_EQ(row.info->speed, 3) << row.id;
            EXPECT_EQ(row.info->weight, 10) << row.id;
        }
        // Only id 1 is nameless; every other weapon row in the ranges has a name.
        EXPECT_EQ(row.info->name.empty(), row.id == 1) << row.id;
    }
}

// The base row of a variant: "X+n" of X, "X (MSk)" of "X (MS0)" in its group.
struct Variant {
    // n is the number after "+" or inside "(MS...)"; plus tells which of the two forms matched.
    const WeaponInfo* base;
    bool plus;
    int n;
};

// "X+n" names its base X; "X (MSk)" with k above 0 names "X (MS0)".
std::optional<Variant> variantOf(const WeaponRow& row, const std::vector<WeaponRow>& rows) {
    // "Dagger+1" splits at the last '+' into base "Dagger" and n 1. "Wand (MS3)" takes the digits
    // between " (MS" and the closing bracket, here "3", and looks for "Wand (MS0)". An MS0 name
    // gives no variant, so base rows are not variants of themselves.
    const std::string name(row.info->name);
    const auto isNumber = [](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    };
    std::string baseName;
    std::string number;
    bool plus = false;
    const size_t plusAt = name.rfind('+');
    const size_t msAt = name.rfind(" (MS");
    // A '+' followed by anything but digits falls through to the MS form.
    if (plusAt != std::string::npos && isNumber(name.substr(plusAt + 1))) {
        baseName = name.substr(0, plusAt);
        number = name.substr(plusAt + 1);
        plus = true;
    } else if (msAt != std::string::npos && name.back() == ')') {
        // The digits start four characters after the space and stop one short of the end: the
        // length is size minus msAt minus 5.
        number = name.substr(msAt + 4, name.size() - msAt - 5);
        baseName = name.substr(0, msAt) + " (MS0)";
        if (!isNumber(number) || number == "0") {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    // The base must be in the same group; the first row with that name is used. A name whose base
    // is missing is no variant and is checked as a copied row.
    for (const WeaponRow& other : rows) {
        if (other.group == row.group && other.info->name == baseName) {
            return Variant{other.info, plus, std::stoi(number)};
        }
    }
    return std::nullopt;
}

TEST(WeaponTable, variantsFollowTheirBaseRow) {
    const std::vector<WeaponRow> rows = weaponRows();
    int variants = 0;
    for (const WeaponRow& row : rows) {
        const std::optional<Variant> v = variantOf(row, rows);
        if (!v) {
            continue;
        }
        ++variants;
        SCOPED_TRACE(std::string(row.info->name));
        expectSameWeaponBody(*row.info, *v->base);
        if (v->plus) {
            // Plus variants add three times the base price per step: base price 25 with n 1 gives
            // 25 * 4 = 100; level rises 10 and damage bonus 1 per step.
            EXPECT_EQ(row.info->price, v->base->price * (1 + 3 * v->n));
            EXPECT_EQ(row.info->minLevel, v->base->minLevel + 10 * v->n);
            EXPECT_EQ(row.info->damageBonus, v->base->damageBonus + v->n);
        } else {
            // MS variants add a tenth of the base price per step, rounded up: base 25 with n 3
            // gives (325 + 9) / 10 = 33; level and damage bonus stay the base's.
            EXPECT_EQ(row.info->price, (v->base->price * (10 + v->n) + 9) / 10);
            EXPECT_EQ(row.info->minLevel, v->base->minLevel);
            EXPECT_EQ(row.info->damageBonus, v->base->damageBonus);
        }
    }
    // Count of rows that found their base; a renamed or removed base row changes it.
    EXPECT_EQ(variants, 54);
}

// What the family word of a copied row sets: level, colour, grade (-1: the
// copied one), endurance (0: copied), the magic requirement.
struct Family {
    // Expected values for a name containing word. grade -1 and endurance 0 mean those columns are
    // not checked; mind is compared to magRequired for armour and to intRequired for weapons.
    const char* word;
    int level;
    uint32_t color;
    int grade;
    int endurance;
    int mind;
};

// familyOf takes the first word found, so the two "Dark" families come before "Knight" and
// "Wizard": "Dark Knight Rapier" gets level 180, not 80.
const Family kFamilies[] = {
    {"Dark Knight", 180, 0x1A0066FF, 9, 30000, 0},
    {"Dark Mage", 180, 0x808080FF, 9, 30000, 150},
    {"Knight", 80, 0xFFF0ABFF, 3, 0, 0},
    {"Wizard", 80, kWhite, -1, 0, 100},
    {"Xiyra", 0, kWhite, 9, 0, 0},
    {"Iferag", 0, kWhite, 9, 0, 0},
    {"Lizoga", 0, kWhite, 9, 0, 0},
    {"Migatius", 0, kWhite, 9, 0, 0},
    {"Dracoringer", 0, kWhite, 9, 0, 0},
    {"Devala", 0, kWhite, 9, 0, 0},
    {"Abalrien", 0, kWhite, 9, 0, 0},
    {"Azzurian", 0, kWhite, 9, 0, 0},
    {"Blood", 0, kWhite, 9, 0, 0},
    {"Ensanguined", 0, kWhite, 9, 0, 0},
    {"of Virtue", 0, kWhite, 9, 0, 0},
};

// A name with none of the words must have level 0, the default colour and no magic requirement.
const Family kNoFamily = {"", 0, kWhite, -1, 0, 0};

const Family& familyOf(std::string_view name) {
    for (const Family& family : kFamilies) {
        if (name.find(family.word) != std::string_view::npos) {
            return family;
        }
    }
    return kNoFamily;
}

// The arguments are the row's own values; level, colour and magic requirement are always compared,
// grade and endurance only when the family sets them.
void expectFamily(std::string_view name, int level, uint32_t color, int grade, int endurance,
                  int mind) {
    const Family& f = familyOf(name);
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(level, f.level);
    EXPECT_EQ(color, f.color);
    EXPECT_EQ(mind, f.mind);
    if (f.grade >= 0) {
        EXPECT_EQ(grade, f.grade);
    }
    if (f.endurance != 0) {
        EXPECT_EQ(endurance, f.endurance);
    }
}

TEST(InfoTables, copiedRowsCarryTheirFamilyWords) {
    int copies = 0;
    for (const ArmorRow& row : armorRows()) {
        // Only copied rows: given and empty rows are checked elsewhere.
        if (isGivenArmor(row.id)) {
            continue;
        }
        ++copies;
        const ArmorInfo& a = *row.info;
        // Copied armour carries no requirement except magic, which the family check covers.
        EXPECT_EQ(a.dexRequired + a.vitRequired + a.intRequired + a.chrRequired, 0) << row.id;
        expectFamily(a.name, a.minLevel, a.color, a.grade, a.maxEndurance, a.magRequired);
    }
    const std::vector<WeaponRow> rows = weaponRows();
    for (const WeaponRow& row : rows) {
        // Variants are skipped here since they follow their base row instead.
        if (isGivenWeapon(row.id) || variantOf(row, rows)) {
            continue;
        }
        ++copies;
        const WeaponInfo& w = *row.info;
        // Copied weapons reach 10 as bows and 1 otherwise.
        EXPECT_EQ(w.range, row.group == WeaponGroup::Bow ? 10 : 1) << row.id;
        expectFamily(w.name, w.minLevel, w.color, w.grade, w.maxEndurance, w.intRequired);
    }
    // 40 armour rows; 115 weapon rows less the 53 variants not given.
    EXPECT_EQ(copies, 40 + 62);
}

TEST(InfoTables, legsAndFeetAreScaledFromTheirBodyRow) {
    // Each leg id is paired with the body id it is scaled from; weight, price, defence and
    // absorption are halved, rounding up, so 5 becomes 3.
    const std::pair<int32_t, int32_t> legs[] = {{2001, 2}, {2004, 10}, {2005, 11}, {2006, 12}};
    for (const auto& [leg, body] : legs) {
        const ArmorInfo& l = getArmorInfo(leg);
        const ArmorInfo& b = getArmorInfo(body);
        EXPECT_EQ(l.weight, (b.weight + 1) / 2) << leg;
        EXPECT_EQ(l.price, (b.price + 1) / 2) << leg;
        EXPECT_EQ(l.defense, (b.defense + 1) / 2) << leg;
        EXPECT_EQ(l.absorption, (b.absorption + 1) / 2) << leg;
        EXPECT_EQ(l.grade, b.grade) << leg;
    }
    const ArmorInfo& boots = getArmorInfo(5002);
    const ArmorInfo& leather = getArmorInfo(8);
    // Boots take a fifth of the leather row, rounding up: 12 gives (12 + 4) / 5 = 3.
    EXPECT_EQ(boots.maxEndurance, (leather.maxEndurance + 4) / 5);
    EXPECT_EQ(boots.defense, (leather.defense + 4) / 5);
    EXPECT_EQ(boots.absorption, (leather.absorption + 4) / 5);
}

TEST(InfoTables, everyModelIdNamesAModelOfItsKind) {
    for (const ArmorRow& row : armorRows()) {
        const int32_t m = row.info->modelId;
        const std::string_view file = modelFile(m);
        SCOPED_TRACE("armour " + std::to_string(row.id) + " model " + std::to_string(m));
        // Model 0 is allowed only on nameless rows, which then need no file.
        if (m == 0) {
            EXPECT_TRUE(row.info->name.empty());
            continue;
        }
        const ArmorGroup g = row.group;
        const bool bodyKind = g == ArmorGroup::Body || g == ArmorGroup::Hauberk ||
                              g == ArmorGroup::Legs || g == ArmorGroup::Feet;
        if (bodyKind) {
            // The men's entry may be unnamed (drawn with another model);
            // its women's entry follows it.
            EXPECT_TRUE(file.empty() || file.starts_with("m_")) << file;
            // The women's model must directly follow the men's id, whether or not the men's entry
            // is named.
            EXPECT_TRUE(modelFile(m + 1).starts_with("w_")) << modelFile(m + 1);
        } else {
            EXPECT_TRUE(file.starts_with(modelPrefix(g))) << file;
        }
    }
    for (const WeaponRow& row : weaponRows()) {
        const std::string_view file = modelFile(row.info->modelId);
        SCOPED_TRACE("weapon " + std::to_string(row.id));
        if (row.group == WeaponGroup::BareHand) {
            EXPECT_EQ(row.info->modelId, 0);
        } else {
            EXPECT_TRUE(file.starts_with(modelPrefix(row.group))) << file;
        }
    }
}

TEST(InfoTables, rowsSharingIconCellsShareAModel) {
    std::map<std::pair<int, int>, int32_t> armorModels;
    for (const auto& [id, cells] : armorCells()) {
        if (cells == std::pair(99, 99)) {
            continue;  // the empty rows: no icon
        }
        // The first row seen with a cell fixes its model, since emplace keeps an existing entry;
        // later rows with that cell must carry the same id.
        const auto [it, added] = armorModels.emplace(cells, getArmorInfo(id).modelId);
        EXPECT_EQ(getArmorInfo(id).modelId, it->second) << "armour " << id;
    }
    std::map<int, int32_t> weaponModels;
    for (const auto& [id, cell] : weaponCells()) {
        const auto [it, added] = weaponModels.emplace(cell, getWeaponInfo(id).modelId);
        EXPECT_EQ(getWeaponInfo(id).modelId, it->second) << "weapon " << id;
    }
    // These sizes guard the hand-written cell lists against a dropped or extra entry.
    EXPECT_EQ(armorCells().size(), 64u);
    EXPECT_EQ(weaponCells().size(), 129u);
    // Bodice and Long Bodice draw their men's form with the Tunic's model.
    EXPECT_EQ(getArmorInfo(4).modelId, 140);
    EXPECT_EQ(getArmorInfo(5).modelId, 144);
}

TEST(InfoLookups, printForIdsOutsideTheGroupsAndFallBack) {
    // Ids inside the ranges, the empty row 2008 included, must print nothing.
    CaptureStderr();
    const ArmorInfo& first = getArmorInfo(1);
    const ArmorInfo& legs = getArmorInfo(2008);
    const WeaponInfo& hand = getWeaponInfo(1);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_TRUE(legs.name.empty());
    CaptureStderr();
    // Ids outside every range give the very row of id 1 by address and print one line each, in
    // call order: 6005 is past the last cape, 11 past the first weapon group and 1000 below the
    // next.
    EXPECT_EQ(&getArmorInfo(0), &first);
    EXPECT_EQ(&getArmorInfo(6005), &first);
    EXPECT_EQ(&getWeaponInfo(11), &hand);
    EXPECT_EQ(&getWeaponInfo(1000), &hand);
    EXPECT_EQ(GetCapturedStderr(),
              "error finding armor info for 0\nerror finding armor info for 6005\n"
              "error finding weapon info for 11\nerror finding weapon info for 1000\n");
}

}  // namespace
