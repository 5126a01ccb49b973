/*
 * Tests PlatformWindow's static message queue, cursor show count and error text output, which need
 * no display. A fixture then opens a real window with an OpenGL 4.5 core context and loads its
 * functions. settle drains the queue repeatedly over about half a second, so size and mode changes
 * have arrived before sizes are read.
 */
#include "platform/window/platform_window.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

TEST(MessageBox, printsTitleAndTextAsOneLine) {
    ::testing::internal::CaptureStderr();
    showMessageBox("ERROR", "Window creation error");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: Window creation error\n");
}

TEST(MessageQueue, yieldsPostedMessagesInOrderAndQuitLast) {
    // The queue is static and shared across tests, so it is emptied first; the Quit from
    // postQuitMessage must come after the earlier key.
    PlatformWindow::clearMessages();
    WindowMessage a;
    a.id = WinMsg::KeyDown;
    a.wParam = 'A';
    PlatformWindow::postMessage(a);
    PlatformWindow::postQuitMessage();
    WindowMessage m;
    ASSERT_TRUE(PlatformWindow::peekMessage(m));
    EXPECT_EQ(m.id, WinMsg::KeyDown);
    EXPECT_EQ(m.wParam, static_cast<uint64_t>('A'));
    ASSERT_TRUE(PlatformWindow::peekMessage(m));
    EXPECT_EQ(m.id, WinMsg::Quit);
    EXPECT_FALSE(PlatformWindow::peekMessage(m));
}

TEST(CursorCount, showsWhileTheCountIsZeroOrMore) {
    // showCursor returns the count after the change. After the first show the count is start+1; a
    // hide returns start, another start-1, and a show start again.
    const int start = PlatformWindow::showCursor(true) - 1;
    EXPECT_EQ(PlatformWindow::showCursor(false), start);
    EXPECT_EQ(PlatformWindow::showCursor(false), start - 1);
    EXPECT_EQ(PlatformWindow::showCursor(true), start);
}

// Needs a display: run under xvfb-run -a.
class WindowOnDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        const auto r = window.open("Emberquill", 640, 300, 16, false);
        ASSERT_EQ(r, PlatformWindow::OpenResult::Ok) << "no display or no 4.5 core context";
        ASSERT_EQ(window.loadGlFunctions(), 0);
    }
    // Lets the window system deliver what the last change caused.
    void settle() {
        // 50 rounds of 10 ms, about half a second, each draining every queued message.
        for (int i = 0; i < 50; ++i) {
            WindowMessage m;
            while (PlatformWindow::peekMessage(m)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    PlatformWindow window;
};

TEST_F(WindowOnDisplay, opensAFourFiveCoreContextWithTheSmallestClientArea) {
    int w = 0;
    int h = 0;
    window.clientSize(w, h);
    // The requested 640x300 comes back as 800x450, the smallest client area the window allows.
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 450);
    GLint major = 0;
    GLint minor = 0;
    GLint profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // major*10+minor folds version 4.5 into 45.
    EXPECT_EQ(major * 10 + minor, 45);
    EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);
    EXPECT_TRUE(window.setSwapInterval(0));
    EXPECT_GE(window.maxSceneSamples(), 4);
    // The sample limit is static, so after capping maxSceneSamples at 2 it is set to -1 to restore
    // the uncapped result for later tests.
    PlatformWindow::setSampleLimitForTests(2);
    EXPECT_EQ(window.maxSceneSamples(), 2);
    PlatformWindow::setSampleLimitForTests(-1);
}

TEST_F(WindowOnDisplay, fullScreenCoversTheDesktopAndWindowedRestoresTheClientSize) {
    window.show();
    int dw = 0;
    int dh = 0;
    // The desktop size is read before the switch, to compare against the full-screen client area.
    window.desktopSize(dw, dh);
    window.setFullScreenMode();
    settle();
    int w = 0;
    int h = 0;
    window.clientSize(w, h);
    EXPECT_EQ(w, dw);
    EXPECT_EQ(h, dh);
    window.setWindowedMode(900, 500);
    settle();
    window.clientSize(w, h);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 500);
}

}  // namespace
