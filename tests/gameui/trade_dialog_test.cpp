// The trade dialog on a headless interface in the world: statuses from the
// server as the message pump hands them over, its rows, scrolling and
// hovered item, and the accept and cancel requests at the stand-in server.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gameui/item_prompts_fixture.h"
#include "gfx/input_listener.h"
#include "net/msg/item_msgs.h"

namespace {

// Sound id that a trade ending with the "Exchange completed" text is expected to play; kEndedSound
// is the one expected for "Trade cancelled", as kFinishCases pairs them.
constexpr int32_t kCompletedSound = 290;
constexpr int32_t kEndedSound = 291;

// n records of single Small Red Potions, then nothing else.
std::vector<BinaryData> potionRecords(size_t n) {
    // Each record is the binary of a fresh single createItem(3), so every row reads "Small Red
    // Potion" with no count. Twelve records give rows numbered 1 to 12, two more than the ten rows
    // the dialog shows.
    return std::vector<BinaryData>(n, createItem(3)->getBinary());
}

class TradeDialogTest : public ItemPromptsFixture {
protected:
    void SetUp() override {
        ItemPromptsFixture::SetUp();
        // Stops here when the base setup already failed, so nothing below touches an interface
        // that was never built.
        if (HasFatalFailure()) {
            return;
        }
        // Where the interface's layout puts it.
        trade().setRect(0.1f, 0.1f, 0.9f, 0.9f);
    }

public:
    // The dialog is a member of the screen, so every helper reads the same instance that received
    // statuses update.
    TradeDialog& trade() { return screen().tradeDialog; }

    // The status as the message pump hands it to the interface.
    void receive(const AesTradeStatusMsg& status) {
        // Posting alone does not reach the dialog. The pump delivers the message, so once receive
        // returns, the dialog's fields reflect the status.
        post(status);
        pump();
    }

    std::vector<std::string> rowTexts(bool right) {
        std::vector<std::string> texts;
        // Reads every row widget of one side, empty ones too, which is why the row tests expect
        // ten entries with blank tails.
        for (const auto& row : right ? trade().rightRows : trade().leftRows) {
            texts.push_back(row->getText());
        }
        return texts;
    }

    // The pointer at a fraction of the dialog's width, for the wheel.
    MouseState pointerAcross(double fraction) {
        MouseState mouse;
        // The fraction is of the dialog's own span. For example, 0.25 of a 0.1..0.9 span gives 0.3
        // of the viewport. Fractions below 0 or above 1 land left or right of the dialog, which is
        // how the wheel test gets points outside it.
        const double x = trade().x0 + fraction * (trade().x1 - trade().x0);
        mouse.x = static_cast<int>(x * camera.viewportWidth);
        // Half the viewport height keeps the point inside the dialog vertically, so only x decides
        // which list, if any, scrolls.
        mouse.y = camera.viewportHeight / 2;
        return mouse;
    }

    void moveOver(const LabelGfx& widget) {
        // Hover is decided by the picked object id, not by coordinates, so a default MouseState is
        // enough for mouseMove.
        window.pickedObjId = static_cast<uint32_t>(widget.getObjId());
        MouseState mouse;
        trade().mouseMove(mouse);
    }

