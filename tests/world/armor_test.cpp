/*
 * Checks the Armor item against fixed expectations: construction from the armor table, id groups
 * and equip slots, normalised prefix and stat levels, and the values derived from them. Those
 * values include maximum endurance, defense, absorption, resistance, price, weight, names,
 * descriptions, dye tint and equality. Most pieces come from makeArmor, which builds a piece
 * straight from an ArmorFields record. The parameterised suites pass tables of cases to the shared
 * helpers expectStoredLevel, expectPrice, expectNames and setExtremeValue. Error paths are checked
 * by capturing standard error around the call that should print.
 */
#include "world/armor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "item_fields.h"
#include "world/armor_info.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Armor ids used below. The cases show a table endurance of 3000 for Chain Mail and Plate Mail,
// 800 for the Kite Shield and 1000 for the Robe.
constexpr int32_t kTunic = 2, kRobe = 6, kWizardRobe = 7, kChainMail = 10, kPlateMail = 11;
constexpr int32_t kFullHelmet = 3002, kKiteShield = 4009, kXiyraShield = 4010;
// Prefix kinds, given as prefixKind; in display names every one of them but Durability appears
// before the piece name.
constexpr int32_t kLight = 1, kStrong = 2, kManaConverting = 3, kCritical = 4, kDurability = 5;
// Stat kinds, given as statKind; kinds 4 to 6 are not used in this file.
constexpr int32_t kPoisonResistance = 1, kDefenseRatio = 2, kMagicResistance = 3;
constexpr int32_t kPhysicalAbsorption = 7, kMagicalAbsorption = 8, kExperience = 9;

TEST(ArmorConstruction, takesTheTableEnduranceAndRefusesIdsOutsideTheGroups) {
    // The default piece takes id 1 with endurance 0, an id that counts as an armor id but not as a
    // real one.
    const Armor plain;
    EXPECT_EQ(plain.getItemId(), 1);
    EXPECT_EQ(plain.getArmorId(), 1);
    EXPECT_EQ(plain.getEndurance(), 0);
    EXPECT_FALSE(plain.isDyed());
    // A valid id takes its endurance from the table, and the piece counts as a single item.
    const Armor mail(kChainMail);
    EXPECT_EQ(mail.getEndurance(), 3000);
    EXPECT_EQ(mail.getCount(), 1u);
    CaptureStderr();
    // An id outside every group prints one line and leaves the piece as the default, with id 1 and
    // endurance 0.
    const Armor bad(500);
    EXPECT_EQ(GetCapturedStderr(), "error initializing armor 500\n");
    EXPECT_EQ(bad.getArmorId(), 1);
    EXPECT_EQ(bad.getEndurance(), 0);
}

// Each group begins at 1 or at a multiple of 1000, and its first id is an empty slot that
// isArmorId accepts but isRealArmorId does not. Ids such as 20, 1007 and 6005 lie past the ends of
// their groups.
TEST(ArmorIds, realIdsLeaveOutTheEmptyFirstIdOfEachGroup) {
    for (const int32_t id : {1, 1000, 2000, 3000, 4000, 5000, 6000}) {
        EXPECT_TRUE(isArmorId(id)) << id;
        EXPECT_FALSE(isRealArmorId(id)) << id;
    }
    for (const int32_t id : {2, 19, 1006, 2008, 3009, 4010, 5002, 6004}) {
        EXPECT_TRUE(isArmorId(id) && isRealArmorId(id)) << id;
    }
    for (const int32_t id : {0, 20, 999, 1007, 6005, -1}) {
        EXPECT_FALSE(isArmorId(id)) << id;
    }
    // isRealArmorId accepts 500 although isArmorId refuses it, so it does not check the groups by
    // itself.
    EXPECT_TRUE(isRealArmorId(500));
}

