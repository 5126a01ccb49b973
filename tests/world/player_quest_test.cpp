// Player quest progress: the completed and pending sets, active slots,
// daily counts by UTC date, activation and completion rules with their
// refusal texts, kill counting and the server's quest state.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "core/utilities.h"
#include "player_rules_fixture.h"
#include "world/quest.h"

namespace {

// 2026-03-07 12:00:00 UTC, and the next day.
constexpr std::time_t kMarch7 = 1772884800;
// Seconds in one day, added to the fixed date to move the clock to the next day.
constexpr std::time_t kDay = 86400;

// A global date read through a plain function, so it can be handed to setQuestDateClock as a
// function pointer; storing to it moves the quest clock.
std::atomic<std::time_t> fixedDate{kMarch7};
std::time_t readFixedDate() { return fixedDate.load(); }

class PlayerQuests : public PlayerRulesTest {
protected:
    // The global date is reset at each start; town 1 and level 10 meet the default quest's town
    // flags and level range 1 to 100.
    void SetUp() override {
        PlayerRulesTest::SetUp();
        fixedDate = kMarch7;
        setQuestDateClock(&readFixedDate);
        player.town = 1;
        player.level = 10;
    }
    // Unhooks the fixed clock before the base teardown.
    void TearDown() override {
        setQuestDateClock(nullptr);
        PlayerRulesTest::TearDown();
    }

    // A quest open to every town and to levels 1 to 100 that needs 3 of its requirement.
    static std::unique_ptr<Quest> quest(uint32_t id, bool daily = false) {
        auto q = std::make_unique<Quest>();
        q->id = id;
        q->isDaily = daily;
        q->TownNeutral = q->Town1 = q->Town2 = true;
        q->lvlMin = 1;
        q->lvlMax = 100;
        q->requirementAmt = 3;
        return q;
    }

    // A kill quest: it needs the given number of kills of one NPC type.
    static std::unique_ptr<Quest> killQuest(uint32_t id, int32_t npcType, uint16_t kills,
                                            bool daily = false) {
        auto q = quest(id, daily);
        q->isKillRequirement = true;
        q->requirementType = npcType;
        q->requirementAmt = kills;
        return q;
    }

