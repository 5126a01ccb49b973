// The guild panels of the shop dialog on the headless interface: the menu's
// entries by the player's standing, the member list, and the join request,
// which is answered exactly once.

#include <algorithm>

#include "gameui/shop_fixture.h"

namespace {

// A player's standing and the menu rows it makes unavailable.
struct Standing {
    // Each standing pairs a player's guild and rank with the menu rows that should be drawn black.
    // The five entries sit on the even rows 0 to 8. No standing lists row 2, the admission ticket,
    // so that row stays available for every standing.
    const char* name;
    const char* guild;
    bool master;
    std::vector<size_t> blackRows;
};

// Row 4 is withdrawal, row 6 is member removal and row 8 is disbanding. A player without a guild
// cannot use any of these, a plain member cannot create, remove or disband, and a guildmaster
// cannot create or withdraw.
const Standing kStandings[] = {
    {"WithoutGuild", "", false, {4, 6, 8}},
    {"Member", "Owls", false, {0, 6, 8}},
    {"Guildmaster", "Owls", true, {0, 4}},
};

class ShopDialogGuildMenu : public ShopTest, public ::testing::WithParamInterface<Standing> {};

class ShopDialogGuild : public ShopTest {
public:
    // The standing is set before the panel opens, so the menu's row colours are taken from these
    // values.
    void openMenu(const std::string& guild, bool master) {
        me().guildName = guild;
        me().isGuildMaster = master;
        shop().openGuildPanel();
    }

    // A list for "Owls" named M0 to M(n-1), handed to the dialog as if the server had answered.
    void members(size_t n) {
        AesGuildMembersMsg list("Owls");
        for (size_t i = 0; i < n; ++i) {
            list.memberNames.push_back("M" + std::to_string(i));
        }
        shop().setGuildMembers(list);
    }

    // Every join response the dialog has sent so far, oldest first.
    std::vector<AesJoinGuildResponseMsg> answers() { return sentOf<AesJoinGuildResponseMsg>(); }
};

}  // namespace

TEST_P(ShopDialogGuildMenu, marksUnavailableEntriesBlackAndIgnoresThem) {
    const Standing& s = GetParam();
    me().guildName = s.guild;
    me().isGuildMaster = s.master;
    shop().openGuildPanel();
    const std::string ticket = "Purchase guild admission ticket (" +
                               groupedNumberText(static_cast<uint64_t>(Item(168).getPrice())) +
                               " gold)";
    EXPECT_EQ(shownRows(),
              (std::vector<std::string>{"Create a guild", ticket, "Withdraw from guild",
                                        "Remove a guild member", "Disband guild"}));
    // Each entry row is checked both ways: black when listed, and the brown text colour otherwise.
    // A row in neither colour fails both checks.
    for (const size_t menuRow : {0, 2, 4, 6, 8}) {
        const bool black = std::count(s.blackRows.begin(), s.blackRows.end(), menuRow) > 0;
        EXPECT_EQ(textColourIs(row(menuRow), 0, 0, 0), black) << menuRow;
        EXPECT_EQ(textColourIs(row(menuRow), 0.22, 0.09, 0.0), !black) << menuRow;
    }
    // A click on a black row does nothing: the panel stays on the menu.
    for (const size_t blackRow : s.blackRows) {
        clickRow(blackRow);
        EXPECT_EQ(shop().panel, ShopPanel::GuildMenu) << blackRow;
    }
    // No black-row click asked the server for the member list.
    EXPECT_TRUE(sentOf<AesGetGuildMembersMsg>().empty());
}

INSTANTIATE_TEST_SUITE_P(ShopDialog, ShopDialogGuildMenu, ::testing::ValuesIn(kStandings),
                         caseName<Standing>);

