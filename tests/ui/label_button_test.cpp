/*
 * Checks a label's starting state, its picking by object id, its colour and visibility setters and
 * its text inset, then a button's tint. The button's image colour is its stored colour scaled by
 * one factor, which comes from the press flash or else from the held, focus and hover state; alpha
 * is never scaled. A press starts a flash timer on the test clock, the first tint after about 100
 * ms ends it, and later tints use the state factor again.
 */
#include <gtest/gtest.h>

#include "gfx/fixed_size_text_gfx.h"
#include "ui/button_gfx.h"
#include "ui/text_block_gfx.h"
#include "ui_test_support.h"

namespace {

using LabelTest = UiTest;

TEST_F(LabelTest, startsAsAWhiteFullWindowWidgetThatCannotBePicked) {
    LabelGfx label(&camera, &window, 5);
    // A label starts unpickable: its id is -1, and even its own image's id does not pick it until
    // setObjId is called.
    EXPECT_EQ(label.getObjId(), -1);
    EXPECT_FALSE(label.isPicked(-1));
    EXPECT_FALSE(label.isPicked(label.image.objId));
    EXPECT_FLOAT_EQ(label.getX0(), 0.0f);
    EXPECT_FLOAT_EQ(label.getY1(), 1.0f);
    EXPECT_FLOAT_EQ(label.color.a, 1.0f);
    EXPECT_TRUE(label.enabled);
    EXPECT_FALSE(label.hidden);
    EXPECT_TRUE(label.getChildren().empty());
}

TEST_F(LabelTest, sharedObjectIdPicksEveryWidgetThatCarriesIt) {
    LabelGfx a(&camera, &window, 5);
    LabelGfx b(&camera, &window, 5);
    // setObjId copies the id into the image too, and ids need not be unique: both widgets answer
    // to 4242.
    a.setObjId(4242);
    b.setObjId(4242);
    EXPECT_TRUE(a.isPicked(4242));
    EXPECT_TRUE(b.isPicked(4242));
    EXPECT_EQ(a.image.objId, 4242);
}

TEST_F(LabelTest, colourRgbKeepsTheAlphaSetBefore) {
    LabelGfx label(&camera, &window, 5);
    label.setColor(0.1, 0.2, 0.3, 0.4);
    // Only red, green and blue change; the alpha of 0.4 set before is kept.
    label.setColorRgb(0.7, 0.8, 0.9);
    EXPECT_FLOAT_EQ(label.color.r, 0.7f);
    EXPECT_FLOAT_EQ(label.color.b, 0.9f);
    EXPECT_FLOAT_EQ(label.color.a, 0.4f);
}

TEST_F(LabelTest, toggleTwiceRestoresTheHiddenFlag) {
    LabelGfx label(&camera, &window, 5);
    label.toggle();
    EXPECT_TRUE(label.hidden);
    label.toggle();
    EXPECT_FALSE(label.hidden);
}

TEST_F(LabelTest, textInsetNarrowsOnlyTheText) {
    LabelGfx label(&camera, &window, 5);
    label.textInset = 0.03f;
    // On this 0.5-wide label an inset of 0.03 moves each side of the text in by 0.015, to 0.215
    // and 0.685. The label's own rectangle and the text's height stay put.
    label.setRect(0.2f, 0.1f, 0.7f, 0.3f);
    EXPECT_FLOAT_EQ(label.getX0(), 0.2f);
    EXPECT_FLOAT_EQ(label.getX1(), 0.7f);
    EXPECT_NEAR(label.text->x0, 0.215, 1e-6);
    EXPECT_NEAR(label.text->x1, 0.685, 1e-6);
    EXPECT_NEAR(label.text->y0, 0.1, 1e-6);
    EXPECT_NEAR(label.text->y1, 0.3, 1e-6);
}

TEST_F(LabelTest, keepLastLinesReachesOnlyATextBlock) {
    TextBlockGfx block(&camera, &window, 5);
    block.setKeepLastLines(true);
    // A text block's text is a FixedSizeTextGfx and takes the flag; a plain label's text is not
    // one, so the call has nothing to set there.
    auto* fixed = dynamic_cast<FixedSizeTextGfx*>(block.text.get());
    ASSERT_NE(fixed, nullptr);
    EXPECT_TRUE(fixed->keepLastLines);
    LabelGfx label(&camera, &window, 5);
    label.setKeepLastLines(true);
    EXPECT_EQ(dynamic_cast<FixedSizeTextGfx*>(label.text.get()), nullptr);
}

TEST_F(LabelTest, buttonIsPickedByItsImageIdFromConstruction) {
    ButtonGfx button(&camera, &window, 5);
    // Unlike a bare label, a button can be picked by its image's id as soon as it exists.
    EXPECT_NE(button.getObjId(), -1);
    EXPECT_EQ(button.getObjId(), button.image.objId);
    EXPECT_TRUE(button.isPicked(button.image.objId));
    EXPECT_FALSE(button.isPicked(-1));
    EXPECT_TRUE(button.getChildren().empty());
}

// The tint a button draws with: state of the pointer, focus and press flash,
// and time since the press on the manual clock.
struct TintCase {
    // Whether to press, how long to wait on the test clock, the pointer and focus state, the
    // expected factor, and whether the flash timer should still run.
    const char* name;
    bool press;
    uint64_t afterMs;
    bool leftDown;
    bool overButton;
    bool focused;
    double factor;
    bool flashRunning;
};

// The flash factor falls from 0.82 by 0.0002 per ms: 0.81 at 50 ms and 0.802 at 90 ms. At 101 ms
// the flash has ended, the timer stops, and that draw uses 1.0 even though held and focused would
// give 0.8. Without a flash, held gives 0.8, then focus 1.2, then hover 1.1, else 1.0.
const TintCase kTintCases[] = {
    {"flashStartsAtPointEightTwo", true, 0, false, false, false, 0.82, true},
    {"flashHalfwayIsPointEightOne", true, 50, false, false, false, 0.81, true},
    {"flashOutranksHeldAndFocus", true, 90, true, true, true, 0.802, true},
    {"flashOverShowsThePlainColourOnce", true, 101, true, true, true, 1.0, false},
    {"heldDarkensWhateverTheFocus", false, 0, true, true, true, 0.8, false},
    {"focusOutranksHover", false, 0, false, true, true, 1.2, false},
    {"hoverBrightens", false, 0, false, true, false, 1.1, false},
    {"leftDownElsewhereIsNotHeld", false, 0, true, false, false, 1.0, false},
    {"plain", false, 0, false, false, false, 1.0, false},
};

class ButtonTint : public UiTest, public ::testing::WithParamInterface<TintCase> {};

TEST_P(ButtonTint, scalesRedGreenAndBlueButNeverAlpha) {
    const TintCase& c = GetParam();
    ButtonGfx button(&camera, &window, 5);
    button.setColor(0.5, 0.25, 1.0, 0.7);
    if (c.press) {
        button.pressed();
    }
    // The press comes before the wait, so the flash's age is exactly afterMs.
    clock.advance(c.afterMs);
    window.mouse.leftDown = c.leftDown;
    if (c.overButton) {
        pick(button.getObjId());
    } else {
        pickNothing();
    }
    button.focused = c.focused;
    // applyTint reads the clock, the left button, the picked id and the focus at call time, so all
    // four are set first.
    button.applyTint();
    EXPECT_NEAR(button.tintFactor(), c.factor, 1e-6);
    EXPECT_NEAR(button.image.color.r, 0.5 * c.factor, 1e-6);
    EXPECT_NEAR(button.image.color.g, 0.25 * c.factor, 1e-6);
    EXPECT_NEAR(button.image.color.b, 1.0 * c.factor, 1e-6);
    EXPECT_FLOAT_EQ(button.image.color.a, 0.7f);
    EXPECT_FLOAT_EQ(button.color.r, 0.5f);
    EXPECT_EQ(button.flashTimer.isRunning(), c.flashRunning);
    // held is true only when the left button is down over the button itself.
    EXPECT_EQ(button.held, c.leftDown && c.overButton);
}

INSTANTIATE_TEST_SUITE_P(Ui, ButtonTint, ::testing::ValuesIn(kTintCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(LabelTest, afterTheFlashTheNextDrawUsesTheStateFactorAgain) {
    ButtonGfx button(&camera, &window, 5);
    // No flash has run before the first press.
    EXPECT_DOUBLE_EQ(button.flashTimer.getSeconds(), 0.0);
    button.focused = true;
    button.pressed();
    clock.advance(120);
    button.applyTint();
    // 120 ms after the press the flash is over, and this one draw shows the plain 1.0.
    EXPECT_DOUBLE_EQ(button.tintFactor(), 1.0);
    clock.advance(500);
    button.applyTint();
    // The next draw, 500 ms later, uses the focus factor 1.2.
    EXPECT_DOUBLE_EQ(button.tintFactor(), 1.2);
    // A second press flashes from the start again.
    button.pressed();
    button.applyTint();
    // The press restarts the timer, so with no time passed the factor is back at 0.82.
    EXPECT_NEAR(button.tintFactor(), 0.82, 1e-6);
}

}  // namespace
