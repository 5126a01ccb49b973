// A player's timed abilities on a manual clock: the special skill with its
// cooldown (through activation, use, cancellation, death and the cooldown's
// end), the light, unlimited SP and the one-hour countdown.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "entity_test_support.h"
#include "player_look_support.h"
#include "world/player.h"

namespace {

// Time moves only through advance(), so every reading below follows from exact second counts.
class PlayerTimed : public EntityTest {};

// seconds is the grant passed to activateSpecialSkill, and after is the clock time that then
// passes. The remaining fields are the expected readings.
struct SkillCase {
    const char* name;
    uint32_t seconds;
    double after;
    int32_t timeLeft;
    int32_t cooldown;
    bool canUse;
};

class SpecialSkillClock : public PlayerTimed, public ::testing::WithParamInterface<SkillCase> {};

// The shield 4010 gives the player a special item. Without one, canUseSpecialSkill stays false
// even at zero cooldown.
TEST_P(SpecialSkillClock, countsTheActiveSecondsAndTheCooldownAfterThem) {
    const SkillCase& c = GetParam();
    Player p;
    wearArmor(p, EquipSlot::Shield, 4010);
    p.activateSpecialSkill(c.seconds);
    advance(c.after);
    EXPECT_EQ(p.specialSkillTimeLeft(), c.timeLeft);
    EXPECT_EQ(p.specialSkillCooldown(), c.cooldown);
    EXPECT_EQ(p.canUseSpecialSkill(), c.canUse);
}

const SkillCase kSkillClock[] = {
    {"justActivated", 60, 0.0, 60, 1860, false},
    {"tenSecondsLeft", 60, 50.0, 10, 1810, false},
    {"partOfASecondLeft", 60, 59.6, 0, 1800, false},
    {"coolingDown", 60, 61.0, 0, 1799, false},
    {"underASecondOfCooldown", 60, 1859.5, 0, 0, true},
    {"readyAgain", 60, 1860.0, 0, 0, true},
    {"longAfter", 60, 90000.0, 0, 0, true},
    // The active seconds are a byte: a longer grant is held at 255.
    {"longerThanAByte", 300, 0.0, 255, 2055, false},
};
INSTANTIATE_TEST_SUITE_P(World, SpecialSkillClock, ::testing::ValuesIn(kSkillClock),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PlayerTimed, aNewPlayerIsReadyButNeedsASpecialItem) {
    Player p;
    // A fresh player is off cooldown, yet with no special item useSpecialSkill leaves the seconds
    // at 0.
    EXPECT_EQ(p.specialSkillCooldown(), 0);
    EXPECT_EQ(p.specialSkillTimeLeft(), 0);
    EXPECT_FALSE(p.canUseSpecialSkill());
    p.useSpecialSkill();
    EXPECT_EQ(p.specialSkillSeconds, 0);
    wield(p, 1039);
    EXPECT_TRUE(p.canUseSpecialSkill());
}

TEST_F(PlayerTimed, useTakesTheSecondsOfTheFirstSpecialItemOnlyWhenReady) {
    Player p;
    wield(p, 1039);  // 45 seconds
    advance(10.0);
    // Use happens ten seconds in, so the cooldown starts then at 45 + 1800 = 1845. Five seconds
    // later it reads 1840, with 40 active seconds left.
    p.useSpecialSkill();
    EXPECT_EQ(p.specialSkillSeconds, 45);
    EXPECT_EQ(p.specialSkillTimeLeft(), 45);
    advance(5.0);
    p.useSpecialSkill();  // cooling down: nothing changes
    EXPECT_EQ(p.specialSkillTimeLeft(), 40);
    EXPECT_EQ(p.specialSkillCooldown(), 1840);
}

TEST_F(PlayerTimed, cancellingAnActiveSkillStartsTheWholeCooldownNow) {
    Player p;
    wearArmor(p, EquipSlot::Chest, 18);
    p.activateSpecialSkill(60);
    ASSERT_TRUE(p.model.hasEntityEffect());
    advance(20.0);
    // Cancelling 20 seconds in restarts the full 1800 from that moment, rather than keeping the
    // 1840 left since activation. It also removes the model's entity effect.
    p.cancelSpecialSkill();
    EXPECT_EQ(p.specialSkillSeconds, 0);
    EXPECT_EQ(p.specialSkillTimeLeft(), 0);
    EXPECT_EQ(p.specialSkillCooldown(), 1800);
    EXPECT_FALSE(p.model.hasEntityEffect());

    // Once the skill is over, cancelling changes nothing.
    advance(100.0);
    p.cancelSpecialSkill();
    // 100 seconds on, 1800 - 100 = 1700 shows the second cancel did not restart the cooldown.
    EXPECT_EQ(p.specialSkillCooldown(), 1700);
    p.endSpecialSkillCooldown();
    EXPECT_EQ(p.specialSkillCooldown(), 0);
    EXPECT_TRUE(p.canUseSpecialSkill());
}

struct DeathCase {
    const char* name;
    double sinceActivation;
    int32_t cooldownAfterDeath;
    bool endsTheSkill;
};

class DeathAndSkill : public PlayerTimed, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(DeathAndSkill, dyingEndsOnlyAnActiveSkill) {
    const DeathCase& c = GetParam();
    Player p;
    wield(p, 1038);
    p.activateSpecialSkill(60);
    advance(c.sinceActivation);
    p.die(40);
    EXPECT_TRUE(p.isDead());
    EXPECT_EQ(p.specialSkillTimeLeft(), 0);
    EXPECT_EQ(p.specialSkillCooldown(), c.cooldownAfterDeath);
    if (c.endsTheSkill) {
        EXPECT_FALSE(p.model.hasEntityEffect());
    }
}

// whileActive: death 30 seconds in acts like a cancel, giving a fresh 1800. whileCoolingDown: 1860
// from activation minus 100 leaves 1760 untouched. whenReady: 2000 is past 1860, so the cooldown
// stays 0.
const DeathCase kDeaths[] = {
    {"whileActive", 30.0, 1800, true},
    {"whileCoolingDown", 100.0, 1760, false},
    {"whenReady", 2000.0, 0, false},
};
INSTANTIATE_TEST_SUITE_P(World, DeathAndSkill, ::testing::ValuesIn(kDeaths),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PlayerTimed, aShorterLightNeverCutsARunningOneAndZeroEndsIt) {
    Player p;
    EXPECT_EQ(p.lightTimeLeft(), 0u);
    p.setLightTime(100.0);
    EXPECT_EQ(p.lightTimeLeft(), 100u);
    p.setLightTime(30.0);
    EXPECT_EQ(p.lightTimeLeft(), 100u);
    advance(0.4);
    // After 0.4 seconds, 99.6 remain and read as 99. A longer time then replaces the running one.
    EXPECT_EQ(p.lightTimeLeft(), 99u);
    p.setLightTime(150.0);
    EXPECT_EQ(p.lightTimeLeft(), 150u);
    // The light status effect reaches the player's light.
    p.applyEffect(28, 300.0);
    EXPECT_EQ(p.lightTimeLeft(), 300u);
    // Zero is the one shorter value that takes effect, ending the light at once.
    p.setLightTime(0.0);
    EXPECT_EQ(p.lightTimeLeft(), 0u);
    p.setLightTime(20.0);
    // A 20-second light reads 0 exactly 20 seconds later.
    advance(20.0);
    EXPECT_EQ(p.lightTimeLeft(), 0u);
}

// The seconds come from the server as 32-bit floats, infinite ones too.
TEST_F(PlayerTimed, aLightOrUnlimitedSpBeyondSixtyFourBitsOfSecondsLastsTheLongestItCan) {
    Player p;
    // 3.0e38 seconds is far beyond the largest uint64_t (about 1.8e19), so the reading saturates
    // at its maximum. The later 30 seconds is shorter and leaves it in place.
    p.applyEffect(28, 3.0e38);
    EXPECT_EQ(p.lightTimeLeft(), std::numeric_limits<uint64_t>::max());
    p.setLightTime(30.0);
    EXPECT_EQ(p.lightTimeLeft(), std::numeric_limits<uint64_t>::max());
    p.setUnlimitedSpTime(std::numeric_limits<double>::infinity());
    EXPECT_EQ(p.unlimitedSpTimeLeft(), std::numeric_limits<uint64_t>::max());
}

TEST_F(PlayerTimed, unlimitedSpSpendsNothingUntilItsEnd) {
    Player p;
    p.setSp(60);
    p.spendSp(10);
    EXPECT_EQ(p.sp, 50u);
    p.setUnlimitedSpTime(60.0);
    EXPECT_EQ(p.unlimitedSpTimeLeft(), 60u);
    // While SP is unlimited, spendSp leaves the SP at 50 and returns it, instead of subtracting.
    EXPECT_EQ(p.spendSp(25), 50u);
    EXPECT_EQ(p.sp, 50u);
    advance(30.5);
    // 30.5 seconds in, 29.5 remain and read as 29.
    EXPECT_EQ(p.unlimitedSpTimeLeft(), 29u);
    p.spendSp(25);
    EXPECT_EQ(p.sp, 50u);
    advance(29.5);
    // Exactly 60 seconds have passed, so the unlimited time reads 0 and spending subtracts again:
    // 50 - 25 = 25.
    EXPECT_EQ(p.unlimitedSpTimeLeft(), 0u);
    EXPECT_EQ(p.spendSp(25), 25u);
}

TEST_F(PlayerTimed, theHourCountsDownFromItsRestart) {
    Player p;
    // The hour reads 0 until hourTimer is restarted.
    EXPECT_EQ(p.oneHourTimeLeft(), 0);
    p.hourTimer.restart();
    EXPECT_EQ(p.oneHourTimeLeft(), 3600);
    advance(1000.4);
    // 3600 - 1000.4 = 2599.6, which reads as 2599.
    EXPECT_EQ(p.oneHourTimeLeft(), 2599);
    advance(2599.6);
    // The two advances add up to exactly 3600 seconds.
    EXPECT_EQ(p.oneHourTimeLeft(), 0);
}

}  // namespace
