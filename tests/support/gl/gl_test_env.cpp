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
    contextTried = true;
    ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, EQ_GL_TEST_CONTENT_DIR, false);
    window() = std::make_unique<PlatformWindow>();
    const auto result = window()->open("Emberquill", 800, 450, 24, false);
    if (result != PlatformWindow::OpenResult::Ok) {
        std::cerr << "GL test: no OpenGL 4.5 core context (run under xvfb-run -a)" << std::endl;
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

OffscreenTarget::OffscreenTarget(int width, int height) : w(width), h(height) {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &ids);
    glBindRenderbuffer(GL_RENDERBUFFER, ids);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_R32UI, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_RENDERBUFFER, ids);
    glGenRenderbuffers(1, &depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    bind();
}

OffscreenTarget::~OffscreenTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &ids);
    glDeleteRenderbuffers(1, &depthRb);
}

void OffscreenTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, buffers);
    glViewport(0, 0, w, h);
}

void OffscreenTarget::clear(float r, float g, float b, float a) const {
    bind();
    const GLfloat c[4] = {r, g, b, a};
    glClearBufferfv(GL_COLOR, 0, c);
    const GLuint none[4] = {0xFFFFFFFFu, 0, 0, 0};
    glClearBufferuiv(GL_COLOR, 1, none);
    const GLfloat one = 1.0f;
    glClearBufferfv(GL_DEPTH, 0, &one);
}

std::array<uint8_t, 4> OffscreenTarget::pixel(int x, int y) const {
    std::array<uint8_t, 4> out{};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

uint32_t OffscreenTarget::objId(int x, int y) const {
    GLuint id = 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT1);
    glReadPixels(x, y, 1, 1, GL_RED_INTEGER, GL_UNSIGNED_INT, &id);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return id;
}

float OffscreenTarget::depth(int x, int y) const {
    GLfloat d = 0.0f;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    return d;
}
