#include "core/config_mgr.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/free_text_gfx.h"
#include "gfx/image2d_gfx.h"
#include "gfx/image_pack.h"
#include "gfx/shader_mgr.h"
#include "gfx/variable_size_text_gfx.h"
#include "support/gl/gl_test_env.h"
#include "support/png/png_writer.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

// The generated fonts, loaded once per process.
void ensureFonts() {
    if (fontTable[0].font == nullptr) {
        ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
        loadFontPack();
    }
}

struct Region {
    int x0, y0, x1, y1;  // pixels, x1 and y1 exclusive, y from the bottom
};

// Pixels of a region that pass a test, read from the target's colours.
template <typename Pred>
int countPixels(const OffscreenTarget& target, const Region& r, Pred pred) {
    std::vector<uint8_t> rgba(size_t(r.x1 - r.x0) * size_t(r.y1 - r.y0) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int n = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        n += pred(rgba[i], rgba[i + 1], rgba[i + 2]) ? 1 : 0;
    }
    return n;
}

bool isWhite(uint8_t r, uint8_t g, uint8_t b) {
    return r > 200 && g > 200 && b > 200;
}
bool isRed(uint8_t r, uint8_t g, uint8_t b) {
    return r > 200 && g < 60 && b < 60;
}
bool isBluish(uint8_t r, uint8_t g, uint8_t b) {
    return b > 100 && r < 80 && b > g;
}

class TextGl : public GlShaderTest {
protected:
    void SetUp() override {
        GlShaderTest::SetUp();
        ensureFonts();
        camera.setViewport(kWidth, kHeight);
        camera.update();
        targetPtr = std::make_unique<OffscreenTarget>(kWidth, kHeight);
        targetPtr->clear(0, 0, 0, 1);
    }
    void TearDown() override {
        targetPtr.reset();
        GlShaderTest::TearDown();
    }

    // Half the view high, from the lower-left corner: each 'M' is about a
    // fifth of the view wide.
    void placeLarge(FreeTextGfx& t) {
        t.clear();
        t.setSize(0.5);
        t.initialize();
    }

    Camera camera{nullptr, 0, 0, 10};
    // Made once the context exists.
    std::unique_ptr<OffscreenTarget> targetPtr;
    const OffscreenTarget& target() const { return *targetPtr; }
};

TEST_F(TextGl, colourCodesColourTheGlyphsAfterThem) {
    FreeTextGfx t;
    placeLarge(t);
    t.objId = 4321;
    t.setText("MM" + colorCode(255, 0, 0, 255) + "MM");
    t.draw(&camera);
    ASSERT_EQ(4u, t.glyphCount);
    const float split = t.glyphs[2].position[0];
    // Where the third glyph starts, as a pixel column.
    const Vec3d a = t.anchorOrigin(&camera);
    const Vec3d c = t.anchorBottomRight(&camera);
    const int splitX = static_cast<int>((split - a.x) / (c.x - a.x) * kWidth);
    const Region left{0, 0, splitX - 1, kHeight / 2};
    const Region right{splitX + 1, 0, kWidth, kHeight / 2};
    EXPECT_GT(countPixels(target(), left, isWhite), 50);
    EXPECT_EQ(0, countPixels(target(), left, isRed));
    EXPECT_GT(countPixels(target(), right, isRed), 50);
    EXPECT_EQ(0, countPixels(target(), right, isWhite));
    // Nothing above the line.
    EXPECT_EQ(0, countPixels(target(), Region{0, kHeight * 3 / 4, kWidth, kHeight},
                             [](uint8_t r, uint8_t g, uint8_t b) { return r + g + b > 0; }));
    // The glyphs write the text's object id, the empty background none.
    int ids = 0;
    for (int x = 0; x < splitX; ++x) {
        for (int y = 0; y < kHeight / 2; y += 3) {
            ids += target().objId(x, y) == 4321u ? 1 : 0;
        }
    }
    EXPECT_GT(ids, 10);
    EXPECT_EQ(ShaderMgr::kNoObjId, target().objId(kWidth - 1, kHeight - 1));
}

