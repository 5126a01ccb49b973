// Player skills, weapon and casting: skill changes and caps, the weapon
// class and attack timing, the known-spell set with its id checks, mana
// saving, the cast chance and the reasons a cast is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "player_rules_fixture.h"
#include "scene/spell/spell.h"

namespace {

constexpr int32_t kDagger = 2;
constexpr int32_t kLongSword = 1004;  // two-handed, speed 6
constexpr int32_t kShortBow = 5001;
constexpr int32_t kMagicWand = 6001;
constexpr int32_t kRevitalizationWand = 6016;
constexpr uint32_t kHeal = 2;  // INT 20, 49 MP

using PlayerSkills = PlayerRulesTest;

// Returns a player with the weapon cloned into bag slot 0 and the weapon equipment entry pointing
// at that slot; equipment entries are bag indexes.
Player wielding(int32_t weaponId) {
    Player p;
    p.bag[0] = Weapon(weaponId).clone();
    p.equipment[equipIndex(EquipSlot::Weapon)] = 0;
    return p;
}

TEST_F(PlayerSkills, skillChangesStayWithinZeroToAHundred) {
    Player p;
    p.setSkill(3, 30);
    p.subtractSkill(3, 10);
    EXPECT_EQ(p.getSkill(3), 20);
    // From 29 the same subtraction of 10 gives 0, not 19.
    p.setSkill(3, 29);
    p.subtractSkill(3, 10);
    EXPECT_EQ(p.getSkill(3), 0);
    p.setSkill(4, 60);
    // 60 + 50 stops at 100, as does a set to 250.
    p.addSkill(4, 50);
    EXPECT_EQ(p.getSkill(4), 100);
    p.setSkill(5, 250);
    EXPECT_EQ(p.getSkill(5), 100);
    // The selected skill is clamped to the last index, 26.
    p.setSelectedSkill(300);
    EXPECT_EQ(p.selectedSkill, 26);

    // Indexes beyond the 27 skills change nothing.
    const auto before = p.skills;
    // Reads of these indexes give 0, and the array comparison after the loop shows that no write
    // landed anywhere.
    for (const uint32_t index : {27u, 255u, 65536u}) {
        p.setSkill(index, 50);
        p.addSkill(index, 50);
        p.subtractSkill(index, 5);
        EXPECT_EQ(p.getSkill(index), 0);
    }
    EXPECT_EQ(p.skills, before);
}

// A skill index, the level and the value given to every stat, with the expected cap and its text.
struct CapCase {
    const char* name;
    uint32_t index;
    uint16_t level;
    uint16_t stat;  // given to every stat
    int32_t cap;
    const char* text;
};

// Index 0 follows STR, 2 DEX, 9 the level, 11 VIT and 14 INT; at level 30, magic resistance
// ignores stats of 200. Index 7 has a cap but no text, while 17, 26 and 27 have neither.
const CapCase kCapCases[] = {
    {"handAttackStr49", 0, 1, 49, 98, "(max 2*STR 98%)"},
    {"handAttackStr10", 0, 1, 10, 20, "(max 2*STR 20%)"},
    {"longSwordDex60", 2, 1, 60, 100, "(max 2*DEX 100%)"},
    {"magicResistanceLevel30", 9, 30, 200, 60, "(max 2*LVL 60%)"},
    {"magicResistanceLevel50", 9, 50, 10, 100, "(max 2*LVL 100%)"},
    {"poisonResistance", 11, 1, 15, 30, "(max 2*VIT 30%)"},
    {"alchemy", 14, 1, 12, 24, "(max 2*INT 24%)"},
    {"hammerHasNoText", 7, 1, 20, 40, ""},
    {"spareSkill17", 17, 1, 200, 0, ""},
    {"spareSkill26", 26, 1, 200, 0, ""},
    {"beyondTheTable", 27, 1, 200, 0, ""},
};

class PlayerSkillCap : public PlayerRulesTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(PlayerSkillCap, isTwiceTheGoverningValueAtMostAHundred) {
    const CapCase& c = GetParam();
    Player p;
    p.level = c.level;
    p.strength = p.dexterity = p.vitality = p.intelligence = p.magic = c.stat;
    EXPECT_EQ(p.skillCap(c.index), c.cap);
    EXPECT_EQ(p.skillCapText(c.index), c.text);
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerSkillCap, ::testing::ValuesIn(kCapCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PlayerSkills, skillNames) {
    EXPECT_EQ(Player::skillName(0), "Hand Attack");
    EXPECT_EQ(Player::skillName(9), "Magic Resistance");
    EXPECT_EQ(Player::skillName(16), "Mining");
    EXPECT_EQ(Player::skillName(7), "????");
    EXPECT_EQ(Player::skillName(26), "????");
    EXPECT_EQ(Player::skillName(27), "Oops Skill");
}

TEST_F(PlayerSkills, theWieldedWeaponPicksClassSkillAndCriticals) {
    // With no weapon the class is Hand and skill 0 counts; a critical attack needs criticalAttacks
    // above zero.
    Player bare;
    EXPECT_EQ(bare.getWeaponClass(), WeaponClass::Hand);
    bare.setSkill(0, 100);
    EXPECT_DOUBLE_EQ(bare.getWeaponSkillRatio(), 1.0);
    EXPECT_FALSE(bare.canCriticalAttack());
    bare.criticalAttacks = 1;
    EXPECT_TRUE(bare.canCriticalAttack());

    Player sword = wielding(kLongSword);
    EXPECT_EQ(sword.getWeaponClass(), WeaponClass::LongSword);
    sword.setSkill(2, 100);
    sword.criticalAttacks = 1;
    EXPECT_TRUE(sword.canCriticalAttack());
    // Long sword skill 100 reports above full skill; 99 does not.
    EXPECT_TRUE(sword.isWeaponAboveFullSkill());
    sword.criticalAttacks = 0;
    EXPECT_FALSE(sword.canCriticalAttack());
    sword.setSkill(2, 99);
    EXPECT_FALSE(sword.isWeaponAboveFullSkill());

    Player archer = wielding(kShortBow);
    archer.setSkill(5, 100);
    EXPECT_EQ(archer.getWeaponClass(), WeaponClass::Bow);
    EXPECT_TRUE(archer.isRangedAttacker());
    // A bow at full skill still reports false.
    EXPECT_FALSE(archer.isWeaponAboveFullSkill());
    EXPECT_FALSE(sword.isRangedAttacker());
    // Id 6001 is a wand and 4001 a hammer.
    EXPECT_EQ(wielding(kMagicWand).getWeaponClass(), WeaponClass::Wand);
    EXPECT_EQ(wielding(4001).getWeaponClass(), WeaponClass::Hammer);
}

TEST_F(PlayerSkills, attackRangeAndDuration) {
    Player bare;
    // Bare hands reach 1.5, or 2.0 for a critical.
    EXPECT_DOUBLE_EQ(bare.getAttackRange(false), 1.5);
    EXPECT_DOUBLE_EQ(bare.getAttackRange(true), 2.0);
    EXPECT_DOUBLE_EQ(bare.getCriticalRange(), 1.5);
    EXPECT_DOUBLE_EQ(bare.getAttackDuration(), 0.5);

    Player sword = wielding(kLongSword);
    const Weapon weapon(kLongSword);
    // A weapon's range gains 0.5 for the plain attack; its critical range gains 1.0 in
    // getAttackRange(true) and 0.5 in getCriticalRange.
    EXPECT_DOUBLE_EQ(sword.getAttackRange(false), weapon.getRange() + 0.5);
    EXPECT_DOUBLE_EQ(sword.getAttackRange(true), weapon.getCriticalRange() + 1.0);
    EXPECT_DOUBLE_EQ(sword.getCriticalRange(), weapon.getCriticalRange() + 0.5);
    ASSERT_EQ(weapon.getSpeed(), 6);
    // Speed 6 gives 6 / 15 x 0.5 + 0.5 = 0.7 seconds; STR / 13 is taken off the speed, and the
    // duration bottoms out at the 0.5 base.
    EXPECT_DOUBLE_EQ(sword.getAttackDuration(), 6 / 15.0 * 0.5 + 0.5);
    sword.strength = 130;  // 130 / 13 = 10 covers the speed
    EXPECT_DOUBLE_EQ(sword.getAttackDuration(), 0.5);
    sword.strength = 39;  // 6 - 3
    // 39 / 13 = 3 leaves speed 3, so 0.6 seconds.
    EXPECT_DOUBLE_EQ(sword.getAttackDuration(), 3 / 15.0 * 0.5 + 0.5);

    // While effect 18 lasts, the attack, the critical charge and the critical pick-up take 1.5
    // times as long (0.5 to 0.75, 1.5 to 2.25); the plain charge and pick-up are unchanged.
    bare.applyEffect(18, 10.0);
    EXPECT_DOUBLE_EQ(bare.getAttackDuration(), 0.75);
    EXPECT_DOUBLE_EQ(bare.getChargeDuration(true), 2.25);
    EXPECT_DOUBLE_EQ(bare.getChargeDuration(false), 1.5);
    EXPECT_DOUBLE_EQ(bare.getPickUpDuration(true), 0.75);
    EXPECT_DOUBLE_EQ(bare.getPickUpDuration(false), 0.5);
    EXPECT_DOUBLE_EQ(bare.getCastFailDelay(), 0.2);
    // After 11 seconds on the manual clock, the 10-second effect is over.
    advance(11.0);
    EXPECT_DOUBLE_EQ(bare.getChargeDuration(true), 1.5);
}

// Spell n is bit (n - 1) % 8 of byte (n - 1) / 8: spells 1 and 9 are bit 0 of bytes 0 and 1, and
// 120 is bit 7 of byte 14.
TEST_F(PlayerSkills, spellsAreBitsOneTo120) {
    Player p;
    p.learnSpell(1);
    p.learnSpell(9);
    p.learnSpell(120);
    EXPECT_EQ(p.spells[0], 0x01);
    EXPECT_EQ(p.spells[1], 0x01);
    EXPECT_EQ(p.spells[14], 0x80);
    EXPECT_TRUE(p.knowsSpell(120));
    EXPECT_EQ(p.knownSpellCount(), 3);
    p.forgetSpell(9);
    EXPECT_FALSE(p.knowsSpell(9));

    uint32_t byteIndex = 9;
    uint8_t mask = 9;
    // 100 gives byte 99 / 8 = 12 and bit 99 % 8 = 3, which is mask 0x08.
    EXPECT_TRUE(Player::spellBit(100, byteIndex, mask));
    EXPECT_EQ(byteIndex, 12u);
    EXPECT_EQ(mask, 0x08);
}

// Each refused id prints one line per call on standard error, spellBit zeroes both outputs, and
// canCast is false.
TEST_F(PlayerSkills, spellIdsOutsideOneTo120AreRefusedOnTheFullValue) {
    Player p;
    // 65537 and 65536 + 112 are out of range only in their full 32 bits; the other ids are out of
    // range either way.
    for (const uint32_t id : {0u, 121u, 65537u, 65536u + 112u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        const std::string line = "sp idx invalid: " + std::to_string(id) + "\n";
        EXPECT_EQ(stderrOf([&] { p.learnSpell(id); }), line);
        EXPECT_EQ(stderrOf([&] { EXPECT_FALSE(p.knowsSpell(id)); }), line);
        EXPECT_EQ(stderrOf([&] { p.forgetSpell(id); }), line);
        uint32_t byteIndex = 7;
        uint8_t mask = 7;
        EXPECT_EQ(stderrOf([&] { EXPECT_FALSE(Player::spellBit(id, byteIndex, mask)); }), line);
        EXPECT_EQ(byteIndex, 0u);
        EXPECT_EQ(mask, 0);
        EXPECT_FALSE(p.canCast(id));
    }
    // 65537 must not reach spell 1 through a 16-bit view of the id.
    EXPECT_EQ(p.spells, (std::array<uint8_t, 15>{}));
}

// With another wand, learning 112 still leaves it unknown and uncounted; only the wielded
// revitalization wand grants it, as the single known spell.
TEST_F(PlayerSkills, spell112IsKnownExactlyWhileARevitalizationWandIsWielded) {
    Player p = wielding(kRevitalizationWand);
    EXPECT_TRUE(p.knowsSpell(112));
    EXPECT_EQ(p.knownSpellCount(), 1);
    Player q = wielding(kMagicWand);
    q.learnSpell(112);
    EXPECT_FALSE(q.knowsSpell(112));
    EXPECT_EQ(q.knownSpellCount(), 0);
}

struct SavingCase {
    int32_t weaponId;  // 0: none
    double saving;
};

// Wands give 0.10 to 0.30, while the plain wand 6001 and the dagger give none.
const SavingCase kSavingCases[] = {{0, 0.0},       {kDagger, 0.0},  {6001, 0.0},
                                   {6002, 0.10},   {6026, 0.10},    {6003, 0.20},
                                   {6008, 0.20},   {6027, 0.20},    {6009, 0.25},
                                   {6004, 0.30}};

class PlayerManaSaving : public PlayerRulesTest, public ::testing::WithParamInterface<SavingCase> {};

TEST_P(PlayerManaSaving, comesFromTheWandAndTheBonusBits) {
    const SavingCase& c = GetParam();
    Player p = c.weaponId == 0 ? Player() : wielding(c.weaponId);
    EXPECT_DOUBLE_EQ(p.getManaSaving(), c.saving);
    // Flags 0xb00b add 0.05 to any saving; 0xb00a, differing only in the lowest bit, adds nothing.
    p.setBonusFlags(0xb00b);
    EXPECT_DOUBLE_EQ(p.getManaSaving(), c.saving + 0.05);
    p.setBonusFlags(0xb00a);
    EXPECT_DOUBLE_EQ(p.getManaSaving(), c.saving);
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerManaSaving, ::testing::ValuesIn(kSavingCases),
                         [](const auto& i) { return "weapon" + std::to_string(i.param.weaponId); });

TEST_F(PlayerSkills, manaCostsAreRoundedUpAfterTheSaving) {
    Player bare;
    EXPECT_EQ(bare.spellManaCost(kHeal), 49);
    Player saving = wielding(6004);  // 30 %: 34.3
    // Rounded up, 34.3 gives 35.
    EXPECT_EQ(saving.spellManaCost(kHeal), 35);
}

// A circle, magic skill, intelligence, level, rain hindrance and bonus flags, with the expected
// chance.
struct ChanceCase {
    const char* name;
    int32_t circle;
    uint8_t magicSkill;
    uint16_t intelligence;
    uint16_t level;
    double hindrance;
    uint32_t bonusFlags;
    double chance;
};

// The chance stays within 0.01 and 1.0, and circles below 1 or above 10 count as 1 and 10. Flags
// 0xb001 add 0.11 in the circle-five case, and NaN or infinite rain gives the floor.
const ChanceCase kChanceCases[] = {
    {"floorAtOnePercent", 1, 0, 10, 10, 0.0, 0, 0.01},
    {"capAtCertainty", 1, 100, 10, 10, 0.0, 0, 1.0},
    {"circleFiveMissingLevels", 5, 50, 60, 30, 0.5, 0, 0.34},
    {"castingBonus", 5, 50, 60, 30, 0.5, 0xb001, 0.45},
    {"circleBelowOneIsOne", -3, 10, 30, 10, 0.0, 0, 0.5},
    {"levelsAboveTheCircle", 2, 20, 20, 50, 0.0, 0, 0.2 * 2.5 + 0.05 + 0.15},
    {"circleAboveTenIsTen", 14, 100, 100, 100, 0.0, 0, 0.4 + 0.5},
    // The rain level is the server's value, unchecked.
    {"rainThatIsNotANumberGivesTheFloor", 1, 100, 10, 10, std::numeric_limits<double>::quiet_NaN(),
     0, 0.01},
    {"endlessRainTimesNoChanceGivesTheFloor", 1, 0, 10, 10, std::numeric_limits<double>::infinity(),
     0, 0.01},
};

class PlayerCastChance : public PlayerRulesTest, public ::testing::WithParamInterface<ChanceCase> {};

TEST_P(PlayerCastChance, followsSkillIntelligenceLevelAndRain) {
    const ChanceCase& c = GetParam();
    Player p;
    // Index 8 holds the magic skill that these cases set.
    p.skills[8] = c.magicSkill;
    p.intelligence = c.intelligence;
    p.level = c.level;
    p.setBonusFlags(c.bonusFlags);
    EXPECT_NEAR(p.castProbability(c.circle, c.hindrance), c.chance, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerCastChance, ::testing::ValuesIn(kChanceCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A special prefix on the wielded wand adds its value x 0.01 to the 0.6 that skill 20 at level 10
// gives.
TEST_F(PlayerSkills, aSpecialWandAddsItsPrefixValue) {
    Weapon wand(kMagicWand);
    wand.setPrefix(static_cast<int32_t>(WeaponPrefix::Special), 10.0f);
    Player p;
    p.bag[0] = wand.clone();
    p.equipment[equipIndex(EquipSlot::Weapon)] = 0;
    p.skills[8] = 20;
    p.level = 10;
    EXPECT_NEAR(p.castProbability(1, 0.0), 0.6 + wand.getPrefixValue() * 0.01, 1e-12);
}

// The pairs fit one circle per 12 points of requirement, rounded up, within 1 to 10: 25 / 12
// rounds up to 3, 108 / 12 is 9, and 109 needs 10.
TEST_F(PlayerSkills, theRequirementPicksTheCircle) {
    Player p;
    p.skills[8] = 40;
    p.intelligence = 80;
    p.level = 60;
    const std::pair<int32_t, int32_t> circles[] = {{0, 1},   {12, 1},  {13, 2},   {24, 2},
                                                   {25, 3},  {108, 9}, {109, 10}, {500, 10}};
    for (const auto& [requirement, circle] : circles) {
        SCOPED_TRACE(requirement);
        EXPECT_DOUBLE_EQ(p.castProbabilityForRequirement(requirement, 0.2),
                         p.castProbability(circle, 0.2));
    }
}

// Armour 4001 in the shield slot and a dagger in slot 1 set up every refusal; each change uncovers
// the next reason: intelligence, MP, shield, then a non-wand weapon.
TEST_F(PlayerSkills, castCheckGivesTheFirstReasonInOrder) {
    const uint16_t minInt = Spell(kHeal).getMinInt();
    Player p;
    p.learnSpell(kHeal);
    p.bag[0] = Armor(4001).clone();
    p.equipment[equipIndex(EquipSlot::Shield)] = 0;
    p.bag[1] = Weapon(kDagger).clone();
    p.equipment[equipIndex(EquipSlot::Weapon)] = 1;
    p.mp = 0;
    EXPECT_EQ(p.castCheck(kHeal), "intelligence not high enough");
    p.intelligence = minInt;
    EXPECT_EQ(p.castCheck(kHeal), "insufficient MP");
    // Exactly the rounded cost is enough MP.
    p.mp = p.spellManaCost(kHeal);
    ASSERT_EQ(p.getMp(), p.spellManaCost(kHeal));
    EXPECT_EQ(p.castCheck(kHeal), "cannot cast with shield equipped (CTRL+U to unequip shield)");
    EXPECT_FALSE(p.canCast(kHeal));
    p.unequipShield();
    EXPECT_EQ(p.castCheck(kHeal), "cannot cast when wielding a weapon");
    EXPECT_FALSE(p.canCast(kHeal));
    // Swapping the bag item under the same equipment index changes the wielded weapon; a magic
    // wand and weapon id 1 both allow the cast.
    p.bag[1] = Weapon(kMagicWand).clone();
    EXPECT_EQ(p.castCheck(kHeal), "");
    EXPECT_TRUE(p.canCast(kHeal));
    p.bag[1] = Weapon(1).clone();
    EXPECT_TRUE(p.canCast(kHeal));

    // Not known, or a spare id: the check has nothing to say, the cast fails.
    p.forgetSpell(kHeal);
    EXPECT_EQ(p.castCheck(kHeal), "");
    EXPECT_FALSE(p.canCast(kHeal));
    p.intelligence = 200;
    p.learnSpell(4);
    EXPECT_FALSE(p.canCast(4));
}

}  // namespace
