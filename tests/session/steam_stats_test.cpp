// The game screen's Steam statistics without GL: what world entry reads
// from Steam and what each update sets, read back from the Steam stand-in's
// call record, with scripted failures and their lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/config_mgr.h"
#include "handler_fixture.h"
#include "net/msg/chat_msgs.h"
#include "net/msg/world_entry_msgs.h"
#include "platform/steam/steam_api.h"
#include "session/game_screen.h"
#include "session/steam_stat_names.h"
#include "world/player.h"

namespace {

using Calls = std::vector<std::string>;

// The Steam names as the game's Steam configuration has them, in their
// order: level achievements, statistics, skill achievements.
const std::vector<std::string> kNames = {
    "achievement_lvl20",
    "achievement_lvl50",
    "achievement_lvl80",
    "achievement_lvl100",
    "achievement_lvl120_warrior",
    "achievement_lvl120_magician",
    "stat_fist",
    "stat_shortsword",
    "stat_longsword",
    "stat_fencing",
    "stat_axe",
    "stat_bow",
    "stat_staff",
    "stat_magic",
    "stat_magicres",
    "stat_shield",
    "stat_poisonres",
    "stat_fishing",
    "stat_pretend",
    "stat_alchemy",
    "stat_manu",
    "stat_mining",
    "achievement_skill_fist",
    "achievement_skill_short_sword",
    "achievement_skill_longs_word",
    "achievement_skill_fencing",
    "achievement_skill_axe",
    "achievement_skill_archery",
    "achievement_skill_staff",
    "achievement_skill_magic",
    "achievement_skill_magic_resist",
    "achievement_skill_shield",
    "achievement_skill_poison_resist",
    "achievement_skill_fishing",
    "achievement_skill_pretend_corpse",
    "achievement_skill_alchemy",
    "achievement_skill_manu",
    "achievement_skill_mining",
};

// Turns one recorded Steam call into the text the tests compare. The text holds the call kind and
// the name, plus the value for a stat write and value/max for progress. For example, a failed
// write of 30 to stat_fist reads "SetStatInt32 stat_fist 30 failed".
std::string describe(const SteamApi::StatsCallRecord& r) {
    std::ostringstream out;
    switch (r.call) {
        case SteamApi::StatsCall::GetAchievement:
            out << "GetAchievement " << r.name;
            break;
        case SteamApi::StatsCall::GetStatInt32:
            out << "GetStatInt32 " << r.name;
            break;
        case SteamApi::StatsCall::SetAchievement:
            out << "SetAchievement " << r.name;
            break;
        case SteamApi::StatsCall::SetStatInt32:
            out << "SetStatInt32 " << r.name << " " << r.value;
            break;
        case SteamApi::StatsCall::IndicateAchievementProgress:
            out << "Progress " << r.name << " " << r.value << "/" << r.max;
            break;
        case SteamApi::StatsCall::StoreStats:
            out << "StoreStats";
            break;
    }
    // The suffix follows every kind of call, so a single Calls comparison checks both the order of
    // the calls and whether each one succeeded.
    if (!r.ok) {
        out << " failed";
    }
    return out.str();
}

// SetUp and TearDown both write the Steam switch through this shared instance, so a value set by
// one test must be undone before the next.
ConfigMgr* config() { return ConfigMgr::getInstance(); }

// The world fixture with Steam running and enabled; nothing held on Steam.
class SteamStats : public WorldHandlerFixture {
protected:
    // The base fixture runs first, and a fatal failure there stops the Steam setup. The counts are
    // then cleared, the client is marked running before init (which must succeed), and the switch
    // is turned on last.
    void SetUp() override {
        WorldHandlerFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        SteamApi::resetCountsForTests();
        SteamApi::setClientRunningForTests(true);
        ASSERT_TRUE(SteamApi::init());
        config()->setValue(ConfigKey::STEAM_ENABLED, "1", false);
    }

