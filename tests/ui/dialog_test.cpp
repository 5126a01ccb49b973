/*
 * Drives a dialog's pointer handling through a fixture that picks object ids and feeds pointer
 * states, then checks the recorded clicks and double-clicks, the pressed and hidden flags, and the
 * rectangles of the dialog and its children. Children are placed by fractions of the dialog's
 * rectangle, so dragging the dialog carries them along. Presses, moves and releases must come in
 * that order, because whether a gesture is a click or a drag, and how far a drag goes, depend on
 * the state the press leaves. Sliders and item lists adopted as children take wheel steps, thumb
 * drags and hover refreshes instead of the dialog.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/button_gfx.h"
#include "ui/item_list_gfx.h"
#include "ui/slider_end_gfx.h"
#include "ui_test_support.h"

namespace {

// A dialog at (0.4, 0.4)-(0.6, 0.6) with two buttons side by side.
class DialogTest : public UiTest {
protected:
    // The fractions are set before setRect, and the first test's child rectangles show they are
    // still applied once the dialog gets its rectangle.
    DialogTest() {
        dialog.addChild(&left);
        dialog.addChild(&right);
        dialog.setChildRect(&left, 0.1f, 0.1f, 0.4f, 0.3f);
        dialog.setChildRect(&right, 0.6f, 0.1f, 0.9f, 0.3f);
        dialog.setRect(0.4f, 0.4f, 0.6f, 0.6f);
    }
    // Left press at a pixel over the given id, then a move and a release.
    bool press(int id, int x = 500, int y = 500) {
        // Each helper picks the id first, so the dialog sees that id under the pointer when it
        // handles the event.
        pick(id);
        return dialog.mouseDown(pointer(x, y, true));
    }
    bool moveTo(int id, int x, int y, bool leftDown = true) {
        pick(id);
        return dialog.mouseMove(pointer(x, y, leftDown));
    }
    bool release(int id) {
        pick(id);
        // The release reuses the position that the last pointer call stored in window.mouse, with
        // the left button up.
        return dialog.mouseUp(pointer(window.mouse.x, window.mouse.y, false));
    }

    RecordingDialog dialog{&camera, &window};
    ButtonGfx left{&camera, &window, 5};
    ButtonGfx right{&camera, &window, 5};
};

TEST_F(DialogTest, placesChildrenByFractionsOfItsRectangle) {
    // The dialog is 0.2 wide. The left button's x0 is 0.4 + 0.1 × 0.2 = 0.42, its x1 is 0.4 + 0.4
    // × 0.2 = 0.48, and its y1 is 0.4 + 0.3 × 0.2 = 0.46.
    EXPECT_NEAR(left.getX0(), 0.42, 1e-6);
    EXPECT_NEAR(left.getY0(), 0.42, 1e-6);
    EXPECT_NEAR(left.getX1(), 0.48, 1e-6);
    EXPECT_NEAR(left.getY1(), 0.46, 1e-6);
    EXPECT_NEAR(right.getX0(), 0.52, 1e-6);
}

TEST_F(DialogTest, isPickedByItsOwnOrAChildsIdButNeverByNoObject) {
    EXPECT_TRUE(dialog.isPicked(dialog.getObjId()));
    EXPECT_TRUE(dialog.isPicked(right.getObjId()));
    // The no-object id -1 never matches, and neither does an id far from those of the dialog and
    // its children.
    EXPECT_FALSE(dialog.isPicked(-1));
    EXPECT_FALSE(dialog.isPicked(dialog.getObjId() + 1000));
}

TEST_F(DialogTest, uninitialisedDialogIgnoresPressesOverNothing) {
    RecordingDialog bare(&camera, &window);
    // With its own id at -1 the dialog shares the no-object id, yet isPicked(-1) stays false, so
    // the press over nothing is refused and no press begins.
    bare.setObjId(-1);
    pickNothing();
    EXPECT_FALSE(bare.isPicked(-1));
    EXPECT_FALSE(bare.mouseDown(pointer(10, 10, true)));
    EXPECT_FALSE(bare.isPressed);
}

TEST_F(DialogTest, pressAndReleaseWithoutMoveClicksTheChildUnderThePointer) {
    EXPECT_TRUE(press(left.getObjId()));
    EXPECT_TRUE(release(left.getObjId()));
    // A press and a release with no move between them record exactly one click, for the child
    // under the release.
    EXPECT_EQ(dialog.clicked, std::vector<LabelGfx*>{&left});
    EXPECT_FALSE(dialog.isPressed);
}

TEST_F(DialogTest, theChildUnderTheReleaseIsClicked) {
    press(left.getObjId());
    // The pressed child does not decide; the release over the right button clicks the right
    // button.
    EXPECT_TRUE(release(right.getObjId()));
    EXPECT_EQ(dialog.clicked, std::vector<LabelGfx*>{&right});
}

TEST_F(DialogTest, releaseOverTheBackgroundClicksNothing) {
    press(dialog.getObjId());
    EXPECT_TRUE(release(dialog.getObjId()));
    EXPECT_TRUE(dialog.clicked.empty());
}

TEST_F(DialogTest, pressMoveReleaseIsADragNotAClick) {
    press(left.getObjId());
    // Any move while pressed turns the gesture into a drag, even a move of two pixels, so this
    // release records no click.
    moveTo(left.getObjId(), 502, 500);
    EXPECT_TRUE(release(left.getObjId()));
    EXPECT_TRUE(dialog.clicked.empty());
    // The next press and release is a click again.
    press(left.getObjId());
    release(left.getObjId());
    EXPECT_EQ(dialog.clicked.size(), 1u);
}

TEST_F(DialogTest, releaseOutsideEndsThePressAndIsUsedOnce) {
    press(left.getObjId());
    pickNothing();
    // The first release after a press returns true even over nothing, because it ends the press. A
    // second release has no press to end and returns false.
    EXPECT_TRUE(dialog.mouseUp(pointer(900, 900)));
    EXPECT_FALSE(dialog.isPressed);
    EXPECT_FALSE(dialog.mouseUp(pointer(900, 900)));
    EXPECT_TRUE(dialog.clicked.empty());
}

TEST_F(DialogTest, rightPressOnAChildClosesTheDialog) {
    pick(right.getObjId());
    // Left button up with the extra pointer flag set: the press is used, hides the dialog and
    // leaves no press pending.
    EXPECT_TRUE(dialog.mouseDown(pointer(500, 500, false, true)));
    EXPECT_TRUE(dialog.hidden);
    EXPECT_FALSE(dialog.isPressed);
}

TEST_F(DialogTest, rightButtonMoveOverTheDialogClosesIt) {
    press(dialog.getObjId());
    pick(dialog.getObjId());
    // A move with the same flag hides the dialog and cancels the press made just before.
    EXPECT_TRUE(dialog.mouseMove(pointer(510, 500, false, true)));
    EXPECT_TRUE(dialog.hidden);
    EXPECT_FALSE(dialog.isPressed);
}

TEST_F(DialogTest, pressOutsideIsRefused) {
    pickNothing();
    // Over nothing a press is refused and the dialog stays shown.
    EXPECT_FALSE(dialog.mouseDown(pointer(10, 10, true)));
    EXPECT_FALSE(dialog.hidden);
}

// Drags on a 1000 x 1000 viewport: pixels are thousandths of the window.
struct DragCase {
    // Case name, pointer offset from (500, 500) in pixels, whether the dialog may move, and the
    // dialog rectangle expected afterwards.
    const char* name;
    int dx;
    int dy;  // pixels downward
    bool movable;
    float x0, y0, x1, y1;
};

// Each case starts at (0.4, 0.4)-(0.6, 0.6). Moving 100 right and 50 up adds 0.1 and 0.05. Pushed
// past an edge the dialog is held with 0.05 still inside: x0 0.95 at the right, y0 0.95 at the
// top, x1 0.05 at the left. At the bottom, 500 down would give y0 -0.1; it is held at -0.05, which
// leaves y1 at 0.15.
const DragCase kDragCases[] = {
    {"followsThePointer", 100, -50, true, 0.5f, 0.45f, 0.7f, 0.65f},
    {"keepsAStripAtTheRightEdge", 600, 0, true, 0.95f, 0.4f, 1.15f, 0.6f},
    {"keepsAStripAtTheTopEdge", 0, -600, true, 0.4f, 0.95f, 0.6f, 1.15f},
    {"keepsAStripAtTheLeftEdge", -600, 0, true, -0.15f, 0.4f, 0.05f, 0.6f},
    {"staysAboveTheBottomBar", 0, 500, true, 0.4f, -0.05f, 0.6f, 0.15f},
    {"fixedDialogStays", 100, 100, false, 0.4f, 0.4f, 0.6f, 0.6f},
};

class DialogDrag : public DialogTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DialogDrag, movesTheDialogAndItsChildrenWithinBounds) {
    const DragCase& c = GetParam();
    dialog.movable = c.movable;
    press(dialog.getObjId());
    // The press comes first because the move's offset is measured from the press at pixel (500,
    // 500).
    EXPECT_TRUE(moveTo(dialog.getObjId(), 500 + c.dx, 500 + c.dy));
    EXPECT_NEAR(dialog.getX0(), c.x0, 1e-5);
    EXPECT_NEAR(dialog.getY0(), c.y0, 1e-5);
    EXPECT_NEAR(dialog.getX1(), c.x1, 1e-5);
    EXPECT_NEAR(dialog.getY1(), c.y1, 1e-5);
    // The left button keeps fraction 0.1 of the 0.2-wide dialog, so it sits 0.02 in from the
    // dialog's corner wherever the drag ends.
    EXPECT_NEAR(left.getX0(), c.x0 + 0.1 * 0.2, 1e-5);
    EXPECT_NEAR(left.getY0(), c.y0 + 0.1 * 0.2, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Ui, DialogDrag, ::testing::ValuesIn(kDragCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DialogTest, dragMakesProgressOnlyOverTheDialog) {
    press(dialog.getObjId());
    pickNothing();
    // While pressed, a move over nothing is still used but moves nothing.
    EXPECT_TRUE(dialog.mouseMove(pointer(700, 500, true)));
    EXPECT_FLOAT_EQ(dialog.getX0(), 0.4f);
    // The next move over the dialog counts from the last position seen over it.
    moveTo(dialog.getObjId(), 710, 500);
    // 0.4 + (710 − 500) / 1000 = 0.61: the distance counts from the press at 500, not from 700.
    EXPECT_NEAR(dialog.getX0(), 0.61, 1e-5);
}

TEST_F(DialogTest, pressedThumbDragsTheSliderNotTheDialog) {
    SliderEndGfx slider(&camera, &window, false, 0.1);
    // Giving the slider its image's id lets the press over that id reach it.
    slider.setObjId(slider.image.objId);
    dialog.addChild(&slider);
    dialog.setChildRect(&slider, 0.0f, 0.0f, 1.0f, 0.1f);
    dialog.movable = false;
    press(slider.getObjId());
    // The press over the thumb makes the slider the pressed slider, and it takes the following
    // moves. The dialog is fixed here, so its x0 must not change either.
    EXPECT_EQ(dialog.pressedSlider, &slider);
    // The track is 0.2 wide: 50 pixels are a quarter of it.
    moveTo(slider.getObjId(), 550, 500);
    EXPECT_NEAR(slider.position, 0.25, 1e-5);
    EXPECT_FLOAT_EQ(dialog.getX0(), 0.4f);
}

TEST_F(DialogTest, wheelGoesToTheOnlySliderAnywhere) {
    // With no slider adopted, the wheel is not used.
    EXPECT_FALSE(dialog.mouseWheel(pointer(500, 500), 1));
    SliderEndGfx slider(&camera, &window, true, 0.1);
    dialog.addChild(&slider);
    dialog.setChildRect(&slider, 0.9f, 0.0f, 1.0f, 1.0f);
    // (410, 590) is (0.41, 0.41) of the window, outside the slider's strip at x 0.58-0.6, yet a
    // lone slider takes the wheel. Two steps move it to 0.1.
    EXPECT_TRUE(dialog.mouseWheel(pointer(410, 590), 2));
    EXPECT_NEAR(slider.position, 0.1, 1e-12);
}

TEST_F(DialogTest, wheelWithTwoSlidersScrollsTheOneUnderThePointer) {
    SliderEndGfx a(&camera, &window, true, 0.1);
    SliderEndGfx b(&camera, &window, true, 0.1);
    dialog.addChild(&a);
    dialog.addChild(&b);
    dialog.setChildRect(&a, 0.0f, 0.5f, 0.5f, 1.0f);
    dialog.setChildRect(&b, 0.5f, 0.0f, 1.0f, 0.5f);
    // Pixel (450, 450) is (0.45, 0.55) of the window: the top-left quarter.
    EXPECT_FALSE(dialog.mouseWheel(pointer(450, 450), 2));
    EXPECT_NEAR(a.position, 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(b.position, 0.0);
    // (550, 550) is (0.55, 0.45), inside b at x 0.5-0.6 and y 0.4-0.5, and one step moves b by
    // 0.05. With two sliders the call returns false even when one of them scrolls.
    EXPECT_FALSE(dialog.mouseWheel(pointer(550, 550), 1));
    EXPECT_NEAR(b.position, 0.05, 1e-12);
}

TEST_F(DialogTest, doubleClickReportsTheChildOrTheDialogItself) {
    pick(right.getObjId());
    // A double click over a child or over the dialog's own body is used and recorded. Over nothing
    // it is refused and not recorded.
    EXPECT_TRUE(dialog.doubleClick(window.mouse));
    pick(dialog.getObjId());
    EXPECT_TRUE(dialog.doubleClick(window.mouse));
    pickNothing();
    EXPECT_FALSE(dialog.doubleClick(window.mouse));
    EXPECT_EQ(dialog.doubleClicked, (std::vector<LabelGfx*>{&right, &dialog}));
}

TEST_F(DialogTest, adoptingAListTakesItsRowsFirst) {
    ItemListGfx list(&camera, &window, 3, 0.1);
    dialog.addChild(&list);
    // Two buttons, three rows and the list itself make six children. The rows go in at 2-4, ahead
    // of the list at 5, and the list also counts as a slider and as an item list.
    ASSERT_EQ(dialog.children.size(), 6u);
    EXPECT_EQ(dialog.children[2].widget, list.rowWidgets[0].get());
    EXPECT_EQ(dialog.children[4].widget, list.rowWidgets[2].get());
    EXPECT_EQ(dialog.children[5].widget, &list);
    EXPECT_EQ(dialog.sliders, std::vector<SliderEndGfx*>{&list});
    EXPECT_EQ(dialog.itemLists, std::vector<ItemListGfx*>{&list});
}

TEST_F(DialogTest, moveWithoutPressRefreshesTheListsHover) {
    ItemListGfx list(&camera, &window, 3, 0.1);
    dialog.addChild(&list);
    list.setRow(0, "a", true);
    list.refreshRows();
    EXPECT_NEAR(list.rowWidgets[0]->text->color.r, 0.22, 1e-6);
    // A move with the left button up over a row is not used by the dialog, but it still refreshes
    // the row's hover colour from red 0.22 to 0.52.
    EXPECT_FALSE(moveTo(list.rowWidgets[0]->getObjId(), 450, 450, false));
    EXPECT_NEAR(list.rowWidgets[0]->text->color.r, 0.52, 1e-6);
}

TEST_F(DialogTest, alphaBeforeInitializeUsesTheAdoptionValues) {
    left.setColor(1.0, 1.0, 1.0, 0.8);
    // Without a build the child's own 0.8 alpha is not kept: the child takes 0.5 and its text 0.0,
    // unlike the 0.4 and 0.5 seen after a build.
    dialog.setAlpha(0.5);
    EXPECT_FLOAT_EQ(dialog.color.a, 0.5f);
    EXPECT_FLOAT_EQ(left.color.a, 0.5f);
    EXPECT_FLOAT_EQ(left.text->color.a, 0.0f);
}

}  // namespace
