// Item use, crafting and fishing without GL: a game screen in the world on a
// flat map, driven frame by frame on a manual clock, whose paced requests
// are read back from their resend records and whose once-only requests from
// the stand-in server that receives them; its interface records its calls
// and its sounds play on a recording engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "handler_fixture.h"
#include "net/msg/activity_msgs.h"
#include "net/msg/admin_msgs.h"
#include "net/msg/item_msgs.h"
#include "session/game_screen.h"
#include "session/random_source.h"
#include "world/item.h"
#include "world/item_info.h"
#include "world/player.h"
#include "world/weapon.h"

namespace {

constexpr double kMs = 0.001;
// Frames come 1 ms apart, so a request goes out within this of its time.
constexpr double kFrameSlack = 1.5 * kMs;

// The stocked bag.
constexpr uint8_t kPotionSlot = 1;  // 5 Small Red Potions
// Slot 0 holds the dagger, slot 1 the potions and slot 2 the rod, the order in which SetUp adds
// them.
constexpr uint8_t kRodSlot = 2;
constexpr uint8_t kEmptySlot = 10;
constexpr int32_t kDagger = 2;
constexpr int32_t kSmallRedPotion = 3;

const Vec3d kStart(10.5, kGround, 10.5);
// Two tiles east of kStart, where the rod is cast.
const Vec3d kWater(12.5, kGround, 10.5);

// The sounds the tests expect for the manufacturing loop, a brewing start and a fishing cast.
constexpr int32_t kManuLoopSound = 307;
constexpr int32_t kAlchemySound = 311;
constexpr int32_t kCastSound = 314;

// One paced request: its type, whether it starts a step, and when it left.
struct Step {
    // True for the request that starts a repetition or cast, false for the one that finishes it.
    bool start;
    double at;
};

class CraftingActions : public WorldHandlerFixture {
protected:
    void SetUp() override {
        WorldHandlerFixture::SetUp();
        // The base setup failed, so there may be no game to set up.
        if (HasFatalFailure()) {
            return;
        }
        enterWorldAt(kStart);
        game->cursorPointOverride = Vec3d(40.5, kGround, 40.5);
        Player& own = game->player;
        ASSERT_TRUE(own.addToBag(Weapon(kDagger)));
        auto potions = createItem(kSmallRedPotion);
        potions->setCount(5);
        ASSERT_TRUE(own.addToBag(*potions));
        ASSERT_TRUE(own.addToBag(*createItem(kFishingRodItemId)));
        // Checks that the bag put the stacks in the slots the constants name.
        ASSERT_EQ(own.getBagItem(kPotionSlot)->getItemId(), kSmallRedPotion);
        ASSERT_EQ(own.getBagItem(kRodSlot)->getItemId(), kFishingRodItemId);
        // Every pacing time starts at 0: let the clock run first.
        advance(1.0);
        // Drops the calls made while entering the world, so tests count only their own.
        ui().clearCalls();
    }

public:
    // Frames 1 ms apart.
    void runFor(double seconds) {
        // Rounding turns, for example, 2.4 / 0.001 into 2400 frames even when the division lands a
        // hair below.
        const auto frames = std::llround(seconds / kMs);
        for (long long i = 0; i < frames; ++i) {
            frame();
            advance(kMs);
        }
    }

    // The reliable requests of one class sent so far, with their resends
    // left and first send times.
    template <typename M>
    std::vector<std::pair<M, const ResendRecord*>> recorded() {
        std::vector<std::pair<M, const ResendRecord*>> found;
        // resendList is guarded by resendMutex; holding it keeps the list steady while it is
        // scanned.
        const std::lock_guard<OrderedMutex> lock(game->resendMutex);
        for (const ResendRecord& record : game->resendList) {
            BinaryData packed = record.packed;
            M msg;
            // Records of other types, or ones that fail to unpack, are skipped; the kept ones stay
            // in list order.
            if (packed.getType() == M::kType && msg.unpack(packed)) {
                found.emplace_back(msg, &record);
            }
        }
        return found;
    }

