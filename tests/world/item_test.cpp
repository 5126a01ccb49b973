/*
 * Tests how Item and its subclasses Gold, Armor and Weapon are built, compared, copied and
 * limited, and how the free id-stepping functions move an id through the item, armor and weapon
 * ranges. Construction and createItem are checked on accepted ids and on ids that print an error
 * and fall back. Equality is tested in both directions because equals is not symmetric between
 * Item and Gold. The stepping functions take the id by reference, change it in place and return
 * that same reference, which the last parameterized test verifies together with any stderr line.
 */
#include "world/item.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "world/armor.h"
#include "world/gold.h"
#include "world/item_ids.h"
#include "world/weapon.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Ids 200, -1 and 197 lie outside the table; each prints one line naming the id and leaves the
// item at id 0 with endurance 1, the same as a default Item.
TEST(ItemConstruction, takesTheRowsEnduranceAndRefusesIdsOutsideTheTable) {
    const Item rod(27);
    EXPECT_EQ(rod.getItemId(), 27);
    EXPECT_EQ(rod.getCount(), 1u);
    EXPECT_EQ(rod.getEndurance(), 200);
    for (const int32_t id : {200, -1, 197}) {
        CaptureStderr();
        const Item item(id);
        EXPECT_EQ(GetCapturedStderr(), "error initializing item " + std::to_string(id) + "\n");
        EXPECT_EQ(item.getItemId(), 0);
        EXPECT_EQ(item.getEndurance(), 1);
    }
    const Item plain;
    EXPECT_EQ(plain.getItemId(), 0);
    EXPECT_EQ(plain.getEndurance(), 1);
    EXPECT_EQ(plain.getFlag(), 0);
    EXPECT_EQ(plain.getValue(), 0u);
}

// createItem refuses ids 0, 1 and 2 even though the table has rows for them, and refuses ids
// outside it, returning nullptr with one line each; 164 yields a Gold and other accepted ids a
// plain Item.
TEST(CreateItem, makesGoldAndOrdinaryItemsOnly) {
    const std::unique_ptr<Item> gold = createItem(164);
    ASSERT_NE(dynamic_cast<Gold*>(gold.get()), nullptr);
    EXPECT_EQ(gold->getCount(), 1u);
    const std::unique_ptr<Item> rod = createItem(27);
    ASSERT_NE(rod, nullptr);
    const Item& made = *rod;
    // typeid on a reference to a polymorphic class gives the dynamic type, so this fails if the
    // factory returned any subclass of Item.
    EXPECT_EQ(typeid(made), typeid(Item));
    EXPECT_EQ(rod->getName(), "Fishing Rod");
    EXPECT_EQ(rod->getEndurance(), 200);
    for (const int32_t id : {0, 1, 2, 197, -5}) {
        CaptureStderr();
        EXPECT_EQ(createItem(id), nullptr);
        EXPECT_EQ(GetCapturedStderr(), "error creating new item " + std::to_string(id) + "\n");
    }
}

// An Item of id 164 accepts a Gold as equal but the Gold rejects the Item, so code comparing
// across the two depends on the order; both reject nullptr in equals and in sameKind.
TEST(ItemEquality, goldAndAnItemOfIdGoldCompareOneWayOnly) {
    const Item item(164);
    const Gold gold(1);
    EXPECT_TRUE(item.equals(&gold));
    EXPECT_FALSE(gold.equals(&item));
    EXPECT_FALSE(item.equals(nullptr));
    EXPECT_FALSE(item.sameKind(nullptr));
    EXPECT_FALSE(gold.equals(nullptr));
    EXPECT_FALSE(gold.sameKind(nullptr));
}

TEST(ItemEquality, goldOfOtherAmountsIsTheSameKindButNotEqual) {
    const Gold few(10);
    // An amount above 4294967295 checks that Gold keeps more than 32 bits and still compares by
    // kind.
    const Gold many(5000000000ULL);
    EXPECT_TRUE(few.sameKind(&many));
    EXPECT_FALSE(few.equals(&many));
    EXPECT_TRUE(many.equals(many.clone().get()));
    // A clone of an Item with id 164 stays a plain Item, which Gold does not count as its kind.
    EXPECT_FALSE(few.sameKind(Item(164).clone().get()));
}

// Endurance 150 on a bar whose row gives 200 makes it a different kind, while a count of 5 keeps
// the kind but breaks equals, which compares the count too.
TEST(ItemEquality, enduranceSeparatesKindsCountDoesNot) {
    Item fresh(107);
    Item worn(107);
    worn.setEndurance(150);
    EXPECT_FALSE(fresh.sameKind(&worn));
    Item stack(107);
    stack.setCount(5);
    EXPECT_TRUE(fresh.sameKind(&stack));
    EXPECT_FALSE(fresh.equals(&stack));
    EXPECT_TRUE(stack.equals(stack.clone().get()));
}

