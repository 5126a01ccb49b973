/*
 * Draws screens with real shaders into an off-screen target the size of the test window, then
 * reads back the object id written at chosen points. The tests cover draw order, which widgets
 * write an id, alpha fading of a dialog's children, a full sample screen saved as a PNG, and the
 * removal of finished sub-screens. render sets up the camera and shader matrices, clears the
 * target and draws. Picking is tested by copying a read-back id into the window's picked id.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gfx/image_pack.h"
#include "gfx/image_table.h"
#include "gfx/shader_mgr.h"
#include "support/gl/gl_test_env.h"
#include "support/png/png_writer.h"
#include "ui/button_gfx.h"
#include "ui/item_list_gfx.h"
#include "ui/password_entry_box_gfx.h"
#include "ui/slider_end_gfx.h"
#include "ui/text_block_gfx.h"
#include "ui_test_support.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 450;
// This is the id read where nothing wrote one. It also equals idOf of a widget whose id is -1,
// because the cast turns -1 into 0xFFFFFFFF.
constexpr uint32_t kNoId = 0xFFFFFFFF;
constexpr int kButtonImage = 354;
constexpr int kBoxImage = 287;
constexpr int kDialogImage = 295;

// The generated images, uploaded once per process.
void ensureImages() {
    // Only kDialogImage is checked; when it is loaded, the whole upload is skipped.
    if (!isImageLoaded(kDialogImage)) {
        loadAndSendAllImages();
    }
}

// Screens drawn into an off-screen target the size of the test window, as
// the run loop's main pass draws them.
class ScreenGl : public GlShaderTest {
protected:
    void SetUp() override {
        // The base set-up comes first, and the target is made after the viewport is set to the
        // same 800 × 450. TearDown releases the target before the base tears down.
        GlShaderTest::SetUp();
        ensureImages();
        camera.setViewport(kWidth, kHeight);
        target = std::make_unique<OffscreenTarget>(kWidth, kHeight);
    }
    void TearDown() override {
        target.reset();
        GlShaderTest::TearDown();
    }

    void render(Screen& screen) {
        // The camera and identity model matrices go to the shaders before each draw, so repeated
        // renders within one test start from the same state.
        camera.update();
        ShaderMgr* shaders = ShaderMgr::instance();
        shaders->selectModelStack();
        shaders->loadIdentity();
        shaders->updateMatrices();
        target->clear(0.05f, 0.05f, 0.1f, 1.0f);
        screen.draw();
        // Any GL error left by the draw fails the test.
        EXPECT_EQ(gltest::takeGlError(), 0u);
    }
    // Pixel of a point given in window fractions (y upward).
    [[nodiscard]] uint32_t idAt(double fx, double fy) const {
        // Fractions become pixels by truncation, with y counted upward as in the target: (0.15,
        // 0.12) is pixel (120, 54).
        return target->objId(static_cast<int>(fx * kWidth), static_cast<int>(fy * kHeight));
    }
    [[nodiscard]] static uint32_t idOf(const LabelGfx& w) {
        // Widget ids are int with -1 for none; the cast makes them comparable with the uint32
        // values read back.
        return static_cast<uint32_t>(w.getObjId());
    }

    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    std::unique_ptr<OffscreenTarget> target;
};

TEST_F(ScreenGl, widgetsWriteTheirIdsInDrawOrder) {
    TestScreen screen(&camera, &window);
    ButtonGfx button(&camera, &window, kButtonImage);
    LabelGfx clear(&camera, &window, kButtonImage);
    RecordingDialog lower(&camera, &window);
    RecordingDialog upper(&camera, &window);
    ButtonGfx child(&camera, &window, kButtonImage);
    upper.addChild(&child);
    upper.setChildRect(&child, 0.5f, 0.5f, 1.0f, 1.0f);
    clear.setColor(1.0, 1.0, 1.0, 0.0);
    screen.addWidget(&button);
    screen.addWidget(&clear);
    screen.addWidget(&lower);
    screen.addWidget(&upper);
    screen.build();
    screen.setWidgetRect(&button, 0.05f, 0.05f, 0.25f, 0.2f);
    screen.setWidgetRect(&clear, 0.05f, 0.8f, 0.25f, 0.95f);
    screen.setWidgetRect(&lower, 0.4f, 0.3f, 0.7f, 0.7f);
    screen.setWidgetRect(&upper, 0.5f, 0.4f, 0.8f, 0.8f);
    render(screen);
    // (0.15, 0.12) lies inside the button's rectangle, 0.05-0.25 across and 0.05-0.2 up.
    EXPECT_EQ(idAt(0.15, 0.12), idOf(button));
    // Fully transparent: no quad, so nothing to pick away from its glyphs.
    EXPECT_EQ(idAt(0.06, 0.81), kNoId);
    EXPECT_EQ(idAt(0.45, 0.35), idOf(lower));
    // (0.6, 0.5) lies in both dialogs. The upper one, added later, is drawn last, so its id wins.
    EXPECT_EQ(idAt(0.6, 0.5), idOf(upper));
    // The child's fractions of 0.5-1.0 put it at x 0.65-0.8 and y 0.6-0.8 of the window.
    EXPECT_EQ(idAt(0.75, 0.7), idOf(child));
    EXPECT_EQ(idAt(0.9, 0.9), kNoId);

    // Raised, the lower dialog covers the overlap.
    screen.raiseDialog(&lower);
    render(screen);
    EXPECT_EQ(idAt(0.6, 0.5), idOf(lower));
    // (0.75, 0.75) lies outside the lower dialog, which ends at x 0.7, so the child still shows
    // there.
    EXPECT_EQ(idAt(0.75, 0.75), idOf(child));
}

TEST_F(ScreenGl, fadingKeepsEachChildsOwnAlpha) {
    TestScreen screen(&camera, &window);
    RecordingDialog dialog(&camera, &window);
    ButtonGfx child(&camera, &window, kButtonImage);
    ItemListGfx list(&camera, &window, 3, 0.1);
    child.setColor(1.0, 1.0, 1.0, 0.8);
    dialog.addChild(&child);
    dialog.addChild(&list);
    screen.addWidget(&dialog);
    screen.build();
    dialog.setAlpha(0.5);
    EXPECT_FLOAT_EQ(dialog.color.a, 0.5f);
    // After a build, fading multiplies each child's own alpha: 0.8 × 0.5 = 0.4 for the button and
    // 1.0 × 0.5 for its text.
    EXPECT_FLOAT_EQ(child.color.a, 0.4f);
    EXPECT_FLOAT_EQ(child.text->color.a, 0.5f);
    dialog.setAlpha(1.0);
    // Back at 1.0 the button returns to 0.8, so the factor is applied to the stored alpha, not to
    // the faded 0.4.
    EXPECT_FLOAT_EQ(child.color.a, 0.8f);
    EXPECT_FLOAT_EQ(child.text->color.a, 1.0f);
    // List rows stay the nearly invisible pick areas the list made them.
    for (const auto& row : list.rowWidgets) {
        EXPECT_NEAR(row->color.a, 0.007, 1e-6);
        EXPECT_FLOAT_EQ(row->text->color.a, 1.0f);
    }
}

TEST_F(ScreenGl, screenshotOfATestScreen) {
    TestScreen screen(&camera, &window);
    screen.backgroundImageId = 1;
    TextBlockGfx title(&camera, &window, Screen::kNoBackground);
    ButtonGfx login(&camera, &window, kButtonImage);
    PasswordEntryBoxGfx password(&camera, &window, kBoxImage);
    SliderEndGfx volume(&camera, &window, false, 0.05);
    RecordingDialog dialog(&camera, &window);
    LabelGfx caption(&camera, &window, Screen::kNoBackground);
    ItemListGfx list(&camera, &window, 5, 0.08);
    ButtonGfx ok(&camera, &window, kButtonImage);
    dialog.addChild(&caption);
    dialog.addChild(&list);
    dialog.addChild(&ok);
    dialog.setChildRect(&caption, 0.05f, 0.85f, 0.95f, 0.97f);
    dialog.setChildRect(&list, 0.05f, 0.2f, 0.95f, 0.82f);
    dialog.setChildRect(&ok, 0.35f, 0.03f, 0.65f, 0.16f);
    screen.addWidget(&title);
    screen.addWidget(&login);
    screen.addWidget(&password);
    screen.addWidget(&volume);
    screen.addWidget(&dialog);
    screen.build();
    screen.setWidgetRect(&title, 0.05f, 0.82f, 0.45f, 0.97f);
    screen.setWidgetRect(&login, 0.05f, 0.1f, 0.3f, 0.22f);
    screen.setWidgetRect(&password, 0.05f, 0.3f, 0.4f, 0.4f);
    screen.setWidgetRect(&volume, 0.05f, 0.5f, 0.4f, 0.56f);
    screen.setWidgetRect(&dialog, 0.5f, 0.1f, 0.95f, 0.9f);
    // The texts, slider position and rows are set after onEnter, which clears text boxes.
    screen.onEnter();

    title.setText("Emberquill widgets");
    login.setText("Login");
    password.setText("secret");
    caption.setText("Characters");
    ok.setText("OK");
    volume.setPosition(0.7);
    for (int i = 0; i < 12; ++i) {
        // Twelve rows; every third one (0, 3, 6 and 9) is set with false.
        list.setRow(static_cast<uint64_t>(i), "Row " + std::to_string(i), i % 3 != 0);
    }
    list.setPosition(0.5);
    render(screen);

    // The password shows asterisks only, and the list its middle rows.
    EXPECT_EQ(password.getText().substr(0, 6), "******");
    EXPECT_EQ(password.getText().find_first_not_of("*|"), std::string::npos);
    // With 12 rows in 5 row widgets, position 0.5 puts Row 3 in the first widget, so the third
    // widget shows Row 5.
    EXPECT_EQ(list.rowWidgets[0]->getText(), "Row 3");
    EXPECT_EQ(idAt(0.17, 0.16), idOf(login));
    EXPECT_EQ(idAt(0.72, 0.14), idOf(ok));
    // Picking a row through the read-back id finds its list row.
    const ButtonGfx& third = *list.rowWidgets[2];
    // The point is just inside the row's left edge and halfway up it.
    const double rowX = third.getX0() + 0.02;
    const double rowY = (third.getY0() + third.getY1()) / 2.0;
    window.pickedObjId = idAt(rowX, rowY);
    EXPECT_EQ(window.pickedObjId, idOf(third));
    // The list maps the picked id back to the data row: the third widget, with the list starting
    // at offset 3, gives row 5.
    EXPECT_EQ(list.getPickedRow(), 5u);
    EXPECT_EQ(list.getPickedRowText(), "Row 5");

    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target->framebuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Alignment 1 keeps the rows tightly packed, so they fit the buffer of width × height × 4
    // bytes exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> rows(rgba.size());
    const size_t stride = static_cast<size_t>(kWidth) * 4;
    for (int y = 0; y < kHeight; ++y) {
        // glReadPixels returns the bottom row first. This loop flips the image so the PNG starts
        // at the top: output row 0 is read-back row 449.
        std::copy_n(&rgba[static_cast<size_t>(kHeight - 1 - y) * stride], stride,
                    &rows[static_cast<size_t>(y) * stride]);
    }
    ASSERT_TRUE(writePng("ui_screen.png", kWidth, kHeight, 4, rows.data()));
    std::error_code ignored;
    // Any error from the copy is ignored; only the local file is checked, and it must exceed 1000
    // bytes.
    std::filesystem::copy_file("ui_screen.png", EQ_UI_SCREENSHOT_COPY,
                               std::filesystem::copy_options::overwrite_existing, ignored);
    EXPECT_GT(std::filesystem::file_size("ui_screen.png"), 1000u);
    screen.onLeave();
}

TEST_F(ScreenGl, finishedSubScreenLeavesAtTheNextDraw) {
    TestScreen screen(&camera, &window);
    TestScreen lower(&camera, &window);
    TestScreen upper(&camera, &window);
    screen.build();
    screen.onEnter();
    screen.pushSubScreen(&lower);
    screen.pushSubScreen(&upper);
    lower.finished = true;
    // A finished sub-screen stays active until the next draw, which makes it leave and removes it,
    // while upper stays active.
    EXPECT_TRUE(lower.active);
    render(screen);
    EXPECT_FALSE(lower.active);
    EXPECT_EQ(screen.subScreens, std::vector<Screen*>{&upper});
    EXPECT_TRUE(upper.active);
    screen.onLeave();
}

}  // namespace