    // Start or finish and the send time of each crafting request of a class.
    template <typename M>
    std::vector<Step> steps() {
        std::vector<Step> found;
        for (const auto& [msg, record] : recorded<M>()) {
            // Every crafting request is expected still to have both of its 2 resends left.
            EXPECT_EQ(record->retriesLeft, 2u);
            found.push_back({msg.start, record->firstSendTime});
        }
        return found;
    }

    size_t recordCount() {
        const std::lock_guard<OrderedMutex> lock(game->resendMutex);
        return game->resendList.size();
    }

    size_t callsOf(const std::string& call) {
        size_t n = 0;
        for (const std::string& made : ui().calls()) {
            n += made == call ? 1 : 0;
        }
        return n;
    }

    // The voices started for a sound that still play.
    size_t playingOf(int32_t soundIndex) const {
        size_t n = 0;
        for (const auto& voice : voicesOf(soundIndex)) {
            // valid marks a voice still playing. A stopped loop stays in voicesOf but no longer
            // counts.
            n += voice.valid ? 1 : 0;
        }
        return n;
    }

    const Item& bagItem(uint8_t slot) const { return *game->player.getBagItem(slot); }

    void walkAway() {
        // Three tiles west, queued as a walk so the next frame sends it.
        game->walkTarget = Vec3d(kStart.x - 3.0, kGround, kStart.z);
        game->walkSteps = 3;
        game->pendingAction = PendingAction::Walk;
    }
};

// --- Item use ---

TEST_F(CraftingActions, aPotionUsedTwiceWithinItsDelaySendsOneRequestAfterIt) {
    // The first use goes out on the next frame and starts the use delay.
    game->useItem(kPotionSlot, bagItem(kPotionSlot), Vec3d(1, 2, 3), 50);
    frame();
    const double first = now();
    ASSERT_EQ(sentOf<AesConsumeRequestMsg>().size(), 1u);
    const double delay = bagItem(kPotionSlot).getUseDelay();
    ASSERT_GT(delay, 0.01);

    // One millisecond on, still inside the delay, both uses are queued, and the later one replaces
    // the earlier.
    advance(kMs);
    game->useItem(kPotionSlot, bagItem(kPotionSlot), Vec3d(4, 5, 6), 7);
    game->useItem(kPotionSlot, bagItem(kPotionSlot), Vec3d(7, 8, 9), 8);
    // Stops 2 ms short of the delay, when the second use must still be held back.
    runFor(delay - 2 * kMs);
    EXPECT_EQ(sentOf<AesConsumeRequestMsg>().size(), 1u) << "held back by the use delay";
    runFor(1.0);

    const auto uses = recorded<AesConsumeRequestMsg>();
    ASSERT_EQ(uses.size(), 2u);
    const AesConsumeRequestMsg& second = uses[1].first;
    // The second use leaves when the delay ends, at first + delay, within a frame and a half.
    EXPECT_NEAR(uses[1].second->firstSendTime, first + delay, kFrameSlack);
    EXPECT_EQ(uses[1].second->retriesLeft, 2u);
    EXPECT_EQ(second.bagSlot, kPotionSlot);
    EXPECT_EQ(second.item, bagItem(kPotionSlot).getBinary());
    // The point travels as x and z.
    EXPECT_EQ(second.target.x, 7) << "the later use replaced the earlier";
    EXPECT_EQ(second.target.z, 9);
    EXPECT_EQ(second.otherBagSlot, 8);
    // The client time sent equals the send time in its record.
    EXPECT_DOUBLE_EQ(second.clientTime, uses[1].second->firstSendTime);
    // Sending clears the queue, so no item or slot is left waiting.
    EXPECT_EQ(game->consumeItem, nullptr);
    EXPECT_EQ(game->consumeSlot, kNoBagSlot);
}

// What happens to the bag between queueing a potion and its use.
struct BagChangeCase {
    const char* name;
    std::function<void(Player&)> change;
    bool sent;
};

void PrintTo(const BagChangeCase& c, std::ostream* out) { *out << c.name; }

const BagChangeCase kBagChangeCases[] = {
    {"emptied", [](Player& own) { own.removeFromBag(kPotionSlot, 5); }, false},
    {"refilledWithAnotherItem",
     [](Player& own) {
         own.removeFromBag(kPotionSlot, 5);
         ASSERT_TRUE(own.addToBag(*createItem(kFishingRodItemId)));
         ASSERT_EQ(own.getBagItem(kPotionSlot)->getItemId(), kFishingRodItemId);
     },
     false},
    {"fewerOfTheSameKind", [](Player& own) { own.removeFromBag(kPotionSlot, 2); }, true},
};

class BagChanges : public CraftingActions,
                   public ::testing::WithParamInterface<BagChangeCase> {};

TEST_P(BagChanges, useTheSlotOnlyWhileItHoldsTheSameKind) {
    const BagChangeCase& c = GetParam();
    // Use is held back for 0.5 s, so the bag change happens while the use is queued.
    const double due = now() + 0.5;
    game->nextConsumeTime = due;
    game->useItem(kPotionSlot, bagItem(kPotionSlot), kStart, 50);
    c.change(game->player);
    runFor(1.0);
    // Fewer potions of the same kind still send; an emptied slot, or one holding another item,
    // sends nothing.
    EXPECT_EQ(sentOf<AesConsumeRequestMsg>().size(), c.sent ? 1u : 0u);
    EXPECT_EQ(game->consumeItem, nullptr) << "the queued use is dropped either way";
    if (!c.sent) {
        EXPECT_DOUBLE_EQ(game->nextConsumeTime, due) << "nothing sent, nothing held back";
    }
}

INSTANTIATE_TEST_SUITE_P(CraftingActions, BagChanges, ::testing::ValuesIn(kBagChangeCases),
                         caseName<BagChangeCase>);

// The bag tints the slot of the queued use until it goes out; a use that is
// discarded instead frees its slot as well.
TEST_F(CraftingActions, aUseDiscardedForTheFishingRodFreesItsSlot) {
    // Held back 5 s, so the potion use is still queued when the rod is used.
    game->nextConsumeTime = now() + 5.0;
    game->useItem(kPotionSlot, bagItem(kPotionSlot), kStart, 50);
    ASSERT_EQ(game->consumeSlot, kPotionSlot);
    // The rod queues no use of its own and discards the waiting potion use.
    game->useItem(kRodSlot, bagItem(kRodSlot), kWater, 50);
    EXPECT_EQ(game->consumeItem, nullptr);
    EXPECT_EQ(game->consumeSlot, kNoBagSlot);
    // Well past the 5 s hold, still no potion use goes out.
    runFor(6.0);
    EXPECT_EQ(sentOf<AesConsumeRequestMsg>().size(), 0u);
}

// Asking for a job or a cast puts a prepared spell away.
struct SpellDropCase {
    const char* name;
    std::function<void(GameScreen&)> ask;
};

void PrintTo(const SpellDropCase& c, std::ostream* out) { *out << c.name; }

const SpellDropCase kSpellDropCases[] = {
    {"fishingRod",
     [](GameScreen& g) { g.useItem(kRodSlot, *g.player.getBagItem(kRodSlot), kWater, 50); }},
    {"manufacture", [](GameScreen& g) { g.requestManufacture(3, 1, 255, 1); }},
    {"alchemy", [](GameScreen& g) { g.requestAlchemy(5, 1); }},
};

class SpellDroppers : public CraftingActions,
                      public ::testing::WithParamInterface<SpellDropCase> {};

TEST_P(SpellDroppers, dropThePreparedSpell) {
    game->player.setPreparedSpell(3);
    ASSERT_TRUE(game->player.spellReady);
    GetParam().ask(*game);
    EXPECT_FALSE(game->player.spellReady);
}

INSTANTIATE_TEST_SUITE_P(CraftingActions, SpellDroppers, ::testing::ValuesIn(kSpellDropCases),
                         caseName<SpellDropCase>);

// --- Crafting ---

// A crafting job of n repetitions: start, finish, start, finish, ... with
// 2 s from each start to its finish and 0.3 s from a finish to the next
// start.
struct CraftCase {
    const char* name;
    std::function<void(GameScreen&)> request;
    std::function<std::vector<Step>(CraftingActions&)> steps;
    int repetitions;
};

void PrintTo(const CraftCase& c, std::ostream* out) { *out << c.name; }

// Three manufacturing repetitions give 6 requests, and two brews give 4.
const CraftCase kCraftCases[] = {
    {"manufactureThreeTimes", [](GameScreen& g) { g.requestManufacture(3, 1, 255, 3); },
     [](CraftingActions& t) { return t.steps<AesManuMsg>(); }, 3},
    {"brewTwice", [](GameScreen& g) { g.requestAlchemy(5, 2); },
     [](CraftingActions& t) { return t.steps<AesAlchemyMsg>(); }, 2},
};

class CraftJobs : public CraftingActions, public ::testing::WithParamInterface<CraftCase> {};

TEST_P(CraftJobs, alternateStartAndFinishAtTheirPace) {
    const CraftCase& c = GetParam();
    c.request(*game);
    const double begin = now();
    // 10 s is enough for either job; three manufactures end 6.6 s in.
    runFor(10.0);
    const std::vector<Step> steps = c.steps(*this);
    ASSERT_EQ(steps.size(), static_cast<size_t>(2 * c.repetitions));
    double expected = begin;
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].start, i % 2 == 0) << "request " << i;
        // The allowed drift grows by a frame and a half with each request.
        EXPECT_NEAR(steps[i].at, expected, kFrameSlack * static_cast<double>(i + 1))
            << "request " << i;
        // Each start is followed by its finish 2.0 s later, and each finish by the next start 0.3
        // s later. Three repetitions therefore send at 0, 2.0, 2.3, 4.3, 4.6 and 6.6 s after
        // begin.
        expected = steps[i].at + (i % 2 == 0 ? 2.0 : 0.3);
    }
    // The last finish ends the job, leaving both recipes cleared.
    EXPECT_EQ(game->manuRecipe, GameScreen::kNoRecipe);
    EXPECT_EQ(game->alchemyRecipe, GameScreen::kNoRecipe);
}

