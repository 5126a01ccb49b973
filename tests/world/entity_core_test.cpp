// The entity base: vitals, status effects with their end times and ground
// visuals, protection queries, side names and copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "entity_test_support.h"
#include "scene/ground_image_effects.h"
#include "world/npc.h"

namespace {

// Largest uint32, used to show that gains and spending saturate rather than wrap.
constexpr uint32_t kHuge = std::numeric_limits<uint32_t>::max();

using EntityCore = EntityTest;

TEST_F(EntityCore, aNewEntityHasDefaultVitalsAndShowsNoDamageNumber) {
    Npc npc;
    // A default Npc starts at its maxima of 27 HP, 33 MP and 30 SP, which the clamping cases below
    // rely on.
    EXPECT_EQ(npc.getHp(), 27u);
    EXPECT_EQ(npc.getMp(), 33u);
    EXPECT_EQ(npc.getSp(), 30u);
    EXPECT_EQ(npc.name, "unknown");
    // The damage timer starts at 3 seconds, so a new entity shows no damage number.
    EXPECT_DOUBLE_EQ(npc.damageTimer.getSeconds(), 3.0);
    EXPECT_FALSE(npc.damageNumberLabel().visible);
    // The model's object id is the pick id, and the draw handle points at the entity's own model.
    EXPECT_EQ(npc.model.getObjectId(), static_cast<int32_t>(npc.pickId));
    EXPECT_EQ(npc.drawHandle, &npc.model);
}

TEST_F(EntityCore, gainsStopAtTheMaximumAndAreRefusedForCorpses) {
    Npc npc;
    npc.setMaxHp(12);
    npc.hp = 5;
    // A gain returns what was actually added: 5 + 10 stops at the maximum 12, so 7 is added.
    EXPECT_EQ(npc.healHp(10), 7u);
    EXPECT_EQ(npc.hp, 12u);
    npc.hp = 5;
    EXPECT_EQ(npc.healHp(3), 3u);
    EXPECT_EQ(npc.hp, 8u);

    // A huge amount from a message cannot wrap the sum.
    npc.mp = 10;
    // 10 + kHuge stops at 33, adding 23; 29 + (kHuge − 5) stops at 30, adding 1.
    EXPECT_EQ(npc.addMp(kHuge), 23u);
    EXPECT_EQ(npc.mp, 33u);
    npc.sp = 29;
    EXPECT_EQ(npc.addSp(kHuge - 5), 1u);
    EXPECT_EQ(npc.sp, 30u);

    // A pretended corpse refuses healing. At 0 HP, healing and MP gains are refused too, each
    // returning 0.
    npc.setPretendingCorpse(true);
    npc.hp = 5;
    EXPECT_EQ(npc.healHp(3), 0u);
    EXPECT_EQ(npc.hp, 5u);
    npc.setPretendingCorpse(false);
    npc.setHp(0);
    npc.mp = 1;
    EXPECT_EQ(npc.addMp(5), 0u);
    EXPECT_EQ(npc.mp, 1u);
    EXPECT_EQ(npc.healHp(5), 0u);
}

TEST_F(EntityCore, spendingStopsAtZeroAndSettersStopAtTheMaximum) {
    Npc npc;
    npc.mp = 5;
    // Spending returns what remains: 5 − 5 is 0 and 6 − 5 is 1, and spending more than is held
    // stops at 0.
    EXPECT_EQ(npc.spendMp(5), 0u);
    npc.mp = 6;
    EXPECT_EQ(npc.spendMp(5), 1u);
    npc.sp = 3;
    EXPECT_EQ(npc.spendSp(kHuge), 0u);
    // Setters clamp to the maximum, and getHp clamps a stored value above it too.
    npc.setHp(1000);
    EXPECT_EQ(npc.hp, 27u);
    npc.setMp(1000);
    EXPECT_EQ(npc.mp, 33u);
    npc.setSp(1000);
    EXPECT_EQ(npc.sp, 30u);
    npc.hp = 100;  // stored above the maximum by a record
    EXPECT_EQ(npc.getHp(), 27u);
}

TEST_F(EntityCore, aKillingBlowClearsEveryEffectAndBothVisuals) {
    Npc npc;
    npc.applyEffect(2, 10);
    npc.applyEffect(8, 10);
    npc.applyEffect(18, 10);
    npc.applyEffect(15, 10);
    npc.setPretendingCorpse(true);
    ASSERT_NE(npc.model.getGroundEffect(), nullptr);
    ASSERT_NE(npc.model.getPoisonedEffect(), nullptr);
    // A blow of the full 27 HP kills. Death resets the protection kind and the poison, frozen and
    // invisible end times, ends the pretence and removes both visuals.
    npc.takeDamage(27);
    EXPECT_EQ(npc.hp, 0u);
    EXPECT_EQ(npc.protectionKind, 0u);
    EXPECT_EQ(npc.poisonEnd, 0.0);
    EXPECT_EQ(npc.frozenEnd, 0.0);
    EXPECT_EQ(npc.invisibleEnd, 0.0);
    EXPECT_FALSE(npc.pretendingCorpse);
    EXPECT_EQ(npc.model.getGroundEffect(), nullptr);
    EXPECT_EQ(npc.model.getPoisonedEffect(), nullptr);
}

TEST_F(EntityCore, rocksAndFishingSpotsTakeNoDamage) {
    // Types 65 and 68 keep their HP after any blow.
    for (const uint16_t type : {65, 68}) {
        std::unique_ptr<Npc> npc(createNpc(type));
        npc->takeDamage(100);
        EXPECT_EQ(npc->hp, 27u) << type;
    }
}

struct WrongIdCase {
    const char* name;
    EffectId id;
    const char* line;
};

class WrongEffect : public EntityTest, public ::testing::WithParamInterface<WrongIdCase> {};

// Ids 0 and 29 fall outside the accepted range, so one line names the id, and the entity gets no
// protection and no poison.
TEST_P(WrongEffect, printsTheIdAndChangesNothing) {
    Npc npc;
    testing::internal::CaptureStderr();
    npc.applyEffect(GetParam().id, 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), GetParam().line);
    EXPECT_EQ(npc.getProtectionKind(), 0u);
    EXPECT_FALSE(npc.isPoisoned());
}