TEST(ArmorSlots, followTheGroupsAndFallBackToFeet) {
    // The slot follows the group: 1 to 19 chest, the 1000s hauberk, 2000s legs, 3000s helmet,
    // 4000s shield, 5000s feet and 6000s cape.
    const std::pair<int32_t, EquipSlot> cases[] = {
        {19, EquipSlot::Chest},   {1003, EquipSlot::Hauberk}, {2008, EquipSlot::Legs},
        {5001, EquipSlot::Feet},  {3001, EquipSlot::Helmet},  {4001, EquipSlot::Shield},
        {6004, EquipSlot::Cape},
    };
    for (const auto& [id, slot] : cases) {
        EXPECT_EQ(Armor(id).getSlot(), slot) << id;
    }
    // makeArmor keeps an id that the constructor would refuse, and such a stray id falls back to
    // the Feet slot.
    const Armor stray = makeArmor({.armorId = 500, .endurance = 0});
    EXPECT_EQ(stray.getSlot(), EquipSlot::Feet);
    // Shields, feet and capes have no gender while helmets and hauberks do, so only the latter
    // carry (M) or (W) in their names.
    EXPECT_FALSE(Armor(4001).isGenderSpecific());
    EXPECT_FALSE(Armor(5001).isGenderSpecific());
    EXPECT_FALSE(Armor(6001).isGenderSpecific());
    EXPECT_TRUE(Armor(3001).isGenderSpecific());
    EXPECT_TRUE(Armor(1003).isGenderSpecific());
}

// Each case gives a name, whether the kind is a prefix (true) or a stat, the kind, the stored
// level, the level that must be read back, and a value that grows with it. That value rises by
// seven per level for Light, Strong, Experience and Defense Ratio, three for Physical Absorption
// and one for the rest. Reading clamps Light, Physical Absorption and Defense Ratio to 13 and Mana
// Converting to 5, raises 0 to 1, and gives level 0 when no kind is set.
const std::vector<StoredLevelCase> kLevels = {
    {"lightZeroBecomesOne", true, kLight, 0, 1, 7},
    {"lightTwentyBecomesThirteen", true, kLight, 20, 13, 91},
    {"strongKeepsAValidLevel", true, kStrong, 6, 6, 42},
    {"manaConvertingNineBecomesFive", true, kManaConverting, 9, 5, 5},
    {"criticalZeroBecomesOne", true, kCritical, 0, 1, 1},
    {"durabilityKeepsItsLevel", true, kDurability, 150, 150, 150},
    {"durabilityZeroBecomesOne", true, kDurability, 0, 1, 1},
    {"noPrefixIsLevelZero", true, 0, 9, 0, 0},
    {"physicalAbsorptionFifteenBecomesThirteen", false, kPhysicalAbsorption, 15, 13, 39},
    {"experienceZeroBecomesOne", false, kExperience, 0, 1, 7},
    {"defenseRatioFourteenBecomesThirteen", false, kDefenseRatio, 14, 13, 91},
    {"noStatIsLevelZero", false, 0, 5, 0, 0},
};

class ArmorLevel : public ::testing::TestWithParam<StoredLevelCase> {};