INSTANTIATE_TEST_SUITE_P(CraftingActions, CraftJobs, ::testing::ValuesIn(kCraftCases),
                         caseName<CraftCase>);

TEST_F(CraftingActions, manufactureLoopsItsSoundUntilTheLastFinish) {
    game->requestManufacture(3, 1, 255, 3);
    frame();
    ASSERT_EQ(voicesOf(kManuLoopSound).size(), 1u);
    EXPECT_TRUE(voicesOf(kManuLoopSound)[0].looping);
    // After 2.4 s there have been a start at 0, a finish at 2.0 and a start at 2.3, so 3 requests.
    runFor(2.4);  // the second repetition has started
    ASSERT_EQ(sentOf<AesManuMsg>().size(), 3u);
    EXPECT_EQ(playingOf(kManuLoopSound), 1u) << "each start replaces the loop";
    // Now 6.5 s in: the third start went out at 4.6 and its finish is due at 6.6, so there are 5
    // requests.
    runFor(4.1);  // just before the last finish
    ASSERT_EQ(sentOf<AesManuMsg>().size(), 5u);
    EXPECT_EQ(playingOf(kManuLoopSound), 1u);
    runFor(0.5);
    ASSERT_EQ(sentOf<AesManuMsg>().size(), 6u);
    EXPECT_EQ(playingOf(kManuLoopSound), 0u);
    // One loop voice was started per start, 3 in all, and the last finish stopped the last one.
    EXPECT_EQ(voicesOf(kManuLoopSound).size(), 3u);
    for (const AesManuMsg& m : sentOf<AesManuMsg>()) {
        EXPECT_EQ(m.recipeId, 3);
        // requestManufacture(3, 1, 255, 3) shows up as recipe 3, male and gem bag slot 255 in
        // every request.
        EXPECT_TRUE(m.male);
        EXPECT_EQ(m.gemBagSlot, 255);
    }
}

