// The handlers of hunger, vitals, the logout notice and forced logout, chat,
// reputation, player queries and skills: messages go into their queues and
// one pump applies them to a game screen whose interface records its calls
// and whose sounds play on a recording engine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "handler_fixture.h"
#include "net/msg/chat_msgs.h"
#include "net/msg/combat_msgs.h"
#include "net/msg/login_msgs.h"
#include "session/game_screen.h"
#include "world/player.h"

namespace {

using Calls = std::vector<std::string>;

// A game screen without GL or connection; the own player is alive with
// 40 HP.
class VitalsHandlers : public CallsPerPump<HandlerFixture> {
protected:
    void SetUp() override {
        CallsPerPump<HandlerFixture>::SetUp();
        // The set-up stops here after a fatal failure in the base fixture, so the screen is opened
        // and the player's HP is set only on a fixture that came up. The assertion pins the 40 HP
        // that the death test below takes away in one blow.
        if (HasFatalFailure()) {
            return;
        }
        openScreen();
        game->player.setHp(40);
        ASSERT_EQ(game->player.getHp(), 40u);
    }
};

// --- Hunger and vitals ---

TEST_F(VitalsHandlers, hungerIsSetAndTheFirstThresholdReachedSpeaks) {
    // The bands are 68 to 69, 70 to 79, 80 to 89, 90 to 94 and 95 to 100, each with its own line,
    // and nothing below 68. Each band is tried at its lowest and highest value, so a shifted
    // boundary fails one row.
    const struct {
        uint8_t hunger;
        const char* text;  // null: no line
    } cases[] = {
        {0, nullptr},
        {67, nullptr},
        {68, "You are getting hungry"},
        {69, "You are getting hungry"},
        {70, "You are hungry"},
        {79, "You are hungry"},
        {80, "You are very hungry"},
        {89, "You are very hungry"},
        {90, "You are starving"},
        {94, "You are starving"},
        {95, "You are starving to death!"},
        {100, "You are starving to death!"},
    };
    // The cases run in order on the same player. That 69 speaks again after 68 shows the line
    // comes from the value alone, not only from crossing into a new band.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.hunger));
        const Calls calls = apply(AesHungerMsg(c.hunger));
        EXPECT_EQ(game->player.hunger, c.hunger);
        // A null text means the pump must make no interface call at all.
        EXPECT_EQ(calls, c.text != nullptr ? Calls{systemLine(c.text)} : Calls{});
    }
}

// The death is shown once: a second zero while dead only sets HP, so the
// first blow stays the damage shown.
TEST_F(VitalsHandlers, aVitalsDeathHappensOnce) {
    // The first three arguments are changes and the last three the new HP, MP and SP, as the case
    // table below also shows with a new HP of 30. A change of -40 with a new HP of 0 kills the
    // 40-HP player, and lastDamage records that -40.
    apply(AesVitalsChangeMsg(-40, 0, 0, 0, 5, 6));
    EXPECT_TRUE(game->player.isDead());
    EXPECT_EQ(game->player.lastDamage, -40);
    EXPECT_EQ(game->player.getMp(), 5u);
    EXPECT_EQ(game->player.getSp(), 6u);

    apply(AesVitalsChangeMsg(-7, 0, 0, 0, 5, 6));
    EXPECT_TRUE(game->player.isDead());
    EXPECT_EQ(game->player.lastDamage, -40);

    // A zero change with a new HP of 25 sets the HP but leaves lastDamage at the -40 of the death.
    apply(AesVitalsChangeMsg(0, 0, 0, 25, 5, 6));
    EXPECT_EQ(game->player.getHp(), 25u);
    EXPECT_EQ(game->player.lastDamage, -40);
}

