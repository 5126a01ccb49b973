// The pending-action step without GL: a game screen in the world on a small
// flat map, driven frame by frame on a manual clock, whose requests are read
// back from their resend records, whose interface records its calls and
// whose sounds play on a recording engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "handler_fixture.h"
#include "net/msg/activity_msgs.h"
#include "net/msg/combat_msgs.h"
#include "net/msg/equipment_msgs.h"
#include "net/msg/movement_msgs.h"
#include "platform/window/virtual_keys.h"
#include "scene/environment.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "world/npc.h"
#include "world/player.h"

namespace {

using Calls = std::vector<std::string>;

// Ground far from everyone: nothing is under the cursor there.
const Vec3d kEmptyGround(40.5, kGround, 40.5);
// The own player's start.
const Vec3d kStart(10.5, kGround, 10.5);
// The text every battle hint carries after the interface call's name, so an expected call reads
// "showMessageBox " or "addSystemMessage " followed by it.
const std::string kBattleHint = "To attack, enter battle mode (by default, press <TAB>)";
// The male player's hurt sounds.
const int32_t kHurtSounds[] = {263, 380, 381, 382, 383};
// Spell 1, used as the prepared spell of the attacks and as the spell the charging and casting
// tests learn and cast.
constexpr uint32_t kMagicShot = 1;
// One millisecond: waitAndFrame lands this far before and after a deadline, so the result does not
// hang on a frame falling exactly on it.
constexpr double kMs = 0.001;

// One request as sent: its type, its resends and its first send time.
struct Sent {
    uint32_t type;
    // The record's retriesLeft when read. Walks, stops, attacks and battle toggles expect 3;
    // greetings, charges, casts, pick-ups and pretends expect 2.
    uint64_t retries;
    // The record's first send time on the manual clock; the walk test checks that consecutive
    // steps are 0.5 s apart.
    double time;
};

// Only the id, the type (through setType) and a ground position at kGround are set; the y of the
// caller is not taken. The creature is neither hostile nor listed until the caller makes it so.
std::unique_ptr<Npc> npcAt(uint32_t id, uint32_t type, double x, double z) {
    auto npc = std::make_unique<Npc>();
    npc->npcId = id;
    npc->setType(type);
    npc->position = Vec3d(x, kGround, z);
    return npc;
}

// Each test starts in the world at kStart in town 1, with the cursor on empty ground and no
// interface calls left over from entering, so a frame acts only on what the test sets up.
class PendingActions : public WorldHandlerFixture {
protected:
    void SetUp() override {
        WorldHandlerFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        enterWorldAt(kStart);
        // Town 1 is what the greeting cases measure against: a creature of town 1 gets no hint, a
        // player of town 2 does.
        game->player.town = 1;
        // With the cursor on empty ground a held button picks nothing, so only the tests that call
        // pointAt put an entity under it.
        game->cursorPointOverride = kEmptyGround;
        // Drops the calls made while entering the world, so every ui().calls() check sees only its
        // own test's calls.
        ui().clearCalls();
    }

    void TearDown() override {
        // Frees the entity TargetLeft took out of the list, before the base fixture's own teardown
        // runs.
        setAside.reset();
        WorldHandlerFixture::TearDown();
    }

public:
    // Frames 10 ms apart.
    void runFor(double seconds) {
        // The number of 10 ms frames, rounded: 5.0 s gives 500, 0.5 s gives 50. Each frame runs at
        // the current time before the clock moves on, so the first one acts at once.
        const auto frames = std::llround(seconds / 0.01);
        for (long long i = 0; i < frames; ++i) {
            frame();
            advance(0.01);
        }
    }

    // Each request still in the resend list, in the list's order, read under resendMutex, the lock
    // the list is kept under.
    std::vector<Sent> sent() {
        std::vector<Sent> found;
        const std::lock_guard<OrderedMutex> lock(game->resendMutex);
        for (const ResendRecord& record : game->resendList) {
            BinaryData packed = record.packed;
            found.push_back({static_cast<uint32_t>(packed.getType()), record.retriesLeft,
                             record.firstSendTime});
        }
        return found;
    }

    // Only the types, for comparing against lists of kType values.
    std::vector<uint32_t> sentTypes() {
        std::vector<uint32_t> types;
        for (const Sent& s : sent()) {
            types.push_back(s.type);
        }
        return types;
    }

    // The id is one more than the list's size, so creatures added one after another get distinct
    // ids. Type 20 is outside the beginner types of
    // theBattleHintIsAMessageBoxForBeginnerTypesOnly. listed hands back the entity it put in the
    // list, cast back to the Npc it is.
    Npc* hostileAt(double x, double z, uint32_t type = 20) {
        auto npc = npcAt(static_cast<uint32_t>(game->entities.size() + 1), type, x, z);
        npc->hostile = true;
        return static_cast<Npc*>(listed(std::move(npc)));
    }

    // Both the walk's step choice and the dash point read this map, so one call blocks a tile for
    // both.
    void block(double x, double z) { map.setWalkable(x, z, false); }

    // The cursor on the entity's ground point.
    void pointAt(const Entity& entity) { game->cursorPointOverride = entity.position; }

    // Spell 1 can be cast: known, enough intelligence and MP.
    void learnMagicShot() {
        // The ASSERT below ends only this helper on failure, and its message shows castCheck's
        // reason for refusing.
        Player& own = game->player;
        own.learnSpell(kMagicShot);
        own.intelligence = 30;
        own.mp = own.getMaxMp();
        ASSERT_TRUE(own.canCast(kMagicShot)) << own.castCheck(kMagicShot);
    }

    // Waits until just before the time, checks the action is still held
    // back, then just past it.
    void waitAndFrame(double seconds, const std::function<void()>& before) {
        // With seconds 0.5 the first frame runs 0.499 s on and the second 0.501 s on; callers call
        // it straight after the frame that set the time, so these are measured from that frame.
        advance(seconds - kMs);
        frame();
        before();
        advance(2 * kMs);
        frame();
    }

