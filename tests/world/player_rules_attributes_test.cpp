// Player attributes: the stat budget, effective level and maxima, the
// experience table under every MAX_LEVEL, level changes, hunger,
// reputation, counters and the state comparison.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

#include "player_rules_fixture.h"

namespace {

using PlayerAttributes = PlayerRulesTest;

// A default player starts with 10 free points; the ten increases below take strength from 10 to 20
// and spend all of them, after which a further increase is ignored while decreases still work and
// refund a point.
TEST_F(PlayerAttributes, theStatBudgetLimitsOnlyIncreases) {
    Player p;
    EXPECT_EQ(p.freeStatPoints(), 10u);
    for (int i = 0; i < 10; ++i) {
        p.incStrength();
    }
    EXPECT_EQ(p.strength, 20);
    EXPECT_EQ(p.freeStatPoints(), 0u);
    p.incStrength();
    EXPECT_EQ(p.strength, 20);
    p.setMagic(3);  // lowering needs no free points, and stops at 10
    EXPECT_EQ(p.magic, 10);
    p.decMagic();
    EXPECT_EQ(p.magic, 10);
    p.decStrength();
    EXPECT_EQ(p.strength, 19);
    EXPECT_EQ(p.freeStatPoints(), 1u);

    Player seasoned;
    seasoned.level = 100;
    // At level 100, setting magic to 250 is clamped at 200.
    seasoned.setMagic(250);
    EXPECT_EQ(seasoned.magic, 200);
    seasoned.setCharisma(12);
    seasoned.incVitality();
    seasoned.incDexterity();
    seasoned.incIntelligence();
    // Charisma set to 12, plus one increase each from 10 for the other three, gives 12 + 11 + 11 +
    // 11 = 45.
    EXPECT_EQ(seasoned.charisma + seasoned.vitality + seasoned.dexterity + seasoned.intelligence,
              45);
}

// The cases fit a stat budget of 70 points at level 1 plus 3 per level: a sum of 100 needs 1 +
// (100 - 70) / 3 = 11, and 169 needs 1 + 99 / 3 = 34.
TEST_F(PlayerAttributes, statsAboveTheBudgetRaiseTheEffectiveLevel) {
    Player p;
    EXPECT_EQ(p.minimumLevelForStats(), 1);
    p.strength = 42;  // sum 92
    p.magic = 18;     // sum 100
    EXPECT_EQ(p.minimumLevelForStats(), 11);
    EXPECT_EQ(p.effectiveLevel(), 11);
    // The effective level is the larger of the stored level and the stat minimum, so a stored 30
    // wins over 11.
    p.level = 30;
    EXPECT_EQ(p.effectiveLevel(), 30);

    Player q;
    q.strength = 11;  // sum 68
    EXPECT_EQ(q.minimumLevelForStats(), 1);
    EXPECT_EQ(q.effectiveLevel(), 1);
}

TEST_F(PlayerAttributes, maximaFollowStatsAndEffectiveLevel) {
    Player p;
    EXPECT_EQ(p.getMaxHp(), 99u);
    EXPECT_EQ(p.getMaxMp(), 89u);
    EXPECT_EQ(p.getMaxSp(), 66u);
    p.level = 20;
    p.strength = 51;
    p.vitality = 40;
    p.intelligence = 33;
    p.magic = 25;
    // Stats summing to 169 need level 34, above the stored 20.
    ASSERT_EQ(p.effectiveLevel(), 34);
    // The maxima use the effective level 34: it appears as 68 = 2 x 34 in the HP and MP sums, and
    // as the 34 added to strength in SP.
    EXPECT_EQ(p.getMaxHp(), 575u);  // (25 + 68 + 120) x 2.7 = 575.1
    EXPECT_EQ(p.getMaxMp(), 442u);  // (16 + 68 + 50) x 3.3 = 442.2
    EXPECT_EQ(p.getMaxSp(), 510u);  // 2 x (51 + 34) x 3
    // The weight limit counts the stored level.
    EXPECT_EQ(p.weightLimit(), 5 * 51 + 5 * 20);
}

// One threshold: index n holds the cumulative experience needed to reach level n + 1.
struct TableEntry {
    uint64_t index;
    uint64_t experience;
};

// The gaps grow from 50 to 102, 155 and onward; entry 999 is the cap under MAX_LEVEL 1000, the
// same value maxExperience() returns below.
const TableEntry kTableEntries[] = {
    {0, 0},       {1, 50},      {2, 152},     {3, 307},      {4, 515},
    {5, 778},     {6, 1096},    {7, 1470},    {8, 1901},     {9, 2390},
    {10, 2939},   {11, 3547},   {99, 7861960}, {999, 1197412270785989ULL},
};

class PlayerExperienceTable : public PlayerRulesTest,
                              public ::testing::WithParamInterface<TableEntry> {};

TEST_P(PlayerExperienceTable, holdsTheCumulativeThresholds) {
    EXPECT_EQ(Player::experienceAt(GetParam().index), GetParam().experience);
}

// Each instance is named after its index, such as entry999.
INSTANTIATE_TEST_SUITE_P(Player, PlayerExperienceTable, ::testing::ValuesIn(kTableEntries),
                         [](const auto& i) { return "entry" + std::to_string(i.param.index); });

// addExperience returns the change actually applied and moves the level to the highest threshold
// reached: 49 stays below entry 1 (50), and the next point reaches it and level 2.
TEST_F(PlayerAttributes, experienceMovesTheLevelAlongTheTable) {
    Player p;
    EXPECT_EQ(p.addExperience(49), 49);
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(p.addExperience(1), 1);
    EXPECT_EQ(p.level, 2);

    Player q;
    // 1470 is exactly entry 7, so the level is 8.
    EXPECT_EQ(q.addExperience(1470), 1470);
    EXPECT_EQ(q.level, 8);

    Player r;
    r.level = 3;
    r.experience = 160;
    // From 160 at level 3, losing 10 leaves 150, below the level-3 threshold 152, so the level
    // drops to 2.
    EXPECT_EQ(r.addExperience(-10), -10);
    EXPECT_EQ(r.experience, 150u);
    EXPECT_EQ(r.level, 2);
    // Experience stops at zero, so only -150 of the -200 is applied and reported.
    EXPECT_EQ(r.addExperience(-200), -150);
    EXPECT_EQ(r.experience, 0u);
    EXPECT_EQ(r.level, 1);

    Player s;
    s.setLevel(999);
    const uint64_t before = s.experience;
    // The largest gain saturates at maxExperience() and returns only the part that fit; the
    // smallest gain then removes everything, back to level 1.
    EXPECT_EQ(s.addExperience(std::numeric_limits<int64_t>::max()),
              static_cast<int64_t>(Player::maxExperience() - before));
    EXPECT_EQ(s.level, 1000);
    EXPECT_EQ(s.experience, Player::maxExperience());
    EXPECT_EQ(Player::maxExperience(), 1197412270785989ULL);
    EXPECT_EQ(s.addExperience(std::numeric_limits<int64_t>::min()),
              -static_cast<int64_t>(Player::maxExperience()));
    EXPECT_EQ(s.level, 1);
}

// setLevel clamps to 1..MAX_LEVEL and sets experience to the level's threshold, entry level - 1:
// level 5 gives entry 4, which is 515.
TEST_F(PlayerAttributes, setLevelTakesTheLevelsThreshold) {
    Player p;
    p.setLevel(0);
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(p.experience, 0u);
    p.setLevel(5);
    EXPECT_EQ(p.level, 5);
    EXPECT_EQ(p.experience, 515u);
    p.setLevel(60000);
    EXPECT_EQ(p.level, 1000);
    EXPECT_EQ(p.currentLevelExperience(), Player::maxExperience());
}

// Current and next are entries level - 1 and level, so level 3 gives 152 and 307; past MAX_LEVEL
// the current is 0 and the next is the largest uint64_t.
TEST_F(PlayerAttributes, levelThresholdsFollowTheEffectiveLevel) {
    Player p;
    EXPECT_EQ(p.currentLevelExperience(), 0u);
    EXPECT_EQ(p.nextLevelExperience(), 50u);
    p.level = 3;
    EXPECT_EQ(p.currentLevelExperience(), 152u);
    EXPECT_EQ(p.nextLevelExperience(), 307u);
    p.level = 1001;
    EXPECT_EQ(p.currentLevelExperience(), 0u);
    EXPECT_EQ(p.nextLevelExperience(), std::numeric_limits<uint64_t>::max());
}

// A MAX_LEVEL text and the level Player::maxLevel() reads from it.
struct MaxLevelCase {
    const char* name;
    const char* text;
    uint16_t level;
};

// Non-numeric, zero, negative, empty and above-65535 text all fall back to 1000.
const MaxLevelCase kMaxLevelCases[] = {
    {"letters", "abc", 1000}, {"zero", "0", 1000},        {"tooLarge", "70000", 1000},
    {"negative", "-5", 1000}, {"empty", "", 1000},        {"one", "1", 1},
    {"plain", "250", 250},    {"largest", "65535", 65535},
};

class PlayerMaxLevel : public PlayerRulesTest, public ::testing::WithParamInterface<MaxLevelCase> {};

TEST_P(PlayerMaxLevel, isAnIntegerFromOneTo65535Or1000) {
    ConfigMgr::getInstance()->setValue(ConfigKey::MAX_LEVEL, GetParam().text, false);
    EXPECT_EQ(Player::maxLevel(), GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerMaxLevel, ::testing::ValuesIn(kMaxLevelCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The table built under 1000 grows up to entry 1001. A later MAX_LEVEL of 2000 is accepted as a
// level, yet every lookup past the table returns that last entry, so experience and the next
// threshold stop there. A lower MAX_LEVEL of 500 moves the cap down to entry 499.
TEST_F(PlayerAttributes, aLaterMaxLevelStaysInsideTheBuiltTable) {
    Player::buildExperienceTable();
    const uint64_t last = Player::experienceAt(1001);
    ASSERT_GT(last, Player::experienceAt(1000));

    ConfigMgr::getInstance()->setValue(ConfigKey::MAX_LEVEL, "2000", false);
    EXPECT_EQ(Player::experienceAt(1500), last);
    EXPECT_EQ(Player::maxExperience(), last);
    Player p;
    p.setLevel(2000);
    EXPECT_EQ(p.level, 2000);
    EXPECT_EQ(p.experience, last);
    EXPECT_EQ(p.nextLevelExperience(), last);
    Player q;
    q.addExperience(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(q.level, 2000);
    EXPECT_EQ(q.experience, last);

    ConfigMgr::getInstance()->setValue(ConfigKey::MAX_LEVEL, "500", false);
    EXPECT_EQ(Player::maxExperience(), Player::experienceAt(499));
    Player r;
    r.addExperience(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(r.level, 500);
}

// The table is built once per process, so its size under another MAX_LEVEL
// is checked in a fresh process.
void buildUnder(const char* maxLevel, uint64_t lastIndex) {
    ConfigMgr::getInstance()->setValue(ConfigKey::MAX_LEVEL, maxLevel, false);
    Player::buildExperienceTable();
    // The table has the expected size when entry lastIndex still grows and both one and 5000 steps
    // past it repeat it; the default gives 1001 and MAX_LEVEL 20 gives 21.
    const bool sized = Player::experienceAt(lastIndex) > Player::experienceAt(lastIndex - 1) &&
                       Player::experienceAt(lastIndex + 1) == Player::experienceAt(lastIndex) &&
                       Player::experienceAt(lastIndex + 5000) == Player::experienceAt(lastIndex);
    // The exit code carries the result out of the child process to EXPECT_EXIT.
    std::exit(sized ? 0 : 1);
}

TEST_F(PlayerAttributes, anInvalidMaxLevelBuildsTheDefaultTable) {
    // The threadsafe style re-executes the test binary for each child, so the child starts without
    // a table built by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(buildUnder("70000", 1001), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(buildUnder("abc", 1001), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(buildUnder("20", 21), ::testing::ExitedWithCode(0), "");
}

// Under 65535 the thresholds saturate at the largest uint64_t long before the last level: entry
// 3000 already holds it, while entries 1000 and 1001 still differ.
TEST_F(PlayerAttributes, aVeryLargeMaxLevelSaturatesTheTable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ConfigMgr::getInstance()->setValue(ConfigKey::MAX_LEVEL, "65535", false);
            Player p;
            p.addExperience(std::numeric_limits<int64_t>::max());
            const bool ok = Player::experienceAt(65536) == std::numeric_limits<uint64_t>::max() &&
                            Player::experienceAt(3000) == std::numeric_limits<uint64_t>::max() &&
                            Player::experienceAt(1000) < Player::experienceAt(1001);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PlayerAttributes, hungerStaysWithinZeroToAHundred) {
    Player p;
    // addHunger takes a fraction of 100 and clamps at 100.
    p.addHunger(0.25f);
    EXPECT_EQ(p.hunger, 25);
    EXPECT_FALSE(p.isFull());
    EXPECT_TRUE(p.canEat());
    p.addHunger(2.0f);
    EXPECT_EQ(p.hunger, 100);
    p.addHunger(0.5f);
    EXPECT_EQ(p.hunger, 100);

    p.hunger = 80;
    // Under flags 0x38000 a 0.5 meal removes 65 rather than 50 (80 to 15); without them, 0.1
    // removes 10.
    p.setBonusFlags(0x38000);
    p.eat(0.5f);
    EXPECT_EQ(p.hunger, 15);
    p.setBonusFlags(0);
    p.eat(0.1f);
    EXPECT_EQ(p.hunger, 5);
    EXPECT_TRUE(p.canEat());
    // At 4 the player counts as full and cannot eat, while 5 still allowed eating; a meal then
    // stops at 0.
    p.hunger = 4;
    EXPECT_TRUE(p.isFull());
    EXPECT_FALSE(p.canEat());
    p.eat(0.5f);
    EXPECT_EQ(p.hunger, 0);
}

TEST_F(PlayerAttributes, reputationAndCountersSaturate) {
    Player p;
    // Reputation is clamped to -10000..10000 both by the setter and by the single steps.
    p.setReputation(-20000);
    EXPECT_EQ(p.reputation, -10000);
    p.decReputation();
    EXPECT_EQ(p.getReputation(), -10000);
    p.setReputation(9999);
    p.incReputation();
    p.incReputation();
    EXPECT_EQ(p.reputation, 10000);

    // The tally saturates at 255.
    p.tally = 254;
    p.incTally();
    p.incTally();
    EXPECT_EQ(p.tally, 255);

    p.addCappedPoints(300);
    EXPECT_EQ(p.cappedPoints, 300u);
    p.setBonusFlags(0x38000);
    p.addCappedPoints(300);  // 400 with the food bonus
    EXPECT_EQ(p.cappedPoints, 700u);
    // However large the addition, cappedPoints stops at 1350.
    p.addCappedPoints(std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(p.cappedPoints, 1350u);
}

TEST_F(PlayerAttributes, gainedExperienceCarriesTheBonuses) {
    Player p;
    p.addGainedExperience(100, false);
    EXPECT_EQ(p.gainedExperience, 100u);
    // With flags 0x1010301 and true, a gain of 100 becomes 107.
    p.setBonusFlags(0x1010301);
    p.addGainedExperience(100, true);
    EXPECT_EQ(p.gainedExperience, 207u);

    Armor cape(6001);
    const float value = armorStatValue(static_cast<int32_t>(ArmorStat::Experience), 5);
    cape.setStat(static_cast<int32_t>(ArmorStat::Experience), value);
    put(p, 0, cape);
    ASSERT_TRUE(p.equip(0));
    // The cape's experience stat enters as value x 0.01 on top of a factor of 1.0, and the gained
    // product is truncated to whole points.
    EXPECT_DOUBLE_EQ(p.getExperienceBonus(), value * 0.01);
    // Flags are cleared, so only the cape's bonus counts in the next gain.
    p.setBonusFlags(0);
    p.addGainedExperience(1000, true);
    EXPECT_EQ(p.gainedExperience, 207u + static_cast<uint64_t>((value * 0.01 + 1.0) * 1000.0));
}

TEST_F(PlayerAttributes, namesAndGuilds) {
    Player p("Torvald");
    // isNamed needs the whole name: a prefix or a longer name fails.
    EXPECT_TRUE(p.isNamed("Torvald"));
    EXPECT_FALSE(p.isNamed("Torv"));
    EXPECT_FALSE(p.isNamed("Torvalds"));
    EXPECT_EQ(p.getName(), "Torvald");
    p.setGuild("Lanterns");
    p.isGuildMaster = true;
    EXPECT_EQ(p.getGuildName(), "Lanterns");
    // Leaving the guild clears both the name and the master flag.
    p.leaveGuild();
    EXPECT_EQ(p.getGuildName(), "");
    EXPECT_FALSE(p.isGuildMaster);
    EXPECT_FALSE(p.hasCorpseFlag());
    // Admin invisibility also counts as plain invisibility.
    p.adminInvisible = true;
    EXPECT_TRUE(p.isInvisible());
    EXPECT_TRUE(p.isAdminInvisible());
}

TEST_F(PlayerAttributes, equalsComparesStateButNotTalliesTimersOrHandles) {
    Player a("Mira");
    Player b("Mira");
    EXPECT_TRUE(a.equals(b));
    // The tally and both timers are left out of the comparison.
    b.tally = 9;
    b.hourTimer.setSeconds(5.0);
    b.minutesTimer.setSeconds(100.0);
    EXPECT_TRUE(a.equals(b));

    // The light and unlimited SP count as equal within two whole seconds.
    a.lightEnd = a.effectClock.getSeconds() + 40.5;
    // A gap of 2.4 seconds still compares equal; 2.5 does not.
    b.lightEnd = b.effectClock.getSeconds() + 42.9;
    EXPECT_TRUE(a.equals(b));
    b.lightEnd = b.effectClock.getSeconds() + 43.0;
    EXPECT_FALSE(a.equals(b));
    b.lightEnd = a.lightEnd;
    // An unlimited SP end already 100 seconds past, on one side only, still compares equal.
    a.unlimitedSpEnd = a.effectClock.getSeconds() - 100.0;
    EXPECT_TRUE(a.equals(b));

    // Each change alone, made on a fresh player, must make equals false in both directions.
    const std::function<void(Player&)> changes[] = {
        [](Player& p) { p.hairColour = 3; },
        [](Player& p) { p.recordText = "x"; },
        [](Player& p) { p.questsPendingComplete[99] = 1; },
        [](Player& p) { p.dailyQuestDay = 4; },
        [](Player& p) { p.skillExperience[26] = 1; },
        [](Player& p) { p.gainedExperience = 1; },
        [](Player& p) { p.equipment[7] = 3; },
        [](Player& p) { p.hostile = true; },
        [](Player& p) { p.bag[49] = Item(165).clone(); },
        [](Player& p) { p.addToWarehouse(Item(165)); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        Player c("Mira");
        changes[i](c);
        EXPECT_FALSE(c.equals(Player("Mira")));
        EXPECT_FALSE(Player("Mira").equals(c));
    }
}

}  // namespace
