/*
 * Tests a GlWindow inside a live GL context. They cover client size, multisampled framebuffers,
 * picking under the pointer, pick throttling, viewport centring, minimising, the shadow pass,
 * presenting and the debug overlay. All tests share one WindowEnv that env() builds on first use:
 * a manual millisecond clock put into Timer, a ControlledTimer, a camera and a window whose
 * current screen is a QuadScreen. Because the window is shared, a test that changes its
 * multisample mode, size, clear colour, shadow switch or sun light sets it back before it returns.
 * The fixture drains pending GL errors in SetUp and expects none in TearDown.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/free_text_gfx.h"
#include "gfx/light_mgr.h"
#include "platform/window/platform_window.h"
#include "support/gl/gl_test_env.h"
#include "window_test_support.h"

namespace {

// One window per test process, made by the first test that needs it.
struct WindowEnv {
    ManualMsClock ms;
    // The members initialise in declaration order, so ms exists before Timer::setClock gets its
    // address; previous keeps whatever setClock handed back.
    MsClock* previous = Timer::setClock(&ms);
    ControlledTimer clock;
    // Picking tests rely on this eye position: the quad at z = 0 is ten units in front of it.
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    QuadScreen screen;
    bool created = false;
};

WindowEnv& env() {
    // The lambda runs once, on the first call. The WindowEnv is created with new and never deleted
    // here, so the window and its context stay alive for every later test in the process.
    static WindowEnv* e = [] {
        useTestWindowSettings();
        auto* w = new WindowEnv();
        // The request is 640 x 300, yet the first size test expects 800 x 450. The result is
        // stored so each SetUp can assert on it instead of drawing with no window.
        w->created = w->window.create("Emberquill", 640, 300, 16);
        w->window.currentScreen = &w->screen;
        w->window.pushScreen(&w->screen);
        return w;
    }();
    return *e;
}

class GlWindowGl : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp skips the test body. Draining the error here means TearDown
        // sees only errors raised by this test.
        ASSERT_TRUE(env().created);
        gltest::takeGlError();
    }
    void TearDown() override { EXPECT_EQ(gltest::takeGlError(), 0u); }

    GlWindow& window() { return env().window; }

    // One frame with the frame clock moved on by ms, so picking reads back.
    void frame(uint64_t ms = 1000) {
        // The manual clock moves first, then the frame clock ticks, so the frame renders at the
        // new time. The default of 1000 ms is far past any pick interval used here.
        env().ms.now += ms;
        env().clock.tick();
        window().renderFrame();
        EXPECT_EQ(gltest::takeGlError(), 0u) << "GL error in the frame";
    }

    // Goes through windowProc with a MouseMove message, as a platform event would. The client
    // coordinates are packed into lParam.
    void pointAt(int clientX, int clientY) {
        WindowMessage m;
        m.id = WinMsg::MouseMove;
        m.lParam = makeLParam(clientX, clientY);
        window().windowProc(m);
    }

    static GLenum status(GLuint fbo) {
        // Rebinding framebuffer 0 afterwards keeps later drawing off the framebuffer that was just
        // checked.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        const GLenum s = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return s;
    }
};

TEST_F(GlWindowGl, aSmallRequestGivesTheSmallestClientArea) {
    // The 640 x 300 request becomes 800 x 450 everywhere: the window fields, the platform client
    // size, windowedWidth and the saved WINDOWED_HEIGHT string.
    EXPECT_EQ(window().width, 800);
    EXPECT_EQ(window().height, 450);
    int w = 0;
    int h = 0;
    window().platformWindow->clientSize(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 450);
    EXPECT_EQ(window().windowedWidth, 800);
    EXPECT_EQ(ConfigMgr::getInstance()->getValue(ConfigKey::WINDOWED_HEIGHT), "450");
}

TEST_F(GlWindowGl, allFramebuffersAreCompleteWithFourSamples) {
    EXPECT_TRUE(window().msFormatFound);
    EXPECT_EQ(window().sampleCount, 4);
    EXPECT_TRUE(window().multisample);
    EXPECT_EQ(status(window().sceneFbo), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(status(window().resolveFbo), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(status(window().shadowFbo), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint samples = 0;
    // Framebuffer completeness alone does not show the sample count, so the scene colour
    // renderbuffer is asked directly and must report 4.
    glBindRenderbuffer(GL_RENDERBUFFER, window().sceneColorRb);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(samples, 4);
}

struct PickCase {
    const char* name;
    bool multisample;
};

// Runs once with multisampling and once without, so the read-back path of both modes is tested.
class Picking : public GlWindowGl, public ::testing::WithParamInterface<PickCase> {};

TEST_P(Picking, findsTheQuadUnderThePointerAndTheFarPlaneBesideIt) {
    // The last line of the test sets multisample back to true, because other tests expect the
    // shared window to be multisampled.
    window().setMultisample(GetParam().multisample);
    env().screen.objId = 1234;
    // (400, 225) is the middle of the 800 x 450 client area, so the pointer pick and the centre
    // pick both find the quad.
    pointAt(400, 225);
    frame();
    EXPECT_EQ(window().pickedObjId, 1234u);
    EXPECT_EQ(window().centerObjId, 1234u);
    // The quad lies in z = 0, ten units in front of the eye.
    EXPECT_NEAR(window().mouse.worldPoint.z, 0.0, 0.05);
    EXPECT_NEAR(window().mouse.worldPoint.x, 0.0, 0.05);

    pointAt(10, 10);
    frame();
    // 0xFFFFFFFF means nothing was hit at (10, 10). The world point then lies on the far plane.
    EXPECT_EQ(window().pickedObjId, 0xFFFFFFFFu);
    const Vec3d fwd = (window().camera->target - window().camera->eye).normalized();
    // A dot product with the unit forward vector gives depth along the view axis rather than
    // straight-line distance, and that depth is what should equal zFar.
    const double along = (window().mouse.worldPoint - window().camera->eye).dot(fwd);
    EXPECT_NEAR(along, window().camera->zFar, 1.0);
    window().setMultisample(true);
}

// The last lambda turns each case's name into the instance suffix, such as
// Picking/Gfx.multisample.
INSTANTIATE_TEST_SUITE_P(Gfx, Picking,
                         ::testing::Values(PickCase{"multisample", true},
                                           PickCase{"singleSample", false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(GlWindowGl, picksAtMostOncePerIntervalOfFrameClockTime) {
    // Times in eighths of a second are exact in binary.
    window().pickInterval = 0.125;
    // The first frame advances 1000 ms and reads back 5. Changing objId to 6 afterwards shows
    // whether later frames read back again.
    env().screen.objId = 5;
    pointAt(400, 225);
    frame();
    ASSERT_EQ(window().pickedObjId, 5u);
    env().screen.objId = 6;
    frame(125);  // exactly the interval: no read-back
    EXPECT_EQ(window().pickedObjId, 5u);
    // This makes 126 ms since the read-back, which is more than the 0.125 s interval, so 6 is
    // read. A read-back needs strictly more than the interval.
    frame(1);
    EXPECT_EQ(window().pickedObjId, 6u);
}

TEST_F(GlWindowGl, aNarrowedViewportIsCentredAndPickingFollowsIt) {
    // With a height of 450 the viewport stays 800 wide and is centred: (1200 − 800) / 2 = 200.
    window().resize(1200, 450);
    EXPECT_EQ(window().camera->viewportWidth, 800);
    EXPECT_EQ(window().viewportX, 200);
    EXPECT_EQ(status(window().sceneFbo), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    env().screen.objId = 9;
    // Client x 600 minus the offset of 200 gives viewport x 400, the viewport centre, where the
    // quad is.
    pointAt(600, 225);
    EXPECT_EQ(window().mouse.x, 400);
    frame();
    EXPECT_EQ(window().pickedObjId, 9u);
    EXPECT_NEAR(window().mouse.worldPoint.x, 0.0, 0.05);
    // Restores the size that the other tests expect.
    window().resize(800, 450);
}

TEST_F(GlWindowGl, minimisingKeepsTheFramebuffersAndTheSavedSize) {
    const GLuint scene = window().sceneColorRb;
    // A 0 x 0 resize must keep the same renderbuffer names, the width and the saved
    // WINDOWED_WIDTH.
    window().resize(0, 0);
    EXPECT_EQ(window().sceneColorRb, scene);
    EXPECT_EQ(window().width, 800);
    EXPECT_EQ(ConfigMgr::getInstance()->getValue(ConfigKey::WINDOWED_WIDTH), "800");
}

TEST_F(GlWindowGl, shadowMapIsClearedAndBoundEvenWithoutASun) {
    LightMgr::instance()->sunLight = nullptr;
    env().screen.shadowDraws = 0;
    // Unbinding unit 1 first shows that shadowPass itself binds shadowMap there. Returning to unit
    // 0 leaves the active unit as it was.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    // There is no sun, so the screen draws nothing. The map binding is still checked afterwards.
    window().shadowPass();
    EXPECT_EQ(env().screen.shadowDraws, 0);
    glActiveTexture(GL_TEXTURE1);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(static_cast<GLuint>(bound), window().shadowMap);
}

TEST_F(GlWindowGl, shadowPassDrawsTheScreenFromTheSun) {
    Light sun;
    sun.position = Vec3d(0.0, 20.0, 30.0);
    // sun is a local, so the pointer is set back to nullptr right after each pass, before sun goes
    // out of scope.
    LightMgr::instance()->sunLight = &sun;
    window().shadowsEnabled = true;
    env().screen.shadowDraws = 0;
    env().clock.tick();
    window().shadowPass();
    LightMgr::instance()->sunLight = nullptr;
    EXPECT_EQ(env().screen.shadowDraws, 1);
    // The pass must reset inShadowPass and leave the shadow near and far planes at 0.1 and the sun
    // camera's zFar.
    EXPECT_FALSE(ShaderMgr::instance()->inShadowPass);
    EXPECT_FLOAT_EQ(ShaderMgr::instance()->shadowNear, 0.1f);
    EXPECT_FLOAT_EQ(ShaderMgr::instance()->shadowFar,
                    static_cast<float>(window().sunCamera.zFar));
    // The quad now shades the centre of the shadow map.
    float depth = 1.0f;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, window().shadowFbo);
    glReadPixels(256, 256, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    EXPECT_LT(depth, 1.0f);
    // With shadows switched off, even a present sun gets no shadow draw.
    window().shadowsEnabled = false;
    env().screen.shadowDraws = 0;
    LightMgr::instance()->sunLight = &sun;
    window().shadowPass();
    LightMgr::instance()->sunLight = nullptr;
    EXPECT_EQ(env().screen.shadowDraws, 0);
}

// The map is cleared when a pass drew into it, once, and not again while
// no pass draws: a depth written into it behind the window's back stays.
TEST_F(GlWindowGl, theShadowMapIsClearedOnlyWhileItMayHoldDepths) {
    const auto depthAt = [&](int x, int y) {
        // Starting at −1 makes a failed read show up as an impossible depth.
        float depth = -1.0f;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, window().shadowFbo);
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return depth;
    };
    // Clearing with a chosen depth fills the whole map with it, as an outside write would. The
    // clear depth then goes back to 1.0 so later clears are normal.
    const auto mark = [&](float depth) {
        glBindFramebuffer(GL_FRAMEBUFFER, window().shadowFbo);
        glClearDepth(depth);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    };
    Light sun;
    sun.position = Vec3d(0.0, 20.0, 30.0);
    LightMgr::instance()->sunLight = &sun;
    window().shadowsEnabled = true;
    env().clock.tick();
    window().shadowPass();
    LightMgr::instance()->sunLight = nullptr;
    window().shadowsEnabled = false;
    EXPECT_LT(depthAt(256, 256), 1.0f) << "the quad drawn from the sun";

    // This pass draws nothing, but the previous one did, so the map must be cleared to 1.0
    // everywhere, both at the centre and at a corner.
    window().shadowPass();
    EXPECT_EQ(depthAt(256, 256), 1.0f) << "cleared after the pass that drew";
    EXPECT_EQ(depthAt(5, 5), 1.0f);

    mark(0.25f);
    // After the map was cleared, passes that draw nothing must leave the depth of 0.25 in place.
    window().shadowPass();
    window().shadowPass();
    EXPECT_NEAR(depthAt(256, 256), 0.25f, 1e-4f) << "cleared again though nothing drew";
    // Leaves the map cleared for later tests.
    mark(1.0f);
}

TEST_F(GlWindowGl, presentCopiesTheSceneIntoTheWindow) {
    window().setClearColor(Vec3d(0.0, 0.0, 1.0));
    env().screen.objId = 3;
    frame();
    // renderFrame swapped; draw again without swapping and read the back buffer.
    window().beginScene();
    window().currentScreen->draw();
    window().pickAndResolve();
    window().presentScene();
    uint8_t corner[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // (5, 5) lies outside the quad, so it must show the blue clear colour: blue 255, red 0.
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    EXPECT_EQ(corner[2], 255);
    EXPECT_EQ(corner[0], 0);
    window().setClearColor(Vec3d(0.0, 0.0, 0.0));
}

}  // namespace

namespace {

TEST_F(GlWindowGl, debugOverlayShowsTheFrameRateAndThePickedId) {
    // 250 Hz gives 1000 / 250 = 4.00 ms per frame. A picked id of 12 adds the objId line.
    window().frameRate = 250.0;
    window().pickedObjId = 12;
    window().beginScene();
    window().drawDebugOverlay();
    ASSERT_NE(window().debugText, nullptr);
    EXPECT_EQ(window().debugText->getText(), "frame rate: 250.00hz / 4.00ms\nobjId: 12");
    // A zero frame rate prints 0.00ms rather than dividing by zero. An id of 0xFFFFFFFF leaves out
    // the objId line.
    window().frameRate = 0.0;
    window().pickedObjId = 0xFFFFFFFF;
    window().showMousePct = true;
    // (400, 225) is half of 800 x 450, so the overlay shows 0.50 for both axes.
    window().warpCursor(400, 225);
    window().drawDebugOverlay();
    EXPECT_EQ(window().debugText->getText(),
              "frame rate: 0.00hz / 0.00ms\nMouse X/Y pct: (0.50,0.50)\n");
    window().showMousePct = false;
}

TEST_F(GlWindowGl, warpingPlacesThePointerInViewportPixels) {
    // At 1200 wide the viewport starts at x 200, so viewport (10, 20) becomes client (210, 20),
    // and y is unchanged.
    window().resize(1200, 450);
    window().warpCursor(10, 20);
    EXPECT_EQ(window().mouse.x, 10);
    EXPECT_EQ(window().mouse.y, 20);
    EXPECT_EQ(window().mouse.clientX, 210);
    EXPECT_EQ(window().mouse.clientY, 20);
    window().resize(800, 450);
}

}  // namespace