// setEndurance clamps to the row's maximum (500 becomes 200) and accepts 0; reduceEndurance stops
// at zero instead of wrapping, so 4 minus 10 gives 0, and 150 minus 50 gives 100.
TEST(ItemEndurance, isCappedAtTheMaximumAndReducedToZero) {
    Item rod(27);
    rod.setEndurance(500);
    EXPECT_EQ(rod.getEndurance(), 200);
    rod.setEndurance(0);
    EXPECT_EQ(rod.getEndurance(), 0);
    rod.setEndurance(4);
    rod.reduceEndurance(10);
    EXPECT_EQ(rod.getEndurance(), 0);
    rod.setEndurance(150);
    rod.reduceEndurance(50);
    EXPECT_EQ(rod.getEndurance(), 100);
}

TEST(ItemEndurance, armourAndWeaponsCapAtTheirOwnMaximum) {
    Armor tunic(2);
    tunic.setPrefix(2, 7);  // Strong 7%: 300 -> 321
    tunic.setEndurance(1000);
    EXPECT_EQ(tunic.getEndurance(), 321);
    // Weapon clamps against its own maximum, 800 here, even when given the largest 16-bit value.
    Weapon dagger(2);
    dagger.setEndurance(UINT16_MAX);
    EXPECT_EQ(dagger.getEndurance(), 800);
}

// For ordinary items setCount keeps only the low eight bits, so 300 becomes 300 - 256 = 44; Gold
// keeps the full count and reports it as its amount, and Armor and Weapon stay at 1 whatever is
// set.
TEST(ItemCount, keepsEightBitsExceptForGoldAndStaysOneOnEquipment) {
    Item arrows(165);
    arrows.setCount(300);
    EXPECT_EQ(arrows.getCount(), 44u);
    Gold gold;
    gold.setCount(300);
    EXPECT_EQ(gold.getCount(), 300u);
    EXPECT_EQ(gold.getAmount(), 300u);
    Armor armor(2);
    armor.setCount(5);
    EXPECT_EQ(armor.getCount(), 1u);
    Weapon weapon(2);
    weapon.setCount(5);
    EXPECT_EQ(weapon.getCount(), 1u);
}

// One object of each class, with a count of 7 on the plain Item so a clone that dropped the count
// would fail equals; every clone must keep the dynamic class and compare equal in both directions.
TEST(ItemClone, keepsTheClassAndEveryField) {
    std::vector<std::unique_ptr<Item>> items;
    items.push_back(std::make_unique<Item>(52));
    items.back()->setCount(7);
    items.push_back(std::make_unique<Gold>(123));
    items.push_back(std::make_unique<Armor>(10));
    items.push_back(std::make_unique<Weapon>(1019));
    for (const auto& item : items) {
        const std::unique_ptr<Item> copy = item->clone();
        const Item& original = *item;
        const Item& made = *copy;
        EXPECT_EQ(typeid(made), typeid(original));
        EXPECT_TRUE(copy->equals(item.get()));
        EXPECT_TRUE(item->equals(copy.get()));
    }
}

TEST(ItemFamily, equipmentOnlyIsEquippableAndOnlyGoldStacksHigh) {
    EXPECT_FALSE(Item(27).isEquippable());
    EXPECT_FALSE(Gold().isEquippable());
    EXPECT_TRUE(Armor(2).isEquippable());
    EXPECT_TRUE(Weapon(2).isEquippable());
    // Gold's maximum stack of 100000000 comes from the class, not from the table row for id 164,
    // which gives 999.
    EXPECT_EQ(Gold().getMaxStack(), 100000000);
    EXPECT_EQ(Armor(2).getMaxStack(), 1);
    EXPECT_EQ(Weapon(2).getMaxStack(), 1);
    EXPECT_FALSE(Item(27).hasSpecialSkill());
    EXPECT_EQ(Item(27).getSpecialSkillSeconds(), 0);
}

// One step: step changes the id it is given, from and to are the id before and after, and line is
// the exact stderr text, empty when nothing is printed.
struct StepCase {
    const char* name;
    std::function<int32_t&(int32_t&)> step;
    int32_t from;
    int32_t to;
    const char* line;
};