    // Undoes SetUp in reverse order so that the switch, the running flag and the call record don't
    // carry into later tests, then tears down the base fixture.
    void TearDown() override {
        config()->setValue(ConfigKey::STEAM_ENABLED, "0", false);
        SteamApi::setClientRunningForTests(false);
        SteamApi::resetCountsForTests();
        WorldHandlerFixture::TearDown();
    }

    // The Steam calls made since the last look, and the threads that made
    // them.
    Calls newCalls() {
        Calls calls;
        const auto records = SteamApi::statsCallsForTests();
        // seen indexes the whole record, so only records past it are described. Their threads are
        // appended to callThreads in the same order, so callThreads builds up across every look
        // while the returned list covers only this one.
        for (size_t i = seen; i < records.size(); ++i) {
            calls.push_back(describe(records[i]));
            callThreads.push_back(records[i].thread);
        }
        // Moving seen to the end means the next look returns only later calls; two looks in a row
        // give an empty second list.
        seen = records.size();
        return calls;
    }

    // One update as the pump or the frame step makes it; its calls.
    Calls update() {
        {
            // The update runs under the game-state lock, as it would from the pump or the frame
            // step. The inner scope releases the lock before the record is read.
            const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
            game->updateSteamStats();
        }
        return newCalls();
    }

    Player& player() { return game->player; }

