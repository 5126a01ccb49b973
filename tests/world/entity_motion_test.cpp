// Entity places, facings, moves stepped frame by frame, and the animation
// plays with their timing on the generated human model (NPC type 8).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "entity_test_support.h"
#include "scene/ground_image_effects.h"
#include "scene/spell/spell.h"
#include "world/npc.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr uint16_t kHuman = 8;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using EntityMotion = EntityTest;

struct FacingCase {
    const char* name;
    double given;
    double stored;
};

class SetFacing : public ::testing::TestWithParam<FacingCase> {};

// The tolerance of 5e-7 allows for facing being stored as a float, as the exactlyTwoPi case needs.
TEST_P(SetFacing, normalisesIntoOneTurn) {
    Npc npc;
    npc.setFacing(GetParam().given);
    EXPECT_NEAR(npc.facing, GetParam().stored, 5e-7);
}

// 7.0 lands at 7 - 2 pi, about 0.717, and -4 pi - 1 wraps twice to 2 pi - 1.
constexpr FacingCase kFacings[] = {
    {"aboveOneTurn", 7.0, 7.0 - 2 * kPi},
    {"negative", -0.5, 2 * kPi - 0.5},
    // The argument as a 32-bit float lies just above 2 pi.
    {"exactlyTwoPi", 6.283185307179586, 1.7484555e-7},
    {"inside", 1.25, 1.25},
    {"twoTurnsBack", -4 * kPi - 1.0, 2 * kPi - 1.0},
};
INSTANTIATE_TEST_SUITE_P(World, SetFacing, ::testing::ValuesIn(kFacings),
                         [](const auto& i) { return std::string(i.param.name); });

struct AheadCase {
    const char* name;
    float facing;
    uint32_t tiles;
    double dx;
    double dz;
};

// Facings as moves store them (atan2's (-pi, pi]) and as the setter does
// ([0, 2 pi)) give the same tile direction.
class PositionAhead : public ::testing::TestWithParam<AheadCase> {};

// The facing is rounded to the nearest multiple of 45 degrees, with 0 toward +z and pi/2 toward
// +x, and the position steps `tiles` along it. Diagonals move one tile on both axes per tile. For
// example, 10 degrees still rounds to north, while 95 degrees rounds to east and two tiles give
// (2, 0).
TEST_P(PositionAhead, stepsAlongTheNearestOfEightDirections) {
    Npc npc;
    npc.position = Vec3d(4.5, 1.25, 6.5);
    npc.facing = GetParam().facing;
    const Vec3d p = npc.positionAhead(GetParam().tiles);
    EXPECT_DOUBLE_EQ(p.x, 4.5 + GetParam().dx);
    EXPECT_DOUBLE_EQ(p.y, 1.25);
    EXPECT_DOUBLE_EQ(p.z, 6.5 + GetParam().dz);
}

