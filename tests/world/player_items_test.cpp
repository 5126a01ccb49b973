// The player's bag, equipment and warehouse: stacking, weight, removal,
// arrows, gold, who may wear what, what equipping does to the other slots,
// wear and breakage, defence and absorption sums.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "player_rules_fixture.h"
#include "world/gold.h"
#include "world/item_record.h"

namespace {

constexpr int32_t kArrow = 165;
constexpr int32_t kPoisonArrow = 166;
constexpr int32_t kOrbOfLight = 195;  // weightless, stacks to 50
constexpr int32_t kCopperOre = 103;   // weighs 2, stacks to 50
constexpr int32_t kDagger = 2;        // one-handed
constexpr int32_t kLongSword = 1004;  // two-handed
constexpr int32_t kMagicShieldWand = 6005;

using PlayerItems = PlayerRulesTest;

// An ordinary item of the given id holding count units; a count of 0 makes an empty stack.
Item stack(int32_t id, uint64_t count) {
    Item item(id);
    item.setCount(count);
    return item;
}

TEST_F(PlayerItems, stacksGoOnTheFirstStackThatTakesTheWholeCount) {
    Player p;
    put(p, 3, stack(kArrow, 245));
    put(p, 7, stack(kArrow, 5));
    // Slot 3 would reach 255, past the 250 an arrow stack holds, so all 10 go to slot 7, the first
    // stack that takes them whole.
    EXPECT_TRUE(p.addToBag(stack(kArrow, 10)));
    EXPECT_EQ(p.bag[3]->getCount(), 245u);
    EXPECT_EQ(p.bag[7]->getCount(), 15u);
    EXPECT_EQ(p.bagCount(), 2);

    // 235 fits only slot 7, which then holds exactly 250.
    EXPECT_TRUE(p.addToBag(stack(kArrow, 235)));
    EXPECT_EQ(p.bag[7]->getCount(), 250u);
    // Nothing takes 10 more: a new stack goes to the first free slot.
    EXPECT_TRUE(p.addToBag(stack(kArrow, 10)));
    ASSERT_NE(p.bag[0], nullptr);
    EXPECT_EQ(p.bag[0]->getCount(), 10u);
}

TEST_F(PlayerItems, aFullBagOrAnEmptyStackAddsNothing) {
    Player p;
    // An empty stack is refused before any slot is looked at.
    EXPECT_FALSE(p.addToBag(stack(kArrow, 0)));
    EXPECT_EQ(p.bagCount(), 0);
    for (uint64_t i = 0; i < kBagSize; ++i) {
        put(p, i, stack(kArrow, 250));
    }
    const Item arrows = stack(kArrow, 1);
    // Every slot holds a full stack of 250, so neither a stack nor a free slot can take one more
    // arrow.
    EXPECT_FALSE(p.addToBag(arrows));
    EXPECT_EQ(arrows.getCount(), 1u);
    EXPECT_EQ(p.bagCount(), static_cast<int32_t>(kBagSize));
}

TEST_F(PlayerItems, addingIfLightRespectsTheWeightLimit) {
    Player p;  // level 1, STR 10: limit 55
    // 26 ore at 2 each weigh 52: one more makes 54, within 55; the next would make 56.
    put(p, 0, stack(kCopperOre, 26));  // 52
    EXPECT_TRUE(p.addToBagIfLight(stack(kCopperOre, 1)));
    EXPECT_FALSE(p.addToBagIfLight(stack(kCopperOre, 1)));
    EXPECT_EQ(p.countInBag(Item(kCopperOre)), 27u);
}

TEST_F(PlayerItems, carryableCountsByFreeSlotsAndWeightLeft) {
    Player p;
    for (uint64_t i = 10; i < kBagSize; ++i) {
        put(p, i, Item(kOrbOfLight));
    }
    // Only the ten free slots count, each taking a stack of 50: 10 × 50 = 500; the single orbs
    // already in the bag add no room.
    EXPECT_EQ(p.carryableCount(Item(kOrbOfLight)), 500u);

    Player q;  // limit 55
    put(q, 0, stack(kCopperOre, 24));  // 48: 7 left
    // Seven weight left at 2 per ore allows 3; once over the limit the answer is 0, not a
    // wrapped-around count.
    EXPECT_EQ(q.carryableCount(Item(kCopperOre)), 3u);
    put(q, 1, stack(kCopperOre, 4));  // 56: over the limit
    EXPECT_EQ(q.carryableCount(Item(kCopperOre)), 0u);
}

TEST_F(PlayerItems, aBagBeyondThirtyTwoBitsOfWeightWeighsTheMostItCanAndTakesNothing) {
    Player p;
    put(p, 0, Gold(14'000'000'000'000'000'000u));  // weighs 1.4e15
    // The weight saturates at the uint32 maximum instead of wrapping, so not even a weightless
    // item fits.
    EXPECT_EQ(p.bagWeight(), std::numeric_limits<uint32_t>::max());
    EXPECT_FALSE(p.addToBagIfLight(Item(kOrbOfLight)));
    EXPECT_EQ(p.carryableCount(Item(kCopperOre)), 0u);
}

TEST_F(PlayerItems, removingTakesUnitsThenTheItemAndUnequipsFirst) {
    Player p;
    makeStrong(p);
    put(p, 4, stack(kArrow, 5));
    // Removing 3 of 5 leaves the stack; asking for more than it holds removes the item.
    p.removeFromBag(4, 3);
    ASSERT_NE(p.bag[4], nullptr);
    EXPECT_EQ(p.bag[4]->getCount(), 2u);
    p.removeFromBag(4, 5);
    EXPECT_EQ(p.bag[4], nullptr);

    put(p, 6, Weapon(kDagger));
    ASSERT_TRUE(p.equip(6));
    // Removing an equipped item also clears the weapon slot, so no slot points at an emptied bag
    // index.
    p.removeFromBag(6, 1);
    EXPECT_EQ(p.bag[6], nullptr);
    EXPECT_EQ(p.equipment[equipIndex(EquipSlot::Weapon)], kNoBagSlot);
}

TEST_F(PlayerItems, outOfRangeBagIndexesAreRefused) {
    Player p;
    put(p, 0, stack(kArrow, 5));
    // 1 << 40 cut to 32 bits would be 0, a valid slot holding arrows, so this index checks that
    // the full 64-bit value is compared.
    for (const uint64_t index : {uint64_t{50}, uint64_t{255}, uint64_t{1} << 40}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(p.getBagItem(index), nullptr);
        EXPECT_FALSE(p.canEquip(index));
        EXPECT_FALSE(p.canEquipChecked(index));
        EXPECT_FALSE(p.equip(index));
        EXPECT_FALSE(p.equipChecked(index));
        // The unchecked removal refuses silently; the checked one reports the index on stderr.
        p.removeFromBag(index, 1);
        EXPECT_EQ(stderrOf([&] { p.removeFromBagChecked(index, 1); }),
                  "error removing bag item " + std::to_string(index) + "\n");
    }
    // None of the refused calls touched slot 0 or the equipment.
    EXPECT_EQ(p.bag[0]->getCount(), 5u);
    EXPECT_EQ(p.equipment[0], kNoBagSlot);
}

TEST_F(PlayerItems, arrowsAreTakenFromTheFirstArrowStack) {
    Player p;
    EXPECT_EQ(p.getArrowType(), 0);
    // With no arrows in the bag this does nothing.
    p.useArrow();
    put(p, 2, stack(kPoisonArrow, 2));
    put(p, 9, stack(kArrow, 40));
    EXPECT_EQ(p.getArrowType(), kPoisonArrow);
    // The poison stack at slot 2 comes before the plain stack at 9, so it is used until empty.
    p.useArrow();
    EXPECT_EQ(p.bag[2]->getCount(), 1u);
    EXPECT_EQ(p.bag[9]->getCount(), 40u);
    p.useArrow();
    EXPECT_EQ(p.bag[2], nullptr);
    EXPECT_EQ(p.getArrowType(), kArrow);
}

TEST_F(PlayerItems, bagSearchesMatchByKindNotByAttributes) {
    Player p;
    Armor worn = armor(10);
    worn.setEndurance(3);
    put(p, 5, armor(10, true));
    put(p, 8, worn);
    put(p, 9, armor(11));
    put(p, 12, Item(26));
    put(p, 14, Armor(6002));
    // The female version and the piece worn down to 3 both count as armour 10; armour 11 does not.
    EXPECT_EQ(p.countInBag(armor(10)), 2u);
    // The first matching slot, 5, is returned.
    EXPECT_EQ(p.findInBag(armor(10)), 5);
    EXPECT_EQ(p.findInBag(Weapon(kDagger)), kNoBagSlot);
    // The item at slot 12 is what hasMap finds, and armour 6002 at slot 14 is found as the cape.
    EXPECT_TRUE(p.hasMap());
    EXPECT_EQ(p.findCapeOfDestruction(), 14);
    // Armour and weapons are item 1 and 2 to the bag, but never the same kind
    // as an ordinary item of that id.
    EXPECT_EQ(p.countInBag(Item(1)), 0u);
}

TEST_F(PlayerItems, repairTotalCountsEveryWornOrCarriedPiece) {
    Player p;
    Armor chain = armor(10);
    chain.setEndurance(1500);
    Weapon dagger(kDagger);
    dagger.setEndurance(0);
    put(p, 0, chain);
    put(p, 1, dagger);
    put(p, 2, stack(kArrow, 10));
    // The arrow stack adds no repair cost; the check above zero keeps this from passing as 0 == 0.
    EXPECT_EQ(p.getRepairTotal(), chain.getRepairCost() + dagger.getRepairCost());
    EXPECT_GT(p.getRepairTotal(), 0u);
}

TEST_F(PlayerItems, goldIsPaidFromBagThenWarehouseAndNotAtAllWhenShort) {
    Player p;
    put(p, 1, Gold(30));
    put(p, 4, Gold(20));
    ASSERT_TRUE(p.addToWarehouse(Gold(100)));
    // getBagGold reads the first gold stack only: 30, not the 50 across both bag slots.
    EXPECT_EQ(p.getBagGold(), 30u);
    // The null entry is skipped: 30 + 20 + 100 = 150.
    EXPECT_EQ(Player::sumGold({p.bag[1].get(), p.bag[4].get(), p.getWarehouseItem(0), nullptr}),
              150);

    // Short by one, so nothing is taken from any stack.
    EXPECT_FALSE(p.payGold(151));
    EXPECT_EQ(p.getBagGold(), 30u);
    EXPECT_EQ(dynamic_cast<Gold*>(p.bag[4].get())->getAmount(), 20u);
    EXPECT_EQ(dynamic_cast<Gold*>(p.getWarehouseItem(0))->getAmount(), 100u);

    // 25 comes wholly from the first bag stack, leaving 5.
    EXPECT_TRUE(p.payGold(25));
    EXPECT_EQ(p.getBagGold(), 5u);
    EXPECT_EQ(dynamic_cast<Gold*>(p.bag[4].get())->getAmount(), 20u);

    // 115 = 5 from slot 1, 20 from slot 4 and 90 from the warehouse; emptied bag stacks are
    // removed and 10 stays in the warehouse.
    EXPECT_TRUE(p.payGold(115));
    EXPECT_EQ(p.bag[1], nullptr);
    EXPECT_EQ(p.bag[4], nullptr);
    EXPECT_EQ(dynamic_cast<Gold*>(p.getWarehouseItem(0))->getAmount(), 10u);
    EXPECT_FALSE(p.payGold(11));
    EXPECT_TRUE(p.payGold(10));
    // Paying the warehouse down to 0 removes its entry; paying 0 succeeds with no gold at all.
    EXPECT_EQ(p.warehouseCount(), 0u);
    EXPECT_TRUE(p.payGold(0));
}

// Who may wear a piece whatever the stats: the gendered version, and the
// Champion's Cape of the own town for a champion.
struct WearerCase {
    const char* name;
    int32_t armorId;
    bool femaleVersion;
    uint8_t gender;
    Town town;
    bool champion;
    bool wearable;
};

// Shields, boots and capes fit either gender whatever the female flag; tunics and helmets must
// match. Cape 6004 needs a champion of town 1 and 6003 one of town 2; town 0 has neither.
const WearerCase kWearerCases[] = {
    {"maleTunicOnMan", 2, false, 0, 0, false, true},
    {"femaleTunicOnMan", 2, true, 0, 0, false, false},
    {"maleTunicOnWoman", 2, false, 1, 0, false, false},
    {"femaleTunicOnWoman", 2, true, 1, 0, false, true},
    {"femaleHelmetOnMan", 3001, true, 0, 0, false, false},
    {"anyShieldOnMan", 4001, true, 0, 0, false, true},
    {"anyBootsOnWoman", 5001, false, 1, 0, false, true},
    {"anyCapeOnMan", 6001, true, 0, 0, false, true},
    {"town1ChampionWears6004", 6004, false, 0, 1, true, true},
    {"town1NonChampion", 6004, false, 0, 1, false, false},
    {"town2ChampionNot6004", 6004, false, 1, 2, true, false},
    {"town2ChampionWears6003", 6003, true, 1, 2, true, true},
    {"town1ChampionNot6003", 6003, false, 0, 1, true, false},
    {"drifterChampion", 6003, false, 0, 0, true, false},
};

class PlayerWearer : public PlayerRulesTest, public ::testing::WithParamInterface<WearerCase> {};

TEST_P(PlayerWearer, isDecidedByGenderTownAndChampionship) {
    const WearerCase& c = GetParam();
    Player p;
    // Strong enough that stats never decide; only gender, town and championship vary.
    makeStrong(p);
    p.gender = c.gender;
    p.town = c.town;
    p.isChampion = c.champion;
    put(p, 0, armor(c.armorId, c.femaleVersion));
    EXPECT_EQ(p.canEquip(0), c.wearable);
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerWearer, ::testing::ValuesIn(kWearerCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PlayerItems, requirementsDecideWhatCanBeWorn) {
    Player p;  // level 1, every stat 10
    put(p, 0, armor(10));            // Chain Mail: weighs 100
    put(p, 1, armor(7));             // Wizard Robe: MAG 100, level 80
    put(p, 2, Weapon(kLongSword));   // weighs 28
    put(p, 3, Weapon(kDagger));
    Armor broken = armor(2);
    broken.setEndurance(0);
    put(p, 4, broken);
    put(p, 5, stack(kArrow, 3));
    // At level 1 with every stat 10: chain mail is too heavy, the robe needs MAG and level, the
    // long sword is too heavy, the dagger fits, the tunic at endurance 0 is refused, arrows fit no
    // slot and slot 6 is empty.
    EXPECT_FALSE(p.canEquip(0));
    EXPECT_FALSE(p.canEquip(1));
    EXPECT_FALSE(p.canEquip(2));
    EXPECT_TRUE(p.canEquip(3));
    EXPECT_FALSE(p.canEquip(4));
    EXPECT_FALSE(p.canEquip(5));
    EXPECT_FALSE(p.canEquip(6));

    p.strength = 100;
    EXPECT_TRUE(p.canEquip(0));
    p.magic = 100;
    // MAG 100 alone is not enough; the robe also waits for level 80.
    EXPECT_FALSE(p.canEquip(1));
    p.level = 80;
    EXPECT_TRUE(p.canEquip(1));
    // The long sword became wearable through the strength raised above, not through the level.
    EXPECT_TRUE(p.canEquip(2));
    // equipIfAllowed applies the same checks and refuses the broken tunic.
    EXPECT_FALSE(p.equipIfAllowed(4));
    EXPECT_TRUE(p.equipIfAllowed(3));
}

TEST_F(PlayerItems, fullBodyArmourTakesTheChestHauberkAndLegs) {
    Player p;
    put(p, 0, armor(10));    // chest
    put(p, 1, armor(1002));  // hauberk
    put(p, 2, armor(2001));  // legs
    put(p, 3, armor(19));    // full body
    put(p, 4, armor(3001));  // helmet
    for (uint64_t i : {0, 1, 2, 4}) {
        ASSERT_TRUE(p.equip(i));
    }
    // Full-body armour goes in the chest slot and takes off the hauberk and legs; the helmet
    // stays.
    ASSERT_TRUE(p.equip(3));
    EXPECT_EQ(p.equipment[equipIndex(EquipSlot::Chest)], 3);
    EXPECT_EQ(p.equipment[equipIndex(EquipSlot::Hauberk)], kNoBagSlot);
    EXPECT_EQ(p.equipment[equipIndex(EquipSlot::Legs)], kNoBagSlot);
    EXPECT_EQ(p.equipment[equipIndex(EquipSlot::Helmet)], 4);

    // A hauberk in turn takes the full-body armour off the chest.
    ASSERT_TRUE(p.equip(1));
    EXPECT_EQ(p.equipment[equipIndex(EquipSlot::Chest)], kNoBagSlot);
    EXPECT_EQ(p.equipment[equipIndex(EquipSlot::Hauberk)], 1);

    // An ordinary chest piece and legs sit together again.
    ASSERT_TRUE(p.equip(0));
    ASSERT_TRUE(p.equip(2));
    EXPECT_EQ(p.equipment[equipIndex(EquipSlot::Chest)], 0);
    EXPECT_EQ(p.equipment[equipIndex(EquipSlot::Legs)], 2);
}

TEST_F(PlayerItems, twoHandedWeaponsAndShieldsExcludeEachOther) {
    Player p;
    put(p, 0, Armor(4001));
    put(p, 1, Weapon(kLongSword));
    put(p, 2, Weapon(kDagger));
    ASSERT_TRUE(p.equip(0));
    // A two-handed weapon takes the shield off.
    ASSERT_TRUE(p.equip(1));
    EXPECT_FALSE(p.hasShieldEquipped());
    // Putting the shield back takes the two-handed weapon off instead.
    ASSERT_TRUE(p.equip(0));
    EXPECT_TRUE(p.hasShieldEquipped());
    EXPECT_EQ(p.wieldedWeapon(), nullptr);
    // A one-handed weapon and a shield are worn together.
    ASSERT_TRUE(p.equip(2));
    EXPECT_TRUE(p.hasShieldEquipped());
    EXPECT_EQ(p.wieldedWeapon(), p.bag[2].get());
    EXPECT_TRUE(p.isEquipped(0));
    EXPECT_FALSE(p.isEquipped(1));
}

TEST_F(PlayerItems, equippingRefusesWhatFitsNoSlot) {
    Player p;
    put(p, 0, Armor(1000));  // the nothing-worn hauberk
    put(p, 1, stack(kArrow, 1));
    EXPECT_FALSE(p.equip(0));
    EXPECT_FALSE(p.equip(1));
    EXPECT_FALSE(p.equip(2));  // empty slot
    // All eight equipment entries keep 50, the value of an empty slot.
    EXPECT_EQ(p.equipment, (std::array<uint8_t, 8>{50, 50, 50, 50, 50, 50, 50, 50}));
}

TEST_F(PlayerItems, aSecondSpecialItemTakesTheFirstOffAndEndsItsSkill) {
    Player p;
    put(p, 0, Armor(18));    // special chest
    put(p, 1, Armor(4010));  // special shield
    ASSERT_TRUE(p.equip(0));
    p.specialSkillSeconds = 60;
    p.specialSkillTimer.restart();
    advance(10.0);
    // Only one special item is worn at a time: the shield takes the chest off and ends its running
    // skill, clearing both the seconds and the timer.
    ASSERT_TRUE(p.equip(1));
    EXPECT_EQ(p.equipment[equipIndex(EquipSlot::Chest)], kNoBagSlot);
    EXPECT_EQ(p.equipment[equipIndex(EquipSlot::Shield)], 1);
    EXPECT_EQ(p.specialSkillSeconds, 0);
    EXPECT_DOUBLE_EQ(p.specialSkillTimer.getSeconds(), 0.0);

    // Taken off after its skill ran out, the cooldown keeps running.
    p.specialSkillSeconds = 5;
    p.specialSkillTimer.setSeconds(100.0);
    // The timer at 100 is past the 5-second skill, so the skill is already over and taking the
    // item off leaves the cooldown alone.
    p.unequipShield();
    EXPECT_EQ(p.specialSkillSeconds, 5);
    EXPECT_DOUBLE_EQ(p.specialSkillTimer.getSeconds(), 100.0);
}

TEST_F(PlayerItems, unequipTakesSlotsOneToEight) {
    Player p;
    put(p, 0, Armor(5001));
    ASSERT_TRUE(p.equip(0));
    // Slots are numbered 1 to 8, so 0 and 9 are refused with a message.
    EXPECT_EQ(stderrOf([&] { p.unequip(9); }), "error unequiping 9\n");
    EXPECT_EQ(stderrOf([&] { p.unequip(0); }), "error unequiping 0\n");
    EXPECT_EQ(p.wornFeet(), p.bag[0].get());
    p.unequip(static_cast<uint32_t>(EquipSlot::Feet));
    EXPECT_EQ(p.wornFeet(), nullptr);
    ASSERT_TRUE(p.equip(0));
    p.clearEquipment();
    EXPECT_EQ(p.wornFeet(), nullptr);
}

TEST_F(PlayerItems, wornCopiesGiveTheNothingWornPieceOnAMismatch) {
    Player p;
    // With nothing worn, the copies are the nothing-worn pieces: chest armour 1, cape 6000, weapon
    // 1.
    EXPECT_EQ(p.getChest().getArmorId(), 1);
    EXPECT_EQ(p.getCape().getArmorId(), 6000);
    EXPECT_EQ(p.getWeapon().getWeaponId(), 1);
    put(p, 3, Weapon(kDagger));
    put(p, 4, armor(10));
    // The slots now point at items of the wrong kind: a weapon as chest, armour as weapon, chest
    // armour as helmet.
    p.equipment[equipIndex(EquipSlot::Chest)] = 3;
    p.equipment[equipIndex(EquipSlot::Weapon)] = 4;
    p.equipment[equipIndex(EquipSlot::Helmet)] = 4;
    EXPECT_EQ(stderrOf([&] { EXPECT_EQ(p.getChest().getArmorId(), 1); }),
              "error getChest item 3\n");
    EXPECT_EQ(stderrOf([&] { EXPECT_EQ(p.getWeapon().getWeaponId(), 1); }),
              "error getWeapon item 4\n");
    // Armour for the wrong body part also gives the nothing-worn piece, here helmet 3000.
    EXPECT_EQ(stderrOf([&] { EXPECT_EQ(p.getHelmet().getArmorId(), 3000); }),
              "error getHelmet item 4\n");
    // The pointers into the bag check only the item's class.
    EXPECT_EQ(p.wornHelmet(), p.bag[4].get());
    // Slot 3 holds a weapon, so the chest pointer is null.
    EXPECT_EQ(p.wornChest(), nullptr);
    // 60 is outside the bag and is reported the same way.
    p.equipment[equipIndex(EquipSlot::Legs)] = 60;
    EXPECT_EQ(stderrOf([&] { EXPECT_EQ(p.getLegs().getArmorId(), 2000); }),
              "error getLegs item 60\n");
}

TEST_F(PlayerItems, wearingDownToNothingBreaksThePiece) {
    Player p;
    put(p, 0, Weapon(kDagger));
    put(p, 1, armor(10));
    // Nothing is wielded yet, so there is nothing to wear down.
    EXPECT_FALSE(p.wearWeapon(0));  // nothing wielded
    ASSERT_TRUE(p.equip(0));
    ASSERT_TRUE(p.equip(1));
    // The argument is the new endurance, not an amount taken off: 30 leaves 30 and reports no
    // break.
    EXPECT_FALSE(p.wearWeapon(30));
    EXPECT_EQ(p.wieldedWeapon()->getEndurance(), 30);
    // An endurance above the maximum is clamped to it.
    EXPECT_FALSE(p.wearWeapon(60000));
    EXPECT_EQ(p.wieldedWeapon()->getEndurance(), Weapon(kDagger).getMaxEndurance());
    // 0 breaks the weapon: the call returns true and the weapon is taken off but stays in the bag.
    EXPECT_TRUE(p.wearWeapon(0));
    EXPECT_EQ(p.wieldedWeapon(), nullptr);
    EXPECT_NE(p.bag[0], nullptr);
    EXPECT_FALSE(p.wearChest(10));
    EXPECT_TRUE(p.wearChest(0));
    EXPECT_EQ(p.wornChest(), nullptr);
}

TEST_F(PlayerItems, defenceAndAbsorptionSumTheWornArmour) {
    Player p;
    // Even with nothing worn, the nothing-worn pieces give some defence.
    EXPECT_GE(p.getTotalDefense(), 1);
    EXPECT_DOUBLE_EQ(p.getAbsorption(1), 0.0);
    EXPECT_DOUBLE_EQ(p.getMagicAbsorption(), 0.0);

    const float magicValue = armorStatValue(static_cast<int32_t>(ArmorStat::MagicalAbsorption), 13);
    uint64_t slot = 0;
    // One piece for each of the seven slots, each with the same magical absorption; their total is
    // expected to come to 0.8.
    for (const int32_t id : {10, 1002, 2004, 3001, 4009, 5001, 6001}) {
        Armor piece(id);
        piece.setStat(static_cast<int32_t>(ArmorStat::MagicalAbsorption), magicValue);
        put(p, slot, piece);
        ASSERT_TRUE(p.equip(slot++));
    }
    EXPECT_DOUBLE_EQ(p.getMagicAbsorption(), 0.8);
    int32_t defense = 0;
    for (const Armor& piece : {p.getChest(), p.getHauberk(), p.getLegs(), p.getFeet(),
                               p.getHelmet(), p.getShield(), p.getCape()}) {
        defense += piece.getDefense();
    }
    // Total defence is the sum over the seven worn copies.
    EXPECT_EQ(p.getTotalDefense(), defense);
    EXPECT_DOUBLE_EQ(p.getAbsorption(1), p.wornChest()->getAbsorption());

    // A shield at the absorption cap with the Magic Shield Wand wielded.
    Armor shield(4010);
    shield.setStat(static_cast<int32_t>(ArmorStat::PhysicalAbsorption),
                   armorStatValue(static_cast<int32_t>(ArmorStat::PhysicalAbsorption), 13));
    ASSERT_DOUBLE_EQ(shield.getAbsorption(), 0.8);
    put(p, 20, shield);
    put(p, 21, Weapon(kMagicShieldWand));
    ASSERT_TRUE(p.equip(20));
    ASSERT_TRUE(p.equip(21));
    // With the wand wielded, the capped shield's part 6 is fully absorbed; parts 0 and 8 give 0.2.
    EXPECT_DOUBLE_EQ(p.getAbsorption(6), 1.0);
    EXPECT_DOUBLE_EQ(p.getAbsorption(0), 0.2);
    EXPECT_DOUBLE_EQ(p.getAbsorption(8), 0.2);
    double sum = 0.0;
    for (uint32_t part = 1; part <= 7; ++part) {
        sum += p.getAbsorption(part);
    }
    // The average is over parts 1 to 7 only.
    EXPECT_DOUBLE_EQ(p.averageAbsorption(), sum / 7.0);
}

TEST_F(PlayerItems, theWarehouseHoldsAHundredItems) {
    Player p;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(p.addToWarehouse(stack(kArrow, static_cast<uint64_t>(i + 1))));
    }
    // addToWarehouse stops at 100 items; the unchecked add goes past it.
    EXPECT_FALSE(p.addToWarehouse(Item(kArrow)));
    EXPECT_EQ(p.warehouseCount(), 100u);
    p.addToWarehouseUnchecked(Item(kArrow));
    EXPECT_EQ(p.warehouseCount(), 101u);
    // With 101 items the last index is 100, so 101 is out of range.
    EXPECT_EQ(p.getWarehouseItem(101), nullptr);

    // Item 1 holds 2 arrows: the first removal leaves 1, the second removes it and the stack of 3
    // moves down to index 1.
    p.removeFromWarehouse(1, 1);
    EXPECT_EQ(p.getWarehouseItem(1)->getCount(), 1u);
    p.removeFromWarehouse(1, 1);
    EXPECT_EQ(p.getWarehouseItem(1)->getCount(), 3u);
    EXPECT_EQ(p.warehouseCount(), 100u);
    // Back to 100 items, so index 100 is past the end.
    EXPECT_EQ(stderrOf([&] { p.removeFromWarehouse(100, 1); }),
              "error removing warehouse item 100\n");
    p.clearWarehouse();
    EXPECT_EQ(p.warehouseCount(), 0u);
}

TEST_F(PlayerItems, loadingTheWarehouseStopsAtTheFirstFailedRecord) {
    Player p;
    p.addToWarehouse(Item(kArrow));
    const std::vector<BinaryData> good = {Gold(70).getBinary(), armor(10).getBinary(),
                                          Weapon(kDagger).getBinary()};
    // Loading replaces the earlier arrow rather than adding to it.
    EXPECT_TRUE(p.loadWarehouse(good));
    ASSERT_EQ(p.warehouseCount(), 3u);
    bool ok = false;
    BinaryData again = good[1];
    EXPECT_TRUE(p.getWarehouseItem(1)->equals(readItem(again, ok).get()));
    // An empty list clears the warehouse and succeeds.
    EXPECT_TRUE(p.loadWarehouse({}));
    EXPECT_EQ(p.warehouseCount(), 0u);

    // A record of no item type is skipped, never stored as an empty entry.
    BinaryData unknown(77);
    const std::string err = stderrOf(
        [&] { EXPECT_FALSE(p.loadWarehouse({good[0], unknown, good[1]})); });
    EXPECT_NE(err.find("unknown item 77"), std::string::npos);
    // Reading stopped at the unknown record: the gold before it is kept and the armour after it is
    // never read.
    ASSERT_EQ(p.warehouseCount(), 1u);
    EXPECT_NE(p.getWarehouseItem(0), nullptr);

    // A cut record gives its item, then the reading stops.
    BinaryData cut(kArmorRecord, 3, good[1].payload());
    // The cut armour record still adds its item, but the dagger after it is not read and the load
    // fails.
    EXPECT_FALSE(p.loadWarehouse({good[0], cut, good[2]}));
    EXPECT_EQ(p.warehouseCount(), 2u);
}

TEST_F(PlayerItems, clearingTheBagResetsTheEquipment) {
    Player p;
    put(p, 0, Weapon(kDagger));
    ASSERT_TRUE(p.equip(0));
    // Clearing the bag also resets the equipment, so no slot points into the emptied bag.
    p.clearBag();
    EXPECT_EQ(p.bagCount(), 0);
    EXPECT_FALSE(p.isEquipped(0));
}

}  // namespace