    Player player;
};

TEST_F(PlayerQuests, theDateClockIsTheOneTestsSet) {
    EXPECT_EQ(questDateNow(), kMarch7);
    EXPECT_EQ(utcMonth(questDateNow()), 3);
    // These are the month and day that dailyQuestMonth and dailyQuestDay are compared with below.
    EXPECT_EQ(utcDay(questDateNow()), 8);
}

TEST_F(PlayerQuests, dailyCountsBelongToTheirUtcDate) {
    const auto daily = quest(40, true);
    EXPECT_EQ(player.dailyQuestsDoneToday(), 0);
    player.activateQuest(*daily);
    player.completeQuest(*daily);
    player.activateQuest(*daily);
    player.completeQuest(*daily);
    EXPECT_EQ(player.dailyQuestCount, 2);
    EXPECT_EQ(player.dailyQuestsDoneToday(), 2);
    EXPECT_EQ(player.dailyQuestMonth, 3);
    EXPECT_EQ(player.dailyQuestDay, 8);
    EXPECT_TRUE(player.isQuestCompleted(40));

    fixedDate = kMarch7 + kDay;
    EXPECT_EQ(player.dailyQuestsDoneToday(), 0);
    EXPECT_EQ(player.dailyQuestCount, 2);  // read, never written
    player.completeQuest(*daily);
    // The first completion on a new day restarts the count at 1 and stamps the new day.
    EXPECT_EQ(player.dailyQuestCount, 1);
    EXPECT_EQ(player.dailyQuestDay, 9);

    // On the same day a count of 255 stays at 255 instead of wrapping.
    player.dailyQuestCount = 255;
    player.completeQuest(*daily);
    EXPECT_EQ(player.dailyQuestCount, 255);
}

TEST_F(PlayerQuests, activationNeedsTownLevelAFreeSlotAndNoCompletion) {
    const auto plain = quest(10);
    // The second argument is the daily limit, as the daily texts below show.
    EXPECT_TRUE(player.canActivateQuest(*plain, 3));
    player.activateQuest(*plain);
    EXPECT_TRUE(player.isQuestActive(10));
    EXPECT_FALSE(player.canActivateQuest(*plain, 3));
    EXPECT_EQ(player.questActivationText(*plain, 3),
              "Unable to activate quest: quest is already active");
    // Slot 0 holds quest 10, so its progress is read by quest id; removing the quest clears the
    // slot's progress.
    player.questProgress[0] = 2;
    EXPECT_EQ(player.getQuestProgress(10), 2);
    EXPECT_EQ(player.getQuestProgress(11), 0);
    player.removeActiveQuest(*plain);
    EXPECT_FALSE(player.isQuestActive(10));
    EXPECT_EQ(player.questProgress[0], 0);

    // completeQuest also works on a quest that is not active.
    player.completeQuest(*plain);
    EXPECT_FALSE(player.canActivateQuest(*plain, 3));
    EXPECT_EQ(player.questActivationText(*plain, 3),
              "Unable to activate quest: quest has already been completed");

    // A daily quest may be taken again until the daily limit is reached.
    const auto daily = quest(11, true);
    player.completeQuest(*daily);
    // With one daily completion today, a limit of 2 allows another activation and a limit of 1
    // does not.
    EXPECT_TRUE(player.canActivateQuest(*daily, 2));
    EXPECT_FALSE(player.canActivateQuest(*daily, 1));
    EXPECT_EQ(player.questActivationText(*daily, 1),
              "Unable to activate quest: max daily quests (1) already completed");
}

TEST_F(PlayerQuests, fiveActiveQuestsFillEverySlot) {
    for (uint32_t id = 1; id <= 5; ++id) {
        player.activateQuest(*quest(id));
    }
    const auto sixth = quest(6);
    EXPECT_FALSE(player.canActivateQuest(*sixth, 3));
    // Activation on full slots does nothing.
    player.activateQuest(*sixth);
    EXPECT_FALSE(player.isQuestActive(6));
    EXPECT_EQ(player.questActivationText(*sixth, 3),
              "Unable to activate quest: max active quests (5) already full");
}

struct RefusalCase {
    const char* name;
    Town town;
    uint16_t level;
    bool neutral;
    bool town1;
    bool town2;
    const char* text;
};

// Town 1 checks Town1, town 2 checks Town2, town 0 checks TownNeutral and town 3 is unknown; the
// allowed row still gets the generic text.
const RefusalCase kRefusalCases[] = {
    {"ownTownMissing", 1, 10, true, false, true, "not available in your town"},
    {"secondTownMissing", 2, 10, true, true, false, "not available in your town"},
    {"noCitizenship", 0, 10, false, true, true, "not available without citizenship"},
    {"unknownTown", 3, 10, true, true, true, "unknown town"},
    {"levelBelow", 1, 9, true, true, true, "current lvl below minimum (10)"},
    {"levelAbove", 1, 21, true, true, true, "current lvl above maximum (20)"},
    {"allowed", 2, 10, false, false, true, "unknown failure"},
};

class PlayerQuestRefusal : public PlayerQuests, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PlayerQuestRefusal, explainsTheFirstFailingTest) {
    const RefusalCase& c = GetParam();
    auto q = quest(30);
    q->TownNeutral = c.neutral;
    q->Town1 = c.town1;
    q->Town2 = c.town2;
    q->lvlMin = 10;
    q->lvlMax = 20;
    player.town = c.town;
    player.level = c.level;
    // Only the allowed row can activate, yet the text is built for every row, always with the same
    // prefix.
    EXPECT_EQ(player.canActivateQuest(*q, 3), std::string(c.text) == "unknown failure");
    EXPECT_EQ(player.questActivationText(*q, 3), std::string("Unable to activate quest: ") + c.text);
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerQuestRefusal, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PlayerQuests, readinessAndCompletionTexts) {
    const auto plain = quest(12);
    const std::string prefix = "Unable to complete quest: ";
    EXPECT_FALSE(player.isQuestReadyToComplete(*plain, 3));
    // A quest that is not active gets the bare prefix as its text.
    EXPECT_EQ(player.questCompletionText(*plain, 3), prefix);
    player.activateQuest(*plain);
    EXPECT_FALSE(player.isQuestReadyToComplete(*plain, 3));
    EXPECT_EQ(player.questCompletionText(*plain, 3), prefix + " requirements not met");
    player.setQuestPendingComplete(12, true);
    EXPECT_TRUE(player.isQuestReadyToComplete(*plain, 3));
    EXPECT_EQ(player.questCompletionText(*plain, 3), prefix + " unknown issue 3");
    // The completed set is a bit set, eight quests per byte: quest 12 is byte 1, bit 4, mask 0x10.
    player.questsCompleted[1] |= 0x10;  // quest 12
    EXPECT_FALSE(player.isQuestReadyToComplete(*plain, 3));
    EXPECT_EQ(player.questCompletionText(*plain, 3), prefix + "quest has previously been completed");

    const auto daily = quest(13, true);
    player.activateQuest(*daily);
    EXPECT_EQ(player.questCompletionText(*daily, 1), prefix + " unknown issue 2");
    // Quest 12 still holds slot 0, so quest 13 is in slot 1; progress 3 meets requirementAmt 3, so
    // the daily quest is ready without a pending bit.
    player.questProgress[1] = 3;
    EXPECT_TRUE(player.isQuestReadyToComplete(*daily, 1));
    EXPECT_EQ(player.questCompletionText(*daily, 1), prefix + " unknown issue 1");
    // Stamping a count of 1 with the clock's month and day makes today's limit of 1 reached.
    player.dailyQuestCount = 1;
    player.dailyQuestMonth = 3;
    player.dailyQuestDay = 8;
    EXPECT_FALSE(player.isQuestReadyToComplete(*daily, 1));
    EXPECT_EQ(player.questCompletionText(*daily, 1),
              prefix + " max daily quests (1) already completed today");
}

