// The interface's input routing and notices without GL: the HUD buttons
// and spell shortcuts by the picked id, the level-up button, a held bag
// item, typed characters, the logout countdown, the shutdown notice, the
// message box and the ground item under the cursor.

#include <cmath>
#include <string>
#include <vector>

#include "platform/window/virtual_keys.h"
#include "ui_fixture.h"
#include "world/item.h"

namespace {

// An id no widget of the interface has: the world under the cursor.
constexpr uint32_t kWorldId = ShaderMgr::kMaxObjId + 1;

class InterfaceInput : public InWorldUiTest {
protected:
    void SetUp() override {
        InWorldUiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Keys are cleared so no modifier held by an earlier test changes typing or routing, and
        // onEnter runs before each test.
        window.keys = KeyState{};
        screen().onEnter();
    }

    bool pressOn(uint32_t id, bool left, bool right) {
        // The picked id is the id the window reports under the cursor. The return value tells
        // whether the screen took the press.
        window.pickedObjId = id;
        MouseState mouse;
        mouse.leftDown = left;
        mouse.rightDown = right;
        return screen().mouseDown(mouse);
    }

    bool releaseOn(uint32_t id) {
        window.pickedObjId = id;
        // A release carries no button flags, so routing can only go by the picked id.
        MouseState mouse;
        return screen().mouseUp(mouse);
    }

    uint32_t shortcutId(size_t i) {
        return static_cast<uint32_t>(screen().spellShortcutButtons[i]->getObjId());
    }

    // The system lines shown, oldest first (the area keeps the newest first).
    std::vector<std::string> systemLines() {
        std::vector<std::string> lines;
        for (auto m = screen().systemMessages.rbegin(); m != screen().systemMessages.rend(); ++m) {
            lines.push_back(m->text);
        }
        return lines;
    }

