/*
 * Drives TextEntryBoxGfx with scripted key presses and typed characters and checks its text,
 * cursor and selection, then checks the string it displays. Each Input carries a key code or a
 * character plus Shift, Ctrl and Alt flags. The editing test writes these flags into KeyState
 * slots 16, 17 and 18 before calling keyDown or charTyped. Selections are inclusive index pairs,
 * with kNone at both ends when nothing is selected. The display test advances a ManualClock to
 * place the blinking bar and uses PasswordEntryBoxGfx to check masking.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/password_entry_box_gfx.h"
#include "ui_test_support.h"

namespace {

// kNone in both selStart and selEnd means nothing is selected.
constexpr uint64_t kNone = TextEntryBoxGfx::kNone;

// One input to the box: a key (with Shift, Ctrl, Alt held) or a typed character.
struct Input {
    // The members after kind have defaults, so the helpers below list only the leading fields they
    // set.
    enum Kind { Key, Char } kind;
    uint64_t key = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    char c = 0;
};
Input key(uint64_t k) {
    return {Input::Key, k};
}
Input shiftKey(uint64_t k) {
    return {Input::Key, k, true};
}
Input ctrlKey(uint64_t k) {
    return {Input::Key, k, false, true};
}
Input ctrlAltKey(uint64_t k) {
    return {Input::Key, k, false, true, true};
}
Input ch(char c) {
    return {Input::Char, 0, false, false, false, c};
}

constexpr uint64_t kLeft = 37;
constexpr uint64_t kRight = 39;
constexpr uint64_t kBack = 8;
constexpr uint64_t kDel = 46;
constexpr uint64_t kA = 65;

struct EditCase {
    const char* name;
    std::string start;  // set with setText: cursor at its end
    // In these cases 0 leaves typing unlimited, while 3 refuses a fourth typed character.
    uint64_t maxLength;
    std::vector<Input> inputs;
    std::string text;
    uint64_t cursor;
    uint64_t selStart;
    uint64_t selEnd;
};

// From the end of abcd (cursor 4), Shift+Left moves to 3 and selects 3..3, the character passed
// over. A second press gives cursor 2 and 2..3, and Shift+Right then shrinks the selection from
// the left. Ctrl+A selects 0..size-1 without moving the cursor. Backspace or Delete with a
// selection removes exactly those characters and leaves the cursor at its start: removing 1..2 of
// abcd gives ad with the cursor at 1. Space through tilde are accepted; 31, 127, tab, 200 and
// carriage return are refused with the selection kept.
const EditCase kEditCases[] = {
    {"typesAtTheEnd", "", 0, {ch('a'), ch('b'), ch('c')}, "abc", 3, kNone, kNone},
    {"insertsAtTheCursor", "abc", 0, {key(kLeft), key(kLeft), ch('x')}, "axbc", 2, kNone, kNone},
    {"shiftLeftSelectsThePassedCharacter", "abcd", 0, {shiftKey(kLeft)}, "abcd", 3, 3, 3},
    {"shiftLeftGrowsToTheLeft", "abcd", 0, {shiftKey(kLeft), shiftKey(kLeft)}, "abcd", 2, 2, 3},
    {"shiftRightShrinksFromTheLeft",
     "abcd",
     0,
     {shiftKey(kLeft), shiftKey(kLeft), shiftKey(kRight)},
     "abcd",
     3,
     3,
     3},
    {"shiftRightPastTheSelectionClearsIt",
     "abcd",
     0,
     {shiftKey(kLeft), shiftKey(kLeft), shiftKey(kRight), shiftKey(kRight)},
     "abcd",
     4,
     kNone,
     kNone},
    {"shiftRightGrowsToTheRight",
     "abcd",
     0,
     {key(kLeft), key(kLeft), key(kLeft), shiftKey(kRight), shiftKey(kRight)},
     "abcd",
     3,
     1,
     2},
    {"shiftLeftAtTheStartDoesNothing",
     "ab",
     0,
     {key(kLeft), key(kLeft), shiftKey(kLeft)},
     "ab",
     0,
     kNone,
     kNone},
    {"shiftRightAtTheEndDoesNothing", "ab", 0, {shiftKey(kRight)}, "ab", 2, kNone, kNone},
    {"plainArrowClearsTheSelection", "abcd", 0, {ctrlKey(kA), key(kLeft)}, "abcd", 3, kNone, kNone},
    {"ctrlASelectsAllWithoutMovingTheCursor",
     "hello",
     0,
     {key(kLeft), ctrlKey(kA)},
     "hello",
     4,
     0,
     4},
    {"ctrlAOnAnEmptyBoxSelectsNothing", "", 0, {ctrlKey(kA)}, "", 0, kNone, kNone},
    {"ctrlAltAIsNotSelectAll", "abc", 0, {ctrlAltKey(kA)}, "abc", 3, kNone, kNone},
    {"typingReplacesTheSelection", "hello", 0, {ctrlKey(kA), ch('z')}, "z", 1, kNone, kNone},
    {"backspaceAtTheStartDoesNothing",
     "ab",
     0,
     {key(kLeft), key(kLeft), key(kBack)},
     "ab",
     0,
     kNone,
     kNone},
    {"backspaceRemovesBeforeTheCursor", "abc", 0, {key(kLeft), key(kBack)}, "ac", 1, kNone, kNone},
    {"deleteAtTheEndDoesNothing", "ab", 0, {key(kDel)}, "ab", 2, kNone, kNone},
    {"deleteRemovesAfterTheCursor",
     "abcd",
     0,
     {key(kLeft), key(kLeft), key(kDel)},
     "abd",
     2,
     kNone,
     kNone},
    {"backspaceDeletesExactlyTheSelection",
     "abcd",
     0,
     {key(kLeft), shiftKey(kLeft), shiftKey(kLeft), key(kBack)},
     "ad",
     1,
     kNone,
     kNone},
    {"deleteDeletesExactlyTheSelection",
     "abcd",
     0,
     {shiftKey(kLeft), key(kDel)},
     "abc",
     3,
     kNone,
     kNone},
    {"otherKeysKeepTheSelection", "abcd", 0, {ctrlKey(kA), key(36)}, "abcd", 4, 0, 3},
    {"maxLengthRefusesMore", "abc", 3, {ch('d')}, "abc", 3, kNone, kNone},
    {"maxLengthStillReplacesASelection", "abc", 3, {ctrlKey(kA), ch('d')}, "d", 1, kNone, kNone},
    {"spaceAndTildeAreAccepted", "", 0, {ch(' '), ch('~')}, " ~", 2, kNone, kNone},
    {"controlAndHighBytesAreRefused",
     "ab",
     0,
     {ch(127), ch('\t'), ch(static_cast<char>(200)), ch(31)},
     "ab",
     2,
     kNone,
     kNone},
    // The carriage return after Enter must leave the selection the user sees.
    {"refusedCharacterKeepsTheSelection", "abcd", 0, {ctrlKey(kA), ch('\r')}, "abcd", 4, 0, 3},
};

class TextEntryEditing : public UiTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(TextEntryEditing, editsTextCursorAndInclusiveSelection) {
    const EditCase& c = GetParam();
    TextEntryBoxGfx box(&camera, &window, 5);
    box.maxLength = c.maxLength;
    box.setText(c.start);
    for (const Input& in : c.inputs) {
        // A KeyState is built for each input, so a modifier from one step does not carry into the
        // next.
        KeyState keys;
        keys[16] = in.shift;
        keys[17] = in.ctrl;
        keys[18] = in.alt;
        if (in.kind == Input::Key) {
            box.keyDown(in.key, keys);
        } else {
            box.charTyped(in.c, keys);
        }
    }
    EXPECT_EQ(box.getEnteredText(), c.text);
    EXPECT_EQ(box.cursorPos, c.cursor);
    EXPECT_EQ(box.selStart, c.selStart);
    EXPECT_EQ(box.selEnd, c.selEnd);
    // Whatever the edit, the cursor must stay within 0..size of the entered text.
    EXPECT_LE(box.cursorPos, box.editText.size());
}

INSTANTIATE_TEST_SUITE_P(Ui, TextEntryEditing, ::testing::ValuesIn(kEditCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(UiTest, setTextEndsTheSelectionAndPutsTheCursorAtTheEnd) {
    TextEntryBoxGfx box(&camera, &window, 5);
    box.setText("abcdef");
    KeyState keys;
    keys[17] = true;
    box.keyDown(kA, keys);
    // setText after Ctrl+A drops the selection and moves the cursor to the new end, 2.
    box.setText("xy");
    EXPECT_EQ(box.cursorPos, 2u);
    EXPECT_FALSE(box.hasSelection());
    // The constructor already gives the box an object id other than -1.
    EXPECT_NE(box.getObjId(), -1);
}

// What the box shows: the bar blinks in every other third of a second, only
// while focused and nothing is selected; a password shows asterisks.
struct ShowCase {
    const char* name;
    bool password;
    bool focused;
    bool selectAll;
    uint64_t atMs;
    std::string shown;
};

// Setup leaves the cursor at 2 in abc, so the bar goes between b and c. At 100 ms the bar is in
// its first, hidden third, at 400 ms in the shown one, and at 700 ms hidden again. The password
// box puts the same bar among three asterisks.
const ShowCase kShowCases[] = {
    {"barHiddenInTheFirstThird", false, true, false, 100, "abc"},
    {"barShownInTheSecondThird", false, true, false, 400, "ab|c"},
    {"barHiddenAgainInTheThirdThird", false, true, false, 700, "abc"},
    {"noBarWithoutFocus", false, false, false, 400, "abc"},
    {"noBarWhileSelected", false, true, true, 400, "abc"},
    {"passwordShowsAsterisks", true, false, false, 400, "***"},
    {"passwordShowsTheBarAmongAsterisks", true, true, false, 400, "**|*"},
};

class TextEntryShown : public UiTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(TextEntryShown, showsBarAndMaskAsTheStateSays) {
    const ShowCase& c = GetParam();
    std::unique_ptr<TextEntryBoxGfx> box =
        c.password ? std::make_unique<PasswordEntryBoxGfx>(&camera, &window, 5)
                   : std::make_unique<TextEntryBoxGfx>(&camera, &window, 5);
    box->setText("abc");
    KeyState keys;
    // Left from the end puts the cursor at 2, where the bar is drawn.
    box->keyDown(kLeft, keys);
    if (c.selectAll) {
        // Ctrl is held only for the A press; the Left press above had no modifiers.
        keys[17] = true;
        box->keyDown(kA, keys);
    }
    box->focused = c.focused;
    clock.advance(c.atMs);
    // refreshText rebuilds the shown string from the clock and the box state. getEnteredText keeps
    // the real characters, and the highlight covers 0..2 inclusive only when everything is
    // selected.
    box->refreshText();
    EXPECT_EQ(box->getText(), c.shown);
    EXPECT_EQ(box->getEnteredText(), "abc");
    EXPECT_EQ(box->text->highlightStart, c.selectAll ? 0u : kNone);
    EXPECT_EQ(box->text->highlightEnd, c.selectAll ? 2u : kNone);
}

INSTANTIATE_TEST_SUITE_P(Ui, TextEntryShown, ::testing::ValuesIn(kShowCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