TEST_P(ArmorLevel, readPiecesHoldNormalisedLevels) {
    // Every case starts from a Tunic, so only the attribute differs between cases.
    expectStoredLevel(ArmorFields{.armorId = kTunic}, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Armor, ArmorLevel, ::testing::ValuesIn(kLevels),
                         caseName);

TEST(ArmorEndurance, strongRaisesAndDurabilitySetsTheMaximum) {
    // Strong raises the maximum by 7% of the table endurance per level. The Tunic's 321 at level 1
    // and 573 at level 13 both fit a table value of 300 (300 × 1.07 and 300 × 1.91).
    EXPECT_EQ(makeArmor({.armorId = kTunic, .prefixKind = kStrong, .prefixLevel = 1})
                  .getMaxEndurance(),
              321u);
    EXPECT_EQ(makeArmor({.armorId = kTunic, .prefixKind = kStrong, .prefixLevel = 13})
                  .getMaxEndurance(),
              573u);
    // Durability sets the maximum to its level as a percent of the table endurance, which is 3000
    // for Plate Mail. Level 0 is stored as 1, so 0 and 1 both give 30, and 150 gives 4500.
    for (const uint8_t level : {0, 1}) {
        EXPECT_EQ(makeArmor({.armorId = kPlateMail, .prefixKind = kDurability,
                             .prefixLevel = level})
                      .getMaxEndurance(),
                  30u);
    }
    EXPECT_EQ(makeArmor({.armorId = kPlateMail, .prefixKind = kDurability, .prefixLevel = 150})
                  .getMaxEndurance(),
              4500u);
}

TEST(ArmorEndurance, aWeakerPrefixBringsTheEnduranceDown) {
    Armor tunic = makeArmor({.armorId = kTunic, .prefixKind = kStrong, .prefixLevel = 13});
    // A piece built without an endurance starts at its maximum.
    ASSERT_EQ(tunic.getEndurance(), 573);
    // setPrefix takes a value, not a level: 7 becomes Strong level 1 and 91 becomes level 13.
    // Lowering the maximum to 321 pulls the current endurance down to it.
    tunic.setPrefix(kStrong, 7);
    EXPECT_EQ(tunic.getPrefixLevel(), 1);
    EXPECT_EQ(tunic.getMaxEndurance(), 321u);
    EXPECT_EQ(tunic.getEndurance(), 321);
    tunic.setPrefix(kStrong, 91);
    // Raising the maximum back to 573 leaves the endurance at 321; the lost endurance is not
    // restored.
    EXPECT_EQ(tunic.getEndurance(), 321);
}

TEST(ArmorDefense, durabilitySurplusRaisesDefenseAndShowsALine) {
    const Armor mail = makeArmor({.armorId = kPlateMail, .prefixKind = kDurability,
                                  .prefixLevel = 150, .endurance = 4000});
    // Endurance 4000 is 1000 over the table's 3000. That surplus raises defense from the base 37
    // to 38 and ends the description with a line naming the 3000 threshold.
    EXPECT_EQ(mail.getDefense(), 38);
    const std::string text = mail.getDescription();
    const std::string last = "\n+Defense when endurance > 3000";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    // At exactly 3000 there is no surplus, and defense stays 37.
    EXPECT_EQ(makeArmor({.armorId = kPlateMail, .prefixKind = kDurability, .prefixLevel = 150,
                         .endurance = 3000})
                  .getDefense(),
              37);
}

TEST(ArmorDefense, defenseRatioAndUpgradeAddUp) {
    // Defense Ratio adds 7 per level, 14 at level 2, and each upgrade adds 1 on top of the base
    // 37.
    EXPECT_EQ(makeArmor({.armorId = kPlateMail, .statKind = kDefenseRatio, .statLevel = 2,
                         .upgrade = 2})
                  .getDefense(),
              37 + 14 + 2);
}

TEST(ArmorAbsorption, neverExceedsEightTenths) {
    const Armor shield =
        makeArmor({.armorId = kXiyraShield, .prefixKind = kDurability, .prefixLevel = 200,
                   .statKind = kPhysicalAbsorption, .statLevel = 13});
    // Durability 200 gives 3200, twice the Xiyra Shield's table endurance of 1600; with Physical
    // Absorption 13 as well, the result is held at the 0.8 cap.
    ASSERT_EQ(shield.getEndurance(), 3200);
    EXPECT_DOUBLE_EQ(shield.getAbsorption(), 0.8);
    // A Kite Shield absorbs 0.35 with no attributes.
    EXPECT_DOUBLE_EQ(Armor(kKiteShield).getAbsorption(), 0.35);
    const Armor surplus = makeArmor({.armorId = kKiteShield, .prefixKind = kDurability,
                                     .prefixLevel = 200, .endurance = 1200});
    // The Kite Shield's table endurance is 800, so 1200 is 400 over, half the table value.
    // Absorption grows by a tenth of that fraction: 0.35 × 1.05.
    EXPECT_DOUBLE_EQ(surplus.getAbsorption(), 0.35 * (0.5 * 0.1 + 1.0));
    // Only shields gain absorption from a surplus.
    const Armor mail = makeArmor({.armorId = kPlateMail, .prefixKind = kDurability,
                                  .prefixLevel = 150, .endurance = 4000});
    EXPECT_DOUBLE_EQ(mail.getAbsorption(), 0.4);
}

TEST(ArmorAbsorption, magicAbsorptionHasNoCapOfItsOwn) {
    // Magical Absorption adds 0.03 per level, giving 0.39 at level 13; a piece without it gives 0.
    EXPECT_DOUBLE_EQ(
        makeArmor({.armorId = kRobe, .statKind = kMagicalAbsorption, .statLevel = 13})
            .getMagicAbsorption(),
        0.39);
    EXPECT_DOUBLE_EQ(Armor(kRobe).getMagicAbsorption(), 0.0);
}

TEST(ArmorResistance, surplusCountsInWholeTenths) {
    // Magic Resistance gives 7 per level, 21 at level 3. In the next two cases each counted tenth
    // of surplus adds 2: four tenths give 29, and the Robe's 700 over 1000 gives seven tenths and
    // 35.
    EXPECT_EQ(makeArmor({.armorId = kRobe, .statKind = kMagicResistance, .statLevel = 3})
                  .getMagicResistance(),
              21);
    // 1000 above 3000 is 3.3 tenths, counted as 4.
    EXPECT_EQ(makeArmor({.armorId = kPlateMail, .prefixKind = kDurability, .prefixLevel = 150,
                         .statKind = kMagicResistance, .statLevel = 3, .endurance = 4000})
                  .getMagicResistance(),
              29);
    // Exactly seven tenths stay seven.
    EXPECT_EQ(makeArmor({.armorId = kRobe, .prefixKind = kDurability, .prefixLevel = 200,
                         .statKind = kMagicResistance, .statLevel = 3, .endurance = 1700})
                  .getMagicResistance(),
              35);
    EXPECT_EQ(Armor(kRobe).getMagicResistance(), 0);
    // Experience gives 0.07 per level as a fraction, and 0 without the stat.
    EXPECT_DOUBLE_EQ(
        makeArmor({.armorId = kRobe, .statKind = kExperience, .statLevel = 3}).getExperienceBonus(),
        0.21);
    EXPECT_DOUBLE_EQ(Armor(kRobe).getExperienceBonus(), 0.0);
}

// The Robe: base price 1000 at endurance 1000 of 1000.
const std::vector<PriceCase<ArmorFields>> kPrices = {
    {"plain", {.armorId = kRobe}, 1000, 500},
    {"light2", {.armorId = kRobe, .prefixKind = kLight, .prefixLevel = 2}, 2200, 500},
    {"light2Experience3",
     {.armorId = kRobe, .prefixKind = kLight, .prefixLevel = 2, .statKind = kExperience,
      .statLevel = 3},
     6200, 500},
    {"upgradeAddsATenthEach", {.armorId = kRobe, .upgrade = 3}, 1300, 650},
    {"halfEnduranceHalfPrice", {.armorId = kRobe, .endurance = 500}, 500, 500},
    {"durabilityPiecesPriceAtOne",
     {.armorId = kRobe, .prefixKind = kDurability, .prefixLevel = 150},
     1000, 500},
};

class ArmorPrice : public ::testing::TestWithParam<PriceCase<ArmorFields>> {};

// Against the Robe's 1000, Light 2 multiplies the price by 2.2 and adding Experience 3 makes it
// 6.2. Each upgrade adds a tenth, and endurance scales the price in proportion, so 500 of 1000
// gives 500. A Durability piece is priced at its plain 1000 however large its maximum.
TEST_P(ArmorPrice, isTruncatedFromTheMultiplier) {
    expectPrice(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Armor, ArmorPrice, ::testing::ValuesIn(kPrices),
                         caseName);

TEST(ArmorWeight, lightTakesItsPercentEvenAtLevelZero) {
    // Plate Mail weighs 100, and Light takes 7% per level off it: 35% at level 5 gives 65.
    EXPECT_DOUBLE_EQ(Armor(kPlateMail).getWeight(), 100);
    EXPECT_DOUBLE_EQ(
        makeArmor({.armorId = kPlateMail, .prefixKind = kLight, .prefixLevel = 5}).getWeight(),
        65);
    Armor light(kPlateMail);
    // A value of 0 is stored as Light level 1, so 7% still comes off and the weight is 93.
    light.setPrefix(kLight, 0);
    ASSERT_EQ(light.getPrefixLevel(), 1);
    EXPECT_DOUBLE_EQ(light.getWeight(), 93);
}

// The display name adds each attribute's value. A percent follows the prefix, Critical shows a
// plain number, and a stat shows its abbreviation and value after the name. Durability shows its
// percent after the piece name in both forms, and upgrades show as +N.
const std::vector<NameCase<ArmorFields>> kTexts = {
    {"strongWomensChainMail",
     {.armorId = kChainMail, .prefixKind = kStrong, .prefixLevel = 3, .upgrade = 3,
      .female = true},
     "Strong Chain Mail+3 (W)", "Strong 21% Chain Mail+3 (W)"},
    {"lightPlateMailWithPoisonResistance",
     {.armorId = kPlateMail, .prefixKind = kLight, .prefixLevel = 2, .statKind = kPoisonResistance,
      .statLevel = 3, .upgrade = 2},
     "Light Plate Mail+2 (M)", "Light 14% Plate Mail+2 (M) PR 21%"},
    {"criticalShowsNoPercent",
     {.armorId = kFullHelmet, .prefixKind = kCritical, .prefixLevel = 3},
     "Critical Full Helmet (M)", "Critical 3 Full Helmet (M)"},
    {"defenseRatioShowsNoPercent",
     {.armorId = kPlateMail, .statKind = kDefenseRatio, .statLevel = 2},
     "Plate Mail (M)", "Plate Mail (M) DR 14"},
    {"durabilityShowsItsPercentAfterTheName",
     {.armorId = kPlateMail, .prefixKind = kDurability, .prefixLevel = 150},
     "Plate Mail (150%) (M)", "Plate Mail (150%) (M)"},
    {"manaConverting",
     {.armorId = kRobe, .prefixKind = kManaConverting, .prefixLevel = 2, .female = true},
     "Mana Converting Robe (W)", "Mana Converting 2% Robe (W)"},
    {"shieldHasNoGender", {.armorId = kKiteShield, .female = true}, "Kite Shield", "Kite Shield"},
    {"feetHaveNoGender", {.armorId = 5002}, "Boots", "Boots"},
    {"capesHaveNoGender", {.armorId = 6002, .upgrade = 1}, "Cape Of Destruction+1",
     "Cape Of Destruction+1"},
    {"helmetHasAGender", {.armorId = 3001}, "Helmet (M)", "Helmet (M)"},
};

class ArmorText : public ::testing::TestWithParam<NameCase<ArmorFields>> {};

TEST_P(ArmorText, namesThePieceWithItsAttributes) {
    expectNames(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Armor, ArmorText, ::testing::ValuesIn(kTexts),
                         caseName);

const std::vector<DescriptionCase<ArmorFields>> kDescriptions = {
    {"shieldShowsItsAbsorptionAsDefense", {.armorId = kKiteShield},
     "Kite Shield\nAvailable for STR 40\nDefense: 35\nEndurance: 800/800"},
    {"weightOfTenAndNoRequirementsAddNoLines", {.armorId = 8},
     "Leather Armor (M)\nDefense: 14\nEndurance: 1200/1200"},
    {"levelAndMagicRequirement", {.armorId = kWizardRobe, .female = true},
     "Wizard Robe (W)\nAvailable for level 80\nAvailable for MAG 100\nDefense: 14\n"
     "Endurance: 1200/1200"},
    {"attributeLines",
     {.armorId = 1004, .prefixKind = kLight, .prefixLevel = 1, .statKind = kDefenseRatio,
      .statLevel = 1, .endurance = 900},
     "Light Knight Hauberk (M)\n7% Light\n+7 Defense Ratio\nAvailable for level 70\n"
     "Available for STR 11\nAvailable for DEX 100\nDefense: 19\nEndurance: 900/1000"},
    {"capeOfDestruction", {.armorId = 6002},
     "Cape Of Destruction\nDefense: 0\nEndurance: 300/300\nDamage greatly increased\n"
     "Lost on death, logout, or map change"},
    {"championsCape", {.armorId = 6004},
     "Champion's Cape\nDefense: 0\nEndurance: 300/300\nDamage increased"},
};

class ArmorDescription : public ::testing::TestWithParam<DescriptionCase<ArmorFields>> {};

// Lines come in this order: name, attribute lines, level and stat requirements, Defense, Endurance
// as current/maximum, then any cape effect lines. A shield's Defense line shows its absorption as
// a percent, 0.35 as 35.
TEST_P(ArmorDescription, listsRequirementsDefenseAndEndurance) {
    EXPECT_EQ(makePiece(GetParam().fields).getDescription(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Armor, ArmorDescription, ::testing::ValuesIn(kDescriptions),
                         caseName);

TEST(ArmorDye, appliesDyesAndBleachToAnyPiece) {
    Armor tunic(kTunic);
    // isDyeable is true for the ids in the list below and false for Plate Mail.
    EXPECT_TRUE(tunic.isDyeable());
    EXPECT_FALSE(Armor(kPlateMail).isDyeable());
    // dye takes a single colour index and sets the red, green and blue dye values from it.
    tunic.dye(125);
    EXPECT_TRUE(tunic.isDyed());
    EXPECT_EQ(tunic.getDyeRed(), 74);
    EXPECT_EQ(tunic.getDyeGreen(), 0);
    EXPECT_EQ(tunic.getDyeBlue(), 130);
    CaptureStderr();
    // An index above 140 prints one line and keeps the current colour.
    tunic.dye(141);
    EXPECT_EQ(GetCapturedStderr(), "error dyeing with 141\n");
    EXPECT_EQ(tunic.getDyeRed(), 74);
    // Index 140 removes the dye.
    tunic.dye(140);
    EXPECT_FALSE(tunic.isDyed());
    Armor mail(kPlateMail);
    // dye does not check isDyeable: Plate Mail still takes the colour.
    mail.dye(172);
    EXPECT_EQ(mail.getDyeGreen(), 136);
    for (const int32_t id : {2, 3, 4, 5, 2001, 2002, 2003, 5001, 5002, 6001}) {
        EXPECT_TRUE(Armor(id).isDyeable()) << id;
    }
}

TEST(ArmorTint, multipliesTheTableColourByTheDyeAndDarkensDurability) {
    float r = 0, g = 0, b = 0;
    Armor robe(kWizardRobe);
    // Undyed, the tint is the piece's table colour, each channel divided by 255.
    robe.getTint(r, g, b);
    EXPECT_FLOAT_EQ(r, 0xB3 / 255.0f);
    EXPECT_FLOAT_EQ(g, 0xA8 / 255.0f);
    EXPECT_FLOAT_EQ(b, 0x78 / 255.0f);
    EXPECT_DOUBLE_EQ(robe.getRed(), 0xB3 / 255.0);
    // A dye multiplies each channel by its own value over 255: 255 keeps red, 0 clears green and
    // 51 scales blue by 0.2.
    robe.setDyeColor(255, 0, 51);
    robe.getTint(r, g, b);
    EXPECT_FLOAT_EQ(r, 0xB3 / 255.0f);
    EXPECT_FLOAT_EQ(g, 0.0f);
    EXPECT_FLOAT_EQ(b, static_cast<float>(0.2 * (0x78 / 255.0)));
    EXPECT_DOUBLE_EQ(robe.getBlue(), 0x78 / 255.0 * 0.2);
    // With a Durability prefix the undyed Tunic's red and blue come out at 0.8.
    const Armor worn = makeArmor({.armorId = kTunic, .prefixKind = kDurability, .prefixLevel = 5});
    worn.getTint(r, g, b);
    EXPECT_FLOAT_EQ(r, 0.8f);
    EXPECT_FLOAT_EQ(b, 0.8f);
}

TEST(ArmorSpecialSkill, belongsToTheXiyraPieces) {
    // Armor 18 and the Xiyra Shield carry a special skill of 60 seconds, and a piece without one
    // reports 0.
    EXPECT_TRUE(Armor(18).hasSpecialSkill());
    EXPECT_EQ(Armor(18).getSpecialSkillSeconds(), 60);
    EXPECT_EQ(Armor(kXiyraShield).getSpecialSkillSeconds(), 60);
    EXPECT_FALSE(Armor(kPlateMail).hasSpecialSkill());
    EXPECT_EQ(Armor(kPlateMail).getSpecialSkillSeconds(), 0);
}

TEST(ArmorAttributes, outOfRangeKindsAreIgnoredAndNegativeOnesActAsNone) {
    Armor mail(kPlateMail);
    // Prefix kind 6 and stat kind 10 are past the valid kinds, so both calls are ignored and both
    // kinds stay 0.
    mail.setPrefix(6, 50);
    mail.setStat(10, 50);
    EXPECT_EQ(mail.getPrefixKind(), 0);
    EXPECT_EQ(mail.getStatKind(), 0);
    // The negative prefix kind is stored as given. Yet both negative kinds read as no attribute:
    // level 0, value 0, plain names and the plain Plate Mail price of 4500.
    mail.setPrefix(-3, 50);
    mail.setStat(-2, 50);
    EXPECT_EQ(mail.getPrefixKind(), -3);
    EXPECT_EQ(mail.getPrefixLevel(), 0);
    EXPECT_FLOAT_EQ(mail.getPrefixValue(), 0);
    EXPECT_FLOAT_EQ(mail.getStatValue(), 0);
    EXPECT_EQ(mail.getName(), "Plate Mail (M)");
    EXPECT_EQ(mail.getDisplayName(), "Plate Mail (M)");
    EXPECT_EQ(mail.getPrice(), 4500);
}

TEST(ArmorEquality, comparesEveryFieldAndOnlyWithArmour) {
    const Armor a = makeArmor({.armorId = kTunic, .prefixKind = kLight, .prefixLevel = 2});
    Armor dyed = a;
    // A copy compares equal field by field.
    EXPECT_TRUE(a.equals(&dyed));
    dyed.dye(125);
    // Dyeing makes the pieces unequal and no longer the same kind; the female version below is a
    // different kind too.
    EXPECT_FALSE(a.equals(&dyed));
    EXPECT_FALSE(a.sameKind(&dyed));
    Armor female = a;
    female.setFemaleVersion(true);
    EXPECT_FALSE(a.sameKind(&female));
    const Item item(1);
    // A plain Item is never equal to an armour piece, nor the same kind.
    EXPECT_FALSE(Armor().equals(&item));
    EXPECT_FALSE(Armor().sameKind(&item));
}

// Records carry any armour id and endurance: with a table endurance of 0 the
// Durability surplus adds nothing and the price is 0, never a division by 0.
TEST(ArmorWithoutTableEndurance, hasFiniteValuesAndNoPrice) {
    // Id 4000, the empty first id of the shield group, has table endurance 0. So Durability 200
    // allows a maximum of 0 while the record still holds 500.
    const Armor empty = makeArmor({.armorId = 4000, .prefixKind = kDurability, .prefixLevel = 200,
                                   .statKind = kMagicResistance, .statLevel = 3,
                                   .endurance = 500});
    EXPECT_EQ(empty.getMaxEndurance(), 0u);
    EXPECT_EQ(empty.getPrice(), 0);
    EXPECT_EQ(empty.getDefense(), 0);
    EXPECT_DOUBLE_EQ(empty.getAbsorption(), 0.0);
    // Magic Resistance still gives its 21 from level 3, with no surplus tenths.
    EXPECT_EQ(empty.getMagicResistance(), 21);
    EXPECT_EQ(empty.getDescription().find("+Defense when endurance"), std::string::npos);
    // Id 1 also has no table endurance; Defense Ratio 1 alone gives defense 7, and the price is 0.
    const Armor plain = makeArmor({.armorId = 1, .statKind = kDefenseRatio, .statLevel = 1,
                                   .endurance = 100});
    EXPECT_EQ(plain.getPrice(), 0);
    EXPECT_EQ(plain.getDefense(), 7);
}


// Each case gives a name, whether a prefix or a stat is set, the kind, a raw value and the level
// expected. NaN and large negatives give the lowest level, 0 for Durability and 1 for the others.
// Large values and infinity give the top level: 13 for Light and the stats, 5 for Critical and 255
// for Durability.
const std::vector<ExtremeValueCase> kExtremes = {
    {"lightNaN", true, kLight, kNaN, 1},
    {"lightHuge", true, kLight, 1e30f, 13},
    {"lightNegativeHuge", true, kLight, -1e30f, 1},
    {"criticalNaN", true, kCritical, kNaN, 1},
    {"criticalHuge", true, kCritical, 1e30f, 5},
    {"criticalNegativeInfinity", true, kCritical, -kInf, 1},
    {"durabilityNaN", true, kDurability, kNaN, 0},
    {"durabilityHuge", true, kDurability, 1e30f, 255},
    {"durabilityNegative", true, kDurability, -5, 0},
    {"absorptionNaN", false, kPhysicalAbsorption, kNaN, 1},
    {"absorptionHuge", false, kPhysicalAbsorption, 1e30f, 13},
    {"experienceInfinity", false, kExperience, kInf, 13},
};

class ArmorExtremeValue : public ::testing::TestWithParam<ExtremeValueCase> {};

TEST_P(ArmorExtremeValue, givesALevelInRangeAndFiniteResults) {
    const ExtremeValueCase& c = GetParam();
    // Each case starts from Plate Mail, whose base defense of 37 must hold however the value is
    // clamped.
    Armor mail(kPlateMail);
    setExtremeValue(mail, c);
    EXPECT_GE(mail.getPrice(), 0);
    EXPECT_TRUE(std::isfinite(mail.getWeight()));
    EXPECT_TRUE(std::isfinite(mail.getAbsorption()));
    EXPECT_GE(mail.getDefense(), 37);
    EXPECT_FALSE(mail.getDescription().empty());
}

INSTANTIATE_TEST_SUITE_P(Armor, ArmorExtremeValue, ::testing::ValuesIn(kExtremes),
                         caseName);

}  // namespace
