// The handlers of crafting and fishing outcomes, revival, kills, shutdown
// warnings, special skills, footsteps and pretending: messages go into their
// queues and one pump applies them to a game screen in the world whose
// interface records its calls and whose sounds play on a recording engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "handler_fixture.h"
#include "net/msg/activity_msgs.h"
#include "net/msg/login_msgs.h"
#include "scene/earth_effects.h"
#include "scene/environment.h"
#include "session/game_screen.h"
#include "world/armor.h"
#include "world/item.h"
#include "world/npc.h"
#include "world/player.h"
#include "world/recipe_tables.h"
#include "world/weapon.h"

namespace {

using Calls = std::vector<std::string>;
using Sounds = std::vector<int32_t>;

// Recipe rows of each product kind, and the products they make.
constexpr uint16_t kItemRecipe = 0;     // item 108
// These row numbers are pinned to the manufacturing table by theRecipeRowsUsedNameDistinctProducts
// below. If the table changes, that test fails, and the craft cases do not go on checking the
// wrong product.
constexpr uint16_t kWeaponRecipe = 3;   // weapon 4
constexpr uint16_t kArmourRecipe = 54;  // armour 9, a chest piece
// This is row 0 again, but of the alchemy table. alchemyOutcome indexes alchemyRecipeTable, not
// manuRecipeTable, so the two zeroes name different products.
constexpr uint16_t kPotionRecipe = 0;   // alchemy: item 3

// The own player's sounds when it dies and when it is hurt (male voice).
constexpr int32_t kOwnDeathSound = 265;
// The tests only check that the hurt sound played is one of these five, so any choice among them
// passes.
const Sounds kOwnHurtSounds = {263, 380, 381, 382, 383};

// Builds a type-1 NPC on the ground at (x, z). A dead one gets 0 HP, which is what the pretending
// tests count as a corpse on a tile.
std::unique_ptr<Npc> npcAt(uint32_t id, double x, double z, bool dead) {
    auto npc = std::make_unique<Npc>();
    npc->npcId = id;
    npc->setType(1);
    npc->position = Vec3d(x, kGround, z);
    if (dead) {
        npc->setHp(0);
    }
    return npc;
}

// An NPC that calls itself by a name, as players do.
class CalledNpc : public Npc {
public:
    explicit CalledNpc(std::string called) : called_(std::move(called)) {}
    [[nodiscard]] std::string getName() const override { return called_; }

private:
    std::string called_;
};

// Besides recipe and sex, only created and text change from case to case. When created is false
// the handler shows text as it stands; when true it builds the line from the recipe's product.
AesManuMsg manuOutcome(bool created, bool male, uint16_t recipe, const std::string& text) {
    AesManuMsg m(false, recipe, male, 255, 0.0);
    m.created = created;
    m.text = text;
    return m;
}

// Alchemy carries no sex, so the alchemy cases' male flag has no effect on what is built here.
AesAlchemyMsg alchemyOutcome(bool created, uint16_t recipe, const std::string& text) {
    AesAlchemyMsg m(false, recipe, 0.0);
    m.created = created;
    m.text = text;
    return m;
}

// The spot and times are the same in every fishing case. In these tests the sound, and whether the
// jobs end, are told apart by the text alone.
AesFishingMsg fishingOutcome(const std::string& text) {
    AesFishingMsg m(false, Vec3d(3.0, 0.0, 4.0), 0.0, 0.0);
    m.text = text;
    return m;
}

AesSpecialUseMsg specialUse(const std::string& name, uint16_t seconds) {
    AesSpecialUseMsg m;
    m.playerName = name;
    m.activeSeconds = seconds;
    return m;
}

// The tile is given in whole numbers and the handler puts the player on its centre, so tile (11,
// 9) becomes position (11.5, 9.5).
AesPretendMsg pretendAnswer(bool pretending, bool failed, int16_t tileX, int16_t tileZ) {
    AesPretendMsg m(pretending, 0.0);
    m.failed = failed;
    m.tileX = tileX;
    m.tileZ = tileZ;
    return m;
}

// The female version's name ends in " (W)" and the male's in " (M)", which keeps the two armour
// cases from expecting the same line.
std::string armourName(int32_t id, bool male) {
    Armor armour(id);
    armour.setFemaleVersion(!male);
    return armour.getName();
}

std::string made(const std::string& name) { return "Successfully created " + name; }

// The name of a manufacturing row's product, made male.
std::string productName(const ManuRecipe& row) {
    // Each kind is named the way the handler is expected to name it. Armour is taken as the male
    // version, matching the male flag of manuLastRecipe.
    switch (row.productKind) {
        case ProductKind::Item:
            return Item(row.productId).getName();
        case ProductKind::Armor:
            return armourName(row.productId, true);
        case ProductKind::Weapon:
            return Weapon(row.productId).getName();
    }
    return {};
}

// The world fixture, reading back the interface calls and the sounds of one
// pump.
class ActivityHandlers : public CallsPerPump<WorldHandlerFixture> {};

// --- Manufacture and alchemy ---

struct CraftCase {
    const char* name;
    bool alchemy;
    bool created;
    bool male;
    uint16_t recipe;
    std::string text;
    std::string (*line)();
    // Sounds expected from the pump: empty for the unknown recipes, which show an error line but
    // play nothing.
    Sounds sounds;
};

void PrintTo(const CraftCase& c, std::ostream* out) {
    *out << c.name;
}

class CraftOutcome : public ActivityHandlers, public ::testing::WithParamInterface<CraftCase> {};

// The products' names come from the item tables, read when a case runs.
const CraftCase kCraftCases[] = {
    {"manuFailureShowsTheServersText", false, false, true, kItemRecipe, "You lack the ore",
     [] { return std::string("You lack the ore"); }, {309}},
    {"manuItem", false, true, true, kItemRecipe, "", [] { return made(Item(108).getName()); },
     {308}},
    {"manuWeapon", false, true, true, kWeaponRecipe, "", [] { return made(Weapon(4).getName()); },
     {308}},
    {"manuMaleArmour", false, true, true, kArmourRecipe, "",
     [] { return made(armourName(9, true)); }, {308}},
    {"manuFemaleArmour", false, true, false, kArmourRecipe, "",
     [] { return made(armourName(9, false)); }, {308}},
    {"manuLastRecipe", false, true, true, 82, "",
     [] { return made(productName(manuRecipeTable[82])); }, {308}},
    {"manuRecipe83IsUnknownAndSilent", false, true, true, 83, "",
     [] { return std::string("error unknown recipe 83"); }, {}},
    {"manuRecipe65535IsUnknown", false, true, true, 65535, "",
     [] { return std::string("error unknown recipe 65535"); }, {}},
    {"alchemyFailureShowsTheServersText", true, false, false, kPotionRecipe, "Missing herbs",
     [] { return std::string("Missing herbs"); }, {313}},
    {"alchemyPotion", true, true, false, kPotionRecipe, "", [] { return made(Item(3).getName()); },
     {312}},
    {"alchemyLastRecipe", true, true, false, 23, "",
     [] { return made(Item(alchemyRecipeTable[23].productItemId).getName()); }, {312}},
    {"alchemyRecipe24IsUnknownAndSilent", true, true, false, 24, "",
     [] { return std::string("error unknown recipe 24"); }, {}},
};

// Every case, known or not, produces exactly one system line. Recipes 83 and 65535 lie past the
// last manufacturing row 82, and 24 lies past the last alchemy row 23, so those lines are error
// texts.
TEST_P(CraftOutcome, showsOneLineAndItsSound) {
    const CraftCase& c = GetParam();
    const Calls calls = c.alchemy ? apply(alchemyOutcome(c.created, c.recipe, c.text))
                                  : apply(manuOutcome(c.created, c.male, c.recipe, c.text));
    EXPECT_EQ(calls, Calls{systemLine(c.line())});
    EXPECT_EQ(soundsOfPump(), c.sounds);
}

INSTANTIATE_TEST_SUITE_P(ActivityHandlers, CraftOutcome, ::testing::ValuesIn(kCraftCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ActivityHandlers, theRecipeRowsUsedNameDistinctProducts) {
    // The table cases mean something only when the rows are what they say.
    EXPECT_EQ(manuRecipeTable[kItemRecipe].productKind, ProductKind::Item);
    EXPECT_EQ(manuRecipeTable[kWeaponRecipe].productKind, ProductKind::Weapon);
    EXPECT_EQ(manuRecipeTable[kWeaponRecipe].productId, 4);
    EXPECT_EQ(manuRecipeTable[kArmourRecipe].productKind, ProductKind::Armor);
    EXPECT_EQ(manuRecipeTable[kArmourRecipe].productId, 9);
    // Without distinct endings, the male and female armour cases would expect identical lines and
    // could not catch a handler that ignores the sex.
    EXPECT_TRUE(armourName(9, false).ends_with(" (W)"));
    EXPECT_TRUE(armourName(9, true).ends_with(" (M)"));
}

// --- Fishing ---

TEST_F(ActivityHandlers, aCatchPlaysItsSoundAndKeepsTheFishingRequest) {
    game->fishingRequested = true;
    EXPECT_EQ(apply(fishingOutcome("You caught a Trout")), Calls{systemLine("You caught a Trout")});
    // A catch plays 315; the next test shows that no catch plays 316.
    EXPECT_EQ(soundsOfPump(), Sounds{315});
    EXPECT_TRUE(game->fishingRequested);
}

TEST_F(ActivityHandlers, noCatchPlaysTheOtherSound) {
    EXPECT_EQ(apply(fishingOutcome("The fish got away")), Calls{systemLine("The fish got away")});
    EXPECT_EQ(soundsOfPump(), Sounds{316});
}

// --- Outcomes that end the jobs ---

// A missing tool or a catchless fishing answer ends every job; any other
// outcome leaves them running. The jobs are set up as queued by the dialogs.
TEST_F(ActivityHandlers, onlyAMissingToolOrAnEmptyCatchEndsTheJobs) {
    const struct {
        const char* name;
        std::function<void(ActivityHandlers&)> answer;
        bool fishing;  // the fishing request stands before the answer
        // Whether the answer should reset both recipes and drop the fishing request.
        bool ends;
    } cases[] = {
        {"noHammer",
         [](ActivityHandlers& t) {
             t.apply(manuOutcome(false, true, 5, "You need a functional manufacturing hammer!"));
         },
         false, true},
        {"otherManuFailure",
         [](ActivityHandlers& t) { t.apply(manuOutcome(false, true, 5, "You lack the ore")); },
         false, false},
        {"noBowl",
         [](ActivityHandlers& t) {
             t.apply(alchemyOutcome(false, 2, "You need a functional alchemy bowl"));
         },
         false, true},
        {"otherAlchemyFailure",
         [](ActivityHandlers& t) { t.apply(alchemyOutcome(false, 2, "Missing herbs")); }, false,
         false},
        {"noCatch", [](ActivityHandlers& t) { t.apply(fishingOutcome("The fish got away")); },
         true, true},
        {"noCatchWithoutARequest",
         [](ActivityHandlers& t) { t.apply(fishingOutcome("The fish got away")); }, false, false},
        {"aCatch", [](ActivityHandlers& t) { t.apply(fishingOutcome("You caught a Trout")); },
         true, false},
    };
    // The empty catch ends the jobs only while a fishing request stands, as noCatchWithoutARequest
    // shows by leaving the recipes set.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every job is reset before each case, because the previous case's answer may have ended
        // them.
        game->manuRecipe = 5;
        game->manuCount = 2;
        game->alchemyRecipe = 2;
        game->alchemyCount = 2;
        game->fishingRequested = c.fishing;
        c.answer(*this);
        // One flag is checked against both recipes: the hammer and bowl messages end manufacture
        // and alchemy alike, not only their own job.
        EXPECT_EQ(game->manuRecipe == GameScreen::kNoRecipe, c.ends);
        EXPECT_EQ(game->alchemyRecipe == GameScreen::kNoRecipe, c.ends);
        // A request never set stays cleared; a set one survives unless the answer ends the jobs.
        EXPECT_EQ(game->fishingRequested, c.fishing && !c.ends);
    }
}

// --- Revival, kills and shutdown warnings ---

TEST_F(ActivityHandlers, threeRevivalsInOneFrameAreToldOnce) {
    post(AesReviveMsg(false));
    post(AesReviveMsg(true));
    post(AesReviveMsg(false));
    // The pump tells the revival once: one line, one onRevived call and one sound 317, whatever
    // the middle message's true flag.
    EXPECT_EQ(pump(), (Calls{systemLine("You have been revived!"), "onRevived"}));
    EXPECT_EQ(soundsOfPump(), Sounds{317});

    // The first pump drained every queued revival, so a second has nothing to apply.
    EXPECT_EQ(pump(), Calls{});
    EXPECT_EQ(soundsOfPump(), Sounds{});
}

TEST_F(ActivityHandlers, aKillIsAnnouncedWithTheSoundItsFlagChooses) {
    // The flag alone picks the sound, 318 when true and 319 when false; the name goes into the
    // line either way.
    EXPECT_EQ(apply(AesPlayerKillMsg("Bo", true)), Calls{systemLine("You killed Bo!")});
    EXPECT_EQ(soundsOfPump(), Sounds{318});
    EXPECT_EQ(apply(AesPlayerKillMsg("Cy", false)), Calls{systemLine("You killed Cy!")});
    EXPECT_EQ(soundsOfPump(), Sounds{319});
}

TEST_F(ActivityHandlers, twoShutdownWarningsInOneFrameOpenOneNoticeWithTheFirstText) {
    post(AesPendingShutdownMsg("in 5 minutes"));
    post(AesPendingShutdownMsg("in 4 minutes"));
    // Only the first warning in the frame opens a notice; the second's text is never shown.
    EXPECT_EQ(pump(), Calls{"showShutdownNotice in 5 minutes"});
    // A warning in a later frame opens a fresh notice with its own text.
    EXPECT_EQ(apply(AesPendingShutdownMsg("in 1 minute")), Calls{"showShutdownNotice in 1 minute"});
}

// --- Special skills ---

TEST_F(ActivityHandlers, aSpecialSkillStartsOnTheOwnPlayerOrTheFirstCreatureOfThatName) {
    // The cast holds because playerNamed builds a Player, which listed adds to the world and hands
    // back.
    Player* bo = static_cast<Player*>(listed(playerNamed("Bo", 12.5, 12.5)));
    apply(specialUse(kOwnName, 30));
    EXPECT_EQ(game->player.specialSkillSeconds, 30);
    EXPECT_EQ(bo->specialSkillSeconds, 0);

    apply(specialUse("Bo", 45));
    EXPECT_EQ(bo->specialSkillSeconds, 45);
    EXPECT_EQ(game->player.specialSkillSeconds, 30);

    // Nobody of that name: nothing, and nobody is asked for.
    EXPECT_EQ(apply(specialUse("Zed", 60)), Calls{});
    // An unknown name sends no who-is request here, unlike the unknown senders of the casting
    // handlers.
    EXPECT_TRUE(whoIsSent().empty());
}

TEST_F(ActivityHandlers, aNonPlayerFirstOfTheNameHidesThePlayerBehindIt) {
    // Pushed before Bo, so the search by name meets this NPC first. It is no Player, so nothing
    // starts and Bo keeps 0 seconds.
    game->entities.push_back(std::make_unique<CalledNpc>("Bo"));
    Player* bo = static_cast<Player*>(listed(playerNamed("Bo", 12.5, 12.5)));
    apply(specialUse("Bo", 45));
    EXPECT_EQ(bo->specialSkillSeconds, 0);
}

// --- Footsteps ---

TEST_F(ActivityHandlers, aFootstepAddsItsEffectAndNoSound) {
    // The environment is one shared instance, so the effect count is compared with its value
    // before the message.
    const uint64_t before = Environment::instance()->getEffectCount();
    EXPECT_EQ(apply(AesFootstepMsg(Vec3d(10.0, 0.0, 10.0), Vec3d(13.0, 0.0, 10.0), 1.5)), Calls{});
    ASSERT_EQ(Environment::instance()->getEffectCount(), before + 1);
    const EffectList& effects = Environment::instance()->getEffects();
    // The footstep effect is expected to be the newest, at the end of the list; the cast yields
    // null if it is some other effect.
    const auto* steps = dynamic_cast<const FootstepEffect*>(std::prev(effects.end())->get());
    ASSERT_NE(steps, nullptr);
    // Two steps a tile over three tiles, in the message's time.
    EXPECT_EQ(steps->getStepCount(), 6u);
    // From x 10 to x 13 is three tiles, giving 6 steps, and the message's 1.5 s spread over 6
    // steps is 0.25 s a step.
    EXPECT_DOUBLE_EQ(steps->getStepTime(), 0.25);
    EXPECT_EQ(soundsOfPump(), Sounds{});
}

// --- Pretending ---

TEST_F(ActivityHandlers, startingToPretendPlaysTheDeathAndHidesTheCorpsesOnTheTile) {
    listed(npcAt(1, 10.5, 10.5, true));
    Entity* living = listed(npcAt(2, 10.5, 10.5, false));
    Entity* farCorpse = listed(npcAt(3, 12.5, 10.5, true));
    EXPECT_EQ(apply(pretendAnswer(true, false, 11, 9)), Calls{});
    EXPECT_EQ(soundsOfPump(), Sounds{kOwnDeathSound});
    // Starting to pretend records a last damage of 1 on the own player, along with the death
    // sound.
    EXPECT_EQ(game->player.lastDamage, 1);
    EXPECT_TRUE(game->player.pretendingCorpse);
    EXPECT_DOUBLE_EQ(game->player.position.x, 11.5);
    EXPECT_DOUBLE_EQ(game->player.position.z, 9.5);
    // Only the corpse at (10.5, 10.5) is gone. The living NPC there and the corpse at (12.5, 10.5)
    // remain, in their old order.
    ASSERT_EQ(game->entities.size(), 2u);
    EXPECT_EQ(game->entities[0].get(), living);
    EXPECT_EQ(game->entities[1].get(), farCorpse);
}

TEST_F(ActivityHandlers, pretendingAgainOnlyMovesThePlayer) {
    apply(pretendAnswer(true, false, 10, 10));
    // Cleared so the test can tell whether the second start sets it again; it does not.
    game->player.lastDamage = 0;
    // A corpse added after the first start survives the second start, which only moves the player
    // to the centre of tile 12.
    listed(npcAt(1, 10.5, 10.5, true));
    apply(pretendAnswer(true, false, 12, 10));
    EXPECT_EQ(soundsOfPump(), Sounds{});
    EXPECT_EQ(game->player.lastDamage, 0);
    EXPECT_EQ(game->entities.size(), 1u);
    EXPECT_DOUBLE_EQ(game->player.position.x, 12.5);
}

TEST_F(ActivityHandlers, aFailedStartPlaysTheDeathThenTheHurt) {
    // A failed start still leaves the player pretending, but a hurt sound follows the death sound.
    apply(pretendAnswer(true, true, 10, 10));
    const Sounds sounds = soundsOfPump();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0], kOwnDeathSound);
    EXPECT_NE(std::find(kOwnHurtSounds.begin(), kOwnHurtSounds.end(), sounds[1]),
              kOwnHurtSounds.end());
    EXPECT_TRUE(game->player.pretendingCorpse);
}

TEST_F(ActivityHandlers, aFailedAttemptWhileStandingShowsTheFailure) {
    // Failing while standing keeps the player up and shows the FAILED cast text, with only a hurt
    // sound.
    apply(pretendAnswer(false, true, 10, 10));
    EXPECT_FALSE(game->player.pretendingCorpse);
    EXPECT_EQ(game->player.castText, "* FAILED *");
    const Sounds sounds = soundsOfPump();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_NE(std::find(kOwnHurtSounds.begin(), kOwnHurtSounds.end(), sounds[0]),
              kOwnHurtSounds.end());
}

TEST_F(ActivityHandlers, standingUpEndsThePretence) {
    apply(pretendAnswer(true, false, 10, 10));
    apply(pretendAnswer(false, false, 10, 10));
    EXPECT_FALSE(game->player.pretendingCorpse);
    // soundsOfPump reads the last pump, the standing up, which plays nothing.
    EXPECT_EQ(soundsOfPump(), Sounds{});
}

}  // namespace
