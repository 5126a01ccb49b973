// The casting, damage and status-effect handlers without GL: messages go
// into their queues and one pump applies them to a game screen on a small
// flat map, whose who-is requests are read from its resend records, whose
// sounds play on a recording engine and whose time is a manual clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "handler_fixture.h"
#include "net/msg/combat_msgs.h"
#include "net/msg/world_entry_msgs.h"
#include "scene/environment.h"
#include "session/game_screen.h"
#include "world/npc.h"
#include "world/player.h"
#include "world/weapon.h"

namespace {

// Given together with a name when a message names its subject instead of giving an id. It is
// expected back unchanged in the who-is request that asks by that name.
constexpr uint32_t kNoId = 0xFFFFFFFF;

std::unique_ptr<Npc> npcWith(uint32_t id, double x, double z) {
    auto npc = std::make_unique<Npc>();
    npc->npcId = id;
    npc->setType(1);
    npc->position = Vec3d(x, kGround, z);
    return npc;
}

// An NPC that answers to a name, as a player does: the one way a name can
// find a creature that is no Player.
class NamedNpc : public Npc {
public:
    // name is the field inherited from Npc, and isNamed compares it whole, so "Gate" matches only
    // "Gate".
    explicit NamedNpc(std::string called) { name = std::move(called); }
    [[nodiscard]] bool isNamed(const std::string& text) const override { return text == name; }
};

// Standard error without the lines of models and fonts that a headless run
// never loads, one line after another.
std::string handlerErrors(const std::string& text) {
    // errorLines drops the model and font lines. The rest are joined, each ending in a newline, so
    // if nothing is left the result is an empty string.
    std::string kept;
    for (const std::string& line : errorLines(text)) {
        kept += line + "\n";
    }
    return kept;
}

DamageReport hitOn(const std::string& name, uint32_t id, uint32_t amount) {
    DamageReport d;
    d.name = name;
    d.entityId = id;
    d.amount = amount;
    // Facing 1.0 lets a test see whether the hit turned its target, as the mining rock test
    // checks.
    d.facing = 1.0f;
    return d;
}

AesEffectChangeMsg effectOn(const std::string& name, uint32_t id, uint16_t effect, float seconds,
                            const std::string& text = {}) {
    // Effect 19 uses text as the name of the player whose look the illusion takes.
    AesEffectChangeMsg m(name, id);
    m.effect = effect;
    m.seconds = seconds;
    m.text = text;
    return m;
}

// The world fixture, with counts of what the handlers started.
class CastingHandlers : public WorldHandlerFixture {
public:
    // The effects now in the environment.
    size_t effectCount() const { return Environment::instance()->getEffects().size(); }
};

// --- Unknown senders ---

struct UnknownCase {
    const char* name;
    std::function<void(CastingHandlers&)> post;
    WhoIs asked;
};

void PrintTo(const UnknownCase& c, std::ostream* out) {
    *out << c.name;
}

class UnknownSender : public CastingHandlers, public ::testing::WithParamInterface<UnknownCase> {};

// Charges ask with 3 retries, casts with 2, and failures, hits and effects with 1. A message
// carrying an id asks by that id with an empty name; one carrying a name asks by the name with
// kNoId.
const UnknownCase kUnknownCases[] = {
    {"chargeWithoutRecord",
     [](CastingHandlers& t) { t.post(AesCastChargeMsg(5, 1.0f, "Cy")); },
     {"Cy", kNoId, 3}},
    {"cast",
     [](CastingHandlers& t) { t.post(AesCastMsg(77u, 5, {}, {}, 0.0f, 0.0f)); },
     {"", 77, 2}},
    {"castFailedAsksByNameAlone",
     [](CastingHandlers& t) { t.post(AesCastFailedMsg("Cy")); },
     {"Cy", kNoId, 1}},
    {"damage", [](CastingHandlers& t) { t.post(AesDmgMsg(hitOn("", 77, 9))); }, {"", 77, 1}},
    {"effect",
     [](CastingHandlers& t) { t.post(effectOn("Cy", kNoId, 2, 5.0f)); },
     {"Cy", kNoId, 1}},
};

TEST_P(UnknownSender, isAskedForWithTheHandlersRetries) {
    listed(npcWith(4, 12.5, 12.5));
    // NPC 4 and player Bo are in the world, so each message has to miss them rather than just meet
    // an empty list.
    listed(playerNamed("Bo", 12.5, 12.5));
    GetParam().post(*this);
    pump();
    EXPECT_EQ(whoIsSent(), std::vector<WhoIs>{GetParam().asked});
}

INSTANTIATE_TEST_SUITE_P(CastingHandlers, UnknownSender, ::testing::ValuesIn(kUnknownCases),
                         [](const auto& i) { return std::string(i.param.name); });

// --- Charges ---

TEST_F(CastingHandlers, theOwnChargePreparesTheSpellAndEndsInvisibility) {
    // Effect 15 makes its bearer invisible, as the next line checks; the own charge has to end it.
    game->player.applyEffect(15, 30.0);
    ASSERT_TRUE(game->player.isInvisible());
    apply(AesCastChargeMsg(42, 1.5f, kOwnName));
    EXPECT_TRUE(game->player.spellReady);
    EXPECT_EQ(game->player.preparedSpell, 42u);
    EXPECT_FALSE(game->player.isInvisible());
    EXPECT_FALSE(game->player.isCharging()) << "its animation started with the request";
    // The own charge plays no charge sound 193, while another caster's charge plays it once.
    EXPECT_EQ(voicesOf(193).size(), 0u);
}

TEST_F(CastingHandlers, aKnownPlayerTakesOverItsRecordAndCharges) {
    Entity* bo = listed(playerNamed("Bo", 11.5, 10.5));
    bo->applyEffect(15, 30.0);
    // A separate copy of Bo, with town 2, stands for the record the message carries.
    Player record = *playerNamed("Bo", 11.5, 10.5);
    record.town = 2;
    // Cleared so the test can see the handler set it again after changing an entity.
    game->entitiesNeedPrepare = false;
    apply(AesCastChargeMsg(5, 1.0f, record, 0));
    ASSERT_EQ(game->entities.size(), 1u);
    EXPECT_EQ(game->entities[0].get(), bo) << "assigned in place";
    EXPECT_EQ(bo->town, 2);
    EXPECT_TRUE(game->entitiesNeedPrepare);
    EXPECT_FALSE(bo->isInvisible());
    EXPECT_TRUE(bo->isCharging());
    EXPECT_EQ(voicesOf(193).size(), 1u);
}

TEST_F(CastingHandlers, aKnownNpcIsReplacedByItsRecordAndForgottenAsTarget) {
    listed(npcWith(1, 14.5, 10.5));
    Entity* old = listed(npcWith(4, 11.5, 10.5));
    // NPCs 1 and 6 flank the replaced one, so the test can see it keep index 1.
    listed(npcWith(6, 12.5, 10.5));
    game->actionTarget = old;
    auto record = npcWith(4, 11.5, 10.5);
    record->town = 1;
    apply(AesCastChargeMsg(5, 1.0f, *record, 0));
    ASSERT_EQ(game->entities.size(), 3u);
    // Index 1 now holds a new object with id 4 and the record's town, and it is charging.
    Entity* now = game->entities[1].get();
    EXPECT_TRUE(now->hasId(4));
    EXPECT_EQ(now->town, 1);
    EXPECT_TRUE(now->isCharging());
    // The old object was the action target. The pointer is cleared because it no longer names an
    // entity in the list.
    EXPECT_EQ(game->actionTarget, nullptr);
    EXPECT_TRUE(game->entitiesNeedPrepare);
    EXPECT_TRUE(game->fadingEntities.empty());
}

TEST_F(CastingHandlers, anUnknownCasterWithARecordIsAddedCharging) {
    auto record = npcWith(4, 11.5, 10.5);
    // The record is enough to add the caster, so no who-is request goes out.
    apply(AesCastChargeMsg(5, 1.0f, *record, 0));
    ASSERT_EQ(game->entities.size(), 1u);
    EXPECT_TRUE(game->entities[0]->isCharging());
    EXPECT_TRUE(whoIsSent().empty());
    EXPECT_EQ(voicesOf(193).size(), 1u);
}

// --- Casts ---

TEST_F(CastingHandlers, anUnknownCastersSpellIsStillSeenAndHeard) {
    const size_t before = effectCount();
    // Nobody answers to "Cy". The effect and a sound still start, and a who-is request asks for Cy
    // with 2 retries.
    apply(AesCastMsg("Cy", 1, {10.5, kGround, 10.5}, {14.5, kGround, 14.5}, 0.0f, 0.0f));
    EXPECT_GT(effectCount(), before);
    EXPECT_FALSE(engine->voices.empty());
    EXPECT_EQ(whoIsSent(), (std::vector<WhoIs>{{"Cy", kNoId, 2}}));
}

TEST_F(CastingHandlers, theLastMatchCastsAndTurns) {
    Entity* first = listed(npcWith(4, 11.5, 10.5));
    Entity* last = listed(npcWith(4, 12.5, 10.5));
    for (Entity* e : {first, last}) {
        e->playCharge(1, 5.0f, &map);
    }
    apply(AesCastMsg(4u, 1, {11.5, kGround, 10.5}, {14.5, kGround, 14.5}, 0.0f, 1.25f));
    EXPECT_TRUE(first->isCharging());
    EXPECT_FALSE(last->isCharging());
    // The cast reaches only the later of the two NPCs with id 4. That one stops charging and takes
    // the message's facing 1.25; the first keeps charging.
    EXPECT_FLOAT_EQ(last->facing, 1.25f);
}

TEST_F(CastingHandlers, spellIdsOutsideTheTableCastTheFirstSpell) {
    const Vec3d from(10.5, kGround, 10.5);
    const Vec3d to(14.5, kGround, 14.5);
    apply(AesCastMsg(kOwnName, 1, from, to, 0.0f, 0.0f));
    // This is the total after one cast of spell 1. Doubling it below holds only if the environment
    // was empty before, so spell 200 must add as many effects as spell 1 does.
    const size_t firstSpell = effectCount();
    testing::internal::CaptureStderr();
    apply(AesCastMsg(kOwnName, 200, from, to, 0.0f, 0.0f));
    // The unknown id is reported once, and the cast still adds the same number of effects as spell
    // 1.
    EXPECT_EQ(handlerErrors(testing::internal::GetCapturedStderr()), "error unknown spell 200\n");
    EXPECT_EQ(effectCount(), 2 * firstSpell);
}

// --- Failed casts and the own timing ---

struct DelayCase {
    const char* name;
    double nextActionFromNow;  // nextActionTime before, relative to now
    double expectedFromNow;    // after two failed casts
};

void PrintTo(const DelayCase& c, std::ostream* out) {
    *out << c.name;
}

class FailedCasts : public CastingHandlers, public ::testing::WithParamInterface<DelayCase> {};

// Each failure adds 0.2 s. From 3 s or 0.1 s in the past, the first starts at now + 0.2 and the
// second reaches now + 0.4. With a wait 1.0 s ahead, both add to it, giving 1.4.
const DelayCase kDelayCases[] = {
    {"fromNowWhenIdle", -3.0, 0.4},
    {"fromNowJustPast", -0.1, 0.4},
    {"onTopOfAPendingWait", 1.0, 1.4},
};

TEST_P(FailedCasts, eachAddsTheFailDelayTheSecondOnTopOfTheFirst) {
    // 5000 ms on the manual clock, so even now - 3.0 stays positive.
    manual.advance(5000);
    const double now = game->actionClock.getSeconds();
    game->nextActionTime = now + GetParam().nextActionFromNow;
    // Set so the test can see a failed cast clear it.
    game->hitDelayApplied = true;
    post(AesCastFailedMsg(kOwnName));
    post(AesCastFailedMsg(kOwnName));
    pump();
    EXPECT_NEAR(game->nextActionTime, now + GetParam().expectedFromNow, 1e-9);
    EXPECT_FALSE(game->hitDelayApplied);
    EXPECT_EQ(game->player.castText, "* FAILED *");
    EXPECT_EQ(voicesOf(286).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(CastingHandlers, FailedCasts, ::testing::ValuesIn(kDelayCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CastingHandlers, anotherPlayersFailedCastShowsOnlyOnThem) {
    listed(npcWith(4, 11.5, 10.5));
    Entity* bo = listed(playerNamed("Bo", 12.5, 10.5));
    const double before = game->nextActionTime;
    apply(AesCastFailedMsg("Bo"));
    EXPECT_EQ(bo->castText, "* FAILED *");
    // Another player's failure leaves the own timing and sounds alone. Since Bo is known, it asks
    // for no one.
    EXPECT_EQ(game->nextActionTime, before);
    EXPECT_EQ(voicesOf(286).size(), 0u);
    EXPECT_TRUE(whoIsSent().empty());
}

TEST_F(CastingHandlers, hitsDelayTheNextActionOnceUntilItIsRearmed) {
    game->nextActionTime = 10.0;
    // Pretending is on so the test can see that a hit ends it.
    game->player.setPretendingCorpse(true);
    for (int i = 0; i < 3; ++i) {
        post(AesDmgMsg(hitOn(kOwnName, kNoId, 4)));
    }
    pump();
    // Three hits in one frame add 0.05 only once, so 10.0 becomes 10.05; hitDelayApplied blocks
    // the other two.
    EXPECT_DOUBLE_EQ(game->nextActionTime, 10.05);
    EXPECT_TRUE(game->hitDelayApplied);
    EXPECT_FALSE(game->player.pretendingCorpse);
    // lastDamage holds one hit's amount, 4, not the sum of three.
    EXPECT_EQ(game->player.lastDamage, 4);
    game->hitDelayApplied = false;  // as carrying out the next action does
    apply(AesDmgMsg(hitOn(kOwnName, kNoId, 4)));
    // Once rearmed, the next hit adds another 0.05, so 10.05 becomes 10.1.
    EXPECT_DOUBLE_EQ(game->nextActionTime, 10.1);
}

// --- Damage ---

TEST_F(CastingHandlers, aKillRemovesOlderCorpsesOnItsTileOnly) {
    Entity* victim = listed(npcWith(4, 20.5, 20.5));
    // (20.7, 20.3) lies on tile (20, 20) like the victim, while (21.3, 20.5) below lies on tile
    // (21, 20).
    Entity* oldCorpse = listed(npcWith(5, 20.7, 20.3));
    oldCorpse->hp = 0;
    Entity* living = listed(npcWith(6, 20.5, 20.9));
    Entity* nextTile = listed(npcWith(7, 21.3, 20.5));
    nextTile->hp = 0;
    game->actionTarget = oldCorpse;
    apply(AesDmgMsg([] {
        DamageReport d = hitOn("", 4, 30);
        d.fatal = true;
        return d;
    }()));
    // Only the old corpse on the victim's tile is removed. The living NPC on that tile and the
    // corpse one tile over remain, in order.
    ASSERT_EQ(game->entities.size(), 3u);
    EXPECT_EQ(game->entities[0].get(), victim);
    EXPECT_EQ(game->entities[1].get(), living);
    EXPECT_EQ(game->entities[2].get(), nextTile);
    EXPECT_TRUE(victim->isDead());
    EXPECT_EQ(victim->lastDamage, 30);
    // The removed corpse was the action target, so the target is cleared.
    EXPECT_EQ(game->actionTarget, nullptr);
    EXPECT_TRUE(game->fadingEntities.empty()) << "deleted, not faded";
}

TEST_F(CastingHandlers, theOwnPlayerIsNotKilledByAFatalFlag) {
    // HP is set so the test can see the hit leave it unchanged.
    game->player.hp = 20;
    DamageReport d = hitOn(kOwnName, kNoId, 7);
    d.fatal = true;
    apply(AesDmgMsg(d));
    EXPECT_FALSE(game->player.isDead());
    EXPECT_EQ(game->player.hp, 20u) << "the own HP comes with the vitals";
    EXPECT_EQ(game->player.lastDamage, 7);
}

TEST_F(CastingHandlers, aHitLeavesOthersAliveAndAMiningRockShowsNoNumber) {
    Entity* npc = listed(npcWith(4, 11.5, 10.5));
    auto rockMade = std::make_unique<MiningRock>();
    rockMade->npcId = 5;
    rockMade->setType(64);
    rockMade->position = Vec3d(12.5, kGround, 10.5);
    Entity* rock = listed(std::move(rockMade));
    // A zero-HP NPC hit without the fatal flag is expected at 1 HP afterwards, alive.
    npc->hp = 0;
    post(AesDmgMsg(hitOn("", 4, 12)));
    post(AesDmgMsg(hitOn("", 5, 12)));
    pump();
    EXPECT_EQ(npc->hp, 1u);
    EXPECT_EQ(npc->lastDamage, 12);
    // The rock records no damage number, yet its facing is expected to be the hit's 1.0.
    EXPECT_EQ(rock->lastDamage, 0);
    EXPECT_FLOAT_EQ(rock->facing, 1.0f);
}

struct KnockCase {
    const char* name;
    int16_t tileX;
    int16_t tileZ;
    bool moves;
};

void PrintTo(const KnockCase& c, std::ostream* out) {
    *out << c.name;
}

class KnockBack : public CastingHandlers, public ::testing::WithParamInterface<KnockCase> {};

// The creature stands at (11.5, 10.5).
const KnockCase kKnockCases[] = {
    {"ontoAnotherTile", 12, 10, true},
    {"alongZ", 11, 9, true},
    {"notWhenAlreadyThere", 11, 10, false},
};

// The slide target is the tile's centre, tile + 0.5. At tile (11, 10) the creature already stands
// on (11.5, 10.5), so it does not move.
TEST_P(KnockBack, slidesToTheTileCentreUnlessAlreadyOnIt) {
    Entity* npc = listed(npcWith(4, 11.5, 10.5));
    DamageReport d = hitOn("", 4, 3);
    d.knockedBack = true;
    d.knockBackX = GetParam().tileX;
    d.knockBackZ = GetParam().tileZ;
    // The interrupt flag clears the prepared spell in every tile case.
    d.spellInterrupted = true;
    npc->setPreparedSpell(9);
    apply(AesDmgMsg(d));
    EXPECT_FALSE(npc->spellReady);
    if (GetParam().moves) {
        const Vec3d to = npc->getTargetPosition();
        EXPECT_DOUBLE_EQ(to.x, GetParam().tileX + 0.5);
        EXPECT_DOUBLE_EQ(to.z, GetParam().tileZ + 0.5);
        EXPECT_TRUE(npc->moving);
    } else {
        EXPECT_FALSE(npc->moving);
    }
}

INSTANTIATE_TEST_SUITE_P(CastingHandlers, KnockBack, ::testing::ValuesIn(kKnockCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CastingHandlers, aBrokenWeaponComesOffTheOwnPlayerAndOthers) {
    auto* bo = static_cast<Player*>(listed(playerNamed("Bo", 11.5, 10.5)));
    for (Player* p : {&game->player, bo}) {
        // Weapon(1) goes into an empty bag at slot 0, which equip then wears.
        ASSERT_TRUE(p->addToBag(Weapon(1)));
        ASSERT_TRUE(p->equip(0));
        ASSERT_TRUE(p->isEquipped(0));
    }
    for (const std::string& name : {kOwnName, std::string("Bo")}) {
        DamageReport d = hitOn(name, kNoId, 2);
        d.weaponHit = true;
        d.chestHit = true;  // nothing worn there: nothing happens
        post(AesDmgMsg(d));
    }
    testing::internal::CaptureStderr();
    pump();
    // No line containing "unequiping" appears on standard error, so the chest hit with nothing
    // worn passes silently.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("unequiping"), std::string::npos);
    EXPECT_FALSE(game->player.isEquipped(0));
    EXPECT_FALSE(bo->isEquipped(0));
}

// --- Status effects ---

struct TownCase {
    const char* name;
    Town own;
    Town other;
    bool kept;
};

void PrintTo(const TownCase& c, std::ostream* out) {
    *out << c.name;
}

class InvisibilityByTown : public CastingHandlers,
                           public ::testing::WithParamInterface<TownCase> {};

// Town 0 is compared like any other town. The creature is kept, invisible, only when both towns
// are equal: 0 and 0 keep it, while 0 and 2 or 1 and 0 remove it.
const TownCase kTownCases[] = {
    {"bothTownless", 0, 0, true},
    {"sameTown", 1, 1, true},
    {"otherTown", 1, 2, false},
    {"townlessSeesATownsman", 0, 2, false},
    {"townsmanSeesATownless", 1, 0, false},
};

TEST_P(InvisibilityByTown, keepsOnlyTheOwnTownsCreatures) {
    game->player.town = GetParam().own;
    listed(npcWith(3, 12.5, 10.5));
    Entity* going = listed(npcWith(4, 11.5, 10.5));
    going->town = GetParam().other;
    // The going creature is the action target, so removing it must clear the target.
    game->actionTarget = going;
    apply(effectOn("", 4, 15, 30.0f));
    if (GetParam().kept) {
        ASSERT_EQ(game->entities.size(), 2u);
        EXPECT_TRUE(going->isInvisible());
        EXPECT_EQ(game->actionTarget, going);
    } else {
        ASSERT_EQ(game->entities.size(), 1u);
        EXPECT_TRUE(game->entities[0]->hasId(3));
        EXPECT_EQ(game->actionTarget, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(CastingHandlers, InvisibilityByTown, ::testing::ValuesIn(kTownCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct IllusionCase {
    const char* name;
    std::string named;
    std::string lookName;
    std::string error;
};

void PrintTo(const IllusionCase& c, std::ostream* out) {
    *out << c.name;
}

class Illusion : public CastingHandlers, public ::testing::WithParamInterface<IllusionCase> {};

// "Gate" names both an NPC, listed first, and a player. The NPC is met first, which prints the
// error and leaves the own look. A name nobody has gives the own look without an error.
const IllusionCase kIllusionCases[] = {
    {"ofAPlayer", "Bo", "Bo", ""},
    {"ofAnNpcFallsBackToTheOwnLook", "Gate", kOwnName, "error with ill: Gate\n"},
    {"ofNobodyFallsBackToTheOwnLook", "Zed", kOwnName, ""},
};

TEST_P(Illusion, takesTheNamedPlayersLook) {
    listed(std::make_unique<NamedNpc>("Gate"));
    listed(playerNamed("Bo", 11.5, 10.5));
    listed(playerNamed("Gate", 12.5, 10.5));
    testing::internal::CaptureStderr();
    apply(effectOn(kOwnName, kNoId, 19, 20.0f, GetParam().named));
    EXPECT_EQ(handlerErrors(testing::internal::GetCapturedStderr()), GetParam().error);
    EXPECT_EQ(game->illusionAppearance.name, GetParam().lookName);
    // In every case the own player ends with an illusion; only its look differs.
    EXPECT_TRUE(game->player.hasIllusion());
}

INSTANTIATE_TEST_SUITE_P(CastingHandlers, Illusion, ::testing::ValuesIn(kIllusionCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CastingHandlers, effectIdsOutsideTheListChangeNothing) {
    Entity* npc = listed(npcWith(4, 11.5, 10.5));
    Entity* bo = listed(playerNamed("Bo", 12.5, 10.5));
    post(effectOn(kOwnName, kNoId, 65535, 20.0f));
    post(effectOn("", 4, 65535, 20.0f));
    post(effectOn("", 4, 0, 20.0f));
    testing::internal::CaptureStderr();
    pump();
    EXPECT_EQ(handlerErrors(testing::internal::GetCapturedStderr()),
              "error: wrong eff 65535\nerror: wrong eff 65535\nerror: wrong eff 0\n");
    // Nothing is removed or reordered, and nobody is asked for, not even for the effects aimed at
    // id 4.
    EXPECT_EQ(game->entities.size(), 2u);
    EXPECT_EQ(game->entities[0].get(), npc);
    EXPECT_EQ(game->entities[1].get(), bo);
    EXPECT_TRUE(whoIsSent().empty());
}

TEST_F(CastingHandlers, anEffectOnAnotherCreatureLastsItsSeconds) {
    Entity* npc = listed(npcWith(4, 11.5, 10.5));
    apply(effectOn("", 4, 19, 2.0f));
    EXPECT_TRUE(npc->hasIllusion());
    EXPECT_FALSE(game->player.hasIllusion());
    // 2100 ms passes the 2.0 s duration, so the illusion has ended.
    manual.advance(2100);
    EXPECT_FALSE(npc->hasIllusion());
}

}  // namespace