TEST_F(VitalsHandlers, onlyRisesShowLinesInTheOrderHpMpSp) {
    // Only positive changes give a line, in HP, MP, SP order. Negative and zero changes give none,
    // down to the int16 minimum -32768. The last row shows values up to the int16 maximum 32767
    // printed whole.
    const struct {
        int16_t hp, mp, sp;
        Calls lines;
    } cases[] = {
        {5, 0, 2, {systemLine("HP increased by 5"), systemLine("SP increased by 2")}},
        {-5, -1, -32768, {}},
        {0, 0, 0, {}},
        {1, 300, 32767,
         {systemLine("HP increased by 1"), systemLine("MP increased by 300"),
          systemLine("SP increased by 32767")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.size());
        EXPECT_EQ(apply(AesVitalsChangeMsg(c.hp, c.mp, c.sp, 30, 1, 1)), c.lines);
        // Every case sets the new HP to 30, whatever its changes are.
        EXPECT_EQ(game->player.getHp(), 30u);
    }
}

// --- Logout ---

TEST_F(VitalsHandlers, aLogoutNoticeStartsTheCountdownWithItsSound) {
    // The notice's 12.5 seconds reach the countdown call unchanged. The notice sets no forced flag
    // and leaves no screen pending.
    EXPECT_EQ(apply(AesLogoutNoticeMsg(12.5)), Calls{"startLogoutCountdown 12.5"});
    EXPECT_EQ(soundsPlayed(), std::vector<int32_t>{281});
    EXPECT_FALSE(game->forcedLogout);
    EXPECT_EQ(window.pendingScreen.load(), nullptr);
}

TEST_F(VitalsHandlers, aForcedLogoutLeavesForTheReturnScreenWithoutARequest) {
    // A popup is left over so the test can see the forced logout clear it. The pending screen must
    // then be the fixture's returnTo.
    game->lastPopup = "You have been warned";
    EXPECT_EQ(apply(AesForceLogoutMsg()), Calls{});
    EXPECT_TRUE(game->forcedLogout);
    EXPECT_TRUE(game->lastPopup.empty());
    EXPECT_EQ(window.pendingScreen.load(), &returnTo);
}

// --- Chat ---

TEST_F(VitalsHandlers, theFirstChannelFlagSetChoosesTheChatLine) {
    // The flags are checked in the order global, town, guild, party, whisper. Each row sets its
    // own flag and leaves later ones set, so the earliest flag set wins. Only the whisper line
    // also names the receiver, Ann. With no flag set the line is local.
    const struct {
        bool global, town, guild, party, whisper;
        const char* call;
    } cases[] = {
        {true, true, true, true, true, "addGlobalChatLine Bo hi all"},
        {false, true, true, false, false, "addTownChatLine Bo hi all"},
        {false, false, true, true, true, "addGuildChatLine Bo hi all"},
        {false, false, false, true, true, "addPartyChatLine Bo hi all"},
        {false, false, false, false, true, "addWhisperLine Bo Ann hi all"},
        {false, false, false, false, false, "addLocalChatLine Bo hi all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(apply(AesChatMsg("hi all", "Bo", "Ann", c.global, c.town, c.guild, c.party,
                                   c.whisper)),
                  Calls{c.call});
    }
}

// --- Reputation and player queries ---

TEST_F(VitalsHandlers, aVoteAnswerNamesThePlayerOrTheMinutesToWait) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // An accepted vote names the player, with + or - from repVoteUp. A refused one with a positive
    // wait gives whole minutes rounded up: 61 s gives 2 and 60 s or 0.25 s give 1. Zero, negative
    // and NaN waits give the plain refusal. 15 times 2^66 seconds divided by 60 is 2^64 minutes.
    const struct {
        uint8_t accepted;
        float wait;
        bool up;
        const char* text;
    } cases[] = {
        {1, 0.0f, true, "Rep+'ed Bo"},
        {1, 90.0f, false, "Rep-'ed Bo"},
        {0, 61.0f, true, "Cannot send rep for 2 minutes"},
        {0, 60.0f, true, "Cannot send rep for 1 minutes"},
        {0, 0.25f, true, "Cannot send rep for 1 minutes"},
        {0, 0.0f, true, "Unable to rep Bo"},
        {0, -30.0f, true, "Unable to rep Bo"},
        {0, std::numeric_limits<float>::quiet_NaN(), true, "Unable to rep Bo"},
        // Far beyond any integer: written whole, never cast.
        {0, std::ldexp(15.0f, 66), true, "Cannot send rep for 18446744073709551616 minutes"},
        {0, kInf, true, "Cannot send rep for inf minutes"},
    };
    // The name is set once and each case flips repVoteUp, which alone picks + or - in an accepted
    // answer.
    game->repVoteName = "Bo";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        game->repVoteUp = c.up;
        EXPECT_EQ(apply(AesRepResponseMsg(c.accepted, c.wait)), Calls{systemLine(c.text)});
    }
}

TEST_F(VitalsHandlers, aReputationChangeSpeaksWithItsSound) {
    // A value of 2 speaks of an increase and 0 of a decrease. Each line plays its own sound, and
    // the sounds are checked together in posting order.
    EXPECT_EQ(apply(AesRepChangedMsg(2)), Calls{systemLine("Reputation has increased!")});
    EXPECT_EQ(apply(AesRepChangedMsg(0)), Calls{systemLine("Reputation has decreased!")});
    EXPECT_EQ(soundsPlayed(), (std::vector<int32_t>{282, 283}));
}

