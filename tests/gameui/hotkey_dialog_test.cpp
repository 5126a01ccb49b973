// The hot key dialog: arming a binding button, the keys it accepts, the
// two-step reset, and how captures end.
#include <string>
#include <vector>

#include "gameui/hotkey_table.h"
#include "gameui/hotkeys_fixture.h"

namespace {

class HotkeyDialogTest : public HotkeyFixture {
public:
    HotkeyDialog& dialog() { return screen().hotkeyDialog; }

    // Indexes the dialog's binding buttons by binding: index 0 is the Help binding (stored as
    // KEY_BIND_HELP), 1 the System one, 19 the Quest one (KEY_BIND_QUEST).
    ButtonGfx* button(size_t binding) { return dialog().bindingButtons[binding].get(); }

    // Shown, with the binding's button armed.
    void arm(size_t binding) {
        // show() comes first because showing the dialog ends any capture, so a click made before
        // it would be undone.
        dialog().show();
        dialog().onChildClicked(button(binding));
    }

    // Reads the configuration's text for the key, so a test sees the code that would be saved, not
    // only the in-memory table.
    static std::string stored(ConfigKey key) { return ConfigMgr::getInstance()->getValue(key); }
};

using HotkeyDialogCapture = HotkeyDialogTest;

// One key pressed into an armed Quest button, with the modifiers held and the code it should leave
// behind.
struct CaptureCase {
    std::string name;
    uint64_t key;
    bool ctrl;
    bool alt;
    // The code stored for the Quest binding; 0: refused, the capture goes on.
    uint64_t code;
};

// Lets the test runner print a case by its name rather than as raw bytes.
void PrintTo(const CaptureCase& c, std::ostream* out) {
    *out << c.name;
}

// A CTRL code is the key plus 65536, so CTRL+Q is 65536 + 81 = 65617 and CTRL+DEL is 65536 + 46 =
// 65582. With ALT held, both ALT and CTRL drop out and only the plain key is kept. A refused key
// leaves Quest at its default 65617, which is also CTRL+Q.
const CaptureCase kCaptureCases[] = {
    {"CtrlQ", 'Q', true, false, 65617},
    {"AltIsNeverRecorded", 'K', true, true, 'K'},
    {"AltAloneToo", '7', false, true, '7'},
    {"Tab", vk::Tab, false, false, 9},
    {"Enter", vk::Return, false, false, 13},
    {"Space", vk::Space, false, false, 32},
    {"Down", vk::Down, false, false, 40},
    {"Ins", vk::Insert, false, false, 45},
    {"CtrlDel", vk::Delete, true, false, 65582},
    {"F1", vk::F1, false, false, 112},
    {"F5", vk::F1 + 4, false, false, 116},
    {"F12", vk::F1 + 11, false, false, 123},
    {"F2Refused", vk::F1 + 1, false, false, 0},
    {"F3Refused", vk::F1 + 2, false, false, 0},
    {"F4Refused", vk::F4, false, false, 0},
    {"EscRefused", vk::Escape, false, false, 0},
    {"NumpadStarRefused", 106, false, false, 0},
    {"Select41Refused", 41, false, false, 0},
    {"F13Refused", vk::F1 + 12, false, false, 0},
};

// Runs the one test below once for each row of kCaptureCases.
class HotkeyDialogKeys : public HotkeyDialogTest,
                         public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(HotkeyDialogKeys, bindOnlyTheListedKeys) {
    const CaptureCase& c = GetParam();
    // Binding 19 is the Quest binding whose config key the test reads back.
    arm(19);
    // Only the modifiers are set in the key state; the pressed key reaches the dialog as keyDown's
    // first argument.
    KeyState keys;
    keys[vk::Control] = c.ctrl;
    keys[vk::Menu] = c.alt;
    // Goes straight to the dialog, skipping the screen's own key handling.
    dialog().keyDown(c.key, keys);
    if (c.code == 0) {
        // A refused key keeps the button armed, and neither the table nor the configuration
        // changes.
        EXPECT_TRUE(dialog().isCapturing());
        EXPECT_EQ(screen().hotkeys[19], 65617u);
        EXPECT_EQ(stored(ConfigKey::KEY_BIND_QUEST), "65617");
    } else {
        // An accepted key ends the capture and is written both to the table and to the
        // configuration.
        EXPECT_FALSE(dialog().isCapturing());
        EXPECT_EQ(screen().hotkeys[19], c.code);
        EXPECT_EQ(stored(ConfigKey::KEY_BIND_QUEST), std::to_string(c.code));
    }
}

// Names each instance after its case.
INSTANTIATE_TEST_SUITE_P(HotkeyDialog, HotkeyDialogKeys, ::testing::ValuesIn(kCaptureCases),
                         caseName<CaptureCase>);

// While a button is armed it shows no text and the help line asks for a key; the other buttons
// keep their names.
TEST_F(HotkeyDialogCapture, aBoundKeyReadsOnItsButtonAndTheCaptureEnds) {
    arm(19);
    dialog().refresh();
    EXPECT_EQ(dialog().helpLine.getText(), "Replace hot key by typing desired key");
    EXPECT_EQ(button(19)->getText(), "");
    EXPECT_EQ(button(0)->getText(), "F1");
    // Half a second into the pulse the button is black.
    advance(0.5);
    dialog().refresh();
    EXPECT_NEAR(button(19)->color.r, 0.0, 1e-3);

    // The press goes through the screen's keyDown, and the dialog takes it (true) because it is
    // capturing.
    EXPECT_TRUE(press('Q', true));
    dialog().refresh();
    // Once bound, the button names the new key, the help line goes back, and the button's red
    // returns to 0.6.
    EXPECT_EQ(button(19)->getText(), "CTRL+Q");
    EXPECT_EQ(dialog().helpLine.getText(), "Click to change a hot key");
    EXPECT_FLOAT_EQ(button(19)->color.r, 0.6f);
}

// Esc is refused but still swallowed, so neither the open chat line nor the System dialog sees it.
// F12 then binds Help and ends the capture. Only after that does Return reach the chat line, which
// sends "hi" and closes.
TEST_F(HotkeyDialogCapture, whileCapturingEveryKeyStaysWithTheDialog) {
    openChat("hi");
    arm(0);
    EXPECT_TRUE(press(vk::Escape));
    EXPECT_TRUE(press(vk::F1 + 11));  // F12 is now Help; System's F12 stays unfired
    EXPECT_TRUE(press(vk::Return));   // no capture any more: the chat line's ENTER
    EXPECT_EQ(screen().hotkeys[0], 123u);
    // F12 is System's default key, but the press was used for the capture, so the System dialog
    // stays hidden.
    EXPECT_TRUE(screen().systemDialog.hidden);
    EXPECT_FALSE(screen().chatEntryOpen());
    EXPECT_EQ(screen().chatPrefix, "");
}

// In ordinary key handling Esc would close and empty the chat line; during a capture it does
// neither.
TEST_F(HotkeyDialogCapture, escLeavesTheChatLineAlone) {
    openChat("hi");
    arm(0);
    EXPECT_TRUE(press(vk::Escape));
    EXPECT_TRUE(dialog().isCapturing());
    EXPECT_TRUE(screen().chatEntryOpen());
    EXPECT_EQ(screen().chatEntryText, "hi");
}

// Reset All asks for confirmation first. Clicking anything else in between drops the confirmation,
// and only a second click in a row resets.
TEST_F(HotkeyDialogCapture, resetNeedsTwoClicksInARow) {
    screen().hotkeys[0] = 'Z';
    screen().hotkeys[21] = 'Y';
    // Saves the two non-default codes so the reset has stored values to overwrite.
    screen().saveHotkeys();
    dialog().show();
    dialog().onChildClicked(&dialog().resetButton);
    EXPECT_EQ(dialog().resetButton.getText(), "Confirm Reset All");
    EXPECT_EQ(screen().hotkeys[0], uint64_t{'Z'});

    // Clicking a binding button cancels the pending confirmation and arms that button.
    dialog().onChildClicked(button(3));
    EXPECT_EQ(dialog().resetButton.getText(), "Reset All");
    EXPECT_TRUE(dialog().isCapturing());
    // Clicking reset while capturing ends the capture and asks for confirmation again.
    dialog().onChildClicked(&dialog().resetButton);
    EXPECT_EQ(dialog().resetButton.getText(), "Confirm Reset All");
    EXPECT_FALSE(dialog().isCapturing());

    dialog().onChildClicked(&dialog().resetButton);
    EXPECT_EQ(dialog().resetButton.getText(), "Reset All");
    dialog().refresh();
    // The default key of each of the 22 bindings, in binding order.
    const char* defaults[] = {"F1",     "F12",    "F6",     "F5",   "F7",     "F8",
                              "CTRL+M", "F9",     "ENTER",  "F11",  "TAB",    "INS",
                              "DEL",    "END",    "CTRL+D", "PGUP", "CTRL+T", "CTRL+P",
                              "CTRL+U", "CTRL+Q", "HOME",   "CTRL+A"};
    for (size_t i = 0; i < 22; ++i) {
        EXPECT_EQ(button(i)->getText(), defaults[i]) << i;
    }
    // The reset also wrote the defaults to the configuration: F1 is stored as 112, and CTRL+A as
    // 65536 + 65 = 65601.
    EXPECT_EQ(stored(ConfigKey::KEY_BIND_HELP), "112");
    EXPECT_EQ(stored(ConfigKey::KEY_BIND_AUTO_CTRL), "65601");
}

// Codes are read from the configuration: 65601 reads as CTRL+A, and 106 has no key name, so its
// button stays blank.
TEST_F(HotkeyDialogCapture, storedCodesReadAsTheirKeys) {
    (void)ConfigMgr::getInstance()->setValue(ConfigKey::KEY_BIND_HELP, "65601", false);
    (void)ConfigMgr::getInstance()->setValue(ConfigKey::KEY_BIND_SYS, "106", false);
    screen().loadHotkeys();
    dialog().show();
    dialog().refresh();
    EXPECT_EQ(button(0)->getText(), "CTRL+A");
    EXPECT_EQ(button(1)->getText(), "");
}

TEST_F(HotkeyDialogCapture, aPressOutsideOrShowingAgainEndsTheCapture) {
    arm(4);
    // Clicking reset while button 4 is armed ends the capture, and clicking button 5 then arms
    // button 5.
    dialog().onChildClicked(&dialog().resetButton);
    dialog().onChildClicked(button(5));
    EXPECT_EQ(dialog().captureButton, button(5));
    dialog().onChildClicked(&dialog().resetButton);
    dialog().onChildClicked(button(6));
    MouseState mouse;
    mouse.leftDown = true;
    // A picked id above the shader's highest object id means no control of the dialog was hit, so
    // the press is outside. It ends the capture and drops the pending reset confirmation.
    window.pickedObjId = ShaderMgr::kMaxObjId + 1;
    (void)dialog().mouseDown(mouse);
    EXPECT_FALSE(dialog().isCapturing());
    EXPECT_EQ(dialog().resetButton.getText(), "Reset All");

    arm(7);
    // Hiding and showing again also ends a capture and gives the button back its red of 0.6.
    dialog().hide();
    dialog().show();
    EXPECT_FALSE(dialog().isCapturing());
    EXPECT_FLOAT_EQ(button(7)->color.r, 0.6f);
}

// The fixture hides every dialog and nothing was refreshed before, so the buttons still hold no
// text; the captions keep theirs.
TEST_F(HotkeyDialogCapture, hiddenItRefreshesNothing) {
    dialog().hidden = true;
    dialog().refresh();
    EXPECT_EQ(button(0)->getText(), "");
    EXPECT_EQ(dialog().captions[18]->getText(), "Unequip Shield:");
    EXPECT_EQ(dialog().captions[21]->getText(), "CTRL Guard:");
}

// A caption that wraps or slips a row no longer names the button it stands
// beside: each one takes exactly its button's row, left of the button.
TEST_F(HotkeyDialogCapture, everyCaptionStandsOnItsButtonsRow) {
    // Each caption has the same top and bottom as its button and ends just left of it, by more
    // than 0 and less than 0.01.
    for (size_t i = 0; i < dialog().captions.size(); ++i) {
        const LabelGfx& caption = *dialog().captions[i];
        const ButtonGfx& keyButton = *button(i);
        EXPECT_EQ(caption.getText(), hotkeyBindings[i].caption) << i;
        EXPECT_FLOAT_EQ(caption.getY0(), keyButton.getY0()) << i;
        EXPECT_FLOAT_EQ(caption.getY1(), keyButton.getY1()) << i;
        EXPECT_LE(caption.getX1(), keyButton.getX0()) << i;
        EXPECT_GT(keyButton.getX0() - caption.getX1(), 0.0f) << i;
        EXPECT_LT(keyButton.getX0() - caption.getX1(), 0.01f) << i;
    }
}

}  // namespace