TEST_F(TextGl, highlightedGlyphsShowOnABand) {
    FreeTextGfx t;
    placeLarge(t);
    t.setText("MMMM");
    t.setHighlight(0, 1);
    t.draw(&camera);
    const Vec3d a = t.anchorOrigin(&camera);
    const Vec3d c = t.anchorBottomRight(&camera);
    const int splitX = static_cast<int>((t.glyphs[2].position[0] - a.x) / (c.x - a.x) * kWidth);
    EXPECT_GT(countPixels(target(), Region{0, 0, splitX - 1, kHeight / 2}, isBluish), 200);
    EXPECT_EQ(0, countPixels(target(), Region{splitX + 1, 0, kWidth, kHeight / 2}, isBluish));
}

// Black pixels prove nothing was drawn only if the clear had reached them:
// a renderbuffer the clear has not reached yet holds its fresh memory, zeros
// in a plain build but 0xbe bytes under AddressSanitizer, whose allocator
// fills new memory. So the clear comes after the set-up's GL work (the font
// upload), is waited for and is checked on its own first.
TEST_F(TextGl, drawsNothingInTheShadowPass) {
    FreeTextGfx t;
    placeLarge(t);
    t.setText("MMMM");
    t.glyphCount = 77;
    const Region whole{0, 0, kWidth, kHeight};
    const auto lit = [](uint8_t r, uint8_t g, uint8_t b) { return r + g + b > 0; };
    target().clear(0, 0, 0, 1);
    glFinish();
    ASSERT_EQ(0, countPixels(target(), whole, lit)) << "the target was not cleared";

    ShaderMgr::instance()->setShadowPass(true);
    t.draw(&camera);
    ShaderMgr::instance()->setShadowPass(false);
    glFinish();
    EXPECT_EQ(77u, t.glyphCount);
    EXPECT_EQ(0, countPixels(target(), whole, lit));
}

TEST_F(TextGl, restoresProgramColourAndDepthTest) {
    FreeTextGfx t;
    placeLarge(t);
    t.setText("abc");
    ShaderMgr* shaders = ShaderMgr::instance();
    shaders->useShader(SHADER_DEFAULT);
    const size_t colours = shaders->colorStack.size();
    const size_t depths = shaders->depthTestStack.size();
    t.draw(&camera);
    // The object-id step leaves the 2D program current; that is what comes back.
    EXPECT_EQ(SHADER_2D, shaders->currentShader());
    EXPECT_EQ(colours, shaders->colorStack.size());
    EXPECT_EQ(depths, shaders->depthTestStack.size());
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(TextGl, aFontBecomesATextureOnceAndDropsItsPixels) {
    Font font;
    font.imageWidth = 3;
    font.imageHeight = 2;
    font.pixels.reset(new uint8_t[6]{0, 50, 100, 150, 200, 250});
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // GL's default: rows of 3 bytes would be misread
    font.initialize();
    const uint32_t texture = font.texture;
    EXPECT_NE(0u, texture);
    EXPECT_TRUE(font.uploaded);
    font.initialize();
    EXPECT_EQ(texture, font.texture);
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, font.getImageData());
    EXPECT_EQ("Font error: Attempt to getImageData when no data is loaded!\n",
              testing::internal::GetCapturedStderr());
    // One byte per texel, rows tightly packed.
    std::vector<uint8_t> back(6);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, back.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ((std::vector<uint8_t>{0, 50, 100, 150, 200, 250}), back);
    GLuint name = texture;
    glDeleteTextures(1, &name);
}

// Reads the whole colour attachment, top row first.
std::vector<uint8_t> readRows(const OffscreenTarget& target) {
    const size_t stride = size_t(target.width()) * 4;
    std::vector<uint8_t> bottomUp(stride * size_t(target.height()));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, target.width(), target.height(), GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < target.height(); ++y) {
        std::copy_n(bottomUp.begin() + std::ptrdiff_t(stride * size_t(target.height() - 1 - y)),
                    stride, topDown.begin() + std::ptrdiff_t(stride * size_t(y)));
    }
    return topDown;
}

