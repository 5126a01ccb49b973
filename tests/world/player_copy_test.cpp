// Player copies: the copy constructor, assignment and copyState take the
// same game state, clone every item, re-base the timers on the copy's own
// clocks and bring back running protections with their ground visuals.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>

#include "player_rules_fixture.h"
#include "scene/ground_image_effects.h"
#include "world/gold.h"

namespace {

using PlayerCopy = PlayerRulesTest;

// A player with something in every kind of field.
Player sampleSource() {
    Player p("Aldra");
    p.gender = 1;
    p.hairStyle = 4;
    p.reputation = -35;
    p.guildName = "Lanterns";
    p.recordText = "notes";
    p.partyId = 9;
    p.setLevel(12);
    p.strength = 40;
    p.skills[2] = 77;
    p.spells[3] = 0x21;
    p.activeQuests[1] = 17;
    p.questProgress[1] = 3;
    p.questsCompleted[2] = 0x80;
    p.town = 1;
    p.hp = 50;
    p.bag[0] = Weapon(1004).clone();
    p.bag[7] = Gold(1234).clone();
    // The weapon slot points at bag index 0, so a copy must aim its own weapon slot at its own
    // cloned bag[0], as checked below.
    p.equipment[equipIndex(EquipSlot::Weapon)] = 0;
    p.addToWarehouse(Armor(10));
    return p;
}

TEST_F(PlayerCopy, aCopyHoldsTheSameStateWithItsOwnItems) {
    const Player source = sampleSource();
    const Player copy(source);
    EXPECT_TRUE(copy.equals(source));
    // The copy gets a fresh pickId while equals still holds, so equals leaves pickId out; distinct
    // item pointers show every item is cloned.
    EXPECT_NE(copy.pickId, source.pickId);
    EXPECT_NE(copy.bag[0].get(), source.bag[0].get());
    EXPECT_NE(copy.warehouse[0].get(), source.warehouse[0].get());
    EXPECT_EQ(copy.wieldedWeapon(), copy.bag[0].get());

    Player assigned;
    assigned.bag[3] = Weapon(2).clone();
    assigned.addToWarehouse(Gold(5));
    // Assignment replaces rather than merges: the target's weapon in bag[3] goes, and its gold is
    // not kept beside the source's one warehouse armour.
    assigned = source;
    EXPECT_TRUE(assigned.equals(source));
    EXPECT_EQ(assigned.bag[3], nullptr);
    EXPECT_EQ(assigned.warehouseCount(), 1u);

    Player changed = source;
    // Only the copy's gold stack changes, so equals compares item contents and the source's stack
    // stays as it was.
    changed.bag[7]->setCount(1);
    EXPECT_FALSE(changed.equals(source));
}

// A record can carry any facing bits; a NaN facing still equals its copy,
// and another NaN does not.
TEST_F(PlayerCopy, aNanFacingEqualsItsCopyByItsBits) {
    Player source = sampleSource();
    // Both patterns are NaNs, which never compare equal with ==, so equals holding here and
    // failing for the other NaN means facing is compared by its bits.
    source.facing = std::bit_cast<float>(0xFFFF0000u);
    const Player copy(source);
    EXPECT_TRUE(copy.equals(source));
    Player other(source);
    other.facing = std::bit_cast<float>(0x7FC00000u);
    EXPECT_FALSE(other.equals(source));
}

TEST_F(PlayerCopy, theCopyKeepsAHundredWarehouseItemsAndTheSourceItsOwn) {
    auto source = std::make_unique<Player>();
    // Gold amounts run 1 to 120, so index i holds amount i + 1; the unchecked add goes past the
    // limit of 100.
    for (uint64_t i = 0; i < 120; ++i) {
        source->addToWarehouseUnchecked(Gold(i + 1));
    }
    auto copy = std::make_unique<Player>(*source);
    ASSERT_EQ(copy->warehouseCount(), 100u);
    EXPECT_EQ(dynamic_cast<Gold*>(copy->getWarehouseItem(99))->getAmount(), 100u);
    // Destroying the copy first shows its items are its own: the source still reads all 120
    // entries.
    copy.reset();
    ASSERT_EQ(source->warehouseCount(), 120u);
    EXPECT_EQ(dynamic_cast<Gold*>(source->getWarehouseItem(119))->getAmount(), 120u);
}

TEST_F(PlayerCopy, timersAreRebasedToTheWholeSecondsLeft) {
    Player source;
    advance(500.0);
    source.hourTimer.setSeconds(1000.4);
    source.specialSkillSeconds = 60;
    source.specialSkillTimer.setSeconds(47.3);  // 12.7 s of the skill left
    source.lightEnd = source.effectClock.getSeconds() + 90.9;
    source.unlimitedSpEnd = source.effectClock.getSeconds() + 30.5;
    source.minutesTimer.setSeconds(754.0);

    // The hour timer at 1000.4 has 2599.6 s left, kept as 2599 whole seconds, so it restarts at
    // 1001; 12.7 s of skill become 12 with the timer at 0; 90.9 and 30.5 s become 90 and 30.
    const Player copy(source);
    const double now = copy.effectClock.getSeconds();
    EXPECT_EQ(copy.specialSkillSeconds, 12);
    EXPECT_DOUBLE_EQ(copy.specialSkillTimer.getSeconds(), 0.0);
    EXPECT_DOUBLE_EQ(copy.hourTimer.getSeconds(), 1001.0);
    EXPECT_DOUBLE_EQ(copy.lightEnd - now, 90.0);
    EXPECT_DOUBLE_EQ(copy.unlimitedSpEnd - now, 30.0);
    EXPECT_DOUBLE_EQ(copy.minutesTimer.getSeconds(), 754.0);
}

TEST_F(PlayerCopy, aRunOutSkillLeavesOnlyItsCooldown) {
    Player source;
    source.specialSkillSeconds = 10;
    source.specialSkillTimer.setSeconds(100.0);  // 1710 s of cooldown left
    source.hourTimer.setSeconds(4000.0);
    source.lightEnd = source.effectClock.getSeconds() - 5.0;

    // The 10 s skill ended 90 s ago, so the copy keeps no skill time and a timer at 90 counting
    // the cooldown; the hour timer is capped at 3600 and a past light ends now.
    Player copy(source);
    EXPECT_EQ(copy.specialSkillSeconds, 0);
    EXPECT_DOUBLE_EQ(copy.specialSkillTimer.getSeconds(), 90.0);
    EXPECT_DOUBLE_EQ(copy.hourTimer.getSeconds(), 3600.0);
    EXPECT_DOUBLE_EQ(copy.lightEnd, copy.effectClock.getSeconds());

    source.specialSkillTimer.setSeconds(2000.0);
    // Since the skill ended, 1990 s have passed; that is capped at 1800 by assignment just as by
    // the copy constructor.
    copy = source;
    EXPECT_DOUBLE_EQ(copy.specialSkillTimer.getSeconds(), 1800.0);
}

TEST_F(PlayerCopy, aRunningProtectionComesBackWithItsVisual) {
    Player source;
    advance(100.0);
    source.applyEffect(8, 20.0);
    source.protectionValue = 7;
    source.applyEffect(2, 15.0);

    const Player copy(source);
    const double now = copy.effectClock.getSeconds();
    EXPECT_EQ(copy.getProtectionKind(), 8u);
    EXPECT_DOUBLE_EQ(copy.protectionEnd - now, 20.0);
    EXPECT_EQ(copy.protectionValue, 7);
    EXPECT_NE(dynamic_cast<DefenseShieldGroundEffect*>(copy.model.getGroundEffect()), nullptr);
    EXPECT_TRUE(copy.isPoisoned());
    EXPECT_DOUBLE_EQ(copy.poisonEnd - now, 15.0);
    EXPECT_NE(copy.model.getPoisonedEffect(), nullptr);
}

TEST_F(PlayerCopy, onlyTheFiveProtectionKindsAreRestored) {
    Player source;
    // A kind that is not restored is reset to 0, and no ground visual is made, even with time
    // left.
    source.protectionKind = 23;
    source.protectionEnd = source.effectClock.getSeconds() + 20.0;
    const Player copy(source);
    EXPECT_EQ(copy.protectionKind, 0u);
    EXPECT_EQ(copy.getProtectionKind(), 0u);
    EXPECT_EQ(copy.model.getGroundEffect(), nullptr);

    Player ended;
    // The 2 s protection has ended after 3 s, so neither kind nor visual comes back.
    ended.applyEffect(5, 2.0);
    advance(3.0);
    const Player late(ended);
    EXPECT_EQ(late.getProtectionKind(), 0u);
    EXPECT_EQ(late.model.getGroundEffect(), nullptr);
}

TEST_F(PlayerCopy, copyStateKeepsTheTargetsHandlesAndPickId) {
    const Player source = sampleSource();
    Player target("Old");
    const uint32_t pickId = target.pickId;
    const int32_t modelObject = target.model.getObjectId();
    // copyState takes the game state, name included, but the target keeps its own pickId and model
    // object.
    target.copyState(source);
    EXPECT_TRUE(target.equals(source));
    EXPECT_EQ(target.pickId, pickId);
    EXPECT_EQ(target.model.getObjectId(), modelObject);
    EXPECT_EQ(target.name, "Aldra");
}

TEST_F(PlayerCopy, selfAssignmentChangesNothing) {
    Player p = sampleSource();
    Player& alias = p;
    // Assigning or copying state from an alias of itself must neither clear nor duplicate items:
    // the warehouse still holds one armour.
    p = alias;
    p.copyState(alias);
    EXPECT_TRUE(p.equals(sampleSource()));
    EXPECT_EQ(p.warehouseCount(), 1u);
}

}  // namespace
