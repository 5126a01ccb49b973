// A context whose scene attachments cannot be multisampled: the window falls
// back to single-sample attachments and picking still works.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/window/platform_window.h"
#include "support/gl/gl_test_env.h"
#include "window_test_support.h"

namespace {

// Members are built in declaration order, so the manual millisecond clock is installed through
// setClock before the timer, camera and window that depend on it are built.
struct WindowEnv {
    ManualMsClock ms;
    MsClock* previous = Timer::setClock(&ms);
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    QuadScreen screen;
    bool created = false;
    std::string createErrors;
};

WindowEnv& env() {
    // The environment is created once per process and never deleted, so all tests share one window
    // and context. The sample limit of 0 is set before create so no multisample format can be
    // found, and create's stderr is kept for the first test.
    static WindowEnv* e = [] {
        useTestWindowSettings();
        PlatformWindow::setSampleLimitForTests(0);
        auto* w = new WindowEnv();
        ::testing::internal::CaptureStderr();
        w->created = w->window.create("Emberquill", 800, 450, 16);
        w->createErrors = ::testing::internal::GetCapturedStderr();
        w->window.currentScreen = &w->screen;
        return w;
    }();
    return *e;
}

class SingleSampleWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env().created);
        // Any pending GL error is cleared here so TearDown's check sees only errors caused by the
        // test itself.
        gltest::takeGlError();
    }
    void TearDown() override { EXPECT_EQ(gltest::takeGlError(), 0u); }
};

TEST_F(SingleSampleWindow, reportsTheMissingFormatAndUsesSingleSampleAttachments) {
    EXPECT_NE(env().createErrors.find("Unable to find pixel format for multi samples\n"),
              std::string::npos);
    EXPECT_EQ(env().createErrors.find("framebuffer creation failed"), std::string::npos);
    GlWindow& w = env().window;
    EXPECT_FALSE(w.msFormatFound);
    EXPECT_FALSE(w.multisample);
    EXPECT_EQ(w.sampleCount, 0);
    for (GLuint fbo : {w.sceneFbo, w.resolveFbo}) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }
    GLint attached = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, w.sceneFbo);
    // Colour attachment 1 of the scene framebuffer must be objIdRb, where object ids are written
    // for picking.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(static_cast<GLuint>(attached), w.objIdRb);
    // Asking for multisampling again changes nothing without a format.
    w.setMultisample(true);
    EXPECT_FALSE(w.multisample);
}

TEST_F(SingleSampleWindow, picksTheQuadAndTheBackground) {
    GlWindow& w = env().window;
    env().screen.objId = 4321;
    WindowMessage m;
    m.id = WinMsg::MouseMove;
    // The window centre, 400,225, lands on the quad. Each move is followed by 1000 ms on the
    // manual clock and a tick before the frame is rendered.
    m.lParam = makeLParam(400, 225);
    w.windowProc(m);
    env().ms.now += 1000;
    env().clock.tick();
    w.renderFrame();
    EXPECT_EQ(w.pickedObjId, 4321u);
    EXPECT_NEAR(w.mouse.worldPoint.z, 0.0, 0.05);
    m.lParam = makeLParam(790, 440);
    w.windowProc(m);
    env().ms.now += 1000;
    env().clock.tick();
    w.renderFrame();
    // The point 790,440 near the corner hits only background, which reads back as 0xFFFFFFFF.
    EXPECT_EQ(w.pickedObjId, 0xFFFFFFFFu);
}

}  // namespace