    // The accept and cancel requests that reached the server.
    std::vector<AesTradeRequestMsg> answers() { return heard<AesTradeRequestMsg>(); }
};

// --- Titles and the accept button ---

struct AcceptCase {
    const char* name;
    std::string left;
    std::string right;
    bool leftAccepted;
    bool rightAccepted;
    std::string leftTitle;
    std::string rightTitle;
    bool acceptShown;
};

// The own player here is "Ann", whichever column she is in. The accept button hides only once
// Ann's side has accepted: it is hidden in cases 2, 4 and 5 and shown when only Bo accepted. Any
// acceptance adds "*LOCKED*" to both titles, and " (accepted)" goes only on the accepting side.
const AcceptCase kAcceptCases[] = {
    {"nobodyAccepted", "Bo", "Ann", false, false, "Bo", "Ann", true},
    {"ownRightSideAccepted", "Bo", "Ann", false, true, "Bo\n*LOCKED*",
     "Ann (accepted)\n*LOCKED*", false},
    {"otherSideAccepted", "Bo", "Ann", true, false, "Bo (accepted)\n*LOCKED*", "Ann\n*LOCKED*",
     true},
    {"ownLeftSideAccepted", "Ann", "Bo", true, false, "Ann (accepted)\n*LOCKED*",
     "Bo\n*LOCKED*", false},
    {"bothAccepted", "Ann", "Bo", true, true, "Ann (accepted)\n*LOCKED*",
     "Bo (accepted)\n*LOCKED*", false},
};

class TradeDialogTitles : public TradeDialogTest,
                          public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(TradeDialogTitles, showAcceptanceAndTheLockAndHideAcceptOnceTheOwnSideAccepted) {
    const AcceptCase& c = GetParam();
    receive(AesTradeStatusMsg(c.left, c.right, {}, {}, c.leftAccepted, c.rightAccepted));
    EXPECT_FALSE(trade().hidden);
    EXPECT_EQ(trade().leftTitle.getText(), c.leftTitle);
    EXPECT_EQ(trade().rightTitle.getText(), c.rightTitle);
    EXPECT_EQ(!trade().acceptButton.hidden, c.acceptShown);
    EXPECT_FALSE(trade().cancelButton.hidden);
    // Receiving a status never answers the server by itself.
    EXPECT_TRUE(answers().empty());
}

INSTANTIATE_TEST_SUITE_P(TradeDialog, TradeDialogTitles, ::testing::ValuesIn(kAcceptCases),
                         caseName<AcceptCase>);

// --- Rows ---

TEST_F(TradeDialogTest, rowsNumberTheItemsWithTheirGroupedCounts) {
    std::unique_ptr<Item> potions = createItem(3);
    potions->setCount(20);
    const std::vector<BinaryData> left{potions->getBinary(), Weapon(2).getBinary()};
    const std::vector<BinaryData> right{Gold(1250).getBinary()};
    receive(AesTradeStatusMsg("Bo", "Ann", left, right, false, false));
    // Each side always has ten rows, so the expectations start as ten empty strings and fill only
    // the rows with items.
    std::vector<std::string> expectLeft(10);
    expectLeft[0] = "1:Small Red Potion(20)";
    expectLeft[1] = "2:Dagger";
    std::vector<std::string> expectRight(10);
    // Gold is shown with a thousands separator, so 1250 reads "1,250", while a stack of 20 potions
    // shows its count as "(20)".
    expectRight[0] = "1:Gold(1,250)";
    EXPECT_EQ(rowTexts(false), expectLeft);
    EXPECT_EQ(rowTexts(true), expectRight);
}

TEST_F(TradeDialogTest, anUnreadableRecordIsLeftOutWithItsLine) {
    // A record too short to load.
    const BinaryData truncated(52);
    const std::vector<BinaryData> right{Weapon(2).getBinary(), truncated,
                                        createItem(4)->getBinary()};
    testing::internal::CaptureStderr();
    receive(AesTradeStatusMsg("Bo", "Ann", {truncated}, right, false, false));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errorLines(err),
              (std::vector<std::string>{"error loading left item 0", "error loading right item 1"}));
    EXPECT_TRUE(trade().leftItems.empty());
    ASSERT_EQ(trade().rightItems.size(), 2u);
    // Rows number the items that loaded, so the Red Potion after the skipped record is "2:" rather
    // than "3:".
    EXPECT_EQ(trade().rightRows[0]->getText(), "1:Dagger");
    EXPECT_EQ(trade().rightRows[1]->getText(), "2:Red Potion");
}