TEST_F(ShopDialogGuild, memberListCountsAndScrollsItsMembers) {
    openMenu("Owls", true);
    // Row 6 opens member removal. Before any list arrives, the prompt reports 0 and no rows are
    // shown.
    clickRow(6);
    EXPECT_EQ(shop().promptText.getText(),
              "Owls has 0 member\nClick on a member's name to remove them from the guild");
    EXPECT_TRUE(shownRows().empty());

    members(1);
    EXPECT_EQ(shop().promptText.getText().substr(0, 17), "Owls has 1 member");
    // With one member, the word "members" must appear nowhere in the prompt.
    EXPECT_EQ(shop().promptText.getText().find("members"), std::string::npos);
    EXPECT_EQ(shownRows(), std::vector<std::string>{"M0"});

    // Thirteen names are more than the twelve rows shown, so the slider appears.
    members(13);
    EXPECT_EQ(shop().promptText.getText().substr(0, 19), "Owls has 13 members");
    EXPECT_FALSE(shop().listSlider.hidden);
    EXPECT_DOUBLE_EQ(shop().listSlider.wheelStep, 1.001);
    EXPECT_EQ(shownRows().front(), "M0");
    EXPECT_EQ(shownRows().back(), "M11");
    // Position 0.0 scrolls to the end of the list, so the rows shift by one to M1 through M12.
    shop().listSlider.setPosition(0.0);
    shop().update();
    EXPECT_EQ(shownRows().front(), "M1");
    EXPECT_EQ(shownRows().back(), "M12");

    // Row 11 is the last shown row, now M12. The click kicks that name and returns to the menu.
    clickRow(11);
    const auto kicked = sentOf<AesKickGuildMemberMsg>();
    ASSERT_EQ(kicked.size(), 1u);
    EXPECT_EQ(kicked[0].memberName, "M12");
    EXPECT_EQ(shop().panel, ShopPanel::GuildMenu);
}

// A second request while one is open declines the first at once and takes the panel over with the
// new requester.
TEST_F(ShopDialogGuild, secondJoinRequestDeclinesTheFirstOnce) {
    screen().showGuildJoinRequest(AesJoinGuildRequestMsg("", "Bob"));
    screen().showGuildJoinRequest(AesJoinGuildRequestMsg("", "Cid"));
    const auto sent = answers();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].playerName, "Bob");
    EXPECT_FALSE(sent[0].accepted);
    EXPECT_EQ(shop().panel, ShopPanel::GuildJoinRequest);
    EXPECT_EQ(shop().joinRequester, "Cid");
    EXPECT_FALSE(shop().hidden);
}

TEST_F(ShopDialogGuild, rightClickDeclinesTheShownRequest) {
    screen().showGuildJoinRequest(AesJoinGuildRequestMsg("", "Bob"));
    // The right click lands on the prompt text, or on the cancel button when the prompt has no
    // object id (-1).
    window.pickedObjId = shop().promptText.getObjId() == -1 ? shop().cancelButton.getObjId()
                                                            : shop().promptText.getObjId();
    MouseState mouse;
    mouse.rightDown = true;
    EXPECT_TRUE(shop().mouseDown(mouse));
    EXPECT_TRUE(shop().hidden);
    const auto sent = answers();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].playerName, "Bob");
    EXPECT_FALSE(sent[0].accepted);
}

// Every later closing of the dialog once used to decline again.
TEST_F(ShopDialogGuild, answeredRequestIsNotDeclinedByLaterClosings) {
    // The request is answered once by the Decline button and once by hiding the dialog. The count
    // before each round isolates that round's answer.
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "Decline button" : "hidden");
        const size_t before = answers().size();
        screen().showGuildJoinRequest(AesJoinGuildRequestMsg("", "Bob"));
        if (byButton) {
            click(shop().cancelButton);
        } else {
            shop().hide();
        }
        ASSERT_EQ(answers().size(), before + 1);
        EXPECT_EQ(shop().panel, ShopPanel::GuildMenu);

        // Every later way of closing or resetting must add no second answer.
        shop().openShopPanel();
        shop().hide();
        screen().resetInterface();
        openMenu("", false);
        shop().reset();
        EXPECT_EQ(answers().size(), before + 1);
    }
}

// A bag item dropped on a shown join request turns the panel into the sell
// list as any drop does; the request is declined first, so the requester
// is answered once and later closings answer nothing more.
TEST_F(ShopDialogGuild, aBagDropOnAShownRequestDeclinesItOnce) {
    // The item takes bag slot 0, which is then offered for sale below.
    ASSERT_TRUE(me().addToBag(Item(4)));
    screen().showGuildJoinRequest(AesJoinGuildRequestMsg("", "Bob"));
    shop().addSellSlot(0);
    EXPECT_EQ(shop().panel, ShopPanel::Sell);
    EXPECT_FALSE(shop().hidden);
    auto sent = answers();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].playerName, "Bob");
    EXPECT_FALSE(sent[0].accepted);

    // None of the later closings answers the request again.
    shop().hide();
    shop().openShopPanel();
    screen().resetInterface();
    EXPECT_EQ(answers().size(), 1u);
}