constexpr WrongIdCase kWrongIds[] = {
    {"zero", 0, "error: wrong eff 0\n"},
    {"twentyNine", 29, "error: wrong eff 29\n"},
};
INSTANTIATE_TEST_SUITE_P(World, WrongEffect, ::testing::ValuesIn(kWrongIds),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(EntityCore, acceptedIdsWithoutMeaningChangeNothing) {
    LightRecordingNpc npc;
    // These ids are accepted without an error line, yet they leave every end time at 0 and add no
    // light.
    for (const EffectId id : {1u, 4u, 17u, 25u, 27u}) {
        testing::internal::CaptureStderr();
        npc.applyEffect(id, 5);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << id;
    }
    for (const double* end : {&npc.poisonEnd, &npc.protectionEnd, &npc.illusionEnd,
                              &npc.pulseEnd, &npc.heldEnd, &npc.frozenEnd, &npc.invisibleEnd}) {
        EXPECT_EQ(*end, 0.0);
    }
    EXPECT_TRUE(npc.lights.empty());
    // Id 28 adds a light whose value is the given duration.
    npc.applyEffect(28, 7);
    EXPECT_EQ(npc.lights, std::vector<double>{7.0});
}

TEST_F(EntityCore, heldAndParalysedExcludeEachOther) {
    Npc npc;
    // Id 11 holds; id 12 paralyses and ends the hold.
    npc.applyEffect(11, 3);
    EXPECT_TRUE(npc.isHeld());
    npc.applyEffect(12, 3);
    EXPECT_FALSE(npc.isHeld());
    EXPECT_TRUE(npc.isParalyzed());
    // Paralysis for 3 seconds still holds at 2.9 and ends at exactly 3.0.
    advance(2.9);
    EXPECT_TRUE(npc.isParalyzed());
    advance(0.1);
    EXPECT_FALSE(npc.isParalyzed());
    npc.applyEffect(11, 3);
    npc.applyEffect(13, 0);
    EXPECT_FALSE(npc.isHeld());
}

TEST_F(EntityCore, aNewProtectionReplacesTheOldWithItsOwnVisual) {
    Npc npc;
    npc.protectionValue = 40;
    // The defense shield takes the shield value set before it and shows its own ground visual.
    npc.applyEffect(8, 10);
    EXPECT_TRUE(npc.hasDefenseShield());
    EXPECT_EQ(npc.getDefenseShieldValue(), 40);
    EXPECT_NE(dynamic_cast<DefenseShieldGroundEffect*>(npc.model.getGroundEffect()), nullptr);
    // Id 10 replaces the shield with arrow protection. Its visual replaces the old one, and the
    // shield value reads 0.
    npc.applyEffect(10, 10);
    EXPECT_FALSE(npc.hasDefenseShield());
    EXPECT_TRUE(npc.hasProtectionFromArrows());
    EXPECT_EQ(npc.getDefenseShieldValue(), 0);
    EXPECT_NE(dynamic_cast<ProtectionFromArrowGroundEffect*>(npc.model.getGroundEffect()), nullptr);
    advance(10);
    EXPECT_EQ(npc.getProtectionKind(), 0u);
    EXPECT_FALSE(npc.hasProtectionFromArrows());
}

TEST_F(EntityCore, aProtectionForNoTimeIsStoredButInactiveWithoutVisual) {
    Npc npc;
    npc.applyEffect(9, 5);
    // A zero duration still stores kind 5 over the previous one. But it is not active:
    // getProtectionKind reads 0 and no visual remains.
    npc.applyEffect(5, 0);
    EXPECT_EQ(npc.protectionKind, 5u);
    EXPECT_FALSE(npc.hasProtectionFromMagic());
    EXPECT_EQ(npc.getProtectionKind(), 0u);
    EXPECT_EQ(npc.model.getGroundEffect(), nullptr);
}

TEST_F(EntityCore, dispelKeepsInvisibilityAndPutsOutTheLight) {
    LightRecordingNpc npc;
    npc.applyEffect(15, 20);
    npc.applyEffect(18, 20);
    npc.applyEffect(2, 20);
    npc.applyEffect(6, 20);
    npc.applyEffect(7, 20);
    // Id 23 clears frozen, poison, magic protection and pulse tint with their visuals. It keeps
    // invisibility and sets the light to 0.
    npc.applyEffect(23, 0);
    EXPECT_TRUE(npc.isInvisible());
    EXPECT_FALSE(npc.isFrozen());
    EXPECT_FALSE(npc.isPoisoned());
    EXPECT_FALSE(npc.hasAbsoluteMagicProtection());
    EXPECT_FALSE(npc.hasPulseTint());
    EXPECT_EQ(npc.lights, std::vector<double>{0.0});
    EXPECT_EQ(npc.model.getGroundEffect(), nullptr);
    EXPECT_EQ(npc.model.getPoisonedEffect(), nullptr);
}

TEST_F(EntityCore, curingAnExpiredPoisonChangesNothing) {
    Npc npc;
    npc.applyEffect(2, 1);
    advance(2);
    const double end = npc.poisonEnd;
    TimedEffect* visual = npc.model.getPoisonedEffect();
    // The poison has already expired, so id 3 leaves its end time and visual as they were; an
    // active poison is cured and its visual removed.
    npc.applyEffect(3, 0);
    EXPECT_EQ(npc.poisonEnd, end);
    EXPECT_EQ(npc.model.getPoisonedEffect(), visual);

    npc.applyEffect(2, 5);
    npc.applyEffect(3, 0);
    EXPECT_FALSE(npc.isPoisoned());
    EXPECT_EQ(npc.model.getPoisonedEffect(), nullptr);
}

TEST_F(EntityCore, pretendingEndsInvisibilityAndInvisibilityEndsOnce) {
    Npc npc;
    npc.applyEffect(15, 2);
    // consumeInvisibleEnd is true only on the first call after the time runs out, and false before
    // and after.
    EXPECT_FALSE(npc.consumeInvisibleEnd());
    advance(2);
    EXPECT_TRUE(npc.consumeInvisibleEnd());
    EXPECT_FALSE(npc.consumeInvisibleEnd());

    npc.applyEffect(15, 10);
    // Starting to pretend a corpse ends invisibility at once.
    npc.setPretendingCorpse(true);
    EXPECT_FALSE(npc.isInvisible());
}

struct SideCase {
    const char* name;
    Town town;
    bool hostile;
    const char* entitySide;
    const char* npcSide;
};

// A bare entity's side is its town's name; an NPC without a town is a friend
// or an enemy.
class SideName : public EntityTest, public ::testing::WithParamInterface<SideCase> {};

// Towns 1 and 2 have names and any other town gives Drifter; only an NPC with town 0 shows
// Friendly or (Enemy) by its hostility.
TEST_P(SideName, followsTheTownAndForNpcsTheHostility) {
    Npc npc;
    npc.town = GetParam().town;
    npc.hostile = GetParam().hostile;
    EXPECT_EQ(Entity::townName(GetParam().town), GetParam().entitySide);
    EXPECT_EQ(npc.getSideName(), GetParam().npcSide);
}

constexpr SideCase kSides[] = {
    {"noTownFriend", 0, false, "Drifter", "Friendly"},
    {"noTownEnemy", 0, true, "Drifter", "(Enemy)"},
    {"firstTown", 1, true, "Ecdelton", "Ecdelton"},
    {"secondTown", 2, false, "Arbranau", "Arbranau"},
    {"unknownTown", 7, false, "Drifter", "Drifter"},
};
INSTANTIATE_TEST_SUITE_P(World, SideName, ::testing::ValuesIn(kSides),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(EntityCore, aCopyKeepsTheDamageNumbersAgeButNotTheTexts) {
    Npc source;
    source.showDamage(40, 1.0f);
    source.castText = "Fire!";
    source.setChatText("hello");
    advance(0.5);
    // The copy keeps the damage timer's age of 0.5 s, so its number is gone once 1.5 s have
    // passed. It also takes a new pick id and drops the cast and chat texts.
    Npc copy(source);
    EXPECT_DOUBLE_EQ(copy.damageTimer.getSeconds(), 0.5);
    EXPECT_TRUE(copy.damageNumberLabel().visible);
    EXPECT_TRUE(copy.castText.empty());
    EXPECT_TRUE(copy.chatText.empty());
    EXPECT_NE(copy.pickId, source.pickId);
    EXPECT_EQ(copy.model.getObjectId(), static_cast<int32_t>(copy.pickId));
    advance(1.0);
    EXPECT_FALSE(copy.damageNumberLabel().visible);

    // Assignment takes the texts and keeps the own pick id.
    Npc target;
    const uint32_t ownId = target.pickId;
    target = source;
    EXPECT_EQ(target.castText, "Fire!");
    EXPECT_EQ(target.chatText, "hello");
    EXPECT_EQ(target.pickId, ownId);
    EXPECT_EQ(target.model.getObjectId(), static_cast<int32_t>(ownId));
}

TEST_F(EntityCore, copyStateTakesOnlyNameFlagsVitalsAndEffects) {
    Npc source;
    source.name = "Ogre";
    source.hp = 9;
    source.hostile = true;
    source.applyEffect(18, 5);
    source.moveSpeed = 7.0;
    Npc target;
    // copyState takes the name, HP, hostility and effect end times. It does not take the move
    // speed, which stays at 2.0, nor the ground visual.
    target.copyState(source);
    EXPECT_EQ(target.name, "Ogre");
    EXPECT_EQ(target.hp, 9u);
    EXPECT_TRUE(target.hostile);
    EXPECT_EQ(target.frozenEnd, source.frozenEnd);
    EXPECT_EQ(target.moveSpeed, 2.0);
    EXPECT_EQ(target.model.getGroundEffect(), nullptr);
}

}  // namespace
