// The handlers of administrator answers, party invitations, lists and
// vitals, quest lists, progress and answers, popups, capes and upgrades:
// messages go into their queues and one pump applies them to a game screen
// in the world whose interface records its calls (and keeps the quest map)
// and whose sounds play on a recording engine. A quest list that claims
// more records than it holds goes the receive thread's way, and this
// program counts what that allocates.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "handler_fixture.h"
#include "net/msg/admin_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/party_quest_msgs.h"
#include "session/game_screen.h"
#include "support/common/allocation_count.h"
#include "world/player.h"
#include "world/quest.h"

// The game screen's receive handling, reached without a socket.
struct ReceiveHandlingAccess {
    static void handle(GameScreen& game, BinaryData& record) {
        GameScreen::ReceiveRun run;
        BinaryData raw;
        (void)game.handleReceived(record, raw, run);
    }
};

namespace {

using allocation_count::counting;
using allocation_count::largestRequest;

using Calls = std::vector<std::string>;
using Sounds = std::vector<int32_t>;

PartyMember member(const std::string& name, uint8_t hp, uint8_t mp, uint8_t sp) {
    PartyMember m;
    m.memberName = name;
    m.hpLevel = hp;
    m.mpLevel = mp;
    m.spLevel = sp;
    return m;
}

AesPartyListMsg partyList(uint32_t party, const std::string& text,
                          const std::vector<PartyMember>& members) {
    AesPartyListMsg list(party, text, {});
    list.members = members;
    return list;
}

AesPartyVitalMsg vitalOf(const PartyMember& levels) {
    AesPartyVitalMsg vital;
    static_cast<PartyMember&>(vital) = levels;
    return vital;
}

// The kept list's members as "name hp/mp/sp".
std::vector<std::string> keptMembers(const AesPartyListMsg& list) {
    std::vector<std::string> shown;
    for (const PartyMember& m : list.members) {
        shown.push_back(m.memberName + " " + std::to_string(m.hpLevel) + "/" +
                        std::to_string(m.mpLevel) + "/" + std::to_string(m.spLevel));
    }
    return shown;
}

std::unique_ptr<Quest> questCalled(uint32_t id, const std::string& title) {
    auto quest = std::make_unique<Quest>();
    quest->id = id;
    quest->title = title;
    return quest;
}

AesQuestListMsg questList(const std::vector<std::pair<uint32_t, std::string>>& quests) {
    AesQuestListMsg list;
    for (const auto& [id, title] : quests) {
        list.addQuest(*questCalled(id, title));
    }
    return list;
}

// The world fixture, reading back the interface calls and the sounds of one
// pump.
class PartyQuestHandlers : public CallsPerPump<WorldHandlerFixture> {
protected:
    // The title of a quest of the interface's map, or "-" when it holds none.
    std::string titleOf(uint32_t id) {
        const auto& quests = game->interface().quests();
        const auto found = quests.find(id);
        return found != quests.end() ? found->second->title : "-";
    }
};

// --- Administrator answers, invitations, capes ---

TEST_F(PartyQuestHandlers, administratorAnswersAreShownInArrivalOrder) {
    AesAdminKickMsg kick("Bo");
    kick.resultText = "Bo was kicked";
    AesAdminBanMsg ban("Cy", true);
    ban.resultText = "Cy was banned";
    AesAdminNameChangeMsg rename("Dee", "Dea");
    rename.resultText = "Dee is now Dea";
    post(rename);
    post(ban);
    post(kick);
    post(AesAdminKickMsg("Eve"));
    // By queue, then by arrival: kicks, bans, renames; an empty text too.
    EXPECT_EQ(pump(), (Calls{systemLine("Bo was kicked"), systemLine(""),
                             systemLine("Cy was banned"), systemLine("Dee is now Dea")}));
}

TEST_F(PartyQuestHandlers, invitationsAndCapesGoToTheInterface) {
    post(AesPartyMsg(true, false, false, false, "Bo"));
    post(AesPvpCapeMsg(Vec3d(3.0, 0.0, 4.0), "Cy", 1.5f, 20));
    post(AesHeroCapeMsg(1.2f, 10, 50));
    EXPECT_EQ(pump(), (Calls{"showPartyInvite Bo", "setPvpCapeHolder Cy", "setHeroCape 50"}));
    EXPECT_EQ(soundsOfPump(), Sounds{});
}

// --- Party lists and vitals ---

TEST_F(PartyQuestHandlers, theFirstPartyListIsKeptAndALaterOneReplacesItWhole) {
    EXPECT_EQ(game->partyList, nullptr);
    EXPECT_EQ(apply(partyList(7, "You joined the party",
                              {member("Ann", 255, 255, 255), member("Bo", 10, 20, 30),
                               member("Cy", 40, 50, 60)})),
              (Calls{"setPartyList 7 3", systemLine("You joined the party")}));
    ASSERT_NE(game->partyList, nullptr);
    EXPECT_EQ(game->player.partyId, 7u);
    const AesPartyListMsg* kept = game->partyList.get();

    EXPECT_EQ(apply(partyList(8, "", {member("Cy", 1, 2, 3), member("Dee", 4, 5, 6)})),
              (Calls{"setPartyList 8 2", systemLine("")}));
    // Rewritten in place: the bars keep their list, and a member who left is gone.
    EXPECT_EQ(game->partyList.get(), kept);
    EXPECT_EQ(game->partyList->partyId, 8u);
    EXPECT_EQ(game->partyList->text, "");
    EXPECT_EQ(keptMembers(*game->partyList), (Calls{"Cy 1/2/3", "Dee 4/5/6"}));
    EXPECT_EQ(game->player.partyId, 8u);
}

TEST_F(PartyQuestHandlers, aVitalUpdateChangesTheFirstMemberOfItsNameOnly) {
    // Without a list nothing happens.
    EXPECT_EQ(apply(vitalOf(member("Bo", 1, 1, 1))), Calls{});
    EXPECT_EQ(game->partyList, nullptr);

    apply(partyList(7, "", {member("Bo", 10, 20, 30), member("Bo", 10, 20, 30),
                           member("Cy", 40, 50, 60)}));
    EXPECT_EQ(apply(vitalOf(member("Bo", 63, 0, 255))), Calls{});
    EXPECT_EQ(apply(vitalOf(member("Zed", 1, 1, 1))), Calls{});
    EXPECT_EQ(keptMembers(*game->partyList), (Calls{"Bo 63/0/255", "Bo 10/20/30", "Cy 40/50/60"}));
}

// --- Quest lists, progress and answers ---

TEST_F(PartyQuestHandlers, questListsFillTheQuestMapAndKeepWhatTheyDoNotCarry) {
    EXPECT_EQ(apply(questList({{12, "Wolf Hunt"}, {30, "Bear Trouble"}})),
              Calls{"unpackQuests 2"});
    EXPECT_EQ(titleOf(12), "Wolf Hunt");
    EXPECT_EQ(titleOf(30), "Bear Trouble");

    // A record that does not read is reported by its index and skipped.
    AesQuestListMsg second = questList({{12, "Wolf Hunt II"}});
    second.quests.insert(second.quests.begin(), BinaryData(kQuestRecord + 1));
    testing::internal::CaptureStderr();
    EXPECT_EQ(apply(second), Calls{"unpackQuests 2"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error unpacking quest 0\n");
    EXPECT_EQ(titleOf(12), "Wolf Hunt II");
    EXPECT_EQ(titleOf(30), "Bear Trouble");
    EXPECT_EQ(game->interface().quests().size(), 2u);
}

TEST_F(PartyQuestHandlers, aQuestBecomingReadyPlaysItsSoundAndSaysSo) {
    AesQuestsUpdateMsg update(game->player);
    update.activeQuestIds = {9, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    update.activeQuestProgress = {5, 0, 0, 0, 0};
    update.pendingQuests[1] = 2;  // quest 9
    EXPECT_EQ(apply(update), Calls{systemLine("Quest requirements met!")});
    EXPECT_EQ(soundsOfPump(), Sounds{388});
    EXPECT_TRUE(game->player.isQuestPendingComplete(9));
    EXPECT_EQ(game->player.getQuestProgress(9), 5);

    // Already pending: taken over silently.
    update.activeQuestProgress = {6, 0, 0, 0, 0};
    EXPECT_EQ(apply(update), Calls{});
    EXPECT_EQ(soundsOfPump(), Sounds{});
    EXPECT_EQ(game->player.getQuestProgress(9), 6);
}

struct AnswerCase {
    const char* name;
    uint32_t questId;
    bool accept, takeRewards, abandon;
    Calls calls;
    Sounds sounds;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class QuestAnswer : public PartyQuestHandlers, public ::testing::WithParamInterface<AnswerCase> {};

const AnswerCase kAnswerCases[] = {
    {"accepted", 12, true, false, false, {systemLine("Accepted quest: Wolf Hunt")}, {290}},
    {"abandoned", 12, false, false, true, {systemLine("Abandoned quest: Wolf Hunt")}, {285}},
    {"completed", 12, false, true, false, {systemLine("Completed quest: Wolf Hunt")}, {389}},
    {"acceptAndAbandonReportOnlyTheAcceptance", 12, true, false, true,
     {systemLine("Accepted quest: Wolf Hunt")}, {290}},
    {"abandonBeforeCompletion", 12, false, true, true, {systemLine("Abandoned quest: Wolf Hunt")},
     {285}},
    {"noStepSaysNothing", 12, false, false, false, {}, {}},
    {"unknownQuestById", 4000000000u, true, false, false,
     {systemLine("Quest status for unknown quest 4000000000")}, {}},
};

TEST_P(QuestAnswer, reportsTheFirstConfirmedStep) {
    const AnswerCase& c = GetParam();
    apply(questList({{12, "Wolf Hunt"}}));
    EXPECT_EQ(apply(AesQuestRequestMsg(c.questId, c.accept, c.takeRewards, c.abandon, 255)),
              c.calls);
    EXPECT_EQ(soundsOfPump(), c.sounds);
}

INSTANTIATE_TEST_SUITE_P(PartyQuestHandlers, QuestAnswer, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The list's count is not believed: a record claiming four billion quests
// with one present is refused on reading, and nothing on the way is sized
// by the count.
TEST_F(PartyQuestHandlers, aQuestListClaimingFourBillionRecordsAllocatesNothingByItsCount) {
    AesQuestListMsg honest = questList({{12, "Wolf Hunt"}});
    honest.id = 41;
    BinaryData record = honest.pack();
    const uint8_t claim[] = {0xEE, 0x6B, 0x28, 0x00};  // 4,000,000,000
    std::copy(std::begin(claim), std::end(claim), record.payload() + 4);
    {
        const std::lock_guard lock(socketMutex);
        loginSocket.setPeerAddress(loginSocket.getLastSender());
    }

    testing::internal::CaptureStderr();
    largestRequest = 0;
    counting = true;
    ReceiveHandlingAccess::handle(*game, record);
    const Calls calls = pump();
    counting = false;
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_LT(largestRequest.load(), 64u * 1024u);
    EXPECT_NE(errors.find("GS error unpacking questListMsg"), std::string::npos) << errors;
    EXPECT_EQ(calls, Calls{});
    EXPECT_TRUE(game->interface().quests().empty());
}

// --- Popups and upgrades ---

TEST_F(PartyQuestHandlers, aPopupRepeatedWithoutAnotherBetweenIsShownOnce) {
    const struct {
        std::vector<const char*> texts;
        Calls boxes;
    } cases[] = {
        {{"A", "B", "A"}, {"showMessageBox A", "showMessageBox B", "showMessageBox A"}},
        {{"A", "A"}, {"showMessageBox A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boxes.size());
        game->lastPopup.clear();
        for (const char* text : c.texts) {
            post(AesPopupMsg(text));
        }
        EXPECT_EQ(pump(), c.boxes);
        EXPECT_EQ(game->lastPopup, c.texts.back());
    }
    // The forced logout empties the remembered text: the same popup shows again.
    game->lastPopup.clear();
    EXPECT_EQ(apply(AesPopupMsg("A")), Calls{"showMessageBox A"});
}

TEST_F(PartyQuestHandlers, anUpgradeAnswerPlaysItsSoundAndShowsAnyText) {
    const struct {
        bool upgraded;
        const char* text;
        Calls calls;
        Sounds sounds;
    } cases[] = {
        {true, "Upgraded to +3", {systemLine("Upgraded to +3")}, {396}},
        {true, "", {}, {396}},
        {false, "It will degrade", {systemLine("It will degrade")}, {398}},
        {false, "The upgrade failed", {systemLine("The upgrade failed")}, {397}},
        {false, "", {}, {397}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(apply(AesUpgradeResponseMsg(c.upgraded, c.text)), c.calls);
        EXPECT_EQ(soundsOfPump(), c.sounds);
    }
}

}  // namespace