    // An entity taken out of the list but kept alive.
    std::unique_ptr<Entity> setAside;
};

// --- Walking ---

struct WalkCase {
    const char* name;
    Vec3d goal;
    uint64_t budget;
    // The budget is the tile distance along x plus that along z, for example 5 + 2 = 7 for
    // diagonalFirst.
    uint64_t budgetOverride;  // 0: the budget walkToPoint gives
    // The destination of each walk message, in the order sent.
    std::vector<Vec3d> steps;
};

// Names each case in the test output.
void PrintTo(const WalkCase& c, std::ostream* out) {
    *out << c.name;
}

class Walks : public PendingActions, public ::testing::WithParamInterface<WalkCase> {};

// Steps go diagonally while both axes differ, then straight, so a budget of 7 is walked in 5. For
// towardTheOrigin the goal falls in tile (8.5, 7.5): 2 along x and 3 along z give a budget of 5,
// walked in 3. budgetSpentShortOfTheGoal cuts its budget of 5 down to 2, so the walk stops after
// two steps, three tiles short.
const WalkCase kWalkCases[] = {
    // 5 along x and 2 along z: a budget of 7, walked in 5 (two diagonal).
    {"diagonalFirst",
     Vec3d(15.5, 0, 12.5),
     7,
     0,
     {{11.5, 0, 11.5}, {12.5, 0, 12.5}, {13.5, 0, 12.5}, {14.5, 0, 12.5}, {15.5, 0, 12.5}}},
    {"alongZ", Vec3d(10.5, 0, 13.5), 3, 0, {{10.5, 0, 11.5}, {10.5, 0, 12.5}, {10.5, 0, 13.5}}},
    // The goal is the centre of the tile clicked.
    {"towardTheOrigin", Vec3d(8.2, 0, 7.9), 5, 0, {{9.5, 0, 9.5}, {8.5, 0, 8.5}, {8.5, 0, 7.5}}},
    {"budgetSpentShortOfTheGoal", Vec3d(15.5, 0, 10.5), 5, 2, {{11.5, 0, 10.5}, {12.5, 0, 10.5}}},
};

// The walk ends with a stop message after its last step, hence one record more than steps. The
// 0.011 tolerance allows a step to fall one 10 ms frame late.
TEST_P(Walks, stepEveryHalfSecondWithinTheBudgetThenStop) {
    const WalkCase& c = GetParam();
    game->walkToPoint(c.goal);
    ASSERT_EQ(game->pendingAction, PendingAction::Walk);
    EXPECT_EQ(game->walkSteps, c.budget);
    if (c.budgetOverride != 0) {
        game->walkSteps = c.budgetOverride;
    }
    runFor(5.0);

    const std::vector<AesWalkMsg> walks = sentOf<AesWalkMsg>();
    ASSERT_EQ(walks.size(), c.steps.size());
    for (size_t i = 0; i < walks.size(); ++i) {
        SCOPED_TRACE(i);
        // The own player's walks carry an empty name and kPlayerEntityId.
        EXPECT_EQ(walks[i].name, "");
        EXPECT_EQ(walks[i].entityId, kPlayerEntityId);
        EXPECT_DOUBLE_EQ(walks[i].destination.x, c.steps[i].x);
        EXPECT_DOUBLE_EQ(walks[i].destination.z, c.steps[i].z);
    }
    const std::vector<Sent> all = sent();
    ASSERT_EQ(all.size(), c.steps.size() + 1);
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].retries, 3u);
        if (i > 0) {
            EXPECT_NEAR(all[i].time - all[i - 1].time, 0.5, 0.011);
        }
    }
    EXPECT_EQ(all.back().type, AesStopMovementMsg::kType);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    EXPECT_NEAR(game->player.position.x, c.steps.back().x, 1e-9);
    EXPECT_NEAR(game->player.position.z, c.steps.back().z, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(PendingActions, Walks, ::testing::ValuesIn(kWalkCases),
                         caseName<WalkCase>);

// The server places the own player where it likes: a walk from a position
// too far for the step count has the largest budget, one from a position
// that is not a number has none and does not start.
TEST_F(PendingActions, aWalkFromAServerPositionOffTheMapKeepsItsBudgetInRange) {
    // The distance from 1e300 is too large for the step count, which is held at the largest
    // uint64_t; the NaN case below gives 0 steps and no Walk.
    game->player.position.x = 1e300;
    game->walkToPoint(Vec3d(14.5, 0, 10.5));
    EXPECT_EQ(game->walkSteps, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(game->pendingAction, PendingAction::Walk);

    game->pendingAction = PendingAction::None;
    game->player.position.x = std::numeric_limits<double>::quiet_NaN();
    game->walkToPoint(Vec3d(14.5, 0, 10.5));
    EXPECT_EQ(game->walkSteps, 0u);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
}

// Three tiles across the way east: ground that cannot be walked or living
// creatures end the walk with a stop; dead ones are stepped over.
struct BlockCase {
    const char* name;
    std::function<void(PendingActions&, double x, double z)> put;
    bool blocks;
};

void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << c.name;
}

class BlockedWalk : public PendingActions, public ::testing::WithParamInterface<BlockCase> {};

// creaturesHeadingThere puts each creature two tiles further east, moving to the tile, so a
// creature's destination counts as taken too. Dead creatures have hp 0.
const BlockCase kBlockCases[] = {
    {"unwalkableGround", [](PendingActions& t, double x, double z) { t.block(x, z); }, true},
    {"livingCreatures", [](PendingActions& t, double x, double z) { t.hostileAt(x, z); }, true},
    {"creaturesHeadingThere",
     [](PendingActions& t, double x, double z) {
         Npc* npc = t.hostileAt(x + 2.0, z);
         npc->moving = true;
         npc->destination = Vec3d(x, 0, z);
     },
     true},
    {"deadCreatures", [](PendingActions& t, double x, double z) { t.hostileAt(x, z)->hp = 0; },
     false},
};

// From (10.5, 10.5) the three tiles at x 11.5 are the straight step east and both of its detours
// (see NextStep), so when they block no step remains and a stop is sent, pacing the next action by
// 0.15 s.
TEST_P(BlockedWalk, endsWithAStopInsteadOfStalling) {
    const BlockCase& c = GetParam();
    for (const double z : {9.5, 10.5, 11.5}) {
        c.put(*this, 11.5, z);
    }
    game->walkToPoint(Vec3d(14.5, 0, 10.5));
    frame();
    if (c.blocks) {
        EXPECT_EQ(sentTypes(), std::vector<uint32_t>{AesStopMovementMsg::kType});
        EXPECT_EQ(game->pendingAction, PendingAction::None);
        EXPECT_DOUBLE_EQ(game->nextActionTime, now() + 0.15);
    } else {
        EXPECT_EQ(sentTypes(), std::vector<uint32_t>{AesWalkMsg::kType});
        EXPECT_EQ(game->pendingAction, PendingAction::Walk);
    }
}

INSTANTIATE_TEST_SUITE_P(PendingActions, BlockedWalk, ::testing::ValuesIn(kBlockCases),
                         caseName<BlockCase>);

struct StepCase {
    const char* name;
    Vec3d goal;
    std::vector<std::pair<double, double>> blocked;
    Vec3d step;
};

void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

class NextStep : public PendingActions, public ::testing::WithParamInterface<StepCase> {};

// From kStart: the direct tile first. A diagonal that is blocked slides along x, then along z. A
// step along x that is blocked goes around through (11.5, 11.5), then (11.5, 9.5). A step along -z
// that is blocked goes through (11.5, 9.5), then (9.5, 9.5). When the goal is the blocked tile
// itself, or every choice is blocked, the step is the own tile (10.5, 10.5).
const StepCase kStepCases[] = {
    {"straightWhenOpen", {14.5, 0, 10.5}, {}, {11.5, kGround, 10.5}},
    {"diagonalWhenOpen", {14.5, 0, 14.5}, {}, {11.5, kGround, 11.5}},
    {"diagonalIntoAWallSlidesAlongX", {14.5, 0, 14.5}, {{11.5, 11.5}}, {11.5, kGround, 10.5}},
    {"diagonalIntoACornerSlidesAlongZ",
     {14.5, 0, 14.5},
     {{11.5, 11.5}, {11.5, 10.5}},
     {10.5, kGround, 11.5}},
    {"alongXStepsAroundOnTheFarSide", {14.5, 0, 10.5}, {{11.5, 10.5}}, {11.5, kGround, 11.5}},
    {"alongXStepsAroundOnTheNearSide",
     {14.5, 0, 10.5},
     {{11.5, 10.5}, {11.5, 11.5}},
     {11.5, kGround, 9.5}},
    {"alongZStepsAround", {10.5, 0, 6.5}, {{10.5, 9.5}}, {11.5, kGround, 9.5}},
    {"alongZStepsAroundTheOtherWay",
     {10.5, 0, 6.5},
     {{10.5, 9.5}, {11.5, 9.5}},
     {9.5, kGround, 9.5}},
    {"noDetourNearTheGoal", {11.5, 0, 11.5}, {{11.5, 11.5}}, {10.5, kGround, 10.5}},
    {"walledIn",
     {14.5, 0, 14.5},
     {{11.5, 11.5}, {11.5, 10.5}, {10.5, 11.5}},
     {10.5, kGround, 10.5}},
};

// nextStepPoint reads walkTarget alone, so the goal is set directly, with no pending walk.
TEST_P(NextStep, takesTheDirectTileOrTheFirstOpenDetour) {
    const StepCase& c = GetParam();
    for (const auto& [x, z] : c.blocked) {
        block(x, z);
    }
    game->walkTarget = c.goal;
    EXPECT_EQ(game->nextStepPoint(), c.step);
}

INSTANTIATE_TEST_SUITE_P(PendingActions, NextStep, ::testing::ValuesIn(kStepCases),
                         caseName<StepCase>);

// The step to (11.5, 10.5) against the position the server last confirmed.
struct SnapCase {
    const char* name;
    double confirmedX;
    bool snapsBack;
};

void PrintTo(const SnapCase& c, std::ostream* out) {
    *out << c.name;
}

class SnapBack : public PendingActions, public ::testing::WithParamInterface<SnapCase> {};

// The step lands at x 11.5. From 1.5 that is exactly 10 tiles and is refused; from -20 it is 31.5;
// from 1.51 it is 9.99 and is sent.
const SnapCase kSnapCases[] = {
    {"atTen", 1.5, true},
    {"beyondTen", -20.0, true},
    {"justWithinTen", 1.51, false},
};

// A refused step sends nothing, warns of a lost connection, plays one hurt sound and moves the
// player's destination back to the confirmed position.
TEST_P(SnapBack, aStepTenFromTheConfirmedPositionIsNotSent) {
    const SnapCase& c = GetParam();
    game->lastConfirmedPosition = Vec3d(c.confirmedX, 0, 10.5);
    game->walkToPoint(Vec3d(14.5, 0, 10.5));
    frame();
    size_t hurt = 0;
    for (const int32_t sound : kHurtSounds) {
        hurt += voicesOf(sound).size();
    }
    if (c.snapsBack) {
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(ui().calls(), Calls{"addSystemMessage May have lost connection to server..."});
        EXPECT_EQ(hurt, 1u);
        EXPECT_EQ(game->player.destination, Vec3d(c.confirmedX, 0, 10.5));
    } else {
        EXPECT_EQ(sentTypes(), std::vector<uint32_t>{AesWalkMsg::kType});
        EXPECT_TRUE(ui().calls().empty());
        EXPECT_EQ(hurt, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(PendingActions, SnapBack, ::testing::ValuesIn(kSnapCases),
                         caseName<SnapCase>);

struct PaceCase {
    const char* name;
    bool shift;
    bool alwaysRun;
    uint32_t sp;
    bool frozen;
    uint32_t type;
    double seconds;
    uint32_t spAfter;
    // The environment effects left after the first step; a run leaves one footprint.
    size_t footprints;
};

void PrintTo(const PaceCase& c, std::ostream* out) {
    *out << c.name;
}

class StepPace : public PendingActions, public ::testing::WithParamInterface<PaceCase> {};

// A walk waits 0.5 s, a run 1/3 s and costs 3 SP (20 to 17). With 0 SP, shift walks. A frozen
// player waits half as long again: 0.75 = 1.5 × 0.5 for a walk, 0.5 = 1.5 × 1/3 for a run.
const PaceCase kPaceCases[] = {
    {"walking", false, false, 20, false, AesWalkMsg::kType, 0.5, 20, 0},
    {"shiftRuns", true, false, 20, false, AesRunMsg::kType, 1.0 / 3.0, 17, 1},
    {"alwaysRunRuns", false, true, 20, false, AesRunMsg::kType, 1.0 / 3.0, 17, 1},
    {"shiftWithoutSpWalks", true, false, 0, false, AesWalkMsg::kType, 0.5, 0, 0},
    {"frozenWalker", false, false, 20, true, AesWalkMsg::kType, 0.75, 20, 0},
    {"frozenRunner", true, false, 20, true, AesRunMsg::kType, 0.5, 17, 1},
};

TEST_P(StepPace, runsCostSpAndEachStepWaitsItsDuration) {
    const PaceCase& c = GetParam();
    Player& own = game->player;
    own.sp = c.sp;
    if (c.frozen) {
        // Effect 18 for 60 s; the ASSERT checks that the player reports it as frozen.
        own.applyEffect(18, 60.0);
        ASSERT_TRUE(own.isFrozen());
    }
    window.keys[vk::Shift] = c.shift;
    game->alwaysRun = c.alwaysRun;
    game->walkToPoint(Vec3d(20.5, 0, 10.5));
    frame();
    EXPECT_EQ(sentTypes(), std::vector<uint32_t>{c.type});
    EXPECT_EQ(own.sp, c.spAfter);
    EXPECT_DOUBLE_EQ(game->nextActionTime, now() + c.seconds);
    EXPECT_EQ(Environment::instance()->getEffects().size(), c.footprints);
    // Voice 260 goes with a run step, 259 with a walk step.
    EXPECT_EQ(voicesOf(c.type == AesRunMsg::kType ? 260 : 259).size(), 1u);

    waitAndFrame(c.seconds, [&] { EXPECT_EQ(sent().size(), 1u) << "the next step waits"; });
    EXPECT_EQ(sent().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(PendingActions, StepPace, ::testing::ValuesIn(kPaceCases),
                         caseName<PaceCase>);

// The facing follows the direction to the point: +x gives π/2 here and -z gives π below, as +z
// gives 0 and the diagonal +x +z gives π/4 in the attack and greeting tests. A turn is paced by
// nextFaceTime, 0.15 s, and not by nextActionTime.
TEST_F(PendingActions, aTurnFacesThePointAndIsPacedOnItsOwn) {
    game->nextActionTime = 0.0;
    game->pendingAction = PendingAction::Face;
    game->walkTarget = Vec3d(12.5, 0, 10.5);
    frame();
    const std::vector<AesStopMovementMsg> stops = sentOf<AesStopMovementMsg>();
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_FLOAT_EQ(stops[0].facing, static_cast<float>(Entity::kPi / 2.0));
    EXPECT_FLOAT_EQ(game->player.facing, static_cast<float>(Entity::kPi / 2.0));
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    EXPECT_DOUBLE_EQ(game->nextFaceTime, now() + 0.15);

    game->pendingAction = PendingAction::Face;
    game->walkTarget = Vec3d(10.5, 0, 8.5);
    waitAndFrame(0.15, [&] {
        EXPECT_EQ(sentOf<AesStopMovementMsg>().size(), 1u);
        EXPECT_EQ(game->pendingAction, PendingAction::Face);
    });
    ASSERT_EQ(sentOf<AesStopMovementMsg>().size(), 2u);
    EXPECT_FLOAT_EQ(sentOf<AesStopMovementMsg>()[1].facing, static_cast<float>(Entity::kPi));
}

// --- Attacks and greetings ---

struct LeaveCase {
    const char* name;
    std::function<void(PendingActions&, Npc*)> leave;
};

void PrintTo(const LeaveCase& c, std::ostream* out) {
    *out << c.name;
}

class TargetLeft : public PendingActions, public ::testing::WithParamInterface<LeaveCase> {};

// removedByTheServer posts the removal for the frame's pump. takenOutOfTheList clears the whole
// list but keeps its first entry alive in setAside, so actionTarget still points at a live object
// that is no longer listed.
const LeaveCase kLeaveCases[] = {
    {"removedByTheServer",
     [](PendingActions& t, Npc* npc) { t.post(AesRemoveEntityMsg(npc->npcId)); }},
    // Still alive somewhere, but no longer in the list: not a target.
    {"takenOutOfTheList",
     [](PendingActions& t, Npc*) {
         t.setAside = std::move(t.game->entities.front());
         t.game->entities.clear();
     }},
};

// Ending the attack sets no pacing: nextActionTime stays at 0.
TEST_P(TargetLeft, theAttackSendsNothingAndEnds) {
    game->player.battleMode = true;
    Npc* target = hostileAt(11.5, 10.5);
    game->actionTarget = target;
    game->pendingAction = PendingAction::Attack;
    GetParam().leave(*this, target);
    frame();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    EXPECT_EQ(game->nextActionTime, 0.0);
}

INSTANTIATE_TEST_SUITE_P(PendingActions, TargetLeft, ::testing::ValuesIn(kLeaveCases),
                         caseName<LeaveCase>);

// The server removes the target and a new creature is made at once; the
// allocator usually gives it the freed address. Either way it was never
// chosen, so it is not attacked.
TEST_F(PendingActions, aNewEntityAtTheTargetsAddressIsNotAttacked) {
    game->player.battleMode = true;
    Npc* target = hostileAt(11.5, 10.5);
    game->actionTarget = target;
    game->pendingAction = PendingAction::Attack;
    game->nextActionTime = 1.0;
    // apply pumps the removal now, which already empties actionTarget before the new creature
    // exists.
    apply(AesRemoveEntityMsg(target->npcId));
    EXPECT_EQ(game->actionTarget, nullptr);
    hostileAt(11.5, 10.5);
    // nextActionTime was 1.0, so the attack cannot go out before this advance; by then the target
    // is gone.
    advance(1.0);
    frame();
    EXPECT_TRUE(sentOf<AesAttackRequestMsg>().empty());
    EXPECT_EQ(game->pendingAction, PendingAction::None);
}

struct GreetCase {
    const char* name;
    std::function<std::unique_ptr<Entity>()> make;
    const char* hint;  // the interface call, or null for none
};

void PrintTo(const GreetCase& c, std::ostream* out) {
    *out << c.name;
}

class Greets : public PendingActions, public ::testing::WithParamInterface<GreetCase> {};

// Every target stands at (11.5, 11.5), diagonal from kStart, hence the greeting's facing of π/4.
// Creature type 3 is a beginner type and gets a message box, type 20 a system message; the player
// of town 2 gets a system message; the creature of the own town and the townless friend get no
// hint.
const GreetCase kGreetCases[] = {
    {"hostileBeginnerCreature",
     [] {
         auto npc = npcAt(5, 3, 11.5, 11.5);
         npc->hostile = true;
         return std::unique_ptr<Entity>(std::move(npc));
     },
     "showMessageBox"},
    {"hostileOtherCreature",
     [] {
         auto npc = npcAt(5, 20, 11.5, 11.5);
         npc->hostile = true;
         return std::unique_ptr<Entity>(std::move(npc));
     },
     "addSystemMessage"},
    {"playerOfTheOtherTown",
     [] {
         auto other = std::make_unique<Player>();
         other->name = "Dain";
         other->town = 2;
         other->position = Vec3d(11.5, kGround, 11.5);
         return std::unique_ptr<Entity>(std::move(other));
     },
     "addSystemMessage"},
    {"creatureOfTheOwnTown",
     [] {
         auto npc = npcAt(5, 3, 11.5, 11.5);
         npc->town = 1;
         return std::unique_ptr<Entity>(std::move(npc));
     },
     nullptr},
    {"townlessFriend", [] { return std::unique_ptr<Entity>(npcAt(5, 3, 11.5, 11.5)); }, nullptr},
};

// The player is not in battle mode, so the attack becomes a greeting: duration 0.5, two retries,
// and the next action 0.5 s on.
TEST_P(Greets, outsideBattleModeAnAttackGreetsAndHintsAtHostiles) {
    const GreetCase& c = GetParam();
    Entity* target = listed(c.make());
    game->actionTarget = target;
    game->pendingAction = PendingAction::Attack;
    frame();
    EXPECT_TRUE(sentOf<AesAttackRequestMsg>().empty());
    const std::vector<AesGreetMsg> greets = sentOf<AesGreetMsg>();
    ASSERT_EQ(greets.size(), 1u);
    EXPECT_EQ(greets[0].name, kOwnName);
    EXPECT_FLOAT_EQ(greets[0].facing, static_cast<float>(Entity::kPi / 4.0));
    EXPECT_DOUBLE_EQ(greets[0].duration, 0.5);
    EXPECT_EQ(sent()[0].retries, 2u);
    EXPECT_DOUBLE_EQ(game->nextActionTime, now() + 0.5);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    const Calls expected =
        c.hint != nullptr ? Calls{std::string(c.hint) + " " + kBattleHint} : Calls{};
    EXPECT_EQ(ui().calls(), expected);
}

INSTANTIATE_TEST_SUITE_P(PendingActions, Greets, ::testing::ValuesIn(kGreetCases),
                         caseName<GreetCase>);

// The player is out of battle mode, so each frame greets and hints. nextActionTime and the calls
// are reset on every round, so each type's frame acts and is checked alone.
TEST_F(PendingActions, theBattleHintIsAMessageBoxForBeginnerTypesOnly) {
    const auto beginner = [](uint32_t type) {
        return type == 0 || (type >= 3 && type <= 7) || (type >= 11 && type <= 17);
    };
    Npc* target = hostileAt(11.5, 10.5);
    for (uint32_t type = 0; type < 79; ++type) {
        SCOPED_TRACE(type);
        target->setType(type);
        ui().clearCalls();
        game->actionTarget = target;
        game->pendingAction = PendingAction::Attack;
        game->nextActionTime = 0.0;
        frame();
        EXPECT_EQ(ui().calls(),
                  Calls{(beginner(type) ? "showMessageBox " : "addSystemMessage ") + kBattleHint});
    }
}

struct AttackCase {
    const char* name;
    PendingAction action;
    uint8_t criticalAttacks;
    bool safe;
    bool critical;
    uint8_t criticalsAfter;
};

void PrintTo(const AttackCase& c, std::ostream* out) {
    *out << c.name;
}

class Attacks : public PendingActions, public ::testing::WithParamInterface<AttackCase> {};

// A critical goes out only for CriticalAttack with criticals left, and spends one: 2 becomes 1.
// Without any left, CriticalAttack sends a plain attack. Safe mode only sets the request's flag.
const AttackCase kAttackCases[] = {
    {"plain", PendingAction::Attack, 2, false, false, 2},
    {"safeMode", PendingAction::Attack, 0, true, false, 0},
    {"critical", PendingAction::CriticalAttack, 2, false, true, 1},
    {"criticalWithoutCriticalsLeft", PendingAction::CriticalAttack, 0, false, false, 0},
};

TEST_P(Attacks, inBattleModeARequestGoesOutPerAttackDuration) {
    const AttackCase& c = GetParam();
    Player& own = game->player;
    own.battleMode = true;
    own.criticalAttacks = c.criticalAttacks;
    own.setPreparedSpell(kMagicShot);
    if (c.safe) {
        game->toggleSafeMode();
    }
    // Straight along +z from kStart, so the facing becomes 0.
    Npc* target = hostileAt(10.5, 11.5);
    game->actionTarget = target;
    game->pendingAction = c.action;
    frame();
    const std::vector<AesAttackRequestMsg> attacks = sentOf<AesAttackRequestMsg>();
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_DOUBLE_EQ(attacks[0].targetPosition.x, 10.5);
    EXPECT_DOUBLE_EQ(attacks[0].targetPosition.z, 11.5);
    EXPECT_FALSE(attacks[0].dash);
    EXPECT_EQ(attacks[0].critical, c.critical);
    EXPECT_EQ(attacks[0].safeMode, c.safe);
    EXPECT_DOUBLE_EQ(attacks[0].duration, 0.5);
    EXPECT_EQ(sent()[0].retries, 3u);
    EXPECT_TRUE(sentOf<AesGreetMsg>().empty());
    EXPECT_EQ(own.criticalAttacks, c.criticalsAfter);
    EXPECT_FALSE(own.spellReady) << "attacking drops a prepared spell";
    EXPECT_FLOAT_EQ(own.facing, 0.0f);
    EXPECT_DOUBLE_EQ(game->nextActionTime, now() + 0.5);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    EXPECT_TRUE(ui().calls().empty());
}

INSTANTIATE_TEST_SUITE_P(PendingActions, Attacks, ::testing::ValuesIn(kAttackCases),
                         caseName<AttackCase>);

// A held button over a hostile creature chooses the attack. A running
// player with full bare-hand skill dashes with the left button at one 2
// tiles away; a DashAttack left over from an earlier frame becomes a walk.
const Vec3d kDashEnd(11.5, kGround, 10.5);

struct ChoiceCase {
    const char* name;
    bool hold;
    bool dashTileBlocked;
    double targetX;
    PendingAction action;
    Vec3d walkTarget;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) {
    *out << c.name;
}

class DashChoice : public PendingActions, public ::testing::WithParamInterface<ChoiceCase> {};

// The target two tiles east gives the dash end (11.5, 10.5). If that tile is blocked, the walk
// goes to the target's own tile. One tile away is within reach, so a plain attack. With the button
// up, the DashAttack left from an earlier frame is walked to kDashEnd and no target is kept.
const ChoiceCase kChoiceCases[] = {
    {"chosenThisFrame", true, false, 12.5, PendingAction::DashAttack, kDashEnd},
    {"leftOverFromAnEarlierFrame", false, false, 12.5, PendingAction::Walk, kDashEnd},
    {"dashTileTakenWalksToTheTarget", true, true, 12.5, PendingAction::Walk,
     Vec3d(12.5, kGround, 10.5)},
    {"withinReachAttacks", true, false, 11.5, PendingAction::Attack, kDashEnd},
};

TEST_P(DashChoice, aDashAttackNotChosenThisFrameBecomesAWalk) {
    const ChoiceCase& c = GetParam();
    Player& own = game->player;
    own.skills[0] = 100;
    own.setRunMode(true);
    Npc* target = hostileAt(c.targetX, 10.5);
    if (c.dashTileBlocked) {
        block(11.5, 10.5);
    }
    pointAt(*target);
    window.mouse.leftDown = c.hold;
    game->pendingAction = PendingAction::DashAttack;
    game->walkTarget = kDashEnd;
    // Holds every request back this frame, so only the choice itself is checked and nothing
    // reaches the resend list.
    game->nextActionTime = 10.0;
    frame();
    EXPECT_EQ(game->pendingAction, c.action);
    EXPECT_EQ(game->walkTarget, c.walkTarget);
    EXPECT_EQ(game->actionTarget, c.hold ? target : nullptr);
    EXPECT_EQ(game->activityWord.load(), c.hold ? kActivityBits : 0u);
    EXPECT_TRUE(sent().empty());
}

INSTANTIATE_TEST_SUITE_P(PendingActions, DashChoice, ::testing::ValuesIn(kChoiceCases),
                         caseName<ChoiceCase>);

// No pacing is set, so the dash goes out in this frame: the target at (12.5, 12.5) is two tiles
// diagonally, and the dash ends one tile towards it.
TEST_F(PendingActions, aChosenDashSendsItsEnd) {
    Player& own = game->player;
    own.battleMode = true;
    own.skills[0] = 100;
    own.setRunMode(true);
    Npc* target = hostileAt(12.5, 12.5);
    pointAt(*target);
    window.mouse.leftDown = true;
    frame();
    const std::vector<AesAttackRequestMsg> attacks = sentOf<AesAttackRequestMsg>();
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_TRUE(attacks[0].dash);
    EXPECT_DOUBLE_EQ(attacks[0].dashDestination.x, 11.5);
    EXPECT_DOUBLE_EQ(attacks[0].dashDestination.z, 11.5);
    EXPECT_TRUE(own.moving) << "the dash carries the player";
}

struct DashCase {
    const char* name;
    Vec3d own;
    Vec3d target;
    bool blocked;  // the dash tile cannot be walked
    Vec3d expected;
};

void PrintTo(const DashCase& c, std::ostream* out) {
    *out << c.name;
}

class DashPoint : public PendingActions, public ::testing::WithParamInterface<DashCase> {};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A target exactly two tiles away along x, z or both gives the tile centre one tile towards it;
// positions count by their tiles, as in snapsToTileCentres, where (10.7, 10.2) to (12.1, 10.9) is
// tile (10.5, 10.5) to (12.5, 10.5). A knight's move, three tiles or a NaN gives the own tile's
// centre. A blocked dash tile keeps the exact position, not snapped.
const DashCase kDashCases[] = {
    {"diagonal", kStart, {12.5, 0, 12.5}, false, {11.5, kGround, 11.5}},
    {"alongX", kStart, {12.5, 0, 10.5}, false, {11.5, kGround, 10.5}},
    {"alongNegativeZ", kStart, {10.5, 0, 8.2}, false, {10.5, kGround, 9.5}},
    {"snapsToTileCentres", {10.7, kGround, 10.2}, {12.1, 0, 10.9}, false, {11.5, kGround, 10.5}},
    {"knightsMoveStaysOnTheOwnTile",
     {10.7, kGround, 10.2},
     {12.5, 0, 11.5},
     false,
     {10.5, kGround, 10.5}},
    {"threeAwayStaysOnTheOwnTile", kStart, {13.5, 0, 10.5}, false, kStart},
    {"blockedKeepsThePosition",
     {10.7, kGround, 10.2},
     {12.5, 0, 10.5},
     true,
     {10.7, kGround, 10.2}},
    {"notANumberStaysOnTheOwnTile",
     {10.7, kGround, 10.2},
     {kNaN, 0, 10.5},
     false,
     {10.5, kGround, 10.5}},
};

TEST_P(DashPoint, movesOneTileTowardATargetTwoAway) {
    const DashCase& c = GetParam();
    game->player.position = c.own;
    if (c.blocked) {
        block(11.5, 10.5);
    }
    EXPECT_EQ(game->dashPoint(c.target), c.expected);
}

INSTANTIATE_TEST_SUITE_P(PendingActions, DashPoint, ::testing::ValuesIn(kDashCases),
                         caseName<DashCase>);

// --- Charging and casting ---

TEST_F(PendingActions, chargingAsksTheServerOrSaysWhyNot) {
    // With an item held, castSpell releases it. Out of battle mode it also asks for battle mode,
    // and the frame sends that request even though the cast is refused.
    ui().holding = true;
    game->castSpell(kMagicShot);
    EXPECT_TRUE(game->battleModeRequest);
    EXPECT_EQ(game->pendingAction, PendingAction::ChargeSpell);
    EXPECT_EQ(ui().calls(), Calls{"releaseHeldItem"});
    ui().clearCalls();
    frame();
    EXPECT_EQ(ui().calls(), Calls{"addSystemMessage Unable to cast Magic Shot, "
                                  "intelligence not high enough"});
    EXPECT_EQ(sentTypes(), std::vector<uint32_t>{AesBattleModeMsg::kType});
    EXPECT_EQ(game->pendingAction, PendingAction::None);

    learnMagicShot();
    // Moves the clock on past the pacing the first frame left, before the second try.
    advance(0.3);
    game->castSpell(kMagicShot);
    EXPECT_FALSE(game->battleModeRequest) << "already in battle mode";
    frame();
    const std::vector<AesCastChargeRequestMsg> charges = sentOf<AesCastChargeRequestMsg>();
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_EQ(charges[0].spellId, kMagicShot);
    EXPECT_EQ(sent().back().retries, 2u);
    // A charge holds the next action back 1.5 s, plays voice 193 and puts the player into
    // charging.
    EXPECT_DOUBLE_EQ(game->nextActionTime, now() + 1.5);
    EXPECT_TRUE(game->player.isCharging());
    EXPECT_EQ(voicesOf(193).size(), 1u);
}

// After the cast the held button is latched: the creature under it is not
// attacked until the button is released.
class CastLatch : public PendingActions, public ::testing::WithParamInterface<bool> {};

TEST_P(CastLatch, aCastWithTheButtonHeldLatchesIt) {
    const bool held = GetParam();
    learnMagicShot();
    Player& own = game->player;
    own.battleMode = true;
    own.setPreparedSpell(kMagicShot);
    game->castSpellId = kMagicShot;
    game->pendingAction = PendingAction::CastSpell;
    game->walkTarget = Vec3d(13.5, kGround, 12.5);
    // castClickLatch takes this value when the cast goes out; the latched case holds the attack
    // back for as long as the latch stays set.
    game->leftButtonDown = held;
    frame();
    const std::vector<AesCastRequestMsg> casts = sentOf<AesCastRequestMsg>();
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_DOUBLE_EQ(casts[0].target.x, 13.5);
    EXPECT_DOUBLE_EQ(casts[0].target.z, 12.5);
    EXPECT_EQ(casts[0].safeMode, 0);
    EXPECT_EQ(sent()[0].retries, 2u);
    EXPECT_DOUBLE_EQ(game->nextActionTime, now() + 0.1);
    EXPECT_FALSE(own.spellReady);
    EXPECT_EQ(game->castClickLatch, held);

    Npc* target = hostileAt(11.5, 10.5);
    pointAt(*target);
    window.mouse.leftDown = true;
    // 50 frames with the button held over a hostile creature in battle mode. Attacks are paced 0.5
    // s apart, so an unlatched button sends exactly one in this time.
    runFor(0.5);
    EXPECT_EQ(sentOf<AesAttackRequestMsg>().size(), held ? 0u : 1u);
    if (held) {
        game->castClickLatch = false;  // as the button's release does
        runFor(0.5);
        EXPECT_EQ(sentOf<AesAttackRequestMsg>().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(PendingActions, CastLatch, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "held" : "released"; });

// --- Pick-up and pretending ---

TEST_F(PendingActions, aHeldButtonOnTheOwnPlayerPicksUp) {
    // The own player under a held button chooses a pick-up, with two retries and 0.5 s before the
    // next action.
    window.mouse.leftDown = true;
    pointAt(game->player);
    frame();
    EXPECT_EQ(sentTypes(), std::vector<uint32_t>{AesPickUpRequestMsg::kType});
    EXPECT_EQ(sent()[0].retries, 2u);
    EXPECT_DOUBLE_EQ(game->nextActionTime, now() + 0.5);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
}

// While pretending, the click first ends the pretence and leaves PickUp pending. That pick-up goes
// out after the 0.2 s pause, though the button is released by then.
TEST_F(PendingActions, whilePretendingAClickOnSelfEndsItAndPicksUpLater) {
    game->player.setPretendingCorpse(true);
    window.mouse.leftDown = true;
    pointAt(game->player);
    frame();
    std::vector<AesPretendMsg> pretends = sentOf<AesPretendMsg>();
    ASSERT_EQ(pretends.size(), 1u);
    EXPECT_FALSE(pretends[0].pretending);
    EXPECT_EQ(sent()[0].retries, 2u);
    EXPECT_EQ(game->pendingAction, PendingAction::PickUp);
    EXPECT_DOUBLE_EQ(game->nextActionTime, now() + 0.2);

    window.mouse.leftDown = false;
    game->player.setPretendingCorpse(false);  // as the server's answer does
    waitAndFrame(0.2, [&] { EXPECT_EQ(sent().size(), 1u); });
    EXPECT_EQ(sentTypes(),
              (std::vector<uint32_t>{AesPretendMsg::kType, AesPickUpRequestMsg::kType}));
}

// requestPretend sends the opposite of the current state: true now, false once the player
// pretends. The battle toggle made while pretending is held back and goes out on the first frame
// after pretending ends.
TEST_F(PendingActions, pretendingTogglesAndHoldsBattleModeBack) {
    game->requestPretend();
    frame();
    std::vector<AesPretendMsg> pretends = sentOf<AesPretendMsg>();
    ASSERT_EQ(pretends.size(), 1u);
    EXPECT_TRUE(pretends[0].pretending);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    EXPECT_DOUBLE_EQ(game->nextActionTime, now() + 0.2);

    game->player.setPretendingCorpse(true);
    game->toggleBattleMode();
    advance(0.2);
    game->requestPretend();
    frame();
    pretends = sentOf<AesPretendMsg>();
    ASSERT_EQ(pretends.size(), 2u);
    EXPECT_FALSE(pretends[1].pretending);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    EXPECT_TRUE(sentOf<AesBattleModeMsg>().empty()) << "a corpse keeps its stance";

    game->player.setPretendingCorpse(false);
    frame();
    EXPECT_EQ(sentOf<AesBattleModeMsg>().size(), 1u);
}

// --- Battle mode ---

TEST_F(PendingActions, twoBattleTogglesSendOneNowAndOneAfterThePause) {
    // The first toggle goes out at once with battleMode 1. The second, 0.1 s later, waits until
    // 0.2 s after the first and then sends 0, leaving no request behind.
    game->toggleBattleMode();
    frame();
    advance(0.1);
    game->toggleBattleMode();
    frame();
    std::vector<AesBattleModeMsg> modes = sentOf<AesBattleModeMsg>();
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].name, "");
    EXPECT_EQ(modes[0].battleMode, 1);
    EXPECT_EQ(sent()[0].retries, 3u);
    EXPECT_TRUE(game->player.battleMode);
    waitAndFrame(0.2, [&] { EXPECT_EQ(sentOf<AesBattleModeMsg>().size(), 1u); });
    modes = sentOf<AesBattleModeMsg>();
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[1].battleMode, 0);
    EXPECT_FALSE(game->player.battleMode);
    EXPECT_FALSE(game->battleModeRequest);
}

// --- Pacing by the server's news, and leaving the world ---

struct DelayCase {
    const char* name;
    std::function<void(PendingActions&)> post;
    double delay;
};

void PrintTo(const DelayCase& c, std::ostream* out) {
    *out << c.name;
}

class ServerDelay : public PendingActions, public ::testing::WithParamInterface<DelayCase> {};

// A hit on the own player holds the next action back 0.05 s, a failed cast 0.2 s.
const DelayCase kDelayCases[] = {
    {"hit",
     [](PendingActions& t) {
         DamageReport d;
         d.name = kOwnName;
         d.amount = 4;
         t.post(AesDmgMsg(d));
     },
     0.05},
    {"failedCast", [](PendingActions& t) { t.post(AesCastFailedMsg(kOwnName)); }, 0.2},
};

// The clock is moved on and nextActionTime set to now, so the walk would go out in this frame; the
// news pumped in the same frame postpones it. hitDelayApplied is false again by the time the walk
// goes out.
TEST_P(ServerDelay, postponesTheNextAction) {
    const DelayCase& c = GetParam();
    advance(5.0);
    game->nextActionTime = now();
    game->walkToPoint(Vec3d(14.5, 0, 10.5));
    c.post(*this);
    frame();
    EXPECT_TRUE(sent().empty());
    waitAndFrame(c.delay, [&] { EXPECT_TRUE(sent().empty()); });
    EXPECT_EQ(sentTypes(), std::vector<uint32_t>{AesWalkMsg::kType});
    EXPECT_FALSE(game->hitDelayApplied);
}

INSTANTIATE_TEST_SUITE_P(PendingActions, ServerDelay, ::testing::ValuesIn(kDelayCases),
                         caseName<DelayCase>);

struct AbsentCase {
    const char* name;
    std::function<void(GameScreen&)> set;
};

void PrintTo(const AbsentCase& c, std::ostream* out) {
    *out << c.name;
}

class NothingPending : public PendingActions, public ::testing::WithParamInterface<AbsentCase> {};

// Each case makes the next frame drop the pending walk without sending anything: the connection
// gone, out of the world, or hp 0.
const AbsentCase kAbsentCases[] = {
    {"notConnected", [](GameScreen& g) { g.connected = false; }},
    {"notInWorld", [](GameScreen& g) { g.inWorld = false; }},
    {"dead", [](GameScreen& g) { g.player.hp = 0; }},
};

TEST_P(NothingPending, outsideTheWorldOrDead) {
    game->walkToPoint(Vec3d(14.5, 0, 10.5));
    ASSERT_EQ(game->pendingAction, PendingAction::Walk);
    GetParam().set(*game);
    frame();
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    EXPECT_TRUE(sent().empty());
}

INSTANTIATE_TEST_SUITE_P(PendingActions, NothingPending, ::testing::ValuesIn(kAbsentCases),
                         caseName<AbsentCase>);

}  // namespace