TEST_F(VitalsHandlers, queryAnswersBecomeSystemMessages) {
    // Three answers go into the queue before one pump, and their lines come out in posting order.
    post(AesCheckRepResponseMsg(-12));
    post(AesPlayerConnectedMsg("Bo"));
    post(AesPfResponseMsg("Bo", "fighter, level 40"));
    EXPECT_EQ(pump(), (Calls{systemLine("Reputation: -12"), systemLine("Bo is connected to the server"),
                             systemLine("Bo pf: fighter, level 40")}));
}

// --- Skills ---

TEST_F(VitalsHandlers, skillChangesSpeakSoundAndRefreshTheDialogOncePerQueue) {
    const std::string name = Player::skillName(3);
    // The skill already stands at 40, so a message carrying 40 is no change. It gives no line and
    // no sound, but the dialog is still refreshed.
    game->player.setSkill(3, 40);
    post(AesSkillChangedMsg(3, 40));
    EXPECT_EQ(pump(), Calls{"refreshSkills"});
    EXPECT_EQ(game->player.getSkill(3), 40);
    EXPECT_TRUE(soundsPlayed().empty());

    // In one queue 40 to 55 rises, 55 again changes nothing and 55 to 20 falls. So there are two
    // lines and two sounds, with a single refresh after both lines.
    post(AesSkillChangedMsg(3, 55));
    post(AesSkillChangedMsg(3, 55));
    post(AesSkillChangedMsg(3, 20));
    EXPECT_EQ(pump(), (Calls{systemLine("Skill " + name + " has increased!"),
                             systemLine("Skill " + name + " has decreased!"), "refreshSkills"}));
    EXPECT_EQ(game->player.getSkill(3), 20);
    EXPECT_EQ(soundsPlayed(), (std::vector<int32_t>{284, 285}));
}

// Indexes past the last skill are reported and touch nothing: no line, no
// sound, no skill, no refresh of their own.
TEST_F(VitalsHandlers, skillMessagesWithABadIndexChangeNothing) {
    // A set skill 26 and a selected 4 give any stray write something visible to change. 26 is
    // accepted further down while 27 is not.
    game->player.setSkill(26, 10);
    game->player.setSelectedSkill(4);
    const auto skillsBefore = game->player.skills;
    for (const uint8_t bad : {uint8_t{27}, uint8_t{255}}) {
        SCOPED_TRACE(static_cast<int>(bad));
        testing::internal::CaptureStderr();
        post(AesSkillChangedMsg(bad, 50));
        post(AesSkillDownChangedMsg(bad));
        EXPECT_EQ(pump(), Calls{});
        const std::string n = std::to_string(bad);
        // Each bad message writes its own error naming the index, in posting order.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "GS error bad index skillChanged " + n + "\nGS error bad index skDownMsg " +
                      n + "\n");
        EXPECT_EQ(game->player.skills, skillsBefore);
        EXPECT_EQ(game->player.selectedSkill, 4);
        EXPECT_TRUE(soundsPlayed().empty());
    }

    // A good one in the same queue still refreshes, once, after the last.
    testing::internal::CaptureStderr();
    // A valid change and a valid down message share the queue with two bad ones. Only the valid
    // ones act: one line, then one refresh of each dialog, and the rejected 27 leaves the selected
    // skill at 26.
    post(AesSkillChangedMsg(26, 11));
    post(AesSkillChangedMsg(27, 50));
    post(AesSkillDownChangedMsg(26));
    post(AesSkillDownChangedMsg(27));
    EXPECT_EQ(pump(), (Calls{systemLine("Skill " + Player::skillName(26) + " has increased!"),
                             "refreshSkills", "refreshSkillDown"}));
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(game->player.getSkill(26), 11);
    EXPECT_EQ(game->player.selectedSkill, 26);
}

TEST_F(VitalsHandlers, theSkillGoingDownIsMarkedAndTheDialogRefreshedOnce) {
    // Of two down messages in one queue the later one wins, and the dialog is refreshed once.
    post(AesSkillDownChangedMsg(5));
    post(AesSkillDownChangedMsg(9));
    EXPECT_EQ(pump(), Calls{"refreshSkillDown"});
    EXPECT_EQ(game->player.selectedSkill, 9);
    // A pump with nothing queued calls nothing, so the refresh is not kept for later pumps.
    EXPECT_EQ(pump(), Calls{});
}

}  // namespace