const AheadCase kAhead[] = {
    {"north", 0.0f, 1, 0, 1},
    {"northEast", static_cast<float>(kPi / 4), 1, 1, 1},
    {"east", static_cast<float>(kPi / 2), 1, 1, 0},
    {"south", static_cast<float>(kPi), 1, 0, -1},
    {"west", static_cast<float>(3 * kPi / 2), 1, -1, 0},
    {"fiveDegrees", static_cast<float>(5 * kPi / 180), 1, 0, 1},
    {"exactlyTenDegrees", static_cast<float>(10 * kPi / 180), 1, 0, 1},
    {"ninetyFiveDegrees", static_cast<float>(95 * kPi / 180), 2, 2, 0},
    {"zeroTiles", static_cast<float>(kPi / 4), 0, 0, 0},
    {"minusPi", static_cast<float>(-kPi), 1, 0, -1},
    {"minusHalfPi", static_cast<float>(-kPi / 2), 1, -1, 0},
    {"minusQuarterPi", static_cast<float>(-kPi / 4), 1, -1, 1},
    {"justBelowTwoPi", static_cast<float>(2 * kPi - 0.01), 1, 0, 1},
    {"twoPi", static_cast<float>(2 * kPi), 1, 0, 1},
};
INSTANTIATE_TEST_SUITE_P(World, PositionAhead, ::testing::ValuesIn(kAhead),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(EntityMotion, tilesDistancesAndTheTerrainHeight) {
    Npc npc;
    npc.position.y = 4.0;
    // A tile position puts the entity at the tile's centre and keeps its height: (3, -2) gives
    // (3.5, 4.0, -1.5).
    npc.setTilePosition(3, -2);
    EXPECT_EQ(npc.position, Vec3d(3.5, 4.0, -1.5));
    npc.setTilePosition(6, 7);
    npc.setTerrain(&map);
    EXPECT_DOUBLE_EQ(npc.position.y, map.getHeight(6.5, 7.5));
    EXPECT_GT(npc.position.y, 0.0);
    // The height is ignored, and the larger horizontal difference counts: dx 3 and dz 1 give 3.
    EXPECT_DOUBLE_EQ(npc.distanceTo(Vec3d(9.5, 50.0, 6.5)), 3.0);
    EXPECT_EQ(npc.getTargetPosition(), npc.position);
}

// Two tiles in 1.0 s give a speed of 2.0 tiles per second, and a move toward +x faces pi/2.
TEST_F(EntityMotion, aMoveStepsEachFrameArrivesExactlyAndIdlesAfterTheGrace) {
    std::unique_ptr<Npc> npc = npcWithModel(kHuman);
    npc->setTilePosition(5, 5);
    npc->setTerrain(&map);
    npc->moveTo(Vec3d(7.5, 0.0, 5.5), &map, 1.0);
    EXPECT_FLOAT_EQ(npc->facing, static_cast<float>(kPi / 2));
    EXPECT_DOUBLE_EQ(npc->moveSpeed, 2.0);
    EXPECT_EQ(npc->animation, CharAnimType::WALK_PEACE);
    EXPECT_EQ(npc->model.getAnimationIndex(), indexOf(*npc, CharAnimType::WALK_PEACE));
    EXPECT_EQ(npc->getTargetPosition(), Vec3d(7.5, 0.0, 5.5));

    for (int frame = 0; frame < 10; ++frame) {
        advance(0.05);
        npc->updateMotion();
    }
    // Ten frames of 0.05 s make 0.5 s, which covers one tile: 5.5 + 1.0 = 6.5.
    EXPECT_NEAR(npc->position.x, 6.5, 1e-9);
    EXPECT_DOUBLE_EQ(npc->position.z, 5.5);
    EXPECT_DOUBLE_EQ(npc->position.y, map.getHeight(npc->position.x, 5.5));

    int frames = 0;
    // The loop is bounded to 20 frames, and the move must land exactly on 7.5 rather than pass it.
    while (npc->position.x != 7.5 && frames < 20) {
        advance(0.05);
        npc->updateMotion();
        ++frames;
    }
    EXPECT_EQ(npc->position, Vec3d(7.5, map.getHeight(7.5, 5.5), 5.5));
    EXPECT_TRUE(npc->moving);
    // Still walking until a frame comes more than 0.15 s after the last
    // partial step (the arrival frame came 0.05 s after it).
    advance(0.08);
    npc->updateMotion();
    EXPECT_TRUE(npc->moving);
    advance(0.03);
    npc->updateMotion();
    EXPECT_FALSE(npc->moving);
    EXPECT_EQ(npc->animation, CharAnimType::IDLE_PEACE);
}

TEST_F(EntityMotion, runningBattleStanceAndAPendingFacing) {
    std::unique_ptr<Npc> npc = npcWithModel(kHuman);
    npc->setTilePosition(5, 5);
    // Run mode together with battle mode gives the battle run. Moving toward -z faces pi.
    npc->setRunMode(true);
    npc->battleMode = true;
    npc->moveTo(Vec3d(5.5, 0.0, 3.5), &map, 0.5);
    EXPECT_EQ(npc->animation, CharAnimType::RUN_BATTLE);
    EXPECT_FLOAT_EQ(npc->facing, static_cast<float>(kPi));
    // The facing is held until the move ends. The 0.6 s advance then passes the 0.5 s move, and
    // the facing becomes 1.0.
    npc->setFacingAfterMove(1.0);
    EXPECT_FLOAT_EQ(npc->facing, static_cast<float>(kPi));
    advance(0.6);
    npc->updateMotion();
    EXPECT_DOUBLE_EQ(npc->position.z, 3.5);
    EXPECT_FALSE(npc->moving);
    EXPECT_FLOAT_EQ(npc->facing, 1.0f);
    EXPECT_EQ(npc->animation, CharAnimType::IDLE_BATTLE);

    // With sp at 0 and battle mode off, this move plays WALK_PEACE even though run mode is still
    // set.
    npc->sp = 0;
    npc->battleMode = false;
    npc->moveTo(Vec3d(8.5, 0.0, 3.5), &map, 1.0);
    EXPECT_EQ(npc->animation, CharAnimType::WALK_PEACE);
    // A move toward -x stores atan2's negative angle.
    npc->position = Vec3d(8.5, 0.0, 3.5);
    // The target is almost straight toward -x, so the stored angle is near -pi/2 and positionAhead
    // rounds it to west: 8.5 - 1 = 7.5.
    npc->moveTo(Vec3d(6.5, 0.0, 3.4), &map, 1.0);
    EXPECT_LT(npc->facing, 0.0f);
    EXPECT_EQ(npc->positionAhead(1).x, 7.5);
}

TEST_F(EntityMotion, shortNonFiniteAndTerrainlessMoves) {
    Npc npc;
    npc.position = Vec3d(5.5, 2.0, 5.5);
    // A 0.05-tile move does not start, but the given terrain is still recorded.
    npc.moveTo(Vec3d(5.55, 0.0, 5.5), &map, 1.0);
    EXPECT_FALSE(npc.moving);
    EXPECT_EQ(npc.terrain, &map);

    // A NaN target leaves the position as it was and starts no move, yet the terrain is still
    // replaced, here by null. The NaN dash target below behaves the same way.
    npc.moveTo(Vec3d(kNaN, 0.0, 9.0), nullptr, 1.0);
    EXPECT_FALSE(npc.moving);
    EXPECT_EQ(npc.terrain, nullptr);
    EXPECT_EQ(npc.position, Vec3d(5.5, 2.0, 5.5));
    npc.dashAttack(0.5f, &map, Vec3d(1.0, 0.0, kNaN));
    EXPECT_FALSE(npc.moving);
    EXPECT_EQ(npc.terrain, &map);

    // Without a terrain the height stays.
    npc.moveTo(Vec3d(6.5, 0.0, 5.5), nullptr, 1.0);
    // Halfway through the move, and after it ends, the height stays 2.0 because no terrain is set.
    advance(0.25);
    npc.updateMotion();
    EXPECT_DOUBLE_EQ(npc.position.y, 2.0);
    advance(1.0);
    npc.updateMotion();
    EXPECT_EQ(npc.position, Vec3d(6.5, 2.0, 5.5));

    // A move of no duration ends on the next frame.
    npc.moveTo(Vec3d(9.5, 0.0, 5.5), nullptr, 0.0);
    advance(0.001);
    npc.updateMotion();
    EXPECT_DOUBLE_EQ(npc.position.x, 9.5);
}

TEST_F(EntityMotion, aFrozenMoveAnimatesAtTwoThirdsForItsFrameOnly) {
    std::unique_ptr<Npc> npc = npcWithModel(kHuman);
    npc->setTilePosition(5, 5);
    // Under this effect, moveTo sets the animation speed to 2/3. The next updateMotion sets it
    // back to 1.
    npc->applyEffect(18, 10);
    npc->moveTo(Vec3d(npc->position.x + 3, 0.0, npc->position.z), &map, 1.5);
    EXPECT_FLOAT_EQ(static_cast<float>(npc->model.animationTimer.getSpeed()), 2.0f / 3.0f);
    EXPECT_DOUBLE_EQ(npc->getAttackDuration(), 0.75);
    advance(0.02);
    npc->updateMotion();
    EXPECT_DOUBLE_EQ(npc->model.animationTimer.getSpeed(), 1.0);
}

TEST_F(EntityMotion, aCorpseSlidesWithoutAWalk) {
    std::unique_ptr<Npc> npc = npcWithModel(kHuman);
    npc->setTilePosition(5, 5);
    npc->die(5);
    // A dead NPC still moves, but its animation stays DIE throughout.
    npc->moveTo(Vec3d(npc->position.x + 2, 0.0, npc->position.z), &map, 1.0);
    EXPECT_TRUE(npc->moving);
    EXPECT_EQ(npc->animation, CharAnimType::DIE);
    advance(0.5);
    npc->updateMotion();
    EXPECT_EQ(npc->animation, CharAnimType::DIE);
    EXPECT_EQ(npc->model.getAnimationIndex(), indexOf(*npc, CharAnimType::DIE));
}

TEST_F(EntityMotion, actionPlaysLastTheRequestedTimeThenReturnToTheLoop) {
    std::unique_ptr<Npc> npc = npcWithModel(kHuman);
    const double attack = npc->model.getDurationForType(CharAnimType::ATTACK);
    ASSERT_GT(attack, 0.0);
    // The animation speed is the clip's length divided by 0.5, so the clip fills 0.5 s. At 0.3 s
    // it still plays, and at 0.55 s it has ended and the loop returns to IDLE_PEACE.
    npc->playAttack(0.5f, Vec3d());
    EXPECT_TRUE(npc->isInAction());
    EXPECT_EQ(npc->animation, CharAnimType::ATTACK);
    EXPECT_TRUE(npc->model.isPlayOnce());
    EXPECT_EQ(npc->model.getAnimationIndex(), indexOf(*npc, CharAnimType::ATTACK));
    EXPECT_FLOAT_EQ(static_cast<float>(npc->model.animationTimer.getSpeed()),
                    static_cast<float>(attack / 0.5));
    advance(0.3);
    npc->updateMotion();
    EXPECT_EQ(npc->animation, CharAnimType::ATTACK);
    EXPECT_TRUE(npc->isInAction());
    advance(0.25);
    npc->updateMotion();
    EXPECT_FALSE(npc->isInAction());
    EXPECT_EQ(npc->animation, CharAnimType::IDLE_PEACE);

    // No time at all shows the last frame at once.
    npc->playAttack(0.0f, Vec3d());
    EXPECT_NEAR(npc->model.animationTimer.getSeconds(), attack, 1e-9);

    npc->playGreet(1.0f);
    EXPECT_EQ(npc->model.getAnimationIndex(), indexOf(*npc, CharAnimType::GREET));
    npc->playPickUp(1.0f);
    EXPECT_EQ(npc->animation, CharAnimType::PICK_UP);
    // playCast clears both the charge and the spell-ready flag.
    npc->charging = true;
    npc->spellReady = true;
    npc->playCast(0.5);
    EXPECT_FALSE(npc->isCharging());
    EXPECT_FALSE(npc->spellReady);
    EXPECT_EQ(npc->animation, CharAnimType::CAST);
}

TEST_F(EntityMotion, aDashCoversItsDistanceEightTimesAsFastKeepingTheFacing) {
    std::unique_ptr<Npc> npc = npcWithModel(kHuman);
    npc->setTilePosition(5, 5);
    npc->facing = 1.0f;
    // Two tiles over 0.8 s with an eightfold speed gives 8 * 2 / 0.8 = 20 tiles per second, so the
    // dash lasts 0.1 s and has arrived by 0.15 s. The facing is not changed.
    npc->dashAttack(0.8f, &map, Vec3d(7.5, 0.0, 5.5));
    EXPECT_FLOAT_EQ(npc->facing, 1.0f);
    EXPECT_NEAR(npc->moveSpeed, 8.0 * 2.0 / 0.8, 1e-5);
    EXPECT_EQ(npc->animation, CharAnimType::ATTACK);
    advance(0.15);
    npc->updateMotion();
    EXPECT_DOUBLE_EQ(npc->position.x, 7.5);
    EXPECT_EQ(npc->animation, CharAnimType::ATTACK);
}

TEST_F(EntityMotion, aChargeShowsTheSpellHidesTheNumberAndLightsAStarFromSpell85) {
    std::unique_ptr<Npc> npc = npcWithModel(kHuman);
    npc->showDamage(12, 1.0f);
    // Spell 90 is at or above 85, so a cast-star effect is lit. Spell 12 below lights none. The
    // cast text in both cases is the spell's name followed by "!".
    npc->playCharge(90, 1.5f, &map);
    EXPECT_TRUE(npc->isCharging());
    EXPECT_EQ(npc->castText, Spell(90).getName() + "!");
    EXPECT_FALSE(npc->damageNumberLabel().visible);
    EXPECT_NE(dynamic_cast<CastStarEffect*>(npc->model.getCastStarEffect()), nullptr);
    EXPECT_EQ(npc->model.getAnimationIndex(), indexOf(*npc, CharAnimType::CHARGE_SPELL));

    std::unique_ptr<Npc> low = npcWithModel(kHuman);
    low->playCharge(12, 1.5f, &map);
    EXPECT_EQ(low->model.getCastStarEffect(), nullptr);
    EXPECT_EQ(low->castText, Spell(12).getName() + "!");
}

TEST_F(EntityMotion, aFailedCastShowsOnlyOnTheLiving) {
    Npc dead;
    // With hp 0 the failed cast clears the flags but shows no text and leaves the animation idle.
    dead.setHp(0);
    dead.charging = true;
    dead.spellReady = true;
    dead.showCastFailed(1.0f);
    EXPECT_FALSE(dead.charging);
    EXPECT_FALSE(dead.spellReady);
    EXPECT_TRUE(dead.castText.empty());
    EXPECT_EQ(dead.animation, CharAnimType::IDLE_PEACE);

    Npc living;
    living.showDamage(5, 1.0f);
    // On a living NPC the failed cast shows "* FAILED *", plays TAKE_DAMAGE and hides the damage
    // number.
    living.showCastFailed(0.4f);
    EXPECT_EQ(living.castText, "* FAILED *");
    EXPECT_EQ(living.animation, CharAnimType::TAKE_DAMAGE);
    EXPECT_FALSE(living.damageNumberLabel().visible);
}

TEST_F(EntityMotion, dieClearsTheEffectsWhileShowDeathLeavesThemAlone) {
    std::unique_ptr<Npc> dying = npcWithModel(kHuman);
    dying->applyEffect(2, 10);
    // die marks the NPC dead, clears its effects and adds "!" to the number. showDeath only plays
    // the DIE animation and shows the plain number.
    dying->die(55);
    EXPECT_TRUE(dying->isDead());
    EXPECT_FALSE(dying->isPoisoned());
    EXPECT_EQ(dying->animation, CharAnimType::DIE);
    EXPECT_EQ(dying->model.getAnimationIndex(), indexOf(*dying, CharAnimType::DIE));
    EXPECT_EQ(dying->damageNumberLabel().text, "55!");

    std::unique_ptr<Npc> shown = npcWithModel(kHuman);
    shown->applyEffect(2, 10);
    shown->showDeath(55);
    EXPECT_FALSE(shown->isDead());
    EXPECT_TRUE(shown->isPoisoned());
    EXPECT_EQ(shown->animation, CharAnimType::DIE);
    EXPECT_EQ(shown->damageNumberLabel().text, "55");
}

TEST_F(EntityMotion, refreshKeepsACorpsesSpecialPoseAndLoopsTheLiving) {
    std::unique_ptr<Npc> npc = npcWithModel(kHuman);
    // With attribute 8 the death plays SPECIAL1 instead of DIE. refreshModel keeps that pose and
    // sets needsInit.
    npc->attribute = 8;
    npc->die(3);
    EXPECT_EQ(npc->animation, CharAnimType::SPECIAL1);
    npc->refreshModel();
    EXPECT_EQ(npc->animation, CharAnimType::SPECIAL1);
    EXPECT_EQ(npc->model.getAnimationIndex(), indexOf(*npc, CharAnimType::SPECIAL1));
    EXPECT_TRUE(npc->needsInit);

    std::unique_ptr<Npc> viewed = npcWithModel(kHuman);
    // A view animation loops rather than playing once. A very large speed then makes an action
    // finish at once.
    viewed->setViewAnimation(CharAnimType::GREET, 0.5f);
    EXPECT_FALSE(viewed->model.isPlayOnce());
    EXPECT_EQ(viewed->model.getAnimationIndex(), indexOf(*viewed, CharAnimType::GREET));
    viewed->setAnimation(CharAnimType::ATTACK, 20000.0f);
    EXPECT_TRUE(viewed->model.isAnimationFinished());
}

}  // namespace
