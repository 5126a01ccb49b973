// The party dialog and the party invitation on a headless interface in the
// world: lists through the message pump, the help text outside a party, the
// withdraw request, and invitations in the drop prompt with "Join".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameui/ui_fixture.h"
#include "gfx/input_listener.h"
#include "net/msg/party_quest_msgs.h"

namespace {

// Shown in the member list whenever the party id is 0.
const std::string kHelpText =
    "Hover mouse over a player & press CTRL+P to invite them into a party. Alternatively, "
    "type '/party <player_name>'. The player you invite must be in peace mode. To kick a "
    "party member, type '/partykick <player_name>'.";

// Each member gets the same hp level; only the names are checked.
AesPartyListMsg partyList(uint32_t id, const std::vector<std::string>& names) {
    AesPartyListMsg list;
    list.partyId = id;
    for (const std::string& name : names) {
        PartyMember member;
        member.memberName = name;
        member.hpLevel = 200;
        list.members.push_back(member);
    }
    return list;
}

class PartyDialogTest : public InWorldUiTest {
protected:
    void SetUp() override {
        InWorldUiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The party requests' spacing counts from time 0.
        advance(1.0);
        game->worldClock.tick();
    }

public:
    PartyDialog& party() { return screen().partyDialog; }
    DropDialog& prompt() { return screen().dropDialog; }

    // Returns the party requests the interface sent.
    std::vector<AesPartyMsg> partyRequests() { return sentOf<AesPartyMsg>(); }
};

struct ListCase {
    const char* name;
    uint32_t id;
    std::vector<std::string> members;
    bool inParty;
    const char* number;
    std::string shown;
};

class PartyDialogLists : public PartyDialogTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(PartyDialogLists, showTheNumberAndMembersOrTheHelpText) {
    const ListCase& c = GetParam();
    // Every list replaces what an earlier one showed.
    apply(partyList(c.inParty ? 0 : 3, {"Old"}));
    apply(partyList(c.id, c.members));
    EXPECT_EQ(party().memberList.getText(), c.shown);
    EXPECT_EQ(!party().partyNumber.hidden, c.inParty);
    EXPECT_EQ(!party().withdrawButton.hidden, c.inParty);
    if (c.inParty) {
        EXPECT_EQ(party().partyNumber.getText(), c.number);
    }
}

// Id 0 means no party even when members come with it. The largest 32-bit id still counts as a
// party and is printed in full.
const ListCase kListCases[] = {
    {"idSevenWithTwoMembers", 7, {"Ann", "Bo"}, true, "Party ID: 7", "Ann\nBo"},
    {"idWithoutMembers", 4294967295u, {}, true, "Party ID: 4294967295", ""},
    {"noParty", 0, {"Ann"}, false, "", kHelpText},
};

INSTANTIATE_TEST_SUITE_P(PartyDialog, PartyDialogLists, ::testing::ValuesIn(kListCases),
                         caseName<ListCase>);

TEST_F(PartyDialogTest, isBuiltHiddenAndEnteringTheWorldShowsTheHelpText) {
    EXPECT_TRUE(party().hidden);
    EXPECT_EQ(party().title.getText(), "Party");
    EXPECT_EQ(party().withdrawButton.getText(), "Withdraw");
    apply(partyList(7, {"Ann", "Bo"}));
    // Resetting the interface on entering the world brings back the help text and hides Withdraw,
    // whatever list came before.
    screen().resetInterface();
    EXPECT_EQ(party().memberList.getText(), kHelpText);
    EXPECT_TRUE(party().withdrawButton.hidden);
}

TEST_F(PartyDialogTest, withdrawAsksToLeaveAndOtherChildrenSendNothing) {
    apply(partyList(7, {"Ann", "Bo"}));
    party().show();
    // Clicks on the title and the member list must send nothing; only Withdraw sends a request.
    click(party(), party().title);
    click(party(), party().memberList);
    EXPECT_TRUE(partyRequests().empty());
    click(party(), party().withdrawButton);
    const std::vector<AesPartyMsg> sent = partyRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].withdraw);
    EXPECT_EQ(sent[0].playerName, kOwnName);
    // The list stays until the server's next one.
    EXPECT_EQ(party().memberList.getText(), "Ann\nBo");
}

// --- Invitations ---

TEST_F(PartyDialogTest, theSecondOfTwoInvitationsStaysAndJoinAcceptsIt) {
    // The prompt is first opened for an item, then reused for the invitations. The later
    // invitation overwrites the earlier one, and the item copy is cleared.
    prompt().showDropPrompt(0);
    post(AesPartyMsg(true, false, false, false, "Bo"));
    post(AesPartyMsg(true, false, false, false, "Cy"));
    pump();
    EXPECT_FALSE(prompt().hidden);
    EXPECT_EQ(prompt().itemCopy, nullptr);
    EXPECT_EQ(prompt().promptText.getText(), "Cy has invited you to join their party. Do you accept?");
    EXPECT_EQ(prompt().confirmButton.getText(), "Join");
    EXPECT_FALSE(prompt().cancelButton.hidden);
    EXPECT_TRUE(prompt().repairButton.hidden);
    EXPECT_TRUE(prompt().repairAllButton.hidden);
    EXPECT_TRUE(prompt().amountBox.hidden);

    // Join accepts the invitation on show, Cy's, and hides the prompt.
    click(prompt(), prompt().confirmButton);
    const std::vector<AesPartyMsg> sent = partyRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].accept);
    EXPECT_EQ(sent[0].playerName, "Cy");
    EXPECT_TRUE(prompt().hidden);
}

}  // namespace