    // Frames every 0.1 s of interface time up to `seconds` from now.
    void runCountdownFor(double seconds) {
        // Steps interface time by 0.1 s per frame and runs the countdown update after each step.
        for (double waited = 0.0; waited < seconds; waited += 0.1) {
            advance(0.1);
            screen().updateLogoutCountdown(screen().now());
        }
    }
};

TEST_F(InterfaceInput, pressAndReleaseOnOneShortcutCastsItsSpell) {
    GameUiScreen& ui = screen();
    const int32_t spell = ui.altSpells[0];
    // The spell is learned first, because an unknown spell's shortcut toggles the spell book
    // instead.
    game->player.learnSpell(static_cast<uint32_t>(spell));
    // Pressing and releasing on the same shortcut selects its spell and queues a ChargeSpell
    // action for it.
    EXPECT_TRUE(pressOn(shortcutId(0), true, false));
    EXPECT_TRUE(releaseOn(shortcutId(0)));
    EXPECT_EQ(ui.selectedSpell, spell);
    EXPECT_TRUE(ui.selectionIsSpell);
    EXPECT_EQ(game->pendingAction, PendingAction::ChargeSpell);
    EXPECT_EQ(game->castSpellId, spell);
}

TEST_F(InterfaceInput, pressOnOneShortcutAndReleaseOnAnotherDoesNothing) {
    GameUiScreen& ui = screen();
    game->player.learnSpell(static_cast<uint32_t>(ui.altSpells[0]));
    game->player.learnSpell(static_cast<uint32_t>(ui.altSpells[1]));
    ui.spellsDialog.hide();
    pressOn(shortcutId(0), true, false);
    releaseOn(shortcutId(1));
    // Releasing on a different shortcut leaves the selection at 13 with no spell flag, queues
    // nothing and leaves the book closed.
    EXPECT_EQ(ui.selectedSpell, 13);
    EXPECT_FALSE(ui.selectionIsSpell);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    EXPECT_TRUE(ui.spellsDialog.hidden);
}

TEST_F(InterfaceInput, shortcutOfAnUnknownSpellTogglesTheSpellBook) {
    GameUiScreen& ui = screen();
    ASSERT_FALSE(game->player.knowsSpell(static_cast<uint32_t>(ui.altSpells[2])));
    ui.spellsDialog.hide();
    // Each complete click on an unknown spell's shortcut flips the book's visibility and queues no
    // action.
    pressOn(shortcutId(2), true, false);
    releaseOn(shortcutId(2));
    EXPECT_FALSE(ui.spellsDialog.hidden);
    pressOn(shortcutId(2), true, false);
    releaseOn(shortcutId(2));
    EXPECT_TRUE(ui.spellsDialog.hidden);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
}

TEST_F(InterfaceInput, levelUpButtonRightPressDismissesLeftClickOpensTheDialog) {
    GameUiScreen& ui = screen();
    const auto id = static_cast<uint32_t>(ui.levelUpButton.getObjId());
    ui.levelUpButton.show();
    // A right press hides the button at once, on the press itself.
    EXPECT_TRUE(pressOn(id, false, true));
    EXPECT_TRUE(ui.levelUpButton.hidden);

    ui.levelUpButton.show();
    ui.levelUpDialog.hide();
    // A left press is taken but changes nothing until the release, which hides the button and
    // opens the dialog.
    EXPECT_TRUE(pressOn(id, true, false));
    EXPECT_FALSE(ui.levelUpButton.hidden);
    releaseOn(id);
    EXPECT_TRUE(ui.levelUpButton.hidden);
    EXPECT_FALSE(ui.levelUpDialog.hidden);
}

TEST_F(InterfaceInput, heldBagItemTakesEveryPressAndRightGivesItUp) {
    GameUiScreen& ui = screen();
    // With no item held, a press on the world is not taken.
    EXPECT_FALSE(pressOn(kWorldId, true, false));

    // With a point target slot set, the next left press leaves an item held. While it is held a
    // right press gives it up, and the right press after that is not taken.
    ui.bagDialog.pointTargetSlot = 3;
    EXPECT_TRUE(pressOn(kWorldId, true, false));
    EXPECT_TRUE(ui.bagDialog.isHoldingItem());
    EXPECT_TRUE(pressOn(kWorldId, false, true));
    EXPECT_FALSE(ui.bagDialog.isHoldingItem());
    EXPECT_FALSE(pressOn(kWorldId, false, true));
}

TEST_F(InterfaceInput, hudButtonsToggleTheirDialogsOnRelease) {
    GameUiScreen& ui = screen();
    const struct {
        ButtonGfx* button;
        LabelGfx* dialog;
    } cases[] = {
        {&ui.systemButton, &ui.systemDialog},       {&ui.chatButton, &ui.chatDialog},
        {&ui.skillsButton, &ui.skillsDialog},       {&ui.spellBookButton, &ui.spellsDialog},
        {&ui.characterButton, &ui.characterDialog}, {&ui.bagButton, &ui.bagDialog},
    };
    for (const auto& c : cases) {
        c.dialog->hide();
        EXPECT_TRUE(releaseOn(static_cast<uint32_t>(c.button->getObjId())));
        EXPECT_FALSE(c.dialog->hidden);
        // Any button's release acts, the right one's too (no flags are read).
        EXPECT_TRUE(releaseOn(static_cast<uint32_t>(c.button->getObjId())));
        EXPECT_TRUE(c.dialog->hidden);
    }
    // The battle button's release is taken and raises the battle mode request. A release over the
    // world is not taken.
    EXPECT_TRUE(releaseOn(static_cast<uint32_t>(ui.battleButton.getObjId())));
    EXPECT_TRUE(game->battleModeRequest);
    EXPECT_FALSE(releaseOn(kWorldId));
}

TEST_F(InterfaceInput, mouseMoveOverAWidgetIsTaken) {
    GameUiScreen& ui = screen();
    MouseState mouse;
    window.pickedObjId = static_cast<uint32_t>(ui.bagButton.getObjId());
    // Motion over any widget is taken, and motion over the world is left alone.
    EXPECT_TRUE(ui.mouseMove(mouse));
    window.pickedObjId = kWorldId;
    EXPECT_FALSE(ui.mouseMove(mouse));
}

struct CountdownCase {
    const char* name;
    double seconds;
    std::vector<std::string> lines;
};

// 3.4 s announces 3, 2, 1 and 0, each whole second once. 0.2 s announces only 0, and NaN announces
// nothing. 1e30 is cut to the largest 32-bit int, 2147483647.
const CountdownCase kCountdownCases[] = {
    {"three_point_four_seconds", 3.4,
     {"Logging out...3", "Logging out...2", "Logging out...1", "Logging out...0"}},
    {"a_fifth_of_a_second", 0.2, {"Logging out...0"}},
    {"not_a_number", std::nan(""), {}},
    {"huge_saturates", 1e30, {"Logging out...2147483647"}},
};

class InterfaceInputCountdown : public InterfaceInput,
                                public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(InterfaceInputCountdown, announcesEachWholeSecondOnce) {
    const CountdownCase& c = GetParam();
    screen().startLogoutCountdown(c.seconds);
    // Five seconds of frames covers every case, the 3.4 s one included.
    runCountdownFor(5.0);
    EXPECT_EQ(systemLines(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(InterfaceInput, InterfaceInputCountdown,
                         ::testing::ValuesIn(kCountdownCases), caseName<CountdownCase>);

TEST_F(InterfaceInput, countdownThatIsNotANumberLeavesNoDeadline) {
    screen().startLogoutCountdown(std::nan(""));
    // A NaN length leaves the deadline at 0.0 rather than NaN.
    EXPECT_EQ(screen().logoutDeadline.load(), 0.0);
}

TEST_F(InterfaceInput, cancelAfterFiveStopsTheMessages) {
    GameUiScreen& ui = screen();
    ui.startLogoutCountdown(10.0);
    // The loop waits for the 5 line, and the bound of 10 lines stops it if that line never comes.
    while (systemLines().back() != "Logging out...5") {
        runCountdownFor(0.1);
        ASSERT_LT(systemLines().size(), 10u);
    }
    ui.cancelLogoutCountdown();
    runCountdownFor(12.0);
    EXPECT_EQ(systemLines().back(), "Logging out...5");
    // The six lines are 10 down to 5, and nothing is added after the cancel.
    EXPECT_EQ(systemLines().size(), 6u);
}

TEST_F(InterfaceInput, ctrlLetterIsIgnoredCtrlAltLetterIsTyped) {
    GameUiScreen& ui = screen();
    ui.chatEntryLabel.show();
    KeyState keys;
    keys[vk::Control] = true;
    // With Ctrl alone a letter is not typed, but with Alt also held it is. Every call returns
    // false, whether or not the character is typed.
    EXPECT_FALSE(ui.charTyped('m', keys));
    EXPECT_EQ(ui.chatEntryText, "");
    keys[vk::Menu] = true;
    EXPECT_FALSE(ui.charTyped('m', keys));
    EXPECT_EQ(ui.chatEntryText, "m");
    KeyState plain;
    // Tab and DEL are dropped, and a hidden entry line takes nothing at all.
    EXPECT_FALSE(ui.charTyped('\t', plain));
    EXPECT_FALSE(ui.charTyped('\x7f', plain));
    EXPECT_EQ(ui.chatEntryText, "m");
    ui.chatEntryLabel.hide();
    ui.charTyped('x', plain);
    EXPECT_EQ(ui.chatEntryText, "m");
}

TEST_F(InterfaceInput, shutdownNoticePlaysItsSoundAndShowsAnOkBox) {
    GameUiScreen& ui = screen();
    // The voice count is taken first so that only sounds started by the notice are listed.
    const size_t before = engine->voices.size();
    ui.showShutdownNotice("Back at noon.");
    EXPECT_EQ(soundsPlayed(before), std::vector<int32_t>{321});
    DropDialog& box = ui.dropDialog;
    // The drop dialog serves as the box: OK and cancel are shown, the repair buttons and the
    // amount box are hidden, and no item copy is kept.
    EXPECT_FALSE(box.hidden);
    EXPECT_EQ(box.promptText.getText(),
              "Servers are shutting down, please logout to ensure player data is saved\n"
              "Back at noon.");
    EXPECT_EQ(box.confirmButton.getText(), "OK");
    EXPECT_FALSE(box.confirmButton.hidden);
    EXPECT_FALSE(box.cancelButton.hidden);
    EXPECT_TRUE(box.repairButton.hidden);
    EXPECT_TRUE(box.repairAllButton.hidden);
    EXPECT_TRUE(box.amountBox.hidden);
    EXPECT_EQ(box.itemCopy, nullptr);
}

TEST_F(InterfaceInput, messageBoxShowsTheTextAloneAndReplacesAPrompt) {
    GameUiScreen& ui = screen();
    // An item copy left by a prompt is cleared when the message box replaces that prompt.
    ui.dropDialog.itemCopy = std::make_unique<Item>();
    ui.showMessageBox("Not enough gold.");
    EXPECT_EQ(ui.dropDialog.promptText.getText(), "Not enough gold.");
    EXPECT_EQ(ui.dropDialog.confirmButton.getText(), "OK");
    EXPECT_EQ(ui.dropDialog.itemCopy, nullptr);
    EXPECT_FALSE(ui.dropDialog.hidden);
}

TEST_F(InterfaceInput, cursorItemIsReadFromTheRecordOrLeftNone) {
    GameUiScreen& ui = screen();
    Item sword;
    BinaryData record = sword.getBinary();
    ui.setCursorItem(&record);
    ASSERT_NE(ui.cursorItem, nullptr);
    // A whole record gives a cursor item with the same name as the item that wrote it.
    EXPECT_EQ(ui.cursorItem->getName(), sword.getName());

    ::testing::internal::CaptureStderr();
    // The record's own type with its last payload byte cut off.
    BinaryData cut(record.getType(), record.fullSize() - BinaryData::kHeaderSize - 1,
                   record.buffer() + BinaryData::kHeaderSize);
    ui.setCursorItem(&cut);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // A record one byte short leaves no cursor item and logs the error line.
    EXPECT_EQ(ui.cursorItem, nullptr);
    EXPECT_NE(err.find("error creating cursor gi info\n"), std::string::npos) << err;

    ui.setCursorItem(&record);
    // Null clears an item that was set just before.
    ui.setCursorItem(nullptr);
    EXPECT_EQ(ui.cursorItem, nullptr);
}

}  // namespace
