#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "world/armor_info.h"
#include "world/item_info.h"
#include "world/recipe_tables.h"
#include "world/weapon_info.h"

// The two recipe tables: chosen rows column by column, and the rules every
// row keeps (product and ingredients name real rows of the item, armour and
// weapon tables; filled ingredient slots first, none twice).

namespace {

using Ingredients = std::vector<std::pair<int32_t, int64_t>>;

// All six slots of a row, empty ones included.
Ingredients slotsOf(const std::array<RecipeIngredient, kRecipeIngredientSlots>& slots) {
    Ingredients out;
    for (const RecipeIngredient& slot : slots) {
        out.emplace_back(slot.itemId, slot.amount);
    }
    return out;
}

// The listed ingredients followed by empty slots up to six.
Ingredients padded(Ingredients listed) {
    listed.resize(kRecipeIngredientSlots, {0, 0});
    return listed;
}

struct ManuCase {
    int32_t id;
    ProductKind kind;
    uint16_t productId;
    uint8_t skill;
    Ingredients ingredients;
};

// First and last rows, each product kind, and rows of one to four ingredients.
const std::vector<ManuCase> kManuRows = {
    {0, ProductKind::Item, 108, 20, {{103, 5}}},
    {3, ProductKind::Weapon, 4, 21, {{107, 1}, {108, 2}}},
    {14, ProductKind::Item, 113, 30, {{115, 5}, {111, 1}, {110, 1}}},
    {42, ProductKind::Armor, 4004, 50, {{107, 12}}},
    {48, ProductKind::Weapon, 3012, 55, {{107, 8}, {108, 2}, {111, 1}, {113, 1}}},
    {78, ProductKind::Armor, 12, 95, {{107, 7}, {110, 25}, {113, 15}}},
    {79, ProductKind::Weapon, 1029, 97, {{107, 10}, {111, 4}, {110, 2}, {113, 5}}},
    {82, ProductKind::Weapon, 3020, 100, {{107, 15}, {111, 18}, {113, 12}}},
};

void PrintTo(const ManuCase& c, std::ostream* os) {
    *os << "manufacturing recipe " << c.id;
}

class ManuRow : public ::testing::TestWithParam<ManuCase> {};

TEST_P(ManuRow, holdsItsProductSkillAndIngredients) {
    const ManuCase& c = GetParam();
    const ManuRecipe& row = manuRecipeTable.at(c.id);
    EXPECT_EQ(row.productKind, c.kind);
    EXPECT_EQ(row.productId, c.productId);
    EXPECT_EQ(row.requiredSkill, c.skill);
    EXPECT_EQ(slotsOf(row.ingredients), padded(c.ingredients));
}

INSTANTIATE_TEST_SUITE_P(RecipeTables, ManuRow, ::testing::ValuesIn(kManuRows),
                         [](const auto& i) { return "recipe" + std::to_string(i.param.id); });

struct AlchemyCase {
    int32_t id;
    uint16_t productItemId;
    uint8_t skill;
    Ingredients ingredients;
};

// First and last rows, all six slots filled, a first ingredient other than
// Slime, and the two magic gems that manufacturing takes.
const std::vector<AlchemyCase> kAlchemyRows = {
    {0, 3, 20, {{84, 1}, {55, 1}, {54, 1}}},
    {6, 195, 45, {{84, 1}, {57, 1}}},
    {15, 171, 78, {{84, 5}, {63, 10}, {62, 2}, {76, 5}, {75, 2}, {182, 1}}},
    {16, 166, 80, {{165, 1}, {84, 2}, {81, 4}}},
    {22, 122, 100, {{99, 1}, {169, 1}, {144, 1}, {147, 1}, {145, 1}, {146, 1}}},
    {23, 123, 100, {{101, 1}, {169, 1}, {148, 1}, {151, 1}, {149, 1}, {150, 1}}},
};

void PrintTo(const AlchemyCase& c, std::ostream* os) {
    *os << "alchemy recipe " << c.id;
}

class AlchemyRow : public ::testing::TestWithParam<AlchemyCase> {};

TEST_P(AlchemyRow, holdsItsProductSkillAndIngredients) {
    const AlchemyCase& c = GetParam();
    const AlchemyRecipe& row = alchemyRecipeTable.at(c.id);
    EXPECT_EQ(row.productItemId, c.productItemId);
    EXPECT_EQ(row.requiredSkill, c.skill);
    EXPECT_EQ(slotsOf(row.ingredients), padded(c.ingredients));
}

INSTANTIATE_TEST_SUITE_P(RecipeTables, AlchemyRow, ::testing::ValuesIn(kAlchemyRows),
                         [](const auto& i) { return "recipe" + std::to_string(i.param.id); });

// The ids the job and the product handlers accept end at these counts.
TEST(RecipeTables, haveEightyThreeAndTwentyFourRows) {
    EXPECT_EQ(kManuRecipeCount, 83);
    EXPECT_EQ(manuRecipeTable.size(), 83U);
    EXPECT_EQ(kAlchemyRecipeCount, 24);
    EXPECT_EQ(alchemyRecipeTable.size(), 24U);
}

// Filled slots come first, each a real item with an amount the dialogs can
// count in 32 bits, no item twice, at least one; empty slots are all zero.
void expectWellFormedIngredients(
    const std::array<RecipeIngredient, kRecipeIngredientSlots>& slots) {
    std::set<int32_t> seen;
    bool emptySeen = false;
    for (const RecipeIngredient& slot : slots) {
        if (slot.itemId == 0) {
            emptySeen = true;
            EXPECT_EQ(slot.amount, 0);
            continue;
        }
        EXPECT_FALSE(emptySeen) << "item " << slot.itemId << " after an empty slot";
        EXPECT_TRUE(isItemInfoId(slot.itemId)) << slot.itemId;
        EXPECT_GT(slot.amount, 0) << slot.itemId;
        EXPECT_LE(slot.amount, std::numeric_limits<int32_t>::max()) << slot.itemId;
        EXPECT_TRUE(seen.insert(slot.itemId).second) << "item " << slot.itemId << " twice";
    }
    EXPECT_FALSE(seen.empty());
}

TEST(RecipeTables, manufacturingRowsNameRealProductsAndIngredients) {
    for (size_t id = 0; id < manuRecipeTable.size(); ++id) {
        const ManuRecipe& row = manuRecipeTable[id];
        SCOPED_TRACE("manufacturing recipe " + std::to_string(id));
        const int32_t product = row.productId;
        switch (row.productKind) {
            case ProductKind::Item:
                EXPECT_TRUE(isItemInfoId(product) && product != kUnknownItemId) << product;
                break;
            case ProductKind::Armor:
                ASSERT_TRUE(armorIdRangeOf(product).has_value()) << product;
                EXPECT_FALSE(getArmorInfo(product).name.empty()) << product;
                break;
            case ProductKind::Weapon:
                ASSERT_TRUE(weaponIdRangeOf(product).has_value()) << product;
                EXPECT_FALSE(getWeaponInfo(product).name.empty()) << product;
                break;
            default:
                ADD_FAILURE() << "product kind " << static_cast<int>(row.productKind);
        }
        EXPECT_LE(row.requiredSkill, 100);
        expectWellFormedIngredients(row.ingredients);
    }
}

TEST(RecipeTables, alchemyRowsNameRealItems) {
    for (size_t id = 0; id < alchemyRecipeTable.size(); ++id) {
        const AlchemyRecipe& row = alchemyRecipeTable[id];
        SCOPED_TRACE("alchemy recipe " + std::to_string(id));
        EXPECT_TRUE(isItemInfoId(row.productItemId) && row.productItemId != kUnknownItemId)
            << row.productItemId;
        EXPECT_LE(row.requiredSkill, 100);
        expectWellFormedIngredients(row.ingredients);
    }
}

// The recipe lists show the rows in id order, climbing by skill; a skill of
// 20 opens the first three recipes of each table and 19 none.
template <typename Table>
void expectSkillsClimbFromTwenty(const Table& table) {
    for (size_t id = 1; id < table.size(); ++id) {
        EXPECT_LE(table[id - 1].requiredSkill, table[id].requiredSkill) << "recipe " << id;
    }
    size_t openAt19 = 0;
    size_t openAt20 = 0;
    for (const auto& row : table) {
        openAt19 += row.requiredSkill <= 19 ? 1 : 0;
        openAt20 += row.requiredSkill <= 20 ? 1 : 0;
    }
    EXPECT_EQ(openAt19, 0U);
    EXPECT_EQ(openAt20, 3U);
}

TEST(RecipeTables, requiredSkillsClimbWithTheIdFromTwenty) {
    {
        SCOPED_TRACE("manufacturing");
        expectSkillsClimbFromTwenty(manuRecipeTable);
    }
    {
        SCOPED_TRACE("alchemy");
        expectSkillsClimbFromTwenty(alchemyRecipeTable);
    }
}

}  // namespace
