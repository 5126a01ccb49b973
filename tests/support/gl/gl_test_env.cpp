/*
 * Keeps one window and its GL context per test binary. ensureContext creates them on the first
 * call, and every later call returns the cached answer, a failure included. GlTest calls it in
 * SetUp and drains pending GL errors before and after each test body; GlShaderTest loads the
 * shaders on top of that.
 */
#include "support/gl/gl_test_env.h"

#include <GL/glew.h>

#include <iostream>
#include <memory>

#include "core/config_mgr.h"
#include "gfx/shader_mgr.h"
#include "platform/window/platform_window.h"

namespace {

std::unique_ptr<PlatformWindow>& window() {
    static std::unique_ptr<PlatformWindow> w;
    return w;
}

bool contextTried = false;
bool contextReady = false;

}  // namespace

namespace gltest {

bool ensureContext() {
    if (contextTried) {
        return contextReady;
    }
    // Set before the attempt so that a failure is not retried: later calls return contextReady,
    // which stays false.
    contextTried = true;
    ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, EQ_GL_TEST_CONTENT_DIR, false);
    window() = std::make_unique<PlatformWindow>();
    const auto result = window()->open("Emberquill", 800, 450, 24, false);
    if (result != PlatformWindow::OpenResult::Ok) {
        std::cerr << "GL test: no OpenGL 4.5 core context (run under xvfb-run -a)" << std::endl;
        // Dropping the window makes platformWindow() null, so GlTest::TearDown skips its error
        // check.
        window().reset();
        return false;
    }
    const int glew = window()->loadGlFunctions();
    if (glew != 0) {
        std::cerr << "GL test: glewInit failed: " << glew << std::endl;
        return false;
    }
    contextReady = true;
    return true;
}

PlatformWindow* platformWindow() { return window().get(); }

bool ensureShaders() {
    if (!ensureContext()) {
        return false;
    }
    ShaderMgr::instance()->loadShaders();
    return ShaderMgr::instance()->shadersLoaded;
}

uint32_t takeGlError() {
    uint32_t first = 0;
    // glGetError returns one error flag per call, so it is called until GL_NO_ERROR; only the
    // first flag is kept.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (first == 0) {
            first = e;
        }
    }
    return first;
}

}  // namespace gltest

void GlTest::SetUp() {
    ASSERT_TRUE(gltest::ensureContext());
    // Clears errors left by earlier tests or by setup, so TearDown reports only errors raised by
    // this test's body.
    gltest::takeGlError();
}

void GlTest::TearDown() {
    if (gltest::platformWindow() != nullptr) {
        EXPECT_EQ(gltest::takeGlError(), 0u) << "GL error pending after the test";
    }
}

void GlShaderTest::SetUp() {
    GlTest::SetUp();
    ASSERT_TRUE(gltest::ensureShaders());
}