TEST_F(PlayerQuests, activatingADailyQuestClearsItsPendingBit) {
    const auto daily = quest(14, true);
    player.setQuestPendingComplete(14, true);
    player.activateQuest(*daily);
    EXPECT_FALSE(player.isQuestPendingComplete(14));
}

TEST_F(PlayerQuests, aKillAdvancesOnlyTheFirstQuestStillNeedingKills) {
    const auto first = killQuest(20, 7, 2);
    const auto second = killQuest(21, 7, 2);
    const auto other = killQuest(22, 8, 2);
    const auto oneKill = killQuest(23, 7, 1);
    const auto oneKillDaily = killQuest(24, 7, 1, true);
    const std::map<uint32_t, const Quest*> quests = {{20, first.get()},  {21, second.get()},
                                                     {22, other.get()},  {23, oneKill.get()},
                                                     {24, oneKillDaily.get()}};
    // Activation order sets the slots, so other takes slot 0 and quest 20 is the first type-7
    // quest in slot order.
    player.activateQuest(*other);
    player.activateQuest(*first);
    player.activateQuest(*second);

    EXPECT_TRUE(player.countKill(quests, 7));
    EXPECT_EQ(player.getQuestProgress(20), 1);
    EXPECT_EQ(player.getQuestProgress(21), 0);
    EXPECT_EQ(player.getQuestProgress(22), 0);
    // Any kill of the type marks the inactive one-kill quest, never a daily one.
    EXPECT_TRUE(player.isQuestPendingComplete(23));
    EXPECT_FALSE(player.isQuestPendingComplete(24));

    EXPECT_TRUE(player.countKill(quests, 7));
    EXPECT_EQ(player.getQuestProgress(20), 2);
    EXPECT_TRUE(player.isQuestPendingComplete(20));
    // Quest 20 has its two kills, so the third kill passes to quest 21.
    EXPECT_TRUE(player.countKill(quests, 7));
    EXPECT_EQ(player.getQuestProgress(21), 1);
    // No quest takes kills of type 9, so the kill is not counted.
    EXPECT_FALSE(player.countKill(quests, 9));
}