    // How many records earlier looks have consumed, counted from the reset in SetUp.
    size_t seen = 0;
    // The thread of every call returned so far, in call order. One test compares it against the
    // main thread's id.
    std::vector<std::thread::id> callThreads;
};

// The error lines of a run, without what other threads may print.
std::vector<std::string> runErrorLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        // rfind starting at position 0 only tests whether the line begins with "error". So "error
        // getting stat_bow" is kept, and any line that doesn't start that way is dropped.
        if (line.rfind("error", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// levelAchievementName indexes the six level entries. skillStatName and skillAchievementName each
// index sixteen entries from 0, and index 15 is mining in both.
TEST_F(SteamStats, namesKeepTheirOrderAndPairs) {
    EXPECT_EQ(std::vector<std::string>(steamNameTable.begin(), steamNameTable.end()), kNames);
    EXPECT_EQ(levelAchievementName(5), "achievement_lvl120_magician");
    EXPECT_EQ(skillStatName(0), "stat_fist");
    EXPECT_EQ(skillStatName(15), "stat_mining");
    EXPECT_EQ(skillAchievementName(2), "achievement_skill_longs_word");
    EXPECT_EQ(skillAchievementName(15), "achievement_skill_mining");
}

// Level 55 passes only the first two level thresholds. Both are set, one StoreStats covers the
// batch, and levelAchievementsGot marks two of its six entries.
TEST_F(SteamStats, enteringAtLevel55UnlocksTwoLevelAchievementsWithOneStore) {
    player().setLevel(55);
    EXPECT_EQ(update(), (Calls{"SetAchievement achievement_lvl20",
                               "SetAchievement achievement_lvl50", "StoreStats"}));
    EXPECT_EQ(game->levelAchievementsGot,
              (std::array<bool, 6>{true, true, false, false, false, false}));
}

// At level 120 with strength 129 and intelligence 168, only the four plain level achievements
// unlock. Strength 130 then adds the warrior one and intelligence 169 the magician one, each with
// its own store, and achievements already got are not set again.
TEST_F(SteamStats, theLevel120AchievementsWaitForStrengthAndIntelligence) {
    player().setLevel(120);
    player().strength = 129;
    player().intelligence = 168;
    EXPECT_EQ(update(), (Calls{"SetAchievement achievement_lvl20",
                               "SetAchievement achievement_lvl50",
                               "SetAchievement achievement_lvl80",
                               "SetAchievement achievement_lvl100", "StoreStats"}));

    player().strength = 130;
    EXPECT_EQ(update(), (Calls{"SetAchievement achievement_lvl120_warrior", "StoreStats"}));

    player().intelligence = 169;
    EXPECT_EQ(update(), (Calls{"SetAchievement achievement_lvl120_magician", "StoreStats"}));
}

// A store follows only when something was set. Level 20 with skill 4 at 12 gives an unlock, a stat
// write and a store, three calls; repeating the same state gives none.
TEST_F(SteamStats, nothingChangedStoresNothing) {
    EXPECT_EQ(update(), Calls{}) << "a level-1 character without skills";

    player().setLevel(20);
    player().setSkill(4, 12);
    EXPECT_EQ(update().size(), 3u);
    EXPECT_EQ(update(), Calls{}) << "the same level and skills again";
}

// Every skill at its own value: each statistic reports its skill, skill 7
// and the skills past 16 report nothing.
TEST_F(SteamStats, everySkillButSevenReportsAtItsPosition) {
    // Each skill i gets 50+i so every stat line shows its source. stat_magic reads 58 and
    // stat_mining 66, so from magic on each statistic takes the skill one past its position. Only
    // fist at 50 and shield at 60 land on a ten from 30 to 90, so only they add a progress call.
    for (uint32_t skill = 0; skill < kSkillCount; ++skill) {
        player().setSkill(skill, 50 + skill);
    }
    EXPECT_EQ(update(), (Calls{
                            "SetStatInt32 stat_fist 50",
                            "Progress achievement_skill_fist 50/100",
                            "SetStatInt32 stat_shortsword 51",
                            "SetStatInt32 stat_longsword 52",
                            "SetStatInt32 stat_fencing 53",
                            "SetStatInt32 stat_axe 54",
                            "SetStatInt32 stat_bow 55",
                            "SetStatInt32 stat_staff 56",
                            "SetStatInt32 stat_magic 58",
                            "SetStatInt32 stat_magicres 59",
                            "SetStatInt32 stat_shield 60",
                            "Progress achievement_skill_shield 60/100",
                            "SetStatInt32 stat_poisonres 61",
                            "SetStatInt32 stat_fishing 62",
                            "SetStatInt32 stat_pretend 63",
                            "SetStatInt32 stat_alchemy 64",
                            "SetStatInt32 stat_manu 65",
                            "SetStatInt32 stat_mining 66",
                            "StoreStats",
                        }));
}

// One skill, one value and the exact calls a single update should make. The name labels the
// generated test through PrintTo and the instantiation's lambda.
struct ProgressCase {
    const char* name;
    uint32_t skill;
    uint32_t value;
    Calls calls;
};

// Prints only the case name, so a failing parameter is reported by that name rather than as raw
// bytes.
void PrintTo(const ProgressCase& c, std::ostream* out) { *out << c.name; }

class SteamSkillProgress : public SteamStats,
                           public ::testing::WithParamInterface<ProgressCase> {};

// Progress of a skill achievement shows at 30, 40, ..., 90 only.
TEST_P(SteamSkillProgress, showsOnlyAtTheTensFrom30To90) {
    const ProgressCase& c = GetParam();
    player().setSkill(c.skill, c.value);
    EXPECT_EQ(update(), c.calls);
}

// Values 20 and 25 write only the stat, 30 and 90 add progress, and 100 writes the stat without
// progress. Skill 8 at 40 maps to stat_magic and its achievement, while skill 7 at 40 makes no
// call, not even a store.
const ProgressCase kProgressCases[] = {
    {"fistAt20", 0, 20, {"SetStatInt32 stat_fist 20", "StoreStats"}},
    {"fistAt25", 0, 25, {"SetStatInt32 stat_fist 25", "StoreStats"}},
    {"fistAt30", 0, 30,
     {"SetStatInt32 stat_fist 30", "Progress achievement_skill_fist 30/100", "StoreStats"}},
    {"longSwordAt90", 2, 90,
     {"SetStatInt32 stat_longsword 90", "Progress achievement_skill_longs_word 90/100",
      "StoreStats"}},
    {"fistAt100", 0, 100, {"SetStatInt32 stat_fist 100", "StoreStats"}},
    {"magicAt40", 8, 40,
     {"SetStatInt32 stat_magic 40", "Progress achievement_skill_magic 40/100", "StoreStats"}},
    {"skill7At40", 7, 40, {}},
};

INSTANTIATE_TEST_SUITE_P(Session, SteamSkillProgress, ::testing::ValuesIn(kProgressCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Through the skill handler: a fall is not reported, and the statistic
// keeps its higher value until the skill passes it.
TEST_F(SteamStats, aFallingSkillIsNotReported) {
    apply(AesSkillChangedMsg(2, 40));
    EXPECT_EQ(newCalls(), (Calls{"SetStatInt32 stat_longsword 40",
                                 "Progress achievement_skill_longs_word 40/100", "StoreStats"}));

    // The handler keeps 40 in skillStatsReported[2]. The fall to 35 and the rise to 38 both stay
    // at or below it, so nothing is sent. 41 is the first value above it, and since it is not a
    // ten it adds no progress.
    apply(AesSkillChangedMsg(2, 35));
    EXPECT_EQ(newCalls(), Calls{});
    apply(AesSkillChangedMsg(2, 38));
    EXPECT_EQ(newCalls(), Calls{}) << "risen, but not above what Steam has";
    EXPECT_EQ(game->skillStatsReported[2], 40);

    apply(AesSkillChangedMsg(2, 41));
    EXPECT_EQ(newCalls(), (Calls{"SetStatInt32 stat_longsword 41", "StoreStats"}));
}

// Each failed call prints its line and the update goes on; a failed unlock
// counts as done until the next entry.
TEST_F(SteamStats, failuresPrintTheirLinesAndAFailedUnlockIsNotRetried) {
    // Three names and the store are scripted to fail. Each failed call is still recorded with ok
    // false and prints one line in call order, and the calls after it still run.
    SteamApi::StatsScript script;
    script.failingNames = {"achievement_lvl20", "stat_fist", "achievement_skill_fist"};
    script.storeFails = true;
    SteamApi::scriptStatsForTests(script);
    player().setLevel(20);
    player().setSkill(0, 30);

    testing::internal::CaptureStderr();
    const Calls calls = update();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error unlocking steam achievement_lvl20\n"
              "error updating steam stat_fist\n"
              "error indicating steam progress for achievement_skill_fist\n"
              "error calling SteamAPI_ISteamUserStats_StoreStats\n");
    EXPECT_EQ(calls, (Calls{"SetAchievement achievement_lvl20 failed",
                            "SetStatInt32 stat_fist 30 failed",
                            "Progress achievement_skill_fist 30/100 failed",
                            "StoreStats failed"}));

    // Raising the level to 50 sets only the next achievement. The store is still scripted to fail,
    // so it prints its line again.
    EXPECT_EQ(update(), Calls{}) << "nothing is retried";
    player().setLevel(50);
    testing::internal::CaptureStderr();
    EXPECT_EQ(update(), (Calls{"SetAchievement achievement_lvl50", "StoreStats failed"}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error calling SteamAPI_ISteamUserStats_StoreStats\n");
}

// World entry reads each level achievement and then each statistic, in
// order; a failed read keeps its entry; what Steam holds is not set again.
TEST_F(SteamStats, enteringReadsWhatSteamHolds) {
    // Steam holds lvl20, fist 40 and mining 70. The game's own state is seeded with different
    // values (achievement 2 true, stat 0 at 99, stat 5 at 12) to show which entries the read
    // overwrites.
    SteamApi::setAchievementForTests("achievement_lvl20", true);
    SteamApi::setStatForTests("stat_fist", 40);
    SteamApi::setStatForTests("stat_mining", 70);
    SteamApi::StatsScript script;
    script.failingNames = {"achievement_lvl80", "stat_bow"};
    SteamApi::scriptStatsForTests(script);
    game->levelAchievementsGot[2] = true;
    game->skillStatsReported[0] = 99;
    game->skillStatsReported[5] = 12;

    testing::internal::CaptureStderr();
    game->onEnter();
    const std::string err = testing::internal::GetCapturedStderr();

    Calls expected;
    // The first six records are achievement reads and the next sixteen are stat reads, twenty-two
    // in kNames order. Positions 2 and 11 are achievement_lvl80 and stat_bow, the scripted
    // failures.
    for (size_t i = 0; i < 22; ++i) {
        const bool fails = i == 2 || i == 11;
        expected.push_back(std::string(i < 6 ? "GetAchievement " : "GetStatInt32 ") + kNames[i] +
                           (fails ? " failed" : ""));
    }
    EXPECT_EQ(newCalls(), expected);
    EXPECT_EQ(runErrorLines(err), (Calls{"error getting achievement_lvl80", "error getting stat_bow"}));
    // Successful reads replace the seeded values: achievement 0 becomes true, stat 0 drops from 99
    // to 40 and stat 15 gets 70. The failed achievement 2 and stat 5 keep true and 12.
    EXPECT_EQ(game->levelAchievementsGot,
              (std::array<bool, 6>{true, false, true, false, false, false}));
    EXPECT_EQ(game->skillStatsReported,
              (std::array<int32_t, 16>{40, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 70}));

    // Only lvl50 is set because lvl20 is already held. Fist at 40 equals what Steam holds, so
    // neither a stat write nor progress follows even though 40 is a ten. onLeave pairs with the
    // onEnter above.
    player().setLevel(55);
    player().setSkill(0, 40);
    EXPECT_EQ(update(), (Calls{"SetAchievement achievement_lvl50", "StoreStats"}));
    game->onLeave();
}

TEST_F(SteamStats, withoutSteamNothingIsReadOrWritten) {
    // The switch is turned off after SetUp enabled it. onEnter then reads nothing, the update
    // writes nothing at level 55 with a skill at 30, and the last look also covers onLeave.
    config()->setValue(ConfigKey::STEAM_ENABLED, "0", false);
    game->onEnter();
    player().setLevel(55);
    player().setSkill(0, 30);
    EXPECT_EQ(update(), Calls{});
    game->onLeave();
    EXPECT_EQ(newCalls(), Calls{});
}

// World entry is applied on the receive thread; its update waits for the
// frame step and talks to Steam from the main thread.
TEST_F(SteamStats, aWorldEntrysUpdateRunsOnTheMainThread) {
    // Level 55 and fist at 30 are what produce the five calls expected after the drain.
    Player entering("Ann");
    entering.setLevel(55);
    entering.setSkill(0, 30);
    entering.position = Vec3d(10.5, 0.0, 10.5);
    const AesGameInitMsg init(3600.0f, 2.0f, 5, 3, 19, 2, 0.4f, 0.6f, 0.0f, Vec3d(0, 0, 0),
                              entering, 3, 4, 5);

    // The thread is joined before the record is read, so any Steam call made by applyGameInit
    // would already appear in the record.
    std::thread([&] { game->applyGameInit(init); }).join();
    EXPECT_EQ(newCalls(), Calls{}) << "the receive thread called Steam";

    {
        const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
        // Draining the inbox under the game-state lock runs the queued update on this thread.
        // callThreads then holds five entries, each with this thread's id.
        game->inbox.drain();
    }
    EXPECT_EQ(newCalls(), (Calls{"SetAchievement achievement_lvl20",
                                 "SetAchievement achievement_lvl50", "SetStatInt32 stat_fist 30",
                                 "Progress achievement_skill_fist 30/100", "StoreStats"}));
    EXPECT_EQ(callThreads, std::vector<std::thread::id>(5, std::this_thread::get_id()));
}

}  // namespace