TEST_F(CraftingActions, brewingPlaysItsSoundAtEachStart) {
    game->requestAlchemy(5, 2);
    runFor(5.0);
    EXPECT_EQ(voicesOf(kAlchemySound).size(), 2u);
    for (const AesAlchemyMsg& m : sentOf<AesAlchemyMsg>()) {
        EXPECT_EQ(m.recipeId, 5);
    }
}

TEST_F(CraftingActions, aRequestDuringARepetitionIsIgnoredAndBetweenThemReplacesTheRecipe) {
    game->requestManufacture(3, 1, 255, 2);
    frame();
    // Asked during the first repetition, so it is ignored.
    game->requestManufacture(7, 0, 0, 1);
    runFor(2.1);  // the first repetition's finish
    ASSERT_EQ(sentOf<AesManuMsg>().size(), 2u);
    EXPECT_EQ(sentOf<AesManuMsg>()[1].recipeId, 3) << "ignored while it ran";
    // Asked after the first finish, between repetitions. The new request replaces the old job with
    // one repetition of recipe 7, and its male flag 0 goes out as false.
    game->requestManufacture(7, 0, 0, 1);
    runFor(3.0);
    const auto sent = sentOf<AesManuMsg>();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2].recipeId, 7);
    EXPECT_FALSE(sent[2].male);
    EXPECT_EQ(sent[3].recipeId, 7);
}