TEST_F(PlayerQuests, updateQuestsTakesTheServersStateAndReportsNewlyReadySlots) {
    player.dailyQuestMonth = 1;
    player.dailyQuestDay = 2;
    QuestStateBlock block;
    block.activeIds = {5, 6, kFreeQuestSlot, kFreeQuestSlot, kFreeQuestSlot};
    block.progress = {1, 2, 0, 0, 0};
    // Pending bit 5 of byte 0 is quest 5, and completed bit 0 of byte 1 is quest 8.
    block.pending[0] = 0x20;  // quest 5
    block.completed[1] = 0x01;
    // True because quest 5 in slot 0 is newly pending.
    EXPECT_TRUE(player.updateQuests(block));
    EXPECT_TRUE(player.isQuestActive(5));
    EXPECT_EQ(player.getQuestProgress(6), 2);
    EXPECT_TRUE(player.isQuestCompleted(8));
    // A zero count keeps the stamp.
    EXPECT_EQ(player.dailyQuestMonth, 1);
    EXPECT_EQ(player.dailyQuestDay, 2);

    // Quest 5 was already pending in its slot: nothing new.
    block.dailyCount = 3;
    // A non-zero daily count is taken with today's stamp, so three quests read as done today.
    EXPECT_FALSE(player.updateQuests(block));
    EXPECT_EQ(player.dailyQuestsDoneToday(), 3);

    // The same quest moved to another slot counts as newly pending there.
    block.activeIds = {6, 5, kFreeQuestSlot, kFreeQuestSlot, kFreeQuestSlot};
    EXPECT_TRUE(player.updateQuests(block));
}

TEST_F(PlayerQuests, idsOf800AndAboveAreRefusedOnTheFullValue) {
    // Each refused call writes its own action to stderr; the whole id is compared, so ids whose
    // low bits are small are refused too.
    for (const uint32_t id : {800u, 524288u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        const std::string error = "error quest " + std::to_string(id) + " too large to ";
        const auto q = quest(id);
        EXPECT_EQ(stderrOf([&] { EXPECT_FALSE(player.isQuestCompleted(id)); }),
                  error + "check for completed\n");
        EXPECT_EQ(stderrOf([&] { EXPECT_FALSE(player.isQuestPendingComplete(id)); }),
                  error + "check for pending\n");
        EXPECT_EQ(stderrOf([&] { player.setQuestPendingComplete(id, true); }),
                  error + "set pending complete\n");
        EXPECT_EQ(stderrOf([&] { player.completeQuest(*q); }), error + "mark completed\n");
        EXPECT_FALSE(player.isQuestActive(id));
    }
    // 524288 is quest 0 in a 16-bit view; neither set nor slot may take it.
    EXPECT_EQ(player.questsCompleted, (std::array<uint8_t, 100>{}));
    EXPECT_EQ(player.questsPendingComplete, (std::array<uint8_t, 100>{}));
    const auto wide = quest(524288);
    // Activating the wide id writes to stderr; the text is captured and dropped, since only the
    // outcome is checked.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(player.canActivateQuest(*wide, 3));
    player.activateQuest(*wide);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(player.isQuestActive(0));
    // Slot 0 stays free rather than taking the id as quest 0.
    EXPECT_EQ(player.activeQuests[0], kFreeQuestSlot);
}

}  // namespace
