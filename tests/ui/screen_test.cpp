/*
 * Checks how a screen sorts registered widgets into labels, buttons, text boxes, a focus order and
 * dialogs, and how it places them by fractions of its rectangle. It also checks how the screen
 * routes keys, characters, releases, presses and wheel steps. The focus index and each widget's
 * focused mark are separate: onEnter and Tab set both, while a release elsewhere drops the mark
 * but keeps the index. Dialogs are raised in the draw order when pressed or shown again, and a
 * modal sub-screen takes buttons and keys alone. onEnter and onLeave add and remove a cursor light
 * placed along the pointer's ray.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/light_mgr.h"
#include "ui/button_gfx.h"
#include "ui/password_entry_box_gfx.h"
#include "ui/slider_end_gfx.h"
#include "ui/text_entry_box_gfx.h"
#include "ui_test_support.h"

namespace {

constexpr uint64_t kTab = 9;
constexpr uint64_t kEnter = 13;
constexpr uint64_t kSpace = 32;

// A screen with a label, two buttons, a text box and a password box.
class ScreenTest : public UiTest {
protected:
    // Registration order fixes both widgets and focusOrder. The caption is not focusable, so
    // focusOrder is ok, name, password, cancel, the same order marks() reports.
    ScreenTest() {
        screen.addWidget(&caption);
        screen.addWidget(&ok);
        screen.addWidget(&name);
        screen.addWidget(&password);
        screen.addWidget(&cancel);
    }
    bool press(uint64_t key, bool shift = false, bool ctrl = false, bool alt = false) {
        // Each call sets all three modifier entries, so flags from an earlier call never carry
        // over; type leaves entry 16 as the last press set it.
        keys[16] = shift;
        keys[17] = ctrl;
        keys[18] = alt;
        return screen.keyDown(key, keys);
    }
    bool type(char c, bool ctrl = false, bool alt = false) {
        keys[17] = ctrl;
        keys[18] = alt;
        return screen.charTyped(c, keys);
    }
    bool releaseOver(int id) {
        pick(id);
        // The release uses pixel (0, 0); only the picked id decides where it lands.
        return screen.mouseUp(pointer(0, 0));
    }
    [[nodiscard]] std::vector<bool> marks() const {
        return {ok.focused, name.focused, password.focused, cancel.focused};
    }

    KeyState keys;
    TestScreen screen{&camera, &window};
    LabelGfx caption{&camera, &window, 5};
    ButtonGfx ok{&camera, &window, 5};
    TextEntryBoxGfx name{&camera, &window, 5};
    PasswordEntryBoxGfx password{&camera, &window, 5};
    ButtonGfx cancel{&camera, &window, 5};
};

TEST_F(ScreenTest, classifiesWidgetsByTheirClass) {
    RecordingDialog dialog(&camera, &window);
    screen.addWidget(&dialog);
    screen.addWidget(nullptr);
    // A null pointer is also recorded among the labels and counted in widgets: 5 widgets, the
    // dialog and the null make 7, with 4 fractions each, 28.
    EXPECT_EQ(screen.labels, (std::vector<LabelGfx*>{&caption, nullptr}));
    EXPECT_EQ(screen.buttons, (std::vector<ButtonGfx*>{&ok, &cancel}));
    EXPECT_EQ(screen.textBoxes, (std::vector<TextEntryBoxGfx*>{&name, &password}));
    EXPECT_EQ(screen.focusOrder, (std::vector<LabelGfx*>{&ok, &name, &password, &cancel}));
    ASSERT_EQ(screen.dialogs.size(), 1u);
    EXPECT_EQ(screen.dialogs[0].dialog, &dialog);
    EXPECT_EQ(screen.widgets.size(), 7u);
    EXPECT_EQ(screen.widgetFractions.size(), 28u);
    // lastDialogIndex is the dialog's place in widgets, 5. The password box counts as a text box,
    // and both boxes are focusable.
    EXPECT_EQ(screen.lastDialogIndex, 5u);
}

TEST_F(ScreenTest, placesWidgetsByFractionsOfTheScreenRectangle) {
    screen.setRect(0.2f, 0.1f, 0.6f, 0.5f);
    screen.setWidgetRect(&ok, 0.5f, 0.0f, 1.0f, 0.25f);
    // The screen is 0.4 wide and 0.4 tall: x0 = 0.2 + 0.5 × 0.4 = 0.4 and y1 = 0.1 + 0.25 × 0.4 =
    // 0.2.
    EXPECT_NEAR(ok.getX0(), 0.4, 1e-6);
    EXPECT_NEAR(ok.getY0(), 0.1, 1e-6);
    EXPECT_NEAR(ok.getX1(), 0.6, 1e-6);
    EXPECT_NEAR(ok.getY1(), 0.2, 1e-6);
    screen.setRect(0.0f, 0.0f, 1.0f, 1.0f);
    // The fractions are kept, so a new screen rectangle moves the widget: the full screen gives x0
    // 0.5 and y1 0.25.
    EXPECT_NEAR(ok.getX0(), 0.5, 1e-6);
    EXPECT_NEAR(ok.getY1(), 0.25, 1e-6);
}

TEST_F(ScreenTest, widgetRegisteredTwiceKeepsBothFractionsAndAnUnregisteredOneNone) {
    screen.addWidget(&caption);
    screen.setWidgetRect(&caption, 0.1f, 0.2f, 0.3f, 0.4f);
    // The caption is registered at indices 0 and 5, and setWidgetRect writes both entries. This
    // checks the first entry's x0 and the second entry's y1 at 5 × 4 + 3.
    EXPECT_FLOAT_EQ(screen.widgetFractions[0], 0.1f);
    EXPECT_FLOAT_EQ(screen.widgetFractions[5 * 4 + 3], 0.4f);
    LabelGfx stray(&camera, &window, 5);
    screen.setWidgetRect(&stray, 0.1f, 0.1f, 0.2f, 0.2f);
    // An unregistered widget is placed directly and keeps that place when the screen rectangle
    // changes.
    EXPECT_FLOAT_EQ(stray.getX1(), 0.2f);
    screen.setRect(0.5f, 0.5f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(stray.getX1(), 0.2f);
}

TEST_F(ScreenTest, enterClearsTextBoxesAndFocusesTheFirstAvailableWidget) {
    name.setText("left over");
    ok.enabled = false;
    screen.onEnter();
    EXPECT_TRUE(screen.active);
    EXPECT_EQ(name.getEnteredText(), "");
    // ok is disabled, so the focus and the mark go to name at index 1, the first available entry.
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(screen.focusIndex, 1u);
    ASSERT_NE(screen.cursorLight, nullptr);
    // onEnter adds the cursor light. onLeave must remove it from the light manager and null the
    // pointer, so the light count drops by exactly one.
    EXPECT_DOUBLE_EQ(screen.cursorLight->diffuse[0], 0.5);
    EXPECT_DOUBLE_EQ(screen.cursorLight->ambient[3], 0.0);
    Light* light = screen.cursorLight;
    const size_t lights = LightMgr::instance()->lights.size();
    screen.onLeave();
    EXPECT_FALSE(screen.active);
    EXPECT_EQ(screen.cursorLight, nullptr);
    EXPECT_EQ(LightMgr::instance()->lights.size(), lights - 1);
    EXPECT_EQ(
        std::find(LightMgr::instance()->lights.begin(), LightMgr::instance()->lights.end(), light),
        LightMgr::instance()->lights.end());
}

TEST_F(ScreenTest, withEveryFocusableHiddenNothingHasTheFocus) {
    for (LabelGfx* w : screen.focusOrder) {
        w->hide();
    }
    screen.onEnter();
    EXPECT_EQ(screen.focusedWidget(), nullptr);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(type('a'));
    // With nothing focused, Enter still goes to the screen's own handler, counted by enterPresses,
    // while a character is refused.
    EXPECT_TRUE(press(kEnter));
    EXPECT_EQ(screen.enterPresses, 1);
    // Tab is used even when no widget qualifies, and the focus stays empty.
    EXPECT_TRUE(press(kTab));
    EXPECT_EQ(screen.focusedWidget(), nullptr);
    // Shown again, Tab finds it from nowhere.
    cancel.show();
    EXPECT_TRUE(press(kTab));
    EXPECT_EQ(screen.focusedWidget(), &cancel);
    EXPECT_TRUE(cancel.focused);
    screen.onLeave();
}

TEST_F(ScreenTest, setFocusOfAStrangerLeavesNoWidgetFocused) {
    screen.onEnter();
    screen.setFocus(&name);
    EXPECT_TRUE(name.focused);
    EXPECT_FALSE(ok.focused);
    screen.setFocus(&caption);
    // The caption is not in focusOrder, so focusing it clears every mark and leaves no focused
    // widget. A key then goes unused.
    EXPECT_EQ(screen.focusedWidget(), nullptr);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(press('A'));
    TestScreen empty(&camera, &window);
    // A screen with no widgets has nothing to focus, whatever it is given.
    empty.setFocus(&ok);
    EXPECT_EQ(empty.focusedWidget(), nullptr);
    screen.onLeave();
}

// Tab from a focused widget: forward, or backward with Shift, skipping what
// is hidden or disabled and wrapping at both ends.
struct TabCase {
    const char* name;
    int from;  // index in focusOrder
    bool shift;
    // Indices to make unavailable: even ones are hidden and odd ones disabled, as the test applies
    // them.
    std::vector<int> unavailable;
    int to;
};

// skipsHiddenAndDisabled: from 0, index 1 is disabled and 2 is hidden, so Tab lands on 3.
// backwardSkips: from 3, the hidden 2 is passed and Tab lands on 1. In the last case the start
// itself is hidden and nothing qualifies, so the focus and its mark stay at 2.
const TabCase kTabCases[] = {
    {"forward", 0, false, {}, 1},
    {"forwardWraps", 3, false, {}, 0},
    {"backwardWraps", 0, true, {}, 3},
    {"skipsHiddenAndDisabled", 0, false, {1, 2}, 3},
    {"backwardSkips", 3, true, {2}, 1},
    {"staysWhenNothingElseQualifies", 1, false, {0, 2, 3}, 1},
    {"staysWhenNothingQualifiesAtAll", 2, false, {0, 1, 2, 3}, 2},
};

class ScreenTab : public ScreenTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(ScreenTab, movesTheFocusMarkInRegistrationOrder) {
    const TabCase& c = GetParam();
    screen.onEnter();
    // Focus is set before widgets are made unavailable, so the starting widget may itself be
    // hidden, as in the last case.
    screen.setFocus(screen.focusOrder[static_cast<size_t>(c.from)]);
    for (int i : c.unavailable) {
        LabelGfx* w = screen.focusOrder[static_cast<size_t>(i)];
        if (i % 2 == 0) {
            w->hide();
        } else {
            w->enabled = false;
        }
    }
    // Tab is reported as used in every case, even when the focus cannot move.
    EXPECT_TRUE(press(kTab, c.shift));
    EXPECT_EQ(screen.focusIndex, static_cast<uint64_t>(c.to));
    std::vector<bool> expected(4, false);
    expected[static_cast<size_t>(c.to)] = true;
    EXPECT_EQ(marks(), expected);
    screen.onLeave();
}

INSTANTIATE_TEST_SUITE_P(Ui, ScreenTab, ::testing::ValuesIn(kTabCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ScreenTest, tabWithoutFocusNavigationMovesNothing) {
    screen.focusNavigation = false;
    screen.onEnter();
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, false}));
    // With focusNavigation off, onEnter marks nothing and Tab is refused, leaving the index at 0.
    EXPECT_FALSE(press(kTab));
    EXPECT_EQ(screen.focusIndex, 0u);
    // A click still reaches the handler but leaves no mark.
    EXPECT_TRUE(releaseOver(cancel.getObjId()));
    EXPECT_EQ(screen.clicked, std::vector<LabelGfx*>{&cancel});
    EXPECT_FALSE(cancel.focused);
    screen.onLeave();
}

TEST_F(ScreenTest, enterAndSpaceOnAFocusedButtonClickIt) {
    screen.onEnter();
    EXPECT_TRUE(ok.focused);
    EXPECT_TRUE(press(kEnter));
    EXPECT_TRUE(press(kSpace));
    EXPECT_EQ(screen.clicked, (std::vector<LabelGfx*>{&ok, &ok}));
    // Enter on a focused button clicks it instead of reaching the screen's handler.
    EXPECT_EQ(screen.enterPresses, 0);
    // A release elsewhere removes the mark, yet Enter still clicks the button.
    EXPECT_FALSE(releaseOver(-1));
    EXPECT_FALSE(ok.focused);
    // The release cleared only the mark; the focus index still names ok, so Enter clicks it again.
    EXPECT_TRUE(press(kEnter));
    EXPECT_EQ(screen.clicked.size(), 3u);
    screen.onLeave();
}

TEST_F(ScreenTest, enterInATextBoxAsksTheScreenAndSpaceTypesNothing) {
    screen.onEnter();
    screen.setFocus(&name);
    // Enter in a text box goes to the screen's handler. Space is used but clicks nothing.
    EXPECT_TRUE(press(kEnter));
    EXPECT_EQ(screen.enterPresses, 1);
    EXPECT_TRUE(press(kSpace));
    EXPECT_TRUE(screen.clicked.empty());
    screen.onLeave();
}

TEST_F(ScreenTest, keysAndCharactersReachTheFocusedTextBox) {
    screen.onEnter();
    screen.setFocus(&password);
    EXPECT_TRUE(type('p'));
    EXPECT_TRUE(type('w'));
    EXPECT_TRUE(press(37));
    EXPECT_TRUE(type('x'));
    // After 'p' and 'w', key 37 makes the next character land before 'w', which gives pxw.
    EXPECT_EQ(password.getEnteredText(), "pxw");
    // Ctrl alone drops the character (Ctrl+A was a key); Ctrl with Alt types.
    EXPECT_TRUE(press('A', false, true));
    EXPECT_FALSE(type('a', true));
    EXPECT_EQ(password.selEnd, 2u);
    EXPECT_TRUE(type('@', true, true));
    EXPECT_EQ(password.getEnteredText(), "@");
    // Characters reach only the focused password box; the name box stays empty.
    EXPECT_EQ(name.getEnteredText(), "");
    // Other keys report whether the widget had the mark.
    EXPECT_TRUE(press(36));
    EXPECT_FALSE(releaseOver(-1));
    EXPECT_FALSE(press(36));
    // Characters are refused too once the mark is gone.
    EXPECT_FALSE(type('z'));
    screen.onLeave();
}

TEST_F(ScreenTest, screenWithoutFocusableWidgetsUsesNoKeys) {
    TestScreen bare(&camera, &window);
    bare.addWidget(&caption);
    bare.onEnter();
    // Only a caption is registered, so nothing is focusable. Enter does not reach the handler, and
    // Tab, characters and a release over nothing are all refused.
    EXPECT_FALSE(bare.keyDown(kEnter, keys));
    EXPECT_FALSE(bare.keyDown(kTab, keys));
    EXPECT_FALSE(bare.charTyped('a', keys));
    EXPECT_EQ(bare.enterPresses, 0);
    pickNothing();
    EXPECT_FALSE(bare.mouseUp(window.mouse));
    bare.onLeave();
}

TEST_F(ScreenTest, releaseOverAWidgetClicksAndFocusesIt) {
    screen.onEnter();
    EXPECT_TRUE(releaseOver(name.getObjId()));
    // A release over a focusable widget clicks it and moves the mark to it.
    EXPECT_EQ(screen.clicked, std::vector<LabelGfx*>{&name});
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false, false}));
    cancel.enabled = false;
    // A release over a disabled widget is refused and records no click, yet it still clears the
    // mark from name.
    EXPECT_FALSE(releaseOver(cancel.getObjId()));
    EXPECT_EQ(screen.clicked.size(), 1u);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, false}));
    cancel.enabled = true;
    cancel.hide();
    // A release over a hidden widget is refused too.
    EXPECT_FALSE(releaseOver(cancel.getObjId()));
    screen.onLeave();
}

TEST_F(ScreenTest, onlyTheLastVisibleDialogDecidesAboutARelease) {
    RecordingDialog first(&camera, &window);
    RecordingDialog second(&camera, &window);
    screen.addWidget(&first);
    screen.addWidget(&second);
    screen.onEnter();
    pick(first.getObjId());
    // The press over the first dialog is taken and leaves that dialog pressed.
    EXPECT_TRUE(screen.mouseDown(pointer(500, 500, true)));
    EXPECT_TRUE(first.isPressed);
    // The first dialog takes the release; the second refuses it, so the
    // release goes on to the focusable widgets and clears the mark.
    EXPECT_FALSE(screen.mouseUp(pointer(500, 500)));
    EXPECT_FALSE(first.isPressed);
    EXPECT_FALSE(ok.focused);
    // With the second hidden, the first alone decides.
    second.hide();
    pick(first.getObjId());
    screen.mouseDown(pointer(500, 500, true));
    // On its own, the first dialog takes the release, and the screen returns true.
    EXPECT_TRUE(screen.mouseUp(pointer(500, 500)));
    screen.onLeave();
}

TEST_F(ScreenTest, wheelReachesOnlyDialogsUnderThePointer) {
    RecordingDialog a(&camera, &window);
    RecordingDialog b(&camera, &window);
    SliderEndGfx sa(&camera, &window, true, 0.1);
    SliderEndGfx sb(&camera, &window, true, 0.1);
    a.addChild(&sa);
    b.addChild(&sb);
    screen.addWidget(&a);
    screen.addWidget(&b);
    pick(b.getObjId());
    // Only b is picked, so only sb scrolls, by 0.1 for two steps. When nothing is picked, the
    // wheel reaches no dialog.
    EXPECT_TRUE(screen.mouseWheel(window.mouse, 2));
    EXPECT_DOUBLE_EQ(sa.position, 0.0);
    EXPECT_NEAR(sb.position, 0.1, 1e-12);
    pickNothing();
    EXPECT_FALSE(screen.mouseWheel(window.mouse, 2));
}

// Dialogs come to the top of the draw order when they take a press or are
// shown again; widgets registered after the last dialog stay over them.
class ScreenDialogOrder : public UiTest {
protected:
    ScreenDialogOrder() {
        screen.addWidget(&back);
        screen.addWidget(&a);
        screen.addWidget(&b);
        screen.addWidget(&c);
        screen.addWidget(&front);
        // Only a gets its own fractions; the others keep the full 0-1 default, which the raise
        // test reads at b's entry.
        screen.setWidgetRect(&a, 0.1f, 0.1f, 0.2f, 0.2f);
    }
    [[nodiscard]] std::vector<LabelGfx*> order() const { return screen.widgets; }

    TestScreen screen{&camera, &window};
    LabelGfx back{&camera, &window, 5};
    RecordingDialog a{&camera, &window};
    RecordingDialog b{&camera, &window};
    RecordingDialog c{&camera, &window};
    LabelGfx front{&camera, &window, 5};
};

TEST_F(ScreenDialogOrder, raisingMovesTheDialogAndItsFractionsBelowLaterWidgets) {
    screen.raiseDialog(&a);
    // Raised, a moves after the last dialog but stays below front, which was registered after
    // every dialog.
    EXPECT_EQ(order(), (std::vector<LabelGfx*>{&back, &b, &c, &a, &front}));
    // The fractions move with it: a's x1 of 0.2 is now entry 3, and entry 1, now b, holds the
    // default 1.0.
    EXPECT_FLOAT_EQ(screen.widgetFractions[3 * 4 + 2], 0.2f);
    EXPECT_FLOAT_EQ(screen.widgetFractions[1 * 4 + 2], 1.0f);
    // Raising the top dialog again changes nothing.
    screen.raiseDialog(&a);
    EXPECT_EQ(order(), (std::vector<LabelGfx*>{&back, &b, &c, &a, &front}));
    screen.relayout();
    // relayout puts a back at 0.2, so its fractions did move along with it.
    EXPECT_NEAR(a.getX1(), 0.2, 1e-6);
}

TEST_F(ScreenDialogOrder, unknownDialogIsReportedAndChangesNothing) {
    RecordingDialog stranger(&camera, &window);
    ::testing::internal::CaptureStderr();
    screen.raiseDialog(&stranger);
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::ostringstream expected;
    // The message prints the dialog's address, and the draw order is left alone.
    expected << "unknown dialog " << static_cast<const void*>(&stranger) << " cannot be moved\n";
    EXPECT_EQ(err, expected.str());
    EXPECT_EQ(order(), (std::vector<LabelGfx*>{&back, &a, &b, &c, &front}));
}

TEST_F(ScreenDialogOrder, dialogTakingAPressIsRaisedAtOnce) {
    pick(b.getObjId());
    // A press taken by b raises it at once, without waiting for an update.
    EXPECT_TRUE(screen.mouseDown(pointer(1, 1, true)));
    EXPECT_EQ(order(), (std::vector<LabelGfx*>{&back, &a, &c, &b, &front}));
}

TEST_F(ScreenDialogOrder, dialogShownSinceTheLastUpdateIsRaised) {
    TestScreen hiddenFirst(&camera, &window);
    a.hide();
    hiddenFirst.addWidget(&a);
    hiddenFirst.addWidget(&b);
    // a is hidden when this first update runs, so the order stays; the next update, after a is
    // shown, raises it.
    hiddenFirst.update();
    EXPECT_EQ(hiddenFirst.widgets, (std::vector<LabelGfx*>{&a, &b}));
    a.show();
    hiddenFirst.update();
    EXPECT_EQ(hiddenFirst.widgets, (std::vector<LabelGfx*>{&b, &a}));
    // Staying visible raises nothing more.
    hiddenFirst.raiseDialog(&b);
    hiddenFirst.update();
    // Raising b puts a first again. a stayed visible, so the next update does not raise it.
    EXPECT_EQ(hiddenFirst.widgets, (std::vector<LabelGfx*>{&a, &b}));
}

// A modal sub-screen takes presses, releases, keys and characters alone;
// the wheel and moves still reach the parent's dialogs.
TEST_F(ScreenTest, subScreenCapturesButtonsAndKeys) {
    RecordingDialog dialog(&camera, &window);
    SliderEndGfx slider(&camera, &window, true, 0.1);
    dialog.addChild(&slider);
    screen.addWidget(&dialog);
    screen.onEnter();
    TestScreen sub(&camera, &window);
    ButtonGfx subButton(&camera, &window, 5);
    sub.addWidget(&subButton);
    screen.pushSubScreen(&sub);
    EXPECT_TRUE(sub.active);
    // Pushing activates the sub-screen, which marks its first focusable widget.
    EXPECT_TRUE(subButton.focused);

    EXPECT_TRUE(press(kEnter));
    EXPECT_EQ(sub.clicked, std::vector<LabelGfx*>{&subButton});
    EXPECT_TRUE(screen.clicked.empty());
    // Enter and a release both go to the sub-screen, and the parent records nothing.
    EXPECT_TRUE(releaseOver(subButton.getObjId()));
    EXPECT_EQ(sub.clicked.size(), 2u);
    EXPECT_FALSE(releaseOver(ok.getObjId()));
    EXPECT_TRUE(screen.clicked.empty());
    pick(dialog.getObjId());
    // A press over the parent's dialog is refused and does not press it, but the wheel still
    // scrolls the dialog's slider by 0.05.
    EXPECT_FALSE(screen.mouseDown(pointer(1, 1, true)));
    EXPECT_FALSE(dialog.isPressed);
    EXPECT_TRUE(screen.mouseWheel(window.mouse, 1));
    EXPECT_NEAR(slider.position, 0.05, 1e-12);

    // Leaving lets the sub-screen leave but keeps it; entering drops it.
    screen.onLeave();
    // Leaving deactivates the sub-screen but keeps it listed. The next onEnter drops it, so Enter
    // reaches the parent's ok again.
    EXPECT_FALSE(sub.active);
    EXPECT_EQ(screen.subScreens.size(), 1u);
    screen.onEnter();
    EXPECT_TRUE(screen.subScreens.empty());
    EXPECT_TRUE(press(kEnter));
    EXPECT_EQ(screen.clicked, std::vector<LabelGfx*>{&ok});
    screen.onLeave();
}

TEST_F(ScreenTest, cursorSpinTurnsOnceAPeriodAndEnterStopsIt) {
    screen.setCursorSpin(0.5);
    // The period is the reciprocal of the turns per second, so 0.5 gives 2.0 s. A rate of 0 turns
    // the spin off with period 0.
    EXPECT_DOUBLE_EQ(screen.spinPeriod, 2.0);
    screen.setCursorSpin(0.0);
    EXPECT_DOUBLE_EQ(screen.spinPeriod, 0.0);
    screen.setCursorSpin(4.0);
    screen.onEnter();
    // onEnter resets the period to 0, whatever was set before.
    EXPECT_DOUBLE_EQ(screen.spinPeriod, 0.0);
    screen.onLeave();
}

// The 3D cursor one unit beyond the near plane on the pointer's ray, its
// light half a unit back toward the eye, turning once a spin period.
TEST_F(ScreenTest, cursorFollowsThePointerRayAndSpinsAboutTheViewUp) {
    screen.onEnter();
    // pointer stores the position in the window's mouse, which placeCursor reads.
    pointer(250, 600);
    screen.placeCursor();
    const Vec3d nearPoint = camera.nearPlanePoint(250, 600);
    const Vec3d dir = (camera.farPlanePoint(250, 600) - nearPoint).normalized();
    const Vec3d p = screen.cursorModel.getPosition();
    EXPECT_NEAR((p - nearPoint).length(), 1.0, 1e-9);
    EXPECT_NEAR((p - nearPoint).normalized().dot(dir), 1.0, 1e-9);
    const Vec3d toCursor = (p - camera.eye).normalized();
    ASSERT_NE(screen.cursorLight, nullptr);
    // The light sits on the line from the eye to the cursor, 0.5 short of the cursor.
    EXPECT_NEAR((screen.cursorLight->position - (p - toCursor * 0.5)).length(), 0.0, 1e-9);
    // This is the attitude before any spin, kept to compare the half-turn against.
    const Matrix4x4 still = screen.cursorModel.rotation;

    // Half a turn per second: 3 s in, the spin reads 1 s of its 2 s period.
    screen.setCursorSpin(0.5);
    screen.spinTimer.restart();
    clock.advance(3000);
    screen.placeCursor();
    // 3 s past the restart wraps to 1 s within the 2 s period.
    EXPECT_DOUBLE_EQ(screen.spinTimer.getSeconds(), 1.0);
    // Half a turn about the view's up axis u: the image of u is unchanged and
    // any vector across it is reversed, as seen through the still attitude.
    const Vec3d u = screen.cursorModel.up;
    // Crossing u with the x axis gives a vector across u, provided u is not parallel to x.
    const Vec3d across = u.cross(Vec3d(1.0, 0.0, 0.0)).normalized();
    auto apply = [](const Matrix4x4& m, const Vec3d& v) {
        // Applies the upper 3 × 3 of a column-major matrix, so any translation in the matrix is
        // ignored.
        return Vec3d(m.values[0] * v.x + m.values[4] * v.y + m.values[8] * v.z,
                     m.values[1] * v.x + m.values[5] * v.y + m.values[9] * v.z,
                     m.values[2] * v.x + m.values[6] * v.y + m.values[10] * v.z);
    };
    const Matrix4x4& spun = screen.cursorModel.rotation;
    EXPECT_NEAR((apply(spun, u) - apply(still, u)).length(), 0.0, 1e-9);
    EXPECT_NEAR((apply(spun, across) + apply(still, across)).length(), 0.0, 1e-9);
    screen.onLeave();
}

}  // namespace
