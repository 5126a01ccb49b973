#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "support/gl/offscreen_target.h"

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