// Items stop at 0 and 196, and an id above 196 is brought back to 196 silently. Armor wraps inside
// each group (19 to 1, 1006 to 1000 and so on), an id between groups moves by one, and outside
// every group it prints a line and goes to 3000. Weapons run through the bare hand and the groups
// in order, wrap from 6027 to 1, step an id between groups into the next group's start, send one
// below all groups to 2, and print only above the last.
const std::vector<StepCase> kSteps = {
    {"nextItem", nextItemId, 5, 6, ""},
    {"nextItemStopsAtTheLast", nextItemId, 196, 196, ""},
    {"nextItemBringsBackAnIdAbove", nextItemId, 500, 196, ""},
    {"previousItem", previousItemId, 5, 4, ""},
    {"previousItemStopsAtZero", previousItemId, 0, 0, ""},
    {"nextArmorWrapsTheBody", nextArmorId, 19, 1, ""},
    {"nextArmorWrapsHauberks", nextArmorId, 1006, 1000, ""},
    {"nextArmorWrapsLegs", nextArmorId, 2008, 2000, ""},
    {"nextArmorWrapsHelmets", nextArmorId, 3009, 3000, ""},
    {"nextArmorWrapsShields", nextArmorId, 4010, 4000, ""},
    {"nextArmorWrapsFeet", nextArmorId, 5002, 5000, ""},
    {"nextArmorWrapsCapes", nextArmorId, 6004, 6000, ""},
    {"nextArmorBetweenGroups", nextArmorId, 500, 501, ""},
    {"nextArmorAboveTheLast", nextArmorId, 6005, 3000, "unable to ++ armor 6005\n"},
    {"previousArmorWrapsTheBody", previousArmorId, 1, 19, ""},
    {"previousArmorWrapsCapes", previousArmorId, 6000, 6004, ""},
    {"previousArmorInAGroup", previousArmorId, 3005, 3004, ""},
    {"previousArmorAtZero", previousArmorId, 0, 3000, "unable to -- armor 0\n"},
    {"previousArmorBelowZero", previousArmorId, INT_MIN, 3000,
     "unable to -- armor -2147483648\n"},
    {"nextWeaponFromTheBareHand", nextWeaponId, 1, 2, ""},
    {"nextWeaponToLongSwords", nextWeaponId, 10, 1001, ""},
    {"nextWeaponToFencing", nextWeaponId, 1047, 2001, ""},
    {"nextWeaponToAxes", nextWeaponId, 2011, 3001, ""},
    {"nextWeaponToHammers", nextWeaponId, 3024, 4001, ""},
    {"nextWeaponToBows", nextWeaponId, 4004, 5001, ""},
    {"nextWeaponToWands", nextWeaponId, 5006, 6001, ""},
    {"nextWeaponBackToTheBareHand", nextWeaponId, 6027, 1, ""},
    {"nextWeaponAboveTheLast", nextWeaponId, 6028, 1, "unable to ++ weapon 6028\n"},
    {"previousWeaponToTheLast", previousWeaponId, 1, 6027, ""},
    {"previousWeaponToTheBareHand", previousWeaponId, 2, 1, ""},
    {"previousWeaponToShortSwords", previousWeaponId, 1001, 10, ""},
    {"previousWeaponToLongSwords", previousWeaponId, 2001, 1047, ""},
    {"previousWeaponToFencing", previousWeaponId, 3001, 2011, ""},
    {"previousWeaponToAxes", previousWeaponId, 4001, 3024, ""},
    {"previousWeaponToHammers", previousWeaponId, 5001, 4004, ""},
    {"previousWeaponToBows", previousWeaponId, 6001, 5006, ""},
    {"previousWeaponInAGroup", previousWeaponId, 3010, 3009, ""},
    {"previousWeaponBetweenGroupsStaysInTheNext", previousWeaponId, 500, 1001, ""},
    {"previousWeaponBelowTheGroups", previousWeaponId, INT_MIN, 2, ""},
    {"previousWeaponAboveTheLast", previousWeaponId, 7000, 1, "unable to -- weapon 7000\n"},
};

class IdStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(IdStep, changesTheIdInPlaceAndReturnsIt) {
    const StepCase& c = GetParam();
    int32_t id = c.from;
    CaptureStderr();
    int32_t& result = c.step(id);
    EXPECT_EQ(GetCapturedStderr(), c.line);
    // The returned reference must be the caller's variable itself, not a copy or another object.
    EXPECT_EQ(&result, &id);
    EXPECT_EQ(id, c.to);
}

// Each case is named by its own name field, so a failure reads as the behaviour it checks.
INSTANTIATE_TEST_SUITE_P(Items, IdStep, ::testing::ValuesIn(kSteps),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