TEST_F(TradeDialogTest, twelveItemsScrollFromOneToTenToThreeToTwelve) {
    receive(AesTradeStatusMsg("Bo", "Ann", potionRecords(12), potionRecords(12), false, false));
    EXPECT_EQ(rowTexts(false).front(), "1:Small Red Potion");
    EXPECT_EQ(rowTexts(false).back(), "10:Small Red Potion");
    // With 12 items and 10 rows, the first row can start at item 1, 2 or 3. A step of 0.5 matches
    // one item per wheel tick across those two moves.
    EXPECT_DOUBLE_EQ(trade().leftSlider.wheelStep, 0.5);

    MouseState overLeft = pointerAcross(0.25);
    EXPECT_TRUE(trade().mouseWheel(overLeft, -1));
    EXPECT_EQ(rowTexts(false).front(), "2:Small Red Potion");
    EXPECT_TRUE(trade().mouseWheel(overLeft, -1));
    EXPECT_EQ(rowTexts(false).front(), "3:Small Red Potion");
    EXPECT_EQ(rowTexts(false).back(), "12:Small Red Potion");
    EXPECT_TRUE(trade().mouseWheel(overLeft, -1));
    // The wheel still reports it handled the event when the list is already at its end and does
    // not move.
    EXPECT_EQ(rowTexts(false).front(), "3:Small Red Potion") << "the list ends at its last item";
    EXPECT_EQ(rowTexts(true).front(), "1:Small Red Potion") << "the right list did not move";

    MouseState overRight = pointerAcross(0.75);
    // A delta of -2 moves two items at once, from 1 straight to 3.
    EXPECT_TRUE(trade().mouseWheel(overRight, -2));
    EXPECT_EQ(rowTexts(true).front(), "3:Small Red Potion");
}

TEST_F(TradeDialogTest, theWheelOutsideTheDialogScrollsNothing) {
    receive(AesTradeStatusMsg("Bo", "Ann", potionRecords(12), potionRecords(12), false, false));
    for (const double fraction : {-0.1, 1.1}) {
        MouseState outside = pointerAcross(fraction);
        EXPECT_FALSE(trade().mouseWheel(outside, -2));
    }
    // Position 1.0 is the untouched value, at which the first row shows item 1.
    EXPECT_DOUBLE_EQ(trade().leftSlider.position, 1.0);
    EXPECT_DOUBLE_EQ(trade().rightSlider.position, 1.0);
}

// --- The hovered item ---

TEST_F(TradeDialogTest, theHoveredItemStaysWhenThePointerLeavesTheRows) {
    receive(AesTradeStatusMsg("Bo", "Ann", potionRecords(1), {Weapon(2).getBinary()}, false,
                              false));
    moveOver(*trade().rightRows[0]);
    // Right rows are numbered after the ten left rows, so right row 0 is hovered row 10.
    EXPECT_EQ(trade().hoveredRow, 10);
    EXPECT_EQ(trade().descriptionBox.getText(), Weapon(2).getDescription());
    EXPECT_EQ(trade().iconDrawer.getDrawCount(), 1u);
    // 0.79 is the red of a highlighted row and 0.09 that of a plain one.
    EXPECT_FLOAT_EQ(trade().rightRows[0]->text->color.r, 0.79f);
    EXPECT_FLOAT_EQ(trade().leftRows[0]->text->color.r, 0.09f);

    // Moving onto the description box is not a row, so the hovered row, its text and its icon
    // stay.
    moveOver(trade().descriptionBox);
    EXPECT_EQ(trade().hoveredRow, 10);
    EXPECT_EQ(trade().descriptionBox.getText(), Weapon(2).getDescription());
    EXPECT_EQ(trade().iconDrawer.getDrawCount(), 1u);

    moveOver(*trade().leftRows[0]);
    EXPECT_EQ(trade().hoveredRow, 0);
    EXPECT_EQ(trade().descriptionBox.getText(), createItem(3)->getDescription());
    // Hovering a left row removes the highlight from the right row.
    EXPECT_FLOAT_EQ(trade().rightRows[0]->text->color.r, 0.09f);
}

TEST_F(TradeDialogTest, aHoveredEmptyRowShowsNoItem) {
    receive(AesTradeStatusMsg("Bo", "Ann", potionRecords(1), {}, false, false));
    moveOver(*trade().leftRows[4]);
    // The hovered row is kept even past the last item, but an empty row has no description and
    // draws no icon.
    EXPECT_EQ(trade().hoveredRow, 4);
    EXPECT_EQ(trade().descriptionBox.getText(), "");
    EXPECT_EQ(trade().iconDrawer.getDrawCount(), 0u);
}