int changedPixels(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, int width,
                  double x0, double y0, double x1, double y1) {
    const int height = static_cast<int>(before.size() / 4 / size_t(width));
    int n = 0;
    for (int y = static_cast<int>((1 - y1) * height); y < static_cast<int>((1 - y0) * height);
         ++y) {
        for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
            const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
            n += (std::abs(before[i] - after[i]) + std::abs(before[i + 1] - after[i + 1]) +
                  std::abs(before[i + 2] - after[i + 2])) > 60
                     ? 1
                     : 0;
        }
    }
    return n;
}

// Leaves "text_scene.png" in the test's working folder: a dialog panel with a
// label, a button and text in all three fonts, for a person to look at.
TEST_F(TextGl, writesAScreenshotOfTextInAllFontsOverAPanelAndAButton) {
    constexpr int w = 640;
    constexpr int h = 360;
    OffscreenTarget scene(w, h);
    scene.clear(0, 0, 0, 1);
    Camera view(nullptr, 0, 0, 10);
    view.setViewport(w, h);
    view.update();
    if (!isImageLoaded(295) || !isImageLoaded(319) || !isImageLoaded(354)) {
        loadEarlyImages();
    }
    ASSERT_EQ("", imageLoadError.get());
    ShaderMgr* shaders = ShaderMgr::instance();
    shaders->pushDepthTest(false);

    Image2dGfx panel;
    panel.setImage(295);
    panel.placeOnScreen(view, 0, 0, 1, 1);
    Image2dGfx label;
    label.setImage(319);
    label.placeOnScreen(view, 0.08f, 0.76f, 0.92f, 0.92f);
    Image2dGfx button;
    button.setImage(354);
    button.placeOnScreen(view, 0.35f, 0.08f, 0.65f, 0.26f);
    panel.draw();
    label.draw();
    button.draw();
    const std::vector<uint8_t> before = readRows(scene);

    struct Line {
        int font;
        const char* text;
        float x0, y0, x1, y1;
    };
    const Line lines[] = {
        {0, "Emberquill, font 0: The quick brown fox", 0.1f, 0.78f, 0.9f, 0.9f},
        {1, "Font 1: jumps over the lazy dog", 0.1f, 0.56f, 0.9f, 0.7f},
        {2, "Font 2: 0123456789 & more", 0.1f, 0.34f, 0.9f, 0.48f},
        {0, "Enter", 0.38f, 0.11f, 0.62f, 0.23f},
    };
    std::vector<std::unique_ptr<VariableSizeTextGfx>> texts;
    for (const Line& line : lines) {
        auto t = std::make_unique<VariableSizeTextGfx>();
        t->setFont(line.font);
        t->setRect(line.x0, line.y0, line.x1, line.y1);
        t->hAlign = 1;
        t->setText(line.text);
        t->initialize();
        t->draw(&view);
        texts.push_back(std::move(t));
    }
    auto coloured = std::make_unique<VariableSizeTextGfx>();
    coloured->setFont(1);
    coloured->setRect(0.1, 0.27, 0.9, 0.33);
    coloured->setText("colour " + colorCode(255, 80, 60, 255) + "codes " +
                      colorCode(120, 220, 255, 255) + "and a highlight");
    coloured->setHighlight(13, 23);
    coloured->initialize();
    coloured->draw(&view);
    shaders->popDepthTest();

    const std::vector<uint8_t> after = readRows(scene);
    for (const Line& line : lines) {
        EXPECT_GT(changedPixels(before, after, w, line.x0, line.y0, line.x1, line.y1), 100)
            << line.text;
    }
    // The panel's frame is gold at the edge and the panel shows inside.
    const std::array<uint8_t, 4> edge = scene.pixel(1, h / 2);
    EXPECT_GT(edge[0], 150);
    EXPECT_GT(edge[0], edge[2]);

    const std::string path = (std::filesystem::current_path() / "text_scene.png").string();
    ASSERT_TRUE(writePng(path, w, h, 4, after.data()));
    std::cout << "screenshot: " << path << std::endl;
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
