/*
 * Checks what ordinary items and gold are worth and how they read as text. It covers price, sell
 * price, repair price and cost, and weight across stack counts and endurance, gold amounts past
 * the signed 32-bit range, display names and descriptions, the dye colour table and its bounds,
 * and the fact that plain items take no dye. The parameterised tables are instantiated with test
 * names taken from each row's first field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/dye.h"
#include "world/gold.h"
#include "world/item.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

Item itemOf(int32_t id, uint64_t count, uint16_t endurance) {
    // Count is set before endurance. A count of 0 makes the price, sell price and weight 0, while
    // the repair price stays per unit (87.5 for snake skin).
    Item item(id);
    item.setCount(count);
    item.setEndurance(endurance);
    return item;
}

// sellPrice is half the price rounded down (875 gives 437). repairCost grows with missing
// endurance: the rod at 150 of 200 costs 50 * 50/200 = 12.5, which comes out 13.
struct PriceCase {
    const char* name;
    Item item;
    int32_t price;
    int32_t sellPrice;
    double repairPrice;
    uint64_t repairCost;
    double weight;
};

// Snake skin costs 5 * 175 = 875. The steel bar at 100 and at 20 endurance keeps 660, and its
// repair cost is 330 times the missing fraction of 200: 165 at 100, 297 at 20.
const std::vector<PriceCase> kPrices = {
    {"fiveSnakeSkins", itemOf(52, 5, 1), 875, 437, 87.5, 0, 5},
    {"arrowsCostTheCeilingOfTheirTenths", itemOf(165, 250, 1), 25, 12, 0.05, 0, 25},
    {"wornFishingRod", itemOf(27, 1, 150), 75, 37, 50, 13, 3},
    // 1.1 x 660 comes out just above 726 and the ceiling takes it up.
    {"fullSteelBarGainsTenPercent", itemOf(107, 1, 200), 727, 363, 330, 0, 10},
    {"halfSteelBarKeepsItsUnitPrice", itemOf(107, 1, 100), 660, 330, 330, 165, 10},
    {"wornSteelBarNeverSellsBelowItsUnitPrice", itemOf(107, 1, 20), 660, 330, 330, 297, 10},
    {"emptyStackIsWorthNothing", itemOf(52, 0, 1), 0, 0, 87.5, 0, 0},
};

class ItemPrice : public ::testing::TestWithParam<PriceCase> {};

TEST_P(ItemPrice, followsCountEnduranceAndUnitPrice) {
    const PriceCase& c = GetParam();
    EXPECT_EQ(c.item.getPrice(), c.price);
    EXPECT_EQ(c.item.getSellPrice(), c.sellPrice);
    EXPECT_DOUBLE_EQ(c.item.getRepairPrice(), c.repairPrice);
    EXPECT_EQ(c.item.getRepairCost(), c.repairCost);
    EXPECT_DOUBLE_EQ(c.item.getWeight(), c.weight);
}

INSTANTIATE_TEST_SUITE_P(Items, ItemPrice, ::testing::ValuesIn(kPrices),
                         [](const auto& i) { return std::string(i.param.name); });

// The sell price halves 123456 to 61728 and the weight is the amount over 10000. The display name
// is ungrouped while the description groups thousands with commas.
TEST(GoldValues, priceIsTheAmountAndWeightATenThousandth) {
    const Gold gold(123456);
    EXPECT_EQ(gold.getPrice(), 123456);
    EXPECT_EQ(gold.getSellPrice(), 61728);
    EXPECT_DOUBLE_EQ(gold.getWeight(), 12.3456);
    EXPECT_EQ(gold.getDisplayName(), "123456 Gold");
    EXPECT_EQ(gold.getDescription(), "123,456 Gold");
    EXPECT_EQ(Gold(1500).getDescription(), "1,500 Gold");
    EXPECT_EQ(Gold(999).getDescription(), "999 Gold");
}

TEST(GoldValues, priceSaturatesBeyondTheSignedRange) {
    // Past INT32_MAX the price clamps to 2147483647 and the sell price is half of that rounded
    // down. The weight still uses the full amount: 5000000000 / 10000 = 500000.
    const Gold hoard(5000000000ULL);
    EXPECT_EQ(hoard.getPrice(), 2147483647);
    EXPECT_EQ(hoard.getSellPrice(), 1073741823);
    EXPECT_DOUBLE_EQ(hoard.getWeight(), 500000.0);
    EXPECT_EQ(Gold(UINT64_MAX).getPrice(), 2147483647);
}

TEST(ItemTexts, displayNameCountsTheStack) {
    // A stack shows its count before the name, even a count of 1. A count of 0 shows the bare
    // name.
    EXPECT_EQ(Item(14).getDisplayName(), "1 Fish");
    EXPECT_EQ(itemOf(165, 12, 1).getDisplayName(), "12 Arrow");
    EXPECT_EQ(itemOf(14, 0, 1).getDisplayName(), "Fish");
}

struct DescriptionCase {
    const char* name;
    Item item;
    std::string text;
};

// The first line is the name, with the count when the stack is non-empty. Later lines depend on
// the item: endurance as current / max, a bar's quality as a percentage, a drop note, an effect,
// or a manual's spell and INT requirement.
const std::vector<DescriptionCase> kDescriptions = {
    {"plainItem", Item(14), "Fish"},
    {"emptyStackShowsTheBareName", itemOf(52, 0, 1), "Snake Skin"},
    {"stackCountIsGrouped", itemOf(52, 5, 1), "5 Snake Skin"},
    {"fishingRodShowsItsEndurance", itemOf(27, 1, 150), "Fishing Rod\n150 / 200"},
    {"barShowsItsQuality", itemOf(107, 1, 180), "Steel Bar\n180%"},
    {"lavaStoneDropsOnDeath", Item(159), "Lava Stone\n3 / 3\nDrops upon death"},
    {"potion", Item(109), "Big Red Potion\nRejuvenates HP"},
    {"dye", Item(170), "Dye Teal\nDyes clothing"},
    {"bleach", Item(140), "Bleach\nRemoves dye from clothing"},
    {"manualNamesItsSpellsIntelligence", Item(42),
     "Ice Tornado Manual\nLearn Ice Tornado\nRequires 59 INT"},
    {"secondShockWaveManual", Item(194),
     "Shock Wave Manual\nLearn Shock Wave\nRequires 200 INT"},
    {"fireworksManual", Item(183), "Fireworks Manual\nLearn Fireworks\nRequires 25 INT"},
    {"itemWithoutText", Item(26), "Map"},
    {"cauldronShowsItsEndurance", Item(89), "Alchemy Cauldron\n300 / 300"},
};

class ItemDescription : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(ItemDescription, isTheNameLineThenLinesOfItsOwn) {
    EXPECT_EQ(GetParam().item.getDescription(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Items, ItemDescription, ::testing::ValuesIn(kDescriptions),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(DyeColors, bytesAreTheComponentsTimes255Truncated) {
    // Each byte is the double component times 255, truncated. Indigo's 0.294 * 255 = 74.97 gives
    // 74, and 0.51 * 255 = 130.05 gives 130.
    const uint8_t expected[kDyeColorCount][3] = {
        {255, 255, 255}, {74, 0, 130},   {51, 127, 51},   {127, 127, 127}, {0, 153, 153},
        {146, 0, 221},   {51, 51, 204},  {210, 180, 139}, {159, 153, 93},  {178, 178, 0},
        {153, 51, 51},   {0, 127, 127},  {0, 0, 138},     {255, 136, 0},   {229, 229, 215},
        {229, 193, 0},   {220, 19, 59},  {255, 192, 202}, {25, 25, 25},
    };
    for (int32_t i = 0; i < kDyeColorCount; ++i) {
        uint8_t rgb[3] = {};
        ASSERT_TRUE(getDyeColorBytes(i, rgb[0], rgb[1], rgb[2]));
        double d[3] = {};
        ASSERT_TRUE(getDyeColor(i, d[0], d[1], d[2]));
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(rgb[c], expected[i][c]) << i;
            EXPECT_EQ(static_cast<int>(d[c] * 255.0), expected[i][c]) << i;
        }
    }
    double indigo[3] = {};
    ASSERT_TRUE(getDyeColor(1, indigo[0], indigo[1], indigo[2]));
    EXPECT_DOUBLE_EQ(indigo[0], 0.294);
    EXPECT_DOUBLE_EQ(indigo[2], 0.51);
}

TEST(DyeColors, refuseIndexesOutsideTheTableWritingNothing) {
    // 19 is one past the 19 listed entries. The outputs are preset so the test can see that a
    // refused index leaves them unchanged.
    for (const int32_t index : {19, -1, -100, 1000}) {
        uint8_t r = 7, g = 8, b = 9;
        EXPECT_FALSE(getDyeColorBytes(index, r, g, b)) << index;
        EXPECT_EQ(r, 7);
        EXPECT_EQ(g, 8);
        EXPECT_EQ(b, 9);
        double dr = 0.5, dg = 0.5, db = 0.5;
        EXPECT_FALSE(getDyeColor(index, dr, dg, db)) << index;
        EXPECT_EQ(dr, 0.5);
    }
}

TEST(ItemDye, ordinaryItemsAreNeverDyed) {
    Item fish(14);
    EXPECT_FALSE(fish.isDyeable());
    // dye on an item that is not dyeable is a no-op, so isDyed stays false.
    fish.dye(125);
    EXPECT_FALSE(fish.isDyed());
}

}  // namespace
