/*
 * Checks two scroll widgets against hand-worked layouts. SliderEndGfx is a track whose thumb is
 * moved by setPosition, the wheel or dragging. ItemListGfx is a column of row buttons beside a
 * slider strip, and its position picks which of its rows are shown. Row contents live in rowTexts
 * and rowFlags: edits set rowsDirty, and refreshRows copies the current window of rows into the
 * buttons, colouring them from the window's picked id. Tables of cases drive the thumb geometry
 * and the dirtying rules, and UiTest supplies the camera, the window and pick.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/item_list_gfx.h"
#include "ui/slider_end_gfx.h"
#include "ui_test_support.h"

namespace {

using SliderTest = UiTest;

// Thumb placement: half the thumb lies beyond the track at either end.
struct ThumbCase {
    const char* name;
    bool vertical;
    double thumbSize;
    double position;
    float x0, y0, x1, y1;
};

const ThumbCase kThumbCases[] = {
    {"horizontalCentred", false, 0.1, 0.5, 0.44f, 0.3f, 0.56f, 0.35f},
    {"horizontalAtTheLowEnd", false, 0.1, 0.0, 0.14f, 0.3f, 0.26f, 0.35f},
    {"horizontalAtTheHighEnd", false, 0.1, 1.0, 0.74f, 0.3f, 0.86f, 0.35f},
    {"tooLargeThumbBecomesATenth", false, 1.5, 0.5, 0.44f, 0.3f, 0.56f, 0.35f},
    {"negativeThumbBecomesATenth", false, -0.2, 0.5, 0.44f, 0.3f, 0.56f, 0.35f},
    {"verticalKeepsItsWidth", true, 0.2, 0.5, 0.2f, 0.315f, 0.8f, 0.335f},
    {"positionAboveOneIsClamped", false, 0.1, 7.0, 0.74f, 0.3f, 0.86f, 0.35f},
};

class SliderThumb : public UiTest, public ::testing::WithParamInterface<ThumbCase> {};

TEST_P(SliderThumb, isPlacedOnTheTrackForThePosition) {
    const ThumbCase& c = GetParam();
    SliderEndGfx slider(&camera, &window, c.vertical, c.thumbSize);
    slider.setRect(0.2f, 0.3f, 0.8f, 0.35f);
    slider.setPosition(c.position);
    EXPECT_NEAR(slider.getX0(), c.x0, 1e-6);
    EXPECT_NEAR(slider.getY0(), c.y0, 1e-6);
    EXPECT_NEAR(slider.getX1(), c.x1, 1e-6);
    EXPECT_NEAR(slider.getY1(), c.y1, 1e-6);
    // The label follows the thumb: its x0 and y1 equal the thumb's corners.
    EXPECT_NEAR(slider.text->x0, c.x0, 1e-6);
    EXPECT_NEAR(slider.text->y1, c.y1, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Ui, SliderThumb, ::testing::ValuesIn(kThumbCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SliderTest, wheelMovesByStepsWithinZeroAndOne) {
    SliderEndGfx slider(&camera, &window, true, 0.1);
    slider.setPosition(0.9);
    // Each wheel notch moves 0.05. Here 0.9 + 3 * 0.05 passes 1 and is clamped to 1.0, then 1.0 -
    // 4 * 0.05 = 0.8, and -40 notches stop at 0.
    EXPECT_TRUE(slider.scroll(window.mouse, 3));
    EXPECT_DOUBLE_EQ(slider.position, 1.0);
    EXPECT_TRUE(slider.scroll(window.mouse, -4));
    EXPECT_NEAR(slider.position, 0.8, 1e-12);
    slider.scroll(window.mouse, -40);
    EXPECT_DOUBLE_EQ(slider.position, 0.0);
}

TEST_F(SliderTest, dragFollowsThePointerAlongItsOwnAxisOnly) {
    SliderEndGfx vertical(&camera, &window, true, 0.1);
    vertical.setRect(0.1f, 0.2f, 0.15f, 0.7f);
    vertical.setPosition(0.2);
    // Motion across the slider's own axis leaves the position unchanged.
    vertical.dragX(0.3);
    EXPECT_DOUBLE_EQ(vertical.position, 0.2);
    // The drag delta is divided by the track length: 0.1 over the 0.5-tall track adds 0.2. Below,
    // -0.15 over the 0.6-wide track takes 0.25 off, and 5.0 clamps at 1.
    vertical.dragY(0.1);
    EXPECT_NEAR(vertical.position, 0.4, 1e-6);

    SliderEndGfx horizontal(&camera, &window, false, 0.1);
    horizontal.setRect(0.2f, 0.3f, 0.8f, 0.35f);
    horizontal.setPosition(0.5);
    horizontal.dragY(0.2);
    EXPECT_DOUBLE_EQ(horizontal.position, 0.5);
    horizontal.dragX(-0.15);
    EXPECT_NEAR(horizontal.position, 0.25, 1e-6);
    horizontal.dragX(5.0);
    EXPECT_DOUBLE_EQ(horizontal.position, 1.0);
}

TEST_F(SliderTest, ownsOnlyItsThumbId) {
    SliderEndGfx slider(&camera, &window, false, 0.1);
    slider.setObjId(777);
    EXPECT_TRUE(slider.ownsObjId(777));
    EXPECT_FALSE(slider.ownsObjId(778));
}

class ItemListTest : public UiTest {
protected:
    ItemListTest() {
        // The list adopts its image's objId as its own, giving ownsObjId and isPicked an id to
        // compare against.
        list.setObjId(list.image.objId);
        list.setRect(0.0f, 0.0f, 1.0f, 1.0f);
    }
    void fill(int count) {
        for (int i = 0; i < count; ++i) {
            list.setRow(static_cast<uint64_t>(i), "row" + std::to_string(i), true);
        }
    }
    // The texts of the visible rows, top to bottom.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        // rowWidgets run top to bottom, so the result lists the shown rows in screen order.
        for (const auto& row : list.rowWidgets) {
            if (!row->hidden) {
                out.push_back(row->getText());
            }
        }
        return out;
    }

    // Five row buttons, as the children count below confirms.
    ItemListGfx list{&camera, &window, 5, 0.1};
};

TEST_F(ItemListTest, laysOutFiveRowsAndASliderStrip) {
    list.setRect(0.2f, 0.1f, 0.6f, 0.6f);
    // The list's own rect shrinks to the 0.02-wide strip at the right edge, and its vertical span
    // 0.1..0.6 becomes the track. The 0.5 of height splits into five 0.1-tall rows from the top,
    // which end at x 0.54, short of the strip.
    EXPECT_NEAR(list.getX0(), 0.58, 1e-6);
    EXPECT_NEAR(list.getX1(), 0.6, 1e-6);
    EXPECT_NEAR(list.trackStart, 0.1, 1e-6);
    EXPECT_NEAR(list.trackEnd, 0.6, 1e-6);
    const ButtonGfx& top = *list.rowWidgets[0];
    EXPECT_NEAR(top.getX0(), 0.2, 1e-6);
    EXPECT_NEAR(top.getX1(), 0.54, 1e-6);
    EXPECT_NEAR(top.getY0(), 0.5, 1e-6);
    EXPECT_NEAR(top.getY1(), 0.6, 1e-6);
    EXPECT_NEAR(list.rowWidgets[4]->getY0(), 0.1, 1e-6);
    // Only the row buttons are children, in row order.
    EXPECT_EQ(list.getChildren().size(), 5u);
    EXPECT_EQ(list.getChildren()[0], list.rowWidgets[0].get());
}

TEST_F(ItemListTest, positionSelectsTheWindowOfRows) {
    fill(12);
    list.setPosition(0.0);
    // Position 0 shows the last five of twelve rows and 1.0 the first five. With 12 - 5 = 7 scroll
    // places, a wheel notch is 1/7 plus 0.001, and one notch from 0 moves the first shown row from
    // row7 to row5.
    EXPECT_EQ(shown(), (std::vector<std::string>{"row7", "row8", "row9", "row10", "row11"}));
    EXPECT_NEAR(list.wheelStep, 1.0 / 7.0 + 0.001, 1e-12);
    list.setPosition(1.0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"row0", "row1", "row2", "row3", "row4"}));
    list.setPosition(0.0);
    EXPECT_TRUE(list.scroll(window.mouse, 1));
    EXPECT_EQ(shown(), (std::vector<std::string>{"row5", "row6", "row7", "row8", "row9"}));
}

TEST_F(ItemListTest, fewerTextsThanRowsHideTheRest) {
    fill(3);
    // refreshRows copies the three texts into the buttons. The two spare buttons are hidden, and
    // with nothing to scroll the wheel step is 0.05.
    list.refreshRows();
    EXPECT_EQ(shown(), (std::vector<std::string>{"row0", "row1", "row2"}));
    EXPECT_TRUE(list.rowWidgets[3]->hidden);
    EXPECT_TRUE(list.rowWidgets[4]->hidden);
    EXPECT_DOUBLE_EQ(list.wheelStep, 0.05);
}

TEST_F(ItemListTest, setRowGrowsWithEmptyClearRows) {
    // Writing past the end pads both arrays with empty, unflagged rows up to the index, so
    // rowTexts and rowFlags keep the same length.
    list.setRow(10, "x", true);
    ASSERT_EQ(list.rowCount(), 11u);
    ASSERT_EQ(list.rowFlags.size(), 11u);
    for (uint64_t i = 0; i < 10; ++i) {
        EXPECT_EQ(list.rowTexts[i], "");
        EXPECT_FALSE(list.rowFlags[i]);
    }
    EXPECT_EQ(list.rowTexts[10], "x");
    EXPECT_TRUE(list.rowFlags[10]);
}

// Which changes make the rows be filled again at the next draw.
struct DirtyCase {
    const char* name;
    void (*change)(ItemListGfx&);
    bool dirty;
};

// Each change follows a refresh of rows a and b, both flagged true. Only a real change of text,
// flag or row count sets rowsDirty; a setRowFlag on a missing index grows the rows and counts even
// with a false flag.
const DirtyCase kDirtyCases[] = {
    {"sameTextAndFlag", [](ItemListGfx& l) { l.setRow(1, "b", true); }, false},
    {"newText", [](ItemListGfx& l) { l.setRow(1, "B", true); }, true},
    {"sameTextOtherFlag", [](ItemListGfx& l) { l.setRow(1, "b", false); }, true},
    {"flagOnly", [](ItemListGfx& l) { l.setRowFlag(0, false); }, true},
    {"sameFlagOnly", [](ItemListGfx& l) { l.setRowFlag(0, true); }, false},
    {"clearRows", [](ItemListGfx& l) { l.clearRows(); }, true},
    {"growthByFlag", [](ItemListGfx& l) { l.setRowFlag(5, false); }, true},
};

class ItemListDirty : public ItemListTest, public ::testing::WithParamInterface<DirtyCase> {};

TEST_P(ItemListDirty, marksTheRowsForRefreshOnlyWhenSomethingChanged) {
    list.setRow(0, "a", true);
    list.setRow(1, "b", true);
    list.refreshRows();
    ASSERT_FALSE(list.rowsDirty);
    GetParam().change(list);
    EXPECT_EQ(list.rowsDirty, GetParam().dirty);
}

INSTANTIATE_TEST_SUITE_P(Ui, ItemListDirty, ::testing::ValuesIn(kDirtyCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ItemListTest, onlyActiveRowsLightUpAndArePicked) {
    list.setRow(0, "off", false);
    list.setRow(1, "on", true);
    list.setRow(2, "other", true);
    // The pick is set before refreshRows, which reads it when colouring. Row 0 is flagged false,
    // so although picked it keeps r and g at 0, and getPickedRow gives kNoRow with an empty text.
    pick(list.rowWidgets[0]->getObjId());
    list.refreshRows();
    const ColorRgba& off = list.rowWidgets[0]->text->color;
    EXPECT_FLOAT_EQ(off.r, 0.0f);
    EXPECT_FLOAT_EQ(off.g, 0.0f);
    EXPECT_EQ(list.getPickedRow(), ItemListGfx::kNoRow);
    EXPECT_EQ(list.getPickedRowText(), "");

    // A picked active row gets the bright colour and other active rows the darker one. The picked
    // row is reported by both index and text.
    pick(list.rowWidgets[1]->getObjId());
    list.refreshRows();
    const ColorRgba& on = list.rowWidgets[1]->text->color;
    EXPECT_NEAR(on.r, 0.52, 1e-6);
    EXPECT_NEAR(on.g, 0.29, 1e-6);
    EXPECT_NEAR(on.b, 0.1, 1e-6);
    const ColorRgba& idle = list.rowWidgets[2]->text->color;
    EXPECT_NEAR(idle.r, 0.22, 1e-6);
    EXPECT_NEAR(idle.g, 0.09, 1e-6);
    EXPECT_EQ(list.getPickedRow(), 1u);
    EXPECT_EQ(list.getPickedRowText(), "on");
}

TEST_F(ItemListTest, thumbIsOwnedButRowsAreOnlyPicked) {
    // Row buttons count as picked for the list without being owned by it; only the list's own id
    // is both.
    const int rowId = list.rowWidgets[2]->getObjId();
    EXPECT_FALSE(list.ownsObjId(rowId));
    EXPECT_TRUE(list.isPicked(rowId));
    EXPECT_TRUE(list.ownsObjId(list.getObjId()));
    EXPECT_TRUE(list.isPicked(list.getObjId()));
    EXPECT_FALSE(list.isPicked(-1));
}

TEST_F(ItemListTest, hiddenListKeepsItsRowsUntilShown) {
    fill(12);
    list.setPosition(1.0);
    // hide hides every row. A setPosition while hidden leaves the button texts as they were (row0,
    // from position 1), and show fills them for the new position.
    list.hide();
    for (const auto& row : list.rowWidgets) {
        EXPECT_TRUE(row->hidden);
    }
    list.setPosition(0.0);
    EXPECT_EQ(list.rowWidgets[0]->getText(), "row0");
    list.show();
    EXPECT_EQ(shown(), (std::vector<std::string>{"row7", "row8", "row9", "row10", "row11"}));
}

}  // namespace