TEST_F(CraftingActions, recipeThreeMakesWeaponFour) {
    game->requestManufacture(3, 1, 255, 1);
    runFor(2.5);
    ASSERT_EQ(sentOf<AesManuMsg>().size(), 2u);
    // The answer for recipe 3 is built by hand and applied as if received.
    AesManuMsg made;
    made.created = true;
    made.male = true;
    made.recipeId = 3;
    apply(made);
    // Recipe 3's product is weapon 4, whose name the success line carries.
    EXPECT_EQ(callsOf("addSystemMessage Successfully created " + Weapon(4).getName()), 1u);
}

// A job of no repetitions would count down from 0 and never end.
const std::function<void(GameScreen&)> kEmptyJobs[] = {
    [](GameScreen& g) { g.requestManufacture(3, 1, 255, 0); },
    [](GameScreen& g) { g.requestAlchemy(5, 0); },
};

class EmptyJobs : public CraftingActions,
                  public ::testing::WithParamInterface<std::function<void(GameScreen&)>> {};

TEST_P(EmptyJobs, areIgnored) {
    GetParam()(*game);
    runFor(3.0);
    // Neither empty job sends anything or keeps a recipe set.
    EXPECT_EQ(recordCount(), 0u);
    EXPECT_EQ(game->manuRecipe, GameScreen::kNoRecipe);
    EXPECT_EQ(game->alchemyRecipe, GameScreen::kNoRecipe);
}

INSTANTIATE_TEST_SUITE_P(CraftingActions, EmptyJobs, ::testing::ValuesIn(kEmptyJobs));

// --- Fishing ---

TEST_F(CraftingActions, aCastWaitsTenSecondsAndTheRandomExtraThenHauls) {
    game->sessionRandom = RandomSource<uint32_t>::seeded(77);
    // The game draws from the same seed, so this draw gives its extra wait: a 32-bit value scaled
    // to between 0 and 5 seconds.
    const double extra = RandomSource<uint32_t>::seeded(77).draw() / 4294967295.0 * 5.0;
    game->useItem(kRodSlot, bagItem(kRodSlot), kWater, 50);
    EXPECT_EQ(game->consumeItem, nullptr) << "the rod queues no use";
    frame();
    const double cast = now();
    ASSERT_EQ(sentOf<AesFishingMsg>().size(), 1u);
    EXPECT_EQ(voicesOf(kCastSound).size(), 1u);
    EXPECT_DOUBLE_EQ(game->fishingStartTime, cast);

    // A second use while the cast runs changes nothing, not even the spot.
    game->useItem(kRodSlot, bagItem(kRodSlot), Vec3d(30.5, kGround, 30.5), 50);
    runFor(10.0 + extra + 0.1);
    const auto sent = recorded<AesFishingMsg>();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].first.start);
    // The extra wait travels as whole seconds, truncated.
    EXPECT_EQ(sent[0].first.extraWait, static_cast<uint8_t>(extra));
    EXPECT_FALSE(sent[1].first.start);
    EXPECT_EQ(sent[1].first.extraWait, 0);
    // The haul leaves 10 s plus the extra after the cast.
    EXPECT_NEAR(sent[1].second->firstSendTime, cast + 10.0 + extra, kFrameSlack);
    for (const auto& [m, record] : sent) {
        EXPECT_EQ(m.spot.x, kWater.x) << "a cast running keeps its water";
        EXPECT_EQ(m.spot.z, kWater.z);
    }
    EXPECT_FALSE(game->fishingRequested) << "one cast per request";
    EXPECT_FALSE(game->fishingActive);
    EXPECT_EQ(callsOf("addSystemMessage Fishing interrupted"), 0u);
    // With the request used up, 15 more seconds bring no new cast.
    runFor(15.0);
    EXPECT_EQ(sentOf<AesFishingMsg>().size(), 2u);
}