// --- The end of a trade ---

struct FinishCase {
    const char* name;
    std::string text;
    int32_t sound;
};

// Each status text closes the dialog with its own sound.
const FinishCase kFinishCases[] = {
    {"completed", "Exchange completed with Bo", kCompletedSound},
    {"cancelled", "Trade cancelled", kEndedSound},
};

class TradeDialogFinish : public TradeDialogTest,
                          public ::testing::WithParamInterface<FinishCase> {};

TEST_P(TradeDialogFinish, closesWithItsSoundAndSendsNoCancel) {
    receive(AesTradeStatusMsg("Bo", "Ann", potionRecords(1), {}, false, false));
    // Hovering first makes an icon draw, so the test can see that closing clears it.
    moveOver(*trade().leftRows[0]);
    ASSERT_EQ(trade().iconDrawer.getDrawCount(), 1u);
    // Only sounds played after this count are compared, so earlier sounds from the fixture do not
    // matter.
    const size_t soundsBefore = soundsPlayed().size();

    receive(AesTradeStatusMsg(GetParam().text));
    EXPECT_TRUE(trade().hidden);
    EXPECT_EQ(soundsPlayed(soundsBefore), std::vector<int32_t>{GetParam().sound});
    EXPECT_EQ(trade().iconDrawer.getDrawCount(), 0u) << "no icon is left where the dialog was";
    EXPECT_TRUE(answers().empty());
}

INSTANTIATE_TEST_SUITE_P(TradeDialog, TradeDialogFinish, ::testing::ValuesIn(kFinishCases),
                         caseName<FinishCase>);

// --- Requests ---

TEST_F(TradeDialogTest, acceptAndCancelAskTheServerAndLeaveTheDialogShown) {
    receive(AesTradeStatusMsg("Bo", "Ann", {}, {}, false, false));
    // Both buttons only send requests, and the dialog closes only when the server's status says
    // so.
    trade().onChildClicked(&trade().acceptButton);
    trade().onChildClicked(&trade().cancelButton);
    const std::vector<AesTradeRequestMsg> sent = answers();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].accept);
    EXPECT_FALSE(sent[0].cancel);
    EXPECT_TRUE(sent[1].cancel);
    EXPECT_FALSE(sent[1].accept);
    EXPECT_FALSE(trade().hidden);
}

TEST_F(TradeDialogTest, aRightClickSendsOneCancelAndTheDialogStays) {
    receive(AesTradeStatusMsg("Bo", "Ann", {}, {}, false, false));
    // The pointer is over the accept button, yet a right press sends a cancel, not an accept.
    window.pickedObjId = static_cast<uint32_t>(trade().acceptButton.getObjId());
    MouseState mouse;
    mouse.rightDown = true;
    EXPECT_TRUE(trade().mouseDown(mouse));
    const std::vector<AesTradeRequestMsg> sent = answers();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].cancel);
    EXPECT_FALSE(trade().hidden);
}

TEST_F(TradeDialogTest, closingLocallySendsNothing) {
    receive(AesTradeStatusMsg("Bo", "Ann", potionRecords(1), {}, false, false));
    moveOver(*trade().leftRows[0]);
    // A local close hides the dialog and clears the icon without telling the server.
    trade().closeLocally();
    EXPECT_TRUE(trade().hidden);
    EXPECT_EQ(trade().iconDrawer.getDrawCount(), 0u);
    EXPECT_TRUE(answers().empty());
}

}  // namespace

namespace {

TEST_F(TradeDialogTest, leavingAndEnteringTheWorldAgainClosesTheTrade) {
    receive(AesTradeStatusMsg("Bo", "Ann", potionRecords(1), {}, false, false));
    ASSERT_FALSE(trade().hidden);
    screen().onLeave();
    EXPECT_TRUE(trade().hidden);
    receive(AesTradeStatusMsg("Bo", "Ann", potionRecords(1), {}, false, false));
    // Whatever the status received while away did, entering the world leaves the trade closed.
    screen().onEnter();
    EXPECT_TRUE(trade().hidden);
    EXPECT_TRUE(answers().empty());
}

}  // namespace
