/*
 * Checks Weapon against the weapon table: which ids the constructor accepts and the bare hand it
 * falls back to, and the stats that prefixes and stats change. It also covers how read levels are
 * normalised, and price, tint, names, descriptions, special skills, equality and levels given as
 * extreme floats. Most cases build a weapon from WeaponFields with makeWeapon or makePiece and run
 * shared checks from item_fields.h (expectStoredLevel, expectPrice, expectNames, setExtremeValue).
 * Each table here therefore holds only inputs and expected results.
 */
#include "world/weapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "item_fields.h"
#include "world/armor.h"
#include "world/weapon_info.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Table ids used below; the first group runs 2 to 10 and the second 1001 to 1047, as the
// construction test checks.
constexpr int32_t kDagger = 2, kExcalibur = 10, kLongSword = 1004, kBroadSword = 1013;
constexpr int32_t kClaymore = 1019, kBladeOfVirtue = 1041, kLizogaBlade = 1042;
constexpr int32_t kRapier = 2001, kLongBow = 5002, kIferagWand = 6019;
// Prefix kinds run 1 to 10; the attribute test below shows that 11 is ignored.
constexpr int32_t kLight = 1, kAgile = 2, kStrong = 3, kCritical = 4, kPoisonous = 5;
constexpr int32_t kSharp = 6, kAncient = 7, kRighteous = 8, kSpecial = 9, kDurability = 10;
// Stat kinds run 1 to 4; a stat kind of 5 is ignored.
constexpr int32_t kHitRatio = 1, kRepeatedDamage = 2, kExperience = 3, kGoldBonus = 4;

TEST(WeaponConstruction, acceptsTheBareHandAndRefusesIdsOutsideTheGroups) {
    // A default Weapon is the bare hand: weapon id 1 with item id 2 and no endurance.
    const Weapon hand;
    EXPECT_EQ(hand.getItemId(), 2);
    EXPECT_EQ(hand.getWeaponId(), 1);
    EXPECT_EQ(hand.getEndurance(), 0);
    CaptureStderr();
    // Weapon 1 builds as the bare hand without an error message, though isWeaponId rejects it.
    EXPECT_EQ(Weapon(1).getWeaponId(), 1);
    EXPECT_EQ(Weapon(kClaymore).getEndurance(), 1000);
    EXPECT_EQ(GetCapturedStderr(), "");
    // Any id outside the groups prints an error and falls back to the bare hand with zero
    // endurance.
    for (const int32_t id : {0, 11, 1000, 7000, -2}) {
        CaptureStderr();
        const Weapon weapon(id);
        EXPECT_EQ(GetCapturedStderr(), "error initializing weapon " + std::to_string(id) + "\n");
        EXPECT_EQ(weapon.getWeaponId(), 1);
        EXPECT_EQ(weapon.getEndurance(), 0);
    }
    EXPECT_FALSE(isWeaponId(1));
    // Ids at the ends of their groups: 10 and 11 bound the first, 1000, 1001, 1047 and 1048 the
    // second, and 6027 and 6028 the last.
    for (const int32_t id : {2, 10, 1001, 1047, 2011, 3024, 4004, 5006, 6027}) {
        EXPECT_TRUE(isWeaponId(id)) << id;
    }
    for (const int32_t id : {0, 11, 1000, 1048, 6028}) {
        EXPECT_FALSE(isWeaponId(id)) << id;
    }
}