TEST_F(CraftingActions, walkingWhileFishingInterruptsItWithoutAFinish) {
    game->useItem(kRodSlot, bagItem(kRodSlot), kWater, 50);
    frame();
    ASSERT_TRUE(game->fishingActive);
    // One second into the cast, the player is sent walking.
    advance(1.0);
    walkAway();
    frame();
    EXPECT_EQ(sentOf<AesWalkMsg>().size(), 1u);
    EXPECT_EQ(callsOf("addSystemMessage Fishing interrupted"), 1u);
    EXPECT_TRUE(game->isFishingAborted());
    // 20 s outlasts the cast's longest wait, 10 s plus at most 5.
    runFor(20.0);
    EXPECT_EQ(sentOf<AesFishingMsg>().size(), 1u) << "no finish";
    EXPECT_EQ(callsOf("addSystemMessage Fishing interrupted"), 1u) << "told once";
    EXPECT_FALSE(game->isFishingAborted()) << "the broken wait has run out";
}

// --- Pretending ---

TEST_F(CraftingActions, nothingHappensWhilePretending) {
    // While pretending, the rod, the potion and both jobs are all held, and no record is made in
    // 20 s.
    game->player.pretendingCorpse = true;
    game->useItem(kRodSlot, bagItem(kRodSlot), kWater, 50);
    game->useItem(kPotionSlot, bagItem(kPotionSlot), kStart, 50);
    game->requestManufacture(3, 1, 255, 1);
    game->requestAlchemy(5, 1);
    runFor(20.0);
    EXPECT_EQ(recordCount(), 0u);
    EXPECT_NE(game->consumeItem, nullptr) << "still queued";
    EXPECT_EQ(game->manuRecipe, 3);

    game->player.pretendingCorpse = false;
    // The first frame after standing up sends the queued potion use.
    frame();
    EXPECT_EQ(sentOf<AesConsumeRequestMsg>().size(), 1u);
    runFor(5.0);
    EXPECT_EQ(recordCount(), 1u) << "the use ends the jobs, as any action does";
}

TEST_F(CraftingActions, craftingWaitsForThePretenceAlsoWhileItemUseIsHeldBack) {
    game->player.pretendingCorpse = true;
    game->nextConsumeTime = now() + 30.0;  // a shop request holds item use
    game->requestManufacture(3, 1, 255, 1);
    runFor(5.0);
    EXPECT_EQ(recordCount(), 0u);
    game->player.pretendingCorpse = false;
    frame();
    // Crafting goes out on the first frame after the pretence ends, even though item use is still
    // held.
    EXPECT_EQ(sentOf<AesManuMsg>().size(), 1u);
}

// --- Sent once: giving, teleporting, recalling ---

struct OnceCase {
    const char* name;
    std::function<void(GameScreen&)> call;
    std::function<BinaryData(GameScreen&)> expected;
};

void PrintTo(const OnceCase& c, std::ostream* out) { *out << c.name; }

// The payload after the sequence number, which every request carries first.
std::vector<uint8_t> fieldsAfterId(const BinaryData& record) {
    // A record shorter than the 4-byte sequence number gives an empty payload.
    if (record.size() < 4) {
        return {};
    }
    // Only the fields after the sequence number are compared, whatever number each packing
    // carries.
    return {record.payload() + 4, record.payload() + record.size()};
}

