#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

class PlatformWindow;

// GL test support. The first use creates one hidden 800 x 450 window with an
// OpenGL 4.5 core context for the whole test binary (under Xvfb with Mesa),
// points CONTENT_DIR at the generated packs and loads "pack1.zla" into the
// shader manager. Every call runs on the test's main thread.
namespace gltest {
// Creates the context on first use; false (with the reason on standard
// error) when no display or no 4.5 context is available.
bool ensureContext();
// The platform window of that context.
PlatformWindow* platformWindow();
// ensureContext, then ShaderMgr::loadShaders on the generated pack.
bool ensureShaders();
// Reads and clears every pending GL error; 0 when there was none, else the
// first one.
uint32_t takeGlError();
}  // namespace gltest

// A test with a current GL context: fails the test at once when there is
// none, and after the test body checks that no GL error is pending.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The same, with the shader pack loaded.
class GlShaderTest : public GlTest {
protected:
    void SetUp() override;
};

// An off-screen framebuffer shaped like the window's scene: RGBA8 colour as
// attachment 0, R32UI object ids as attachment 1 (both draw buffers),
// 24-bit depth; single-sample so pixels can be read straight back.
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Binds it for drawing with both draw buffers and sets the viewport to
    // the whole target.
    void bind() const;
    // Clears colour to (r, g, b, a), depth to 1 and every object id to
    // 0xFFFFFFFF; leaves the target bound.
    void clear(float r, float g, float b, float a) const;
    // Colour at a pixel (x from the left, y from the bottom), RGBA bytes.
    [[nodiscard]] std::array<uint8_t, 4> pixel(int x, int y) const;
    // Object id at a pixel.
    [[nodiscard]] uint32_t objId(int x, int y) const;
    // Depth (0..1) at a pixel.
    [[nodiscard]] float depth(int x, int y) const;
    [[nodiscard]] int width() const { return w; }
    [[nodiscard]] int height() const { return h; }
    [[nodiscard]] uint32_t framebuffer() const { return fbo; }

private:
    int w;
    int h;
    uint32_t fbo = 0;
    uint32_t colour = 0;
    uint32_t ids = 0;
    uint32_t depthRb = 0;
};
