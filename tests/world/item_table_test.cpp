/*
 * Checks the item table through the Item class. One parameterized test reads every column for a
 * set of rows. Another runs each getter on an id outside the table and compares both its fixed
 * fallback value and the line it prints to stderr. A plain test covers itemUseFlags. The fallback
 * cases use ItemWithId, a subclass that writes itemId directly, because an Item constructed with
 * such an id falls back to id 0. Stderr is captured around each single call, so the expected text
 * belongs to that call alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "world/item.h"
#include "world/item_info.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// One expected table row. Each field is compared against the matching Item getter, and tint is the
// packed colour whose top three bytes give red, green and blue.
struct RowCase {
    int32_t id;
    const char* name;
    double weight;
    double price;
    uint32_t maxEndurance;
    double useDelay;
    int64_t maxStack;
    int32_t icon;
    uint32_t tint;
    double size;
};

// At least one row per value run of every column, including the rows whose
// icon follows the item id.
const std::vector<RowCase> kRows = {
    {0, "Unk", 10000, 0, 1, 0.15, 0, 0, 0xFFFFFFFF, 0.5},
    {1, "Armor", 0, 0, 1, 0, 1, 0, 0xFFFFFFFF, 1.0},
    {2, "Weapon", 0, 0, 1, 0, 1, 0, 0xFFFFFFFF, 1.0},
    {11, "Poision Resistance Potion", 1, 200, 1, 0.15, 1, 1, 0x308030FF, 0.5},
    {20, "Gold Carp", 3, 3000, 1, 0.15, 1, 6, 0xD4AF37FF, 0.5},
    {27, "Fishing Rod", 3, 100, 200, 0.15, 1, 11, 0xFFFFFFFF, 1.0},
    {60, "Cyclops Meat", 1, 90, 1, 0.15, 1, 23, 0xFFFFFFFF, 0.5},
    {89, "Alchemy Cauldron", 7, 1000, 300, 0, 1, 52, 0xFFFFFFFF, 1.0},
    {94, "Invis Potion", 1, 700, 1, 0.15, 1, 1, 0x80808080, 0.5},
    {107, "Steel Bar", 10, 660, 200, 0.15, 1, 57, 0x808080FF, 0.5},
    {126, "Dye Ivory", 1, 100, 1, 0.15, 1, 1, 0xE1E1FD7F, 0.5},
    {141, "Bouquette", 2, 1000, 1, 0.15, 1, 81, 0xFFFFFFFF, 0.5},
    {144, "Demon Eye", 5, 3000, 1, 0.15, 1, 62, 0xFFFFFFFF, 0.6},
    {159, "Lava Stone", 50, 5000, 3, 0, 1, 77, 0xFFFFFFFF, 0.6},
    {164, "Gold", 0, 1, 1, 0.15, 999, 80, 0xFFFFFFFF, 0.5},
    {165, "Arrow", 0.1, 0.1, 1, 0.15, 250, 84, 0xFFFFFFFF, 0.7},
    {182, "Elf Ear", 1, 110, 1, 0.15, 1, 97, 0xFFFFFFFF, 0.8},
    {192, "Mass Illusion Movement Mnl", 0, 1000, 1, 0.15, 1, 12, 0x9400D3FF, 0.5},
    {195, "Orb of Light", 0, 50, 1, 0.15, 50, 98, 0xFFFFFFFF, 0.3},
    {196, "Stat Reset Potion", 0, 2, 1, 0.15, 1, 86, 0x9932CCFF, 0.8},
};

class ItemRow : public ::testing::TestWithParam<RowCase> {};

// Each row is built with the public constructor, so every id here must be accepted. Icon and tint
// are read through getInfo; the other columns have their own getters.
TEST_P(ItemRow, readsEveryColumnThroughTheItem) {
    const RowCase& c = GetParam();
    const Item item(c.id);
    EXPECT_EQ(item.getName(), c.name);
    EXPECT_DOUBLE_EQ(item.getWeight(), c.weight);
    EXPECT_DOUBLE_EQ(item.getPricePerUnit(), c.price);
    EXPECT_EQ(item.getMaxEndurance(), c.maxEndurance);
    // A fresh Item starts at full endurance, so getEndurance is held to the same maxEndurance
    // column.
    EXPECT_EQ(item.getEndurance(), c.maxEndurance);
    EXPECT_DOUBLE_EQ(item.getUseDelay(), c.useDelay);
    EXPECT_EQ(item.getMaxStack(), c.maxStack);
    EXPECT_EQ(item.getInfo().iconIndex, c.icon);
    EXPECT_EQ(item.getInfo().tintColor, c.tint);
    EXPECT_DOUBLE_EQ(item.getSize(), c.size);
    float rgb[3] = {};
    item.getTint(rgb[0], rgb[1], rgb[2]);
    for (int i = 0; i < 3; ++i) {
        // Each channel is the byte at bits 24-8i shifted down and divided by 255, and the lowest
        // byte is never compared; for 0x808080FF red, green and blue are each 128/255, about
        // 0.502.
        EXPECT_FLOAT_EQ(rgb[i], static_cast<float>((c.tint >> (24 - 8 * i) & 0xFF) / 255.0));
    }
}

// Test names come from the id, such as item164, so a failing row is found by its id.
INSTANTIATE_TEST_SUITE_P(Items, ItemRow, ::testing::ValuesIn(kRows),
                         [](const auto& i) { return "item" + std::to_string(i.param.id); });

// Ids 46 and 194 map to the same name text, and the check on id 20 shows getDescription returning
// the row's name.
TEST(ItemNames, keepTheirOwnSpellingAndShareOneName) {
    EXPECT_EQ(Item(46).getName(), "Shock Wave Manual");
    EXPECT_EQ(Item(194).getName(), "Shock Wave Manual");
    EXPECT_EQ(Item(20).getDescription(), "Gold Carp");
}

// An item whose id the constructors would refuse, as a corrupt copy could hold.
class ItemWithId : public Item {
public:
    // Default-constructs the base and then overwrites the protected itemId, skipping the range
    // check the id constructor makes.
    explicit ItemWithId(int32_t id) { itemId = id; }
};

// One getter under a bad id: call renders its result as text so numeric and string getters share
// one comparison, result is that text, and lines is the stderr prefix that precedes the id.
struct FallbackCase {
    const char* name;
    std::function<std::string(const Item&)> call;
    std::string result;
    std::string lines;  // each ends with the id
};

const std::vector<FallbackCase> kFallbacks = {
    {"name", [](const Item& i) { return i.getName(); }, "Unk", "error getting item name "},
    {"displayName", [](const Item& i) { return i.getDisplayName(); }, "Unk",
     "error getting item name "},
    {"description", [](const Item& i) { return i.getDescription(); }, "unk",
     "error getting item description "},
    {"pricePerUnit", [](const Item& i) { return std::to_string(i.getPricePerUnit()); },
     std::to_string(9999999.0), "error getting item ppu "},
    {"weight", [](const Item& i) { return std::to_string(i.getWeight()); },
     std::to_string(20000.0), "error getting item weight "},
    {"maxStack", [](const Item& i) { return std::to_string(i.getMaxStack()); }, "999",
     "error getting item max capacity "},
    {"maxEndurance", [](const Item& i) { return std::to_string(i.getMaxEndurance()); }, "1",
     "error getting item maxend "},
    {"size", [](const Item& i) { return std::to_string(i.getSize()); }, std::to_string(1.0),
     "error getting item sz "},
    {"useDelay", [](const Item& i) { return std::to_string(i.getUseDelay()); },
     std::to_string(1.0), "error getting item delay "},
    {"info", [](const Item& i) { return std::string(i.getInfo().name); }, "Unk",
     "error getting item info "},
    {"repairPrice", [](const Item& i) { return std::to_string(i.getRepairPrice()); },
     std::to_string(0.0), "error getting repair price for "},
    {"tintLeavesTheColour",
     [](const Item& i) {
         // Seeds the channels with three distinct values, so any write by getTint on a failed
         // lookup would change the string.
         float r = 0.25f, g = 0.5f, b = 0.75f;
         i.getTint(r, g, b);
         return std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b);
     },
     std::to_string(0.25f) + " " + std::to_string(0.5f) + " " + std::to_string(0.75f),
     "error getting item val "},
};

class ItemFallback
    : public ::testing::TestWithParam<std::tuple<FallbackCase, int32_t>> {};

// Each getter must print exactly one line, its prefix followed by the id and a newline, and return
// its fixed value instead of data from another row.
TEST_P(ItemFallback, printsItsLineWithTheIdAndGivesItsFixedValue) {
    const auto& [c, id] = GetParam();
    const ItemWithId item(id);
    CaptureStderr();
    EXPECT_EQ(c.call(item), c.result);
    EXPECT_EQ(GetCapturedStderr(), c.lines + std::to_string(id) + "\n");
}

// Every fallback case runs with 197 and with -1: twelve cases times two ids gives 24 tests.
INSTANTIATE_TEST_SUITE_P(Items, ItemFallback,
                         ::testing::Combine(::testing::ValuesIn(kFallbacks),
                                            ::testing::Values(197, -1)),
                         [](const auto& i) {
                             // Test names may hold only letters, digits and underscores, so -1 is
                             // written as Minus1, giving names such as nameMinus1 beside name197.
                             const int32_t id = std::get<1>(i.param);
                             return std::string(std::get<0>(i.param).name) +
                                    (id < 0 ? "Minus" : "") + std::to_string(std::abs(id));
                         });

// getPrice prints two lines, the maxend line before its own price line, so it asks for
// maxEndurance before failing; its result 9999999 is compared as an integer.
TEST(ItemFallbackPrice, printsTheEnduranceLineThenThePriceLine) {
    const ItemWithId item(197);
    CaptureStderr();
    EXPECT_EQ(item.getPrice(), 9999999);
    EXPECT_EQ(GetCapturedStderr(),
              "error getting item maxend 197\nerror getting item price 197\n");
}

struct UseCase {
    int32_t id;
    ItemUseFlags flags;
};

// itemUseFlags must print nothing even for ids outside the table, such as 500 and -1, which give
// all three flags false like id 0; the other ids cover rows giving each of the combinations
// listed.
TEST(ItemUse, flagsFollowTheKindOfItem) {
    const UseCase cases[] = {
        {27, {1, 1, 0}},  {130, {1, 0, 1}}, {140, {1, 0, 1}}, {172, {1, 0, 1}},
        {3, {1, 0, 0}},   {51, {1, 0, 0}},  {196, {1, 0, 0}}, {163, {1, 0, 0}},
        {26, {0, 0, 0}},  {52, {0, 0, 0}},  {164, {0, 0, 0}}, {500, {0, 0, 0}},
        {-1, {0, 0, 0}},  {0, {0, 0, 0}},
    };
    // Stderr is captured per id and every expectation streams the id, so a failing case names the
    // id that caused it.
    for (const UseCase& c : cases) {
        CaptureStderr();
        const ItemUseFlags flags = itemUseFlags(c.id);
        EXPECT_EQ(GetCapturedStderr(), "") << c.id;
        EXPECT_EQ(flags.usable, c.flags.usable) << c.id;
        EXPECT_EQ(flags.needsTargetPoint, c.flags.needsTargetPoint) << c.id;
        EXPECT_EQ(flags.needsTargetItem, c.flags.needsTargetItem) << c.id;
    }
}

}  // namespace