const OnceCase kOnceCases[] = {
    {"giveTwoPotions", [](GameScreen& g) { g.giveItem("Bo", kPotionSlot, 2); },
     [](GameScreen& g) {
         // Giving part of a stack sends a clone of the bag item, set to the given count.
         std::unique_ptr<Item> two = g.player.getBagItem(kPotionSlot)->clone();
         two->setCount(2);
         return AesGiveMsg("Bo", kPotionSlot, *two).pack();
     }},
    {"giveTheWholeStack", [](GameScreen& g) { g.giveItem("Bo", kPotionSlot, 5); },
     [](GameScreen& g) { return AesGiveMsg("Bo", kPotionSlot, *g.player.getBagItem(kPotionSlot)).pack(); }},
    {"teleport",
     [](GameScreen& g) {
         // Teleporting needs the administrator flag; without it the call sends nothing, as the
         // refusals show.
         g.player.isAdmin = true;
         g.requestTeleport(70000, -2, 300);
     },
     [](GameScreen&) { return AesTeleportRequestMsg(70000, -2, 300).pack(); }},
    {"recall", [](GameScreen& g) { g.recallFromDeath(); },
     [](GameScreen&) { return AesRecallFromDeathMsg().pack(); }},
};

class OnceRequests : public CraftingActions, public ::testing::WithParamInterface<OnceCase> {};

TEST_P(OnceRequests, goOnceWithoutARecord) {
    const OnceCase& c = GetParam();
    c.call(*game);
    const BinaryData expected = c.expected(*game);
    const std::vector<BinaryData> got = arrived();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].getType(), expected.getType());
    EXPECT_EQ(fieldsAfterId(got[0]), fieldsAfterId(expected));
    EXPECT_EQ(recordCount(), 0u);
    // One sequence number was used for the one send, even though no resend record is kept.
    EXPECT_EQ(game->sendSequence.load(), 1u);
}

TEST_P(OnceRequests, sendNothingWithoutAConnection) {
    game->connected = false;
    GetParam().call(*game);
    EXPECT_TRUE(arrived().empty());
    EXPECT_EQ(game->sendSequence.load(), 0u);
}

INSTANTIATE_TEST_SUITE_P(CraftingActions, OnceRequests, ::testing::ValuesIn(kOnceCases),
                         caseName<OnceCase>);

// Calls that send nothing, and the line they leave on standard error.
struct RefusalCase {
    const char* name;
    std::function<void(GameScreen&)> call;
    std::string errorLine;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

// An empty name or an empty slot prints an error naming the receiver and the slot. Giving none,
// giving more than the stack, or teleporting without the flag is refused silently.
const RefusalCase kRefusalCases[] = {
    {"giveToNoName", [](GameScreen& g) { g.giveItem("", kPotionSlot, 1); },
     "error requesting give  1\n"},
    {"giveFromAnEmptySlot", [](GameScreen& g) { g.giveItem("Bo", kEmptySlot, 1); },
     "error requesting give Bo 10\n"},
    {"giveNone", [](GameScreen& g) { g.giveItem("Bo", kPotionSlot, 0); }, ""},
    {"giveMoreThanTheStack", [](GameScreen& g) { g.giveItem("Bo", kPotionSlot, 6); }, ""},
    {"teleportWithoutTheAdministratorFlag",
     [](GameScreen& g) { g.requestTeleport(1, 2, 3); }, ""},
};

class Refusals : public CraftingActions, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, sendNothing) {
    const RefusalCase& c = GetParam();
    ::testing::internal::CaptureStderr();
    c.call(*game);
    // The whole standard error is compared, so any other output fails the case.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errorLine);
    EXPECT_TRUE(arrived().empty());
    EXPECT_EQ(game->sendSequence.load(), 0u);
}

INSTANTIATE_TEST_SUITE_P(CraftingActions, Refusals, ::testing::ValuesIn(kRefusalCases),
                         caseName<RefusalCase>);

}  // namespace
