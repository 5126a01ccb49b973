// The movement and entity handlers without GL: messages go into their
// queues and one pump applies them to a game screen on a small flat map,
// whose who-is requests are read from its resend records and whose sounds
// play on a recording engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "handler_fixture.h"
#include "net/msg/activity_msgs.h"
#include "net/msg/combat_msgs.h"
#include "net/msg/movement_msgs.h"
#include "net/msg/world_entry_msgs.h"
#include "scene/environment.h"
#include "scene/map_table.h"
#include "scene/projectile_effect.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "world/npc.h"
#include "world/player.h"

namespace {

// The generated maps, read once per program (the hand-over needs one).
bool mapsLoaded() {
    static const bool loaded = [] {
        loadTerrainPack(std::string(EQ_CONTENT_DIR) + "pack5.zla");
        return terrainPackError.empty();
    }();
    return loaded;
}

std::unique_ptr<Npc> npcWith(uint32_t id, uint32_t type, double x, double z) {
    auto npc = std::make_unique<Npc>();
    npc->npcId = id;
    npc->setType(type);
    npc->position = Vec3d(x, 0, z);
    return npc;
}

std::unique_ptr<Player> playerNamed(const std::string& name, double x, double z) {
    auto made = std::make_unique<Player>();
    made->name = name;
    made->position = Vec3d(x, 0, z);
    return made;
}

// The world fixture with the purge clock at its start.
class EntityHandlers : public WorldHandlerFixture {
protected:
    void SetUp() override {
        WorldHandlerFixture::SetUp();
        GameScreen::lastPurgeTime = 0.0;
    }

public:
    // The projectile effects now in the environment.
    std::vector<ProjectileEffect*> projectiles() const {
        std::vector<ProjectileEffect*> found;
        for (const auto& effect : Environment::instance()->getEffects()) {
            if (auto* p = dynamic_cast<ProjectileEffect*>(effect.get())) {
                found.push_back(p);
            }
        }
        return found;
    }
};

// --- Entity lookup and unknown senders ---

// Each handler names its sender by name and id. `post` queues one for the
// given sender; `applied` tells whether an entity took it.
struct LookupCase {
    const char* name;
    std::function<void(EntityHandlers&, const std::string&, uint32_t)> post;
    std::function<bool(const Entity&)> applied;
    bool everyMatch;     // false: the first match only
    uint64_t whoIsRetries;  // 0: an unknown sender is not asked for
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class EntityLookup : public EntityHandlers, public ::testing::WithParamInterface<LookupCase> {
protected:
    void SetUp() override { EntityHandlers::SetUp(); }
    void TearDown() override { EntityHandlers::TearDown(); }
};

const Vec3d kStep(14.5, 0, 12.5);

const LookupCase kLookupCases[] = {
    {"walk",
     [](EntityHandlers& t, const std::string& n, uint32_t id) {
         AesWalkMsg m(n, kStep, 0);
         m.entityId = id;
         t.post(m);
     },
     [](const Entity& e) { return e.moving && !e.runMode && e.destination == kStep; }, true, 3},
    {"run",
     [](EntityHandlers& t, const std::string& n, uint32_t id) {
         AesRunMsg m(n, kStep, 0);
         m.entityId = id;
         t.post(m);
     },
     [](const Entity& e) { return e.moving && e.runMode && e.destination == kStep; }, true, 3},
    {"stop",
     [](EntityHandlers& t, const std::string& n, uint32_t id) {
         AesStopMovementMsg m(n, 1.25f);
         m.entityId = id;
         t.post(m);
     },
     [](const Entity& e) { return e.facing == 1.25f; }, true, 3},
    {"battleMode",
     [](EntityHandlers& t, const std::string& n, uint32_t id) {
         AesBattleModeMsg m(n, 3);
         m.entityId = id;
         t.post(m);
     },
     [](const Entity& e) { return e.battleMode; }, true, 3},
    {"greet",
     [](EntityHandlers& t, const std::string& n, uint32_t id) {
         AesGreetMsg m;
         m.name = n;
         m.entityId = id;
         m.facing = 2.5f;
         m.duration = 1.0;
         t.post(m);
     },
     [](const Entity& e) { return e.facing == 2.5f; }, false, 1},
    {"swing",
     [](EntityHandlers& t, const std::string& n, uint32_t id) {
         AesSwingMsg m;
         m.name = n;
         m.entityId = id;
         m.facing = 0.75;
         m.duration = 0.5f;
         t.post(m);
     },
     [](const Entity& e) { return e.facing == 0.75f; }, false, 2},
};

// A player answering to the name and an NPC answering to the id both match
// one message: handlers that apply to every match move, turn or switch
// both; the others only the first in the list.
TEST_P(EntityLookup, appliesToEveryMatchOrTheFirstAsTheHandlerSays) {
    const LookupCase& c = GetParam();
    Entity* bo = listed(playerNamed("Bo", 12.5, 12.5));
    Entity* npc = listed(npcWith(7, 1, 13.5, 12.5));
    Entity* other = listed(npcWith(8, 1, 11.5, 12.5));
    c.post(*this, "Bo", 7);
    pump();
    EXPECT_TRUE(c.applied(*bo));
    EXPECT_EQ(c.applied(*npc), c.everyMatch);
    EXPECT_FALSE(c.applied(*other));
    EXPECT_TRUE(whoIsSent().empty());
}

TEST_P(EntityLookup, asksWhoAnUnknownSenderIsWithTheHandlersRetries) {
    const LookupCase& c = GetParam();
    Entity* npc = listed(npcWith(8, 1, 11.5, 12.5));
    c.post(*this, "Cy", 99);
    pump();
    EXPECT_FALSE(c.applied(*npc));
    EXPECT_EQ(whoIsSent(), (std::vector<WhoIs>{{"Cy", 99, c.whoIsRetries}}));
}

// The own name never reaches an entity of the list, even one with the same
// name, and is never asked for.
TEST_P(EntityLookup, ignoresTheOwnNameForOtherEntities) {
    const LookupCase& c = GetParam();
    Entity* twin = listed(playerNamed(kOwnName, 12.5, 12.5));
    c.post(*this, kOwnName, kPlayerEntityId);
    pump();
    EXPECT_FALSE(c.applied(*twin));
    EXPECT_TRUE(whoIsSent().empty());
}

INSTANTIATE_TEST_SUITE_P(EntityHandlers, EntityLookup, ::testing::ValuesIn(kLookupCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(EntityHandlers, ownWalksAndRunsOnlyConfirmThePosition) {
    AesWalkMsg walk(kOwnName, Vec3d(11.5, 0, 10.5), 0);
    apply(walk);
    EXPECT_EQ(game->lastConfirmedPosition, Vec3d(11.5, 0, 10.5));
    AesRunMsg run(kOwnName, Vec3d(12.5, 0, 10.5), 0);
    apply(run);
    EXPECT_EQ(game->lastConfirmedPosition, Vec3d(12.5, 0, 10.5));
    EXPECT_FALSE(game->player.moving);
}

// A run leaves footprints from where the runner stood; a frozen runner
// takes half as long again for its step.
TEST_F(EntityHandlers, aRunLeavesFootprintsAndFrozenCreaturesStepSlower) {
    Entity* runner = listed(npcWith(7, 1, 12.5, 12.5));
    runner->frozenEnd = runner->effectClock.getSeconds() + 10.0;
    AesRunMsg run(7, Vec3d(15.5, 0, 12.5), 0);
    apply(run);
    EXPECT_DOUBLE_EQ(runner->moveSpeed, 3.0 / (1.0 / 3.0 * 1.5));
    EXPECT_EQ(Environment::instance()->getEffectCount(), 1u);
}

TEST_F(EntityHandlers, removalsOfUnknownNamesAreDropped) {
    listed(npcWith(8, 1, 11.5, 12.5));
    apply(AesRemoveEntityMsg("Cy", 99));
    EXPECT_EQ(game->entities.size(), 1u);
    EXPECT_TRUE(whoIsSent().empty());
}

// --- Queue order within one frame ---

TEST_F(EntityHandlers, anAddAndARemoveInOneFrameLeaveNothingInEitherOrder) {
    for (const bool removeFirst : {false, true}) {
        SCOPED_TRACE(removeFirst ? "remove first" : "add first");
        const Player bo = *playerNamed("Bo", 12.5, 12.5);
        if (removeFirst) {
            post(AesRemoveEntityMsg("Bo"));
        }
        post(AesAddEntityMsg(bo, 0));
        if (!removeFirst) {
            post(AesRemoveEntityMsg("Bo"));
        }
        pump();
        EXPECT_TRUE(game->entities.empty());
        EXPECT_TRUE(game->fadingEntities.empty());
    }
}

TEST_F(EntityHandlers, aWalkBeforeItsAddFindsNobodyAndAsksWhoItIs) {
    post(AesAddEntityMsg(*npcWith(7, 1, 12.5, 12.5), 0));
    post(AesWalkMsg(7, kStep, 0));
    pump();
    ASSERT_EQ(game->entities.size(), 1u);
    EXPECT_FALSE(game->entities[0]->moving);
    EXPECT_EQ(whoIsSent(), (std::vector<WhoIs>{{"", 7, 3}}));
}

// --- Adding, replacing and removing ---

TEST_F(EntityHandlers, anAddPlacesACopyOnTheGround) {
    auto record = npcWith(7, 20, 12.5, 14.5);
    record->position.y = 40.0;
    apply(AesAddEntityMsg(*record, 0));
    ASSERT_EQ(game->entities.size(), 1u);
    const Entity& added = *game->entities[0];
    EXPECT_EQ(added.position, Vec3d(12.5, map.getHeight(12.5, 14.5), 14.5));
    EXPECT_TRUE(added.hasId(7));
    EXPECT_TRUE(game->entitiesNeedPrepare);
}

TEST_F(EntityHandlers, aKnownEntitysAddReplacesItAtItsIndex) {
    listed(npcWith(1, 1, 11.5, 11.5));
    Entity* old = listed(playerNamed("Bo", 12.5, 12.5));
    listed(npcWith(3, 1, 13.5, 13.5));
    old->battleMode = false;
    auto newer = playerNamed("Bo", 20.5, 20.5);
    newer->battleMode = true;
    apply(AesAddEntityMsg(*newer, 0));
    ASSERT_EQ(game->entities.size(), 3u);
    const Entity& now = *game->entities[1];
    EXPECT_TRUE(now.isNamed("Bo"));
    EXPECT_TRUE(now.battleMode);
    EXPECT_EQ(now.position, Vec3d(20.5, kGround, 20.5));
    EXPECT_TRUE(game->entities[0]->hasId(1));
    EXPECT_TRUE(game->entities[2]->hasId(3));
    EXPECT_TRUE(game->fadingEntities.empty()) << "a living one is deleted";
}

TEST_F(EntityHandlers, theOwnPlayersAddChangesNothing) {
    listed(npcWith(1, 1, 11.5, 11.5));
    auto own = playerNamed(kOwnName, 30.5, 30.5);
    apply(AesAddEntityMsg(*own, 0));
    EXPECT_EQ(game->entities.size(), 1u);
    EXPECT_EQ(game->player.position, Vec3d(10.5, kGround, 10.5));
    EXPECT_EQ(game->addEntity(own.get()), &game->player);
    EXPECT_EQ(game->replaceEntity(own.get()), nullptr);
}

// A dead NPC's record lands on a tile: whatever stood within 0.8 of it is
// gone; exactly 0.8 away is the next tile and stays. (x 0 keeps the
// differences exact.)
TEST_F(EntityHandlers, aDeadNpcRecordClearsItsTile) {
    listed(npcWith(1, 1, 0.3, 5.0));
    listed(npcWith(2, 1, 0.8, 5.0));
    listed(playerNamed("Bo", 0.0, 5.79));
    listed(npcWith(3, 1, -0.8, 5.0));
    auto dead = npcWith(9, 1, 0.0, 5.0);
    dead->hp = 0;
    apply(AesAddEntityMsg(*dead, 0));
    ASSERT_EQ(game->entities.size(), 3u);
    EXPECT_TRUE(game->entities[0]->hasId(2));
    EXPECT_TRUE(game->entities[1]->hasId(3));
    EXPECT_TRUE(game->entities[2]->hasId(9));
    EXPECT_TRUE(game->fadingEntities.empty()) << "cleared, not faded";
}

// A creature of neither class the world lists.
class Boulder : public Entity {
public:
    Boulder() : Entity("Bo") {}
    BinaryData getBinary() override { return BinaryData(0); }
    BinaryData getBaseBinary() override { return BinaryData(0); }
    uint32_t getMaxHp() const override { return 1; }
    uint32_t getMaxMp() const override { return 1; }
    uint32_t getMaxSp() const override { return 1; }
    double getAttackRange(bool) const override { return 1.0; }
    double getAttackDuration() const override { return 1.0; }
    bool hasCorpseFlag() const override { return false; }
    bool isFull() const override { return true; }
    bool canEat() const override { return false; }
    bool isRangedAttacker() const override { return false; }
    double getLabelHeight() const override { return 1.0; }
    void playWalkSound(const Vec3d&) override {}
    void playRunSound(const Vec3d&) override {}
    void playAttackSound(const Vec3d&, bool) override {}
    void playHurtSound(const Vec3d&) override {}
    void playDeathSound(const Vec3d&) override {}
    bool load(BinaryData&) override { return false; }
    bool loadBase(BinaryData&) override { return false; }
    std::string getName() const override { return name; }
};

TEST_F(EntityHandlers, recordsOfAnotherClassAreNeitherAddedNorReplacing) {
    Entity* bo = listed(playerNamed("Bo", 12.5, 12.5));
    const Boulder boulder;
    testing::internal::CaptureStderr();
    EXPECT_EQ(game->replaceEntity(&boulder), nullptr);
    EXPECT_EQ(game->addEntity(&boulder), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error replacing non-player/non-npc\nerror adding non-player/non-npc\n");
    ASSERT_EQ(game->entities.size(), 1u);
    EXPECT_EQ(game->entities[0].get(), bo);
    EXPECT_EQ(game->addEntity(nullptr), nullptr);
    EXPECT_EQ(game->replaceEntity(nullptr), nullptr);
}

// Removed or replaced, a dead creature stays drawn for 3 s of world time; a
// living one is gone at once.
TEST_F(EntityHandlers, deadCreaturesFadeForThreeSecondsWhenTheyLeave) {
    for (const bool byReplace : {false, true}) {
        SCOPED_TRACE(byReplace ? "replaced" : "removed");
        game->fadingEntities.clear();
        Entity* dead = listed(npcWith(7, 1, 12.5, 12.5));
        dead->hp = 0;
        listed(npcWith(8, 1, 14.5, 12.5));
        if (byReplace) {
            apply(AesAddEntityMsg(*npcWith(7, 1, 12.5, 12.5), 0));
            apply(AesAddEntityMsg(*npcWith(8, 1, 14.5, 12.5), 0));
        } else {
            apply(AesRemoveEntityMsg(7));
            apply(AesRemoveEntityMsg(8));
        }
        ASSERT_EQ(game->fadingEntities.size(), 1u);
        EXPECT_EQ(game->fadingEntities.front().entity.get(), dead);
        EXPECT_DOUBLE_EQ(game->fadingEntities.front().end,
                         game->worldClock.getSeconds() + 3.0);
        game->entities.clear();
    }
}

// --- The chosen target ---

// Every way an entity leaves the world forgets it as the own player's
// target, so a creature made later at the same address is not attacked.
struct TargetCase {
    const char* name;
    std::function<void(EntityHandlers&)> takeOut;
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

class ActionTarget : public EntityHandlers, public ::testing::WithParamInterface<TargetCase> {
protected:
    void SetUp() override {
        EntityHandlers::SetUp();
        ASSERT_TRUE(mapsLoaded());
    }
    void TearDown() override { EntityHandlers::TearDown(); }
};

const TargetCase kTargetCases[] = {
    {"remove", [](EntityHandlers& t) { t.apply(AesRemoveEntityMsg(7)); }},
    {"removeDead",
     [](EntityHandlers& t) {
         t.game->entities[0]->hp = 0;
         t.apply(AesRemoveEntityMsg(7));
     }},
    {"replace", [](EntityHandlers& t) { t.apply(AesAddEntityMsg(*npcWith(7, 2, 12.5, 12.5), 0)); }},
    {"deadOnItsTile",
     [](EntityHandlers& t) {
         auto dead = npcWith(9, 1, 12.5, 12.5);
         dead->hp = 0;
         t.apply(AesAddEntityMsg(*dead, 0));
     }},
    {"purge",
     [](EntityHandlers& t) {
         t.game->entities[0]->position = Vec3d(40.5, 0, 10.5);
         t.manual.advance(30001);
         t.game->worldClock.tick();
         t.game->update();
         t.game->releaseFrameLock();
     }},
    {"handover",
     [](EntityHandlers& t) {
         t.game->handover(AesHandoverMsg("127.0.0.1", 40123, 1, "", "ready", 1, 1.0f), kOwnName);
     }},
};

TEST_P(ActionTarget, isForgottenWhenItsEntityLeaves) {
    Entity* target = listed(npcWith(7, 1, 12.5, 12.5));
    game->actionTarget = target;
    GetParam().takeOut(*this);
    EXPECT_EQ(game->actionTarget, nullptr);
    // Whatever the allocator hands out next, possibly the same address.
    apply(AesAddEntityMsg(*npcWith(11, 1, 12.5, 12.5), 0));
    EXPECT_EQ(game->actionTarget, nullptr);
}

TEST_P(ActionTarget, staysWhenAnotherEntityLeaves) {
    Entity* target = listed(npcWith(7, 1, 12.5, 12.5));
    Entity* other = listed(npcWith(8, 1, 14.5, 10.5));
    game->actionTarget = other;
    GetParam().takeOut(*this);
    (void)target;
    const bool otherListed =
        std::any_of(game->entities.begin(), game->entities.end(),
                    [&](const auto& entity) { return entity.get() == other; });
    EXPECT_EQ(game->actionTarget, otherListed ? other : nullptr);
}

INSTANTIATE_TEST_SUITE_P(EntityHandlers, ActionTarget, ::testing::ValuesIn(kTargetCases),
                         [](const auto& i) { return std::string(i.param.name); });

// --- Move reject ---

struct RejectCase {
    const char* name;
    uint32_t flag;
    double x;
    double z;
    Vec3d expected;  // where the own player stands afterwards (y kept)
    bool spEmptied;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const RejectCase kRejectCases[] = {
    {"tileCentre", 1, 14.9, 3.2, {14.5, kGround, 3.5}, false},
    {"flagZeroEmptiesSp", 0, 14.9, 3.2, {14.5, kGround, 3.5}, true},
    {"negativeFloors", 2, -0.25, -3.0, {-0.5, kGround, -2.5}, false},
    {"nanXStays", 1, kNaN, 3.2, {10.5, kGround, 10.5}, false},
    {"infiniteZStays", 0, 3.2, -kInf, {10.5, kGround, 10.5}, true},
    {"hugeXHeldAtTheTopTile", 1, 1e9, 3.2, {32767.5, kGround, 3.5}, false},
    {"hugeNegativeZHeldAtTheBottomTile", 1, 5.0, -1e9, {5.5, kGround, -32767.5}, false},
};

void PrintTo(const RejectCase& c, std::ostream* out) { *out << c.name; }

class MoveReject : public EntityHandlers, public ::testing::WithParamInterface<RejectCase> {
protected:
    void SetUp() override { EntityHandlers::SetUp(); }
    void TearDown() override { EntityHandlers::TearDown(); }
};

TEST_P(MoveReject, putsThePlayerBackStoppedWithNoPendingAction) {
    const RejectCase& c = GetParam();
    game->player.moving = true;
    game->player.sp = 20;
    game->pendingAction = PendingAction::Attack;
    apply(AesMoveRejectMsg(c.flag, Vec3d(c.x, 0, c.z)));
    EXPECT_EQ(game->player.position, c.expected);
    EXPECT_FALSE(game->player.moving);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    EXPECT_EQ(game->player.sp, c.spEmptied ? 0u : 20u);
}

INSTANTIATE_TEST_SUITE_P(EntityHandlers, MoveReject, ::testing::ValuesIn(kRejectCases),
                         [](const auto& i) { return std::string(i.param.name); });

// --- Swings ---

AesSwingMsg swingBy(const std::string& name, uint32_t id, const Vec3d& target) {
    AesSwingMsg m;
    m.name = name;
    m.entityId = id;
    m.position = Vec3d(16.5, 0, 16.5);
    m.duration = 0.5f;
    m.target = target;
    m.arrowUsed = true;
    return m;
}

// An arrow ends 1.0 above the own player's tile, half the label height of
// the first creature standing on the target's tile above that creature's
// ground, else 1.5 above the target's ground; tiles by truncated x and z.
TEST_F(EntityHandlers, anArrowEndsAtTheHeightOfWhatStandsOnTheTargetTile) {
    listed(npcWith(7, 1, 17.5, 16.5));                      // the archer
    listed(npcWith(8, 20, 12.9, 14.1));                     // label 2.6
    listed(npcWith(9, 5, 12.2, 14.8));                      // label 1.5, second on the tile
    const struct {
        const char* name;
        Vec3d target;
        double height;
    } cases[] = {
        {"own tile", Vec3d(10.01, 0, 10.99), kGround + 1.0},
        {"creature tile", Vec3d(12.6, 0, 14.4), kGround + 1.3},
        {"empty tile", Vec3d(13.0, 0, 14.4), kGround + 1.5},
        {"past the map", Vec3d(1e300, 0, 14.4), kGround + 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Environment::instance()->deleteAllEffects();
        apply(swingBy("", 7, c.target));
        const auto flying = projectiles();
        ASSERT_EQ(flying.size(), 1u);
        EXPECT_DOUBLE_EQ(flying[0]->getTo().x, c.target.x);
        EXPECT_DOUBLE_EQ(flying[0]->getTo().y, c.height);
        EXPECT_DOUBLE_EQ(flying[0]->getTo().z, c.target.z);
        EXPECT_DOUBLE_EQ(flying[0]->getFrom().y, game->entities[0]->position.y + 2.0);
    }
}

// The own swing shows the own player and shoots from it; its animation was
// played when the attack was asked for, so the player does not move.
TEST_F(EntityHandlers, theOwnSwingEndsInvisibilityAndShootsFromThePlayer) {
    game->player.applyEffect(15, 60.0);
    ASSERT_TRUE(game->player.isInvisible());
    apply(swingBy(kOwnName, kPlayerEntityId, Vec3d(14.5, 0, 14.5)));
    EXPECT_FALSE(game->player.isInvisible());
    EXPECT_FALSE(game->player.moving);
    const auto flying = projectiles();
    ASSERT_EQ(flying.size(), 1u);
    EXPECT_DOUBLE_EQ(flying[0]->getFrom().x, 10.5);
    EXPECT_DOUBLE_EQ(flying[0]->getFrom().y, kGround + 2.0);
    EXPECT_TRUE(whoIsSent().empty());
}

// A critical swing also sends a faint ball 1.0 above the target's ground.
TEST_F(EntityHandlers, aCriticalSwingSendsAFaintBall) {
    listed(npcWith(7, 1, 17.5, 16.5));
    AesSwingMsg m = swingBy("", 7, Vec3d(12.5, 0, 14.5));
    m.arrowUsed = false;
    m.critical = true;
    apply(m);
    const auto flying = projectiles();
    ASSERT_EQ(flying.size(), 1u);
    EXPECT_DOUBLE_EQ(flying[0]->getTo().x, 12.5);
    EXPECT_DOUBLE_EQ(flying[0]->getTo().y, kGround + 1.0);
    EXPECT_DOUBLE_EQ(flying[0]->getTo().z, 14.5);
    EXPECT_FLOAT_EQ(flying[0]->getModel().colour[3], 0.2f);
}

// A swing from afar first brings the attacker to where the server saw it;
// a swing carrying the attacker's record adds an unknown attacker.
TEST_F(EntityHandlers, aSwingMovesAFarAttackerAndAddsARecordedOne) {
    Entity* near = listed(npcWith(7, 1, 16.9, 16.5));
    Entity* far = listed(npcWith(8, 1, 18.5, 16.5));
    AesSwingMsg fromNear = swingBy("", 7, Vec3d(12.5, 0, 14.5));
    fromNear.arrowUsed = false;
    AesSwingMsg fromFar = fromNear;
    fromFar.entityId = 8;
    post(fromNear);
    post(fromFar);
    pump();
    EXPECT_FALSE(near->moving);
    EXPECT_TRUE(far->moving);
    EXPECT_EQ(far->destination, Vec3d(16.5, 0, 16.5));

    AesSwingMsg recorded = fromNear;
    recorded.entityId = 12;
    recorded.includeRecord = true;
    recorded.attacker.reset(npcWith(12, 1, 16.5, 16.5).release());
    apply(recorded);
    ASSERT_EQ(game->entities.size(), 3u);
    EXPECT_TRUE(game->entities[2]->hasId(12));
    EXPECT_TRUE(whoIsSent().empty());
}

// --- World sounds ---

TEST_F(EntityHandlers, worldSoundsAreFullNearbyAndSilentFromTwelveUnits) {
    const Vec3d at = game->player.position;
    game->playSoundAt(5, at);
    ASSERT_EQ(engine->voices.size(), 1u);
    const float full = engine->voices.rbegin()->second.volume;
    ASSERT_GT(full, 0.0f);
    const struct {
        double distance;
        double scale;  // 0: nothing plays
    } cases[] = {{1.5, 1.0}, {1.0, 1.0}, {6.0, 0.5}, {9.0, 0.25}, {11.9, 0.1 / 12.0},
                 {12.0, 0.0}, {30.0, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        const size_t before = engine->voices.size();
        game->playSoundAt(5, at + Vec3d(0, 0, c.distance));
        if (c.scale == 0.0) {
            EXPECT_EQ(engine->voices.size(), before);
            continue;
        }
        ASSERT_EQ(engine->voices.size(), before + 1);
        EXPECT_NEAR(engine->voices.rbegin()->second.volume, full * c.scale, 1e-6);
    }
}

}  // namespace