TEST(WeaponBareHand, isALightOneHandedNothing) {
    // Capturing stderr around the bare hand's getters shows none of them prints an error.
    CaptureStderr();
    const Weapon hand(1);
    EXPECT_EQ(hand.getSpeed(), 0);
    EXPECT_EQ(hand.getSmallDiceCount(), 1);
    EXPECT_EQ(hand.getSmallDiceSides(), 1);
    EXPECT_EQ(hand.getLargeDiceCount(), 1);
    EXPECT_EQ(hand.getLargeDiceSides(), 1);
    EXPECT_EQ(hand.getRange(), 1);
    EXPECT_EQ(hand.getCriticalRange(), 2);
    EXPECT_FALSE(hand.isTwoHanded());
    EXPECT_EQ(hand.getMaxEndurance(), 0u);
    EXPECT_EQ(hand.getPrice(), 0);
    EXPECT_EQ(hand.getName(), "");
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(WeaponDice, sharpAndAncientAddSides) {
    const Weapon plain(kDagger);
    // A plain Dagger has 5-sided small and 4-sided large dice; Sharp adds one side to each and
    // Ancient two, leaving the dice count alone.
    EXPECT_EQ(plain.getSmallDiceSides(), 5);
    EXPECT_EQ(plain.getLargeDiceSides(), 4);
    const Weapon sharp = makeWeapon({.weaponId = kDagger, .prefixKind = kSharp});
    EXPECT_EQ(sharp.getSmallDiceCount(), 1);
    EXPECT_EQ(sharp.getSmallDiceSides(), 6);
    EXPECT_EQ(sharp.getLargeDiceSides(), 5);
    const Weapon ancient = makeWeapon({.weaponId = kDagger, .prefixKind = kAncient});
    EXPECT_EQ(ancient.getSmallDiceSides(), 7);
    EXPECT_EQ(ancient.getLargeDiceSides(), 6);
}

TEST(WeaponSpeed, agileIsOneFasterButNeverBelowZero) {
    // Agile takes one off the speed, 6 to 5 for the Broad Sword, but the Dagger stays at 0.
    EXPECT_EQ(Weapon(kBroadSword).getSpeed(), 6);
    EXPECT_EQ(makeWeapon({.weaponId = kBroadSword, .prefixKind = kAgile}).getSpeed(), 5);
    const Weapon agileDagger = makeWeapon({.weaponId = kDagger, .prefixKind = kAgile});
    EXPECT_EQ(agileDagger.getSpeed(), 0);
    // The description still lists -1 Speed for the Dagger, so it shows the prefix, not the clamped
    // result.
    EXPECT_EQ(agileDagger.getDescription(),
              "Agile Dagger \n-1 Speed\nMax speed at STR 2\nEndurance: 800/800");
}

TEST(WeaponEndurance, strongAncientAndDurabilitySetTheMaximum) {
    // Claymore endurance is 1000; Strong level 1 adds 7% for 1070, and Ancient adds 7% a level, 13
    // × 7 = 91%, for 1910.
    EXPECT_EQ(makeWeapon({.weaponId = kClaymore, .prefixKind = kStrong, .prefixLevel = 1})
                  .getMaxEndurance(),
              1070u);
    EXPECT_EQ(makeWeapon({.weaponId = kClaymore, .prefixKind = kAncient, .prefixLevel = 13})
                  .getMaxEndurance(),
              1910u);
    // Durability sets the maximum to its level in percent of the base; level 0 is raised to 1, so
    // both give 1% of 1000, which is 10.
    for (const uint8_t level : {0, 1}) {
        EXPECT_EQ(makeWeapon({.weaponId = kClaymore, .prefixKind = kDurability,
                              .prefixLevel = level})
                      .getMaxEndurance(),
                  10u);
    }
    Weapon claymore(kClaymore);
    claymore.setPrefix(kDurability, 1);
    // Setting Durability on a built weapon also cuts the current endurance to the new maximum of
    // 10.
    EXPECT_EQ(claymore.getEndurance(), 10);
}

// Per case: prefix or stat, the kind, the level written, the level held after reading, and a
// number that level yields. Critical gives 2 × level + 3 (4 → 11) and is capped at 4, Poisonous
// gives 5 a level up to 14, and Special 3 a level up to 13. Ancient, Hit Ratio and Gold give 7 a
// level, level 0 is raised to 1, Agile, Sharp and Righteous hold no level, and Durability keeps
// even 200.
const std::vector<StoredLevelCase> kLevels = {
    {"criticalSevenBecomesFour", true, kCritical, 7, 4, 11},
    {"criticalZeroBecomesOne", true, kCritical, 0, 1, 5},
    {"poisonousZeroBecomesOne", true, kPoisonous, 0, 1, 5},
    {"poisonousFifteenBecomesFourteen", true, kPoisonous, 15, 14, 70},
    {"agileHoldsNoLevel", true, kAgile, 9, 0, 1},
    {"sharpHoldsNoLevel", true, kSharp, 9, 0, 0},
    {"righteousHoldsNoLevel", true, kRighteous, 3, 0, 0},
    {"specialFifteenBecomesThirteen", true, kSpecial, 15, 13, 39},
    {"ancientZeroBecomesOne", true, kAncient, 0, 1, 7},
    {"durabilityZeroBecomesOne", true, kDurability, 0, 1, 1},
    {"durabilityKeepsItsLevel", true, kDurability, 200, 200, 200},
    {"repeatedDamageTwelveBecomesSeven", false, kRepeatedDamage, 12, 7, 7},
    {"hitRatioZeroBecomesOne", false, kHitRatio, 0, 1, 7},
    {"goldFifteenBecomesThirteen", false, kGoldBonus, 15, 13, 91},
    {"noStatIsLevelZero", false, 0, 4, 0, 0},
};

class WeaponLevel : public ::testing::TestWithParam<StoredLevelCase> {};

TEST_P(WeaponLevel, readWeaponsHoldNormalisedLevels) {
    // Every case runs on a Dagger.
    expectStoredLevel(WeaponFields{.weaponId = kDagger}, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Weapon, WeaponLevel, ::testing::ValuesIn(kLevels),
                         caseName);

TEST(WeaponRepeatedDamage, limitsTheHitsToTheStatLevel) {
    // clampAttributeLevel caps the given value at the Repeated Damage level (5 against 6 stays 5,
    // 5 against 3 gives 3) and gives 0 with any other stat.
    EXPECT_EQ(makeWeapon({.weaponId = kDagger, .statKind = kRepeatedDamage, .statLevel = 6})
                  .clampAttributeLevel(5),
              5u);
    EXPECT_EQ(makeWeapon({.weaponId = kDagger, .statKind = kRepeatedDamage, .statLevel = 3})
                  .clampAttributeLevel(5),
              3u);
    EXPECT_EQ(makeWeapon({.weaponId = kDagger, .statKind = kHitRatio, .statLevel = 3})
                  .clampAttributeLevel(5),
              0u);
}

TEST(WeaponCombat, rangesHandsBonusAndHitRatio) {
    // Critical range depends on the weapon: 3 for the Long Sword, 4 for the Rapier, 10 for the
    // Long Bow, and 2 for the Dagger and weapon 3001.
    EXPECT_EQ(Weapon(kLongSword).getCriticalRange(), 3);
    EXPECT_EQ(Weapon(kRapier).getCriticalRange(), 4);
    EXPECT_EQ(Weapon(kLongBow).getCriticalRange(), 10);
    EXPECT_EQ(Weapon(kLongBow).getRange(), 10);
    EXPECT_EQ(Weapon(kDagger).getCriticalRange(), 2);
    EXPECT_EQ(Weapon(3001).getCriticalRange(), 2);
    EXPECT_TRUE(Weapon(kBroadSword).isTwoHanded());
    EXPECT_TRUE(Weapon(kLongBow).isTwoHanded());
    EXPECT_FALSE(Weapon(kDagger).isTwoHanded());
    EXPECT_EQ(makeWeapon({.weaponId = 3, .upgrade = 2}).getDamageBonus(), 3);
    EXPECT_EQ(Weapon(kExcalibur).getHitRatio(), 30);
    // Hit Ratio adds 7 a level to the weapon's own 30, so level 2 gives 44.
    EXPECT_EQ(makeWeapon({.weaponId = kExcalibur, .statKind = kHitRatio, .statLevel = 2})
                  .getHitRatio(),
              44);
    EXPECT_EQ(Weapon(kLizogaBlade).getMinIntelligence(), 47);
    EXPECT_EQ(Weapon(kExcalibur).getMinLevel(), 100);
    // Light takes 7% of the weight a level, so level 2 leaves 86% of the Claymore's 28.
    EXPECT_DOUBLE_EQ(
        makeWeapon({.weaponId = kClaymore, .prefixKind = kLight, .prefixLevel = 2}).getWeight(),
        28 * (1 - 0.14));
}

// The Dagger: base price 25 at endurance 800 of 800.
const std::vector<PriceCase<WeaponFields>> kPrices = {
    {"plain", {.weaponId = kDagger}, 25, 12.5},
    {"light2", {.weaponId = kDagger, .prefixKind = kLight, .prefixLevel = 2}, 45, 12.5},
    {"light2HitRatio3",
     {.weaponId = kDagger, .prefixKind = kLight, .prefixLevel = 2, .statKind = kHitRatio,
      .statLevel = 3},
     72, 12.5},
    {"agile", {.weaponId = kDagger, .prefixKind = kAgile}, 40, 12.5},
    {"sharp", {.weaponId = kDagger, .prefixKind = kSharp}, 70, 12.5},
    {"ancient1", {.weaponId = kDagger, .prefixKind = kAncient, .prefixLevel = 1}, 158, 12.5},
    // 4.6 x 25 comes out just below 115 and is truncated.
    {"righteous", {.weaponId = kDagger, .prefixKind = kRighteous}, 114, 12.5},
    {"repeatedDamage2", {.weaponId = kDagger, .statKind = kRepeatedDamage, .statLevel = 2}, 65,
     12.5},
    {"upgrade2", {.weaponId = kDagger, .upgrade = 2}, 30, 15},
    {"halfEndurance", {.weaponId = kDagger, .endurance = 400}, 12, 12.5},
};

class WeaponPrice : public ::testing::TestWithParam<PriceCase<WeaponFields>> {};

// The price is the base 25 times the attributes' multiplier, truncated: half endurance gives 25 ×
// 400/800 = 12.5, held as 12. The second value is 12.5 in every case except upgrade 2, where the
// price is 30 and it is 15.
TEST_P(WeaponPrice, isTruncatedFromTheMultiplier) {
    expectPrice(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Weapon, WeaponPrice, ::testing::ValuesIn(kPrices),
                         caseName);

TEST(WeaponTint, scalesTheTableColourByThePrefix) {
    // r, g and b are reused across calls; each check reads only the channel its case changes.
    float r = 0, g = 0, b = 0;
    // Critical level 1 on weapon 1037 scales green and blue by 0x66/255 and keeps red at 0.741;
    // Righteous sets red to 2, a plain Dagger keeps green at 1, and Durability sets blue to 0.6.
    makeWeapon({.weaponId = 1037, .prefixKind = kCritical, .prefixLevel = 1}).getTint(r, g, b);
    EXPECT_FLOAT_EQ(r, 0.741f);
    EXPECT_FLOAT_EQ(g, static_cast<float>(0.557f * (0x66 / 255.0)));
    EXPECT_FLOAT_EQ(b, static_cast<float>(0.227f * (0x66 / 255.0)));
    makeWeapon({.weaponId = kDagger, .prefixKind = kRighteous}).getTint(r, g, b);
    EXPECT_FLOAT_EQ(r, 2.0f);
    Weapon(kDagger).getTint(r, g, b);
    EXPECT_FLOAT_EQ(g, 1.0f);
    makeWeapon({.weaponId = kDagger, .prefixKind = kDurability, .prefixLevel = 1}).getTint(r, g, b);
    EXPECT_FLOAT_EQ(b, 0.6f);
}

// getName shows the prefix word, and getDisplayName adds its value and the stat: Light 2 is 14%
// and Hit Ratio 3 is 21. Critical and Poisonous show a bare number, Durability replaces the word
// with (150%) after the name, and an upgrade adds +2 to both.
const std::vector<NameCase<WeaponFields>> kTexts = {
    {"lightDaggerWithHitRatio",
     {.weaponId = kDagger, .prefixKind = kLight, .prefixLevel = 2, .statKind = kHitRatio,
      .statLevel = 3},
     "Light Dagger", "Light 14% Dagger HR 21"},
    {"agileUpgradedLongSword", {.weaponId = kLongSword, .prefixKind = kAgile, .upgrade = 2},
     "Agile Long Sword+2", "Agile Long Sword+2"},
    {"criticalShowsItsValueWithoutPercent",
     {.weaponId = kDagger, .prefixKind = kCritical, .prefixLevel = 2}, "Critical Dagger",
     "Critical 7 Dagger"},
    {"poisonous", {.weaponId = kDagger, .prefixKind = kPoisonous, .prefixLevel = 2},
     "Poisonous Dagger", "Poisonous 10 Dagger"},
    {"special", {.weaponId = kDagger, .prefixKind = kSpecial, .prefixLevel = 2},
     "Special Dagger", "Special 6% Dagger"},
    {"strongWithRepeatedDamage",
     {.weaponId = kDagger, .prefixKind = kStrong, .prefixLevel = 1, .statKind = kRepeatedDamage,
      .statLevel = 3},
     "Strong Dagger", "Strong 7% Dagger Repeated Dmg 3"},
    {"sharpWithExperience",
     {.weaponId = kDagger, .prefixKind = kSharp, .statKind = kExperience, .statLevel = 3},
     "Sharp Dagger", "Sharp Dagger EXP 21%"},
    {"durabilityWithGold",
     {.weaponId = kDagger, .prefixKind = kDurability, .prefixLevel = 150, .statKind = kGoldBonus,
      .statLevel = 2},
     "Dagger (150%)", "Dagger (150%) Gold 14%"},
    {"ancientAndRighteous", {.weaponId = kDagger, .prefixKind = kAncient, .prefixLevel = 3},
     "Ancient Dagger", "Ancient 21% Dagger"},
};

class WeaponText : public ::testing::TestWithParam<NameCase<WeaponFields>> {};

TEST_P(WeaponText, namesTheWeaponWithItsAttributes) {
    expectNames(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Weapon, WeaponText, ::testing::ValuesIn(kTexts),
                         caseName);

// The first line is the name followed by a space, so a Durability suffix after it shows two
// spaces. Durability 150% lifts the Dagger's endurance from 800 to 1200 and adds a damage line
// whose threshold is the base maximum: 800 for the Dagger, 4000 for the Blade of Virtue's 6000.
const std::vector<DescriptionCase<WeaponFields>> kDescriptions = {
    {"plainDaggerEndsItsFirstLineWithASpace", {.weaponId = kDagger},
     "Dagger \nMax speed at STR 2\nEndurance: 800/800"},
    {"intelligenceAndStrength", {.weaponId = kLizogaBlade},
     "Lizoga Blade \nAvailable for STR 140\nAvailable for INT 47\nMax speed at STR 169\n"
     "Endurance: 4000/4000"},
    {"durabilitySuffixFollowsTheWeaponsOwnLine",
     {.weaponId = kBladeOfVirtue, .prefixKind = kDurability, .prefixLevel = 150,
      .endurance = 5000},
     "Blade of Virtue \nAdded dmg for a virtuous wielder (150%)\nAvailable for STR 140\n"
     "Max speed at STR 169\nEndurance: 5000/6000\n+Damage when endurance > 4000"},
    {"durabilitySuffixAfterTheSpace",
     {.weaponId = kDagger, .prefixKind = kDurability, .prefixLevel = 150},
     "Dagger  (150%)\nMax speed at STR 2\nEndurance: 1200/1200\n+Damage when endurance > 800"},
    {"criticalAndHitRatioOnALevelledWeapon",
     {.weaponId = kExcalibur, .prefixKind = kCritical, .prefixLevel = 1, .statKind = kHitRatio,
      .statLevel = 1, .upgrade = 1},
     "Critical Excalibur+1 \nCritical Attack +5\nHit Ratio +7\nAvailable for level 100\n"
     "Available for STR 40\nMax speed at STR 52\nEndurance: 8000/8000"},
    {"wandWithCastProbabilityAndExperience",
     {.weaponId = kIferagWand, .prefixKind = kSpecial, .prefixLevel = 2, .statKind = kExperience,
      .statLevel = 1},
     "Special Iferag Wand (MS0) \nExtra ice magic damage\n+6% Cast Probability\n"
     "Experience +7%\nMax speed at STR 39\nEndurance: 5000/5000"},
    {"lightWithGold",
     {.weaponId = kDagger, .prefixKind = kLight, .prefixLevel = 2, .statKind = kGoldBonus,
      .statLevel = 1},
     "Light Dagger \n14% Light\nGold +7%\nMax speed at STR 1\nEndurance: 800/800"},
    {"poisonousWithRepeatedDamage",
     {.weaponId = kDagger, .prefixKind = kPoisonous, .prefixLevel = 2, .statKind = kRepeatedDamage,
      .statLevel = 3},
     "Poisonous Dagger \nPoison Damage +10\nRepeated Damage +3\nMax speed at STR 2\n"
     "Endurance: 800/800"},
    {"ancient", {.weaponId = kDagger, .prefixKind = kAncient, .prefixLevel = 1},
     "Ancient Dagger \nExtra Damage Added\nMax speed at STR 2\nEndurance: 856/856"},
    {"sharp", {.weaponId = kDagger, .prefixKind = kSharp},
     "Sharp Dagger \nDamage Added\nMax speed at STR 2\nEndurance: 800/800"},
    {"strong", {.weaponId = kDagger, .prefixKind = kStrong, .prefixLevel = 1},
     "Strong Dagger \n7% Strong\nMax speed at STR 2\nEndurance: 856/856"},
};

class WeaponDescription : public ::testing::TestWithParam<DescriptionCase<WeaponFields>> {};

TEST_P(WeaponDescription, listsAttributesRequirementsSpeedAndEndurance) {
    EXPECT_EQ(makePiece(GetParam().fields).getDescription(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Weapon, WeaponDescription, ::testing::ValuesIn(kDescriptions),
                         caseName);

TEST(WeaponSpecialSkill, belongsToFiveWeaponsWithTheirOwnDurations) {
    // Five weapons have a special skill, each with its own seconds; the Dagger and the bare hand
    // report none and 0.
    const std::pair<int32_t, int32_t> cases[] = {
        {1038, 60}, {1039, 45}, {1046, 50}, {2011, 60}, {3024, 45}, {kDagger, 0}, {1, 0},
    };
    for (const auto& [id, seconds] : cases) {
        const Weapon weapon(id);
        EXPECT_EQ(weapon.hasSpecialSkill(), seconds != 0) << id;
        EXPECT_EQ(weapon.getSpecialSkillSeconds(), seconds) << id;
    }
    EXPECT_FALSE(Weapon(kDagger).isDyeable());
}

TEST(WeaponAttributes, outOfRangeKindsAreIgnoredAndNegativeOnesActAsNone) {
    Weapon dagger(kDagger);
    // Kinds beyond 10 for a prefix or beyond 4 for a stat are ignored, leaving kind 0.
    dagger.setPrefix(11, 50);
    dagger.setStat(5, 50);
    EXPECT_EQ(dagger.getPrefixKind(), 0);
    EXPECT_EQ(dagger.getStatKind(), 0);
    // -1 is stored as the kind, but the name, display name, price and tint all match a plain
    // Dagger.
    dagger.setPrefix(-1, 50);
    dagger.setStat(-1, 50);
    EXPECT_EQ(dagger.getPrefixKind(), -1);
    EXPECT_EQ(dagger.getName(), "Dagger");
    EXPECT_EQ(dagger.getDisplayName(), "Dagger");
    EXPECT_EQ(dagger.getPrice(), 25);
    float r = 0, g = 0, b = 0;
    dagger.getTint(r, g, b);
    EXPECT_FLOAT_EQ(r, 1.0f);
}

TEST(WeaponEquality, comparesEveryFieldAndOnlyWithWeapons) {
    const Weapon a = makeWeapon({.weaponId = kDagger, .upgrade = 1});
    const Weapon b = makeWeapon({.weaponId = kDagger, .upgrade = 2});
    // Differing only in upgrade makes both equals and sameKind false, while a clone equals its
    // source; an Armor matches neither.
    EXPECT_FALSE(a.equals(&b));
    EXPECT_FALSE(a.sameKind(&b));
    EXPECT_TRUE(a.equals(a.clone().get()));
    const Armor armor;
    EXPECT_FALSE(Weapon().equals(&armor));
    EXPECT_FALSE(Weapon().sameKind(&armor));
}


// Levels are given as NaN or ±1e30 floats through setExtremeValue; each must end in range and
// leave price, weight, hit ratio and description usable.
const std::vector<ExtremeValueCase> kExtremes = {
    {"criticalNaN", true, kCritical, kNaN, 1},
    {"criticalHuge", true, kCritical, 1e30f, 11},
    {"criticalNegativeHuge", true, kCritical, -1e30f, 1},
    {"poisonousHuge", true, kPoisonous, 1e30f, 14},
    {"durabilityHuge", true, kDurability, 1e30f, 255},
    {"durabilityNaN", true, kDurability, kNaN, 0},
    {"repeatedDamageHuge", false, kRepeatedDamage, 1e30f, 7},
    {"repeatedDamageNaN", false, kRepeatedDamage, kNaN, 1},
    {"hitRatioNaN", false, kHitRatio, kNaN, 1},
};

class WeaponExtremeValue : public ::testing::TestWithParam<ExtremeValueCase> {};

TEST_P(WeaponExtremeValue, givesALevelInRangeAndFiniteResults) {
    const ExtremeValueCase& c = GetParam();
    Weapon sword(kClaymore);
    setExtremeValue(sword, c);
    EXPECT_GE(sword.getPrice(), 0);
    EXPECT_TRUE(std::isfinite(sword.getWeight()));
    EXPECT_GE(sword.getHitRatio(), 0);
    EXPECT_FALSE(sword.getDescription().empty());
}

INSTANTIATE_TEST_SUITE_P(Weapon, WeaponExtremeValue, ::testing::ValuesIn(kExtremes),
                         caseName);

}  // namespace
