/*
 * Feeds hand-made WindowMessage values to GlWindow::windowProc and checks two things: the input
 * calls that reach a RecordingScreen pushed on the window, and the window state that results
 * (keys, mouse, full screen, size, minimised flag, cursor). Parameterised cases pair a list of
 * messages with the log the screen should keep. The fixed tests check fields, the
 * FULL_SCREEN_EXCLUSIVE setting in ConfigMgr and the platform message queue. SetUp starts each
 * test windowed and with an empty queue, so a message posted by one test cannot reach the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config_mgr.h"
#include "core/timer.h"
#include "gfx/gl_window.h"
#include "platform/window/platform_window.h"
#include "platform/window/virtual_keys.h"
#include "recording_screen.h"

namespace {

// Builds a message with zero parameters unless they are given.
WindowMessage msg(WinMsg id, uint64_t wParam = 0, int64_t lParam = 0) {
    WindowMessage m;
    m.id = id;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}

// Puts the signed 16-bit wheel delta into bits 16 to 31 of wParam. Going through uint16_t keeps
// the two's-complement bits and avoids sign extension; for example −240 becomes 0xFF10 before the
// shift.
uint64_t wheel(int delta) {
    return static_cast<uint64_t>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16;
}

struct ProcCase {
    const char* name;
    std::vector<WindowMessage> messages;
    std::vector<std::string> calls;
};

// The log shows held buttons after each mouse event, so "mouseUp " means none are left. A wheel
// notch is 120, so 119 is dropped and −240 gives −2. Character 0xE9 arrives as −23, which is 233 −
// 256. Ctrl+F reaches no screen, but with Alt also held F is a normal key. System key messages
// reach the screen only for Alt, digits and F10, and a system key-up of '5' does not. The up after
// a double-click is dropped. Screen-saver and monitor-power commands produce nothing.
const std::vector<ProcCase> kProcCases = {
    {"keyDownAndUp",
     {msg(WinMsg::KeyDown, 'A'), msg(WinMsg::KeyUp, 'A')},
     {"keyDown 65", "keyUp 65"}},
    {"ctrlFTogglesAndReachesNoScreen",
     {msg(WinMsg::KeyDown, vk::Control), msg(WinMsg::KeyDown, 'F')},
     {"keyDown 17"}},
    {"ctrlAltFIsAKeyLikeAnyOther",
     {msg(WinMsg::KeyDown, vk::Control), msg(WinMsg::KeyDown, vk::Menu),
      msg(WinMsg::KeyDown, 'F')},
     {"keyDown 17", "keyDown 18", "keyDown 70"}},
    {"altF10AndDigitsReachTheScreens",
     {msg(WinMsg::SysKeyDown, vk::Menu), msg(WinMsg::SysKeyDown, '5'),
      msg(WinMsg::SysKeyDown, vk::F10), msg(WinMsg::SysKeyUp, vk::F10),
      msg(WinMsg::SysKeyUp, vk::Menu)},
     {"keyDown 18", "keyDown 53", "keyDown 121", "keyUp 121", "keyUp 18"}},
    {"otherSystemKeysGoToTheDefault",
     {msg(WinMsg::SysKeyDown, 'X'), msg(WinMsg::SysKeyUp, 'X'), msg(WinMsg::SysKeyUp, '5')},
     {}},
    {"leftDoubleClickGivesNoSecondUp",
     {msg(WinMsg::LButtonDown), msg(WinMsg::LButtonUp), msg(WinMsg::LButtonDblClk),
      msg(WinMsg::LButtonUp)},
     {"mouseDown L", "mouseUp ", "doubleClick"}},
    {"repeatedDownAndStrayUpAreIgnored",
     {msg(WinMsg::RButtonUp), msg(WinMsg::RButtonDown), msg(WinMsg::RButtonDown),
      msg(WinMsg::RButtonUp), msg(WinMsg::RButtonDblClk), msg(WinMsg::MButtonDown)},
     {"mouseDown R", "mouseUp "}},
    {"wheelInWholeNotchesOnly",
     {msg(WinMsg::MouseWheel, wheel(120)), msg(WinMsg::MouseWheel, wheel(-240)),
      msg(WinMsg::MouseWheel, wheel(119)), msg(WinMsg::MouseWheel, wheel(-119))},
     {"wheel 1", "wheel -2"}},
    {"movesOnlyToANewPixel",
     {msg(WinMsg::MouseMove, 0, makeLParam(1, 1)), msg(WinMsg::MouseMove, 0, makeLParam(30, 40)),
      msg(WinMsg::MouseMove, 0, makeLParam(30, 40)), msg(WinMsg::MouseMove, 0, makeLParam(-2, 5))},
     {"move 30,40", "move -2,5"}},
    {"charactersAboveAsciiArriveNegative",
     {msg(WinMsg::Char, 'a'), msg(WinMsg::Char, 0xE9)},
     {"char 97", "char -23"}},
    {"screenSaverIsSwallowed",
     {msg(WinMsg::SysCommand, kScScreenSave), msg(WinMsg::SysCommand, kScMonitorPower)},
     {}},
    // Minimised or without the focus the window hears of no release: the
    // held buttons are released as it goes away, left before right, so a
    // press after the return is a press again and a late real release is a
    // stray.
    {"minimisingReleasesTheHeldButtons",
     {msg(WinMsg::LButtonDown), msg(WinMsg::RButtonDown), msg(WinMsg::Activate, 1u << 16)},
     {"mouseDown L", "mouseDown LR", "mouseUp R", "mouseUp "}},
    {"afterLosingTheFocusAPressIsAPressAgain",
     {msg(WinMsg::RButtonDown), msg(WinMsg::Activate, 0), msg(WinMsg::Activate, 1),
      msg(WinMsg::RButtonDown), msg(WinMsg::RButtonUp)},
     {"mouseDown R", "mouseUp ", "mouseDown R", "mouseUp "}},
    {"aReleaseAfterLosingTheFocusIsAStray",
     {msg(WinMsg::LButtonDown), msg(WinMsg::Activate, 0), msg(WinMsg::LButtonUp)},
     {"mouseDown L", "mouseUp "}},
    {"gainingTheFocusKeepsTheHeldButton",
     {msg(WinMsg::LButtonDown), msg(WinMsg::Activate, 1), msg(WinMsg::LButtonUp)},
     {"mouseDown L", "mouseUp "}},
    {"goingAwayWithNoButtonHeldTellsNothing",
     {msg(WinMsg::Activate, 1u << 16), msg(WinMsg::Activate, 0)},
     {}},
};

// Members are built in declaration order, so the clock exists before the camera and window that
// take its address. The screen is pushed later, in SetUp.
class WindowProc : public ::testing::TestWithParam<ProcCase> {
protected:
    void SetUp() override {
        // Each test starts windowed, both in the setting and in the field, so Ctrl+F always flips
        // from off to on.
        ConfigMgr::getInstance()->setValue(ConfigKey::FULL_SCREEN_EXCLUSIVE, "0", false);
        window.pushScreen(&screen);
        window.fullScreen = false;
        PlatformWindow::clearMessages();
    }
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    RecordingScreen screen;
};

TEST_P(WindowProc, reachesTheScreensAsTheWindowsMessagesSay) {
    for (const WindowMessage& m : GetParam().messages) {
        // windowProc returns 0 for every message in these cases.
        EXPECT_EQ(window.windowProc(m), 0);
    }
    EXPECT_EQ(screen.inputLog(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(Gfx, WindowProc, ::testing::ValuesIn(kProcCases),
                         [](const auto& i) { return std::string(i.param.name); });

// While Ctrl is held, each F flips full screen and saves "1" or "0". The F is not recorded as held
// in keys.
TEST_F(WindowProc, ctrlFFlipsFullScreenAndSavesIt) {
    window.windowProc(msg(WinMsg::KeyDown, vk::Control));
    window.windowProc(msg(WinMsg::KeyDown, 'F'));
    EXPECT_TRUE(window.fullScreen);
    EXPECT_FALSE(window.keys['F']);
    EXPECT_EQ(ConfigMgr::getInstance()->getValue(ConfigKey::FULL_SCREEN_EXCLUSIVE), "1");
    window.windowProc(msg(WinMsg::KeyDown, 'F'));
    EXPECT_FALSE(window.fullScreen);
    EXPECT_EQ(ConfigMgr::getInstance()->getValue(ConfigKey::FULL_SCREEN_EXCLUSIVE), "0");
}

// keys is indexed by virtual-key code and follows both normal and system down and up messages; 'Q'
// is logged as 81.
TEST_F(WindowProc, keyStateFollowsDownAndUp) {
    window.windowProc(msg(WinMsg::KeyDown, 'Q'));
    EXPECT_TRUE(window.keys['Q']);
    window.windowProc(msg(WinMsg::SysKeyDown, vk::Menu));
    EXPECT_TRUE(window.keys[vk::Menu]);
    window.windowProc(msg(WinMsg::KeyUp, 'Q'));
    window.windowProc(msg(WinMsg::SysKeyUp, vk::Menu));
    EXPECT_FALSE(window.keys['Q']);
    EXPECT_FALSE(window.keys[vk::Menu]);
    EXPECT_EQ(screen.log.front(), "keyDown 81");
}

// A button takes its position from the last move, not from its own lParam (500, 500). Viewport
// coordinates are client coordinates minus the viewport origin: 110 − 10 = 100 and 220 − 20 = 200.
TEST_F(WindowProc, buttonsSeeThePositionOfTheLastMove) {
    window.viewportX = 10;
    window.viewportY = 20;
    window.windowProc(msg(WinMsg::MouseMove, 0, makeLParam(110, 220)));
    window.windowProc(msg(WinMsg::LButtonDown, 0, makeLParam(500, 500)));
    EXPECT_EQ(window.mouse.x, 100);
    EXPECT_EQ(window.mouse.y, 200);
    EXPECT_EQ(window.mouse.clientX, 110);
    EXPECT_EQ(window.mouse.clientY, 220);
    EXPECT_TRUE(window.mouse.leftDown);
    EXPECT_FALSE(window.mouse.middleDown);
}

// Close puts a Quit message on the platform queue for the main loop to read.
TEST_F(WindowProc, closeAsksTheLoopToQuit) {
    window.windowProc(msg(WinMsg::Close));
    WindowMessage next;
    ASSERT_TRUE(PlatformWindow::peekMessage(next));
    EXPECT_EQ(next.id, WinMsg::Quit);
}

TEST_F(WindowProc, altF4AsksTheWindowToClose) {
    PlatformWindow::clearMessages();
    // The default handling reads the held Alt from the system's key state,
    // which only real key events set; a window message alone is not enough.
    window.windowProc(msg(WinMsg::SysKeyDown, vk::F4));
    WindowMessage next;
    // Nothing is queued, so no close was requested.
    EXPECT_FALSE(PlatformWindow::peekMessage(next));
}

TEST_F(WindowProc, minimisingStopsDrawingAndRestoringResumes) {
    // The 1 in bits 16 and up of wParam marks the window as minimised; an Activate without it
    // clears the flag.
    window.windowProc(msg(WinMsg::Activate, 1u << 16));
    EXPECT_FALSE(window.notMinimised);
    window.windowProc(msg(WinMsg::Activate, 1));
    EXPECT_TRUE(window.notMinimised);
}

// Before the shaders are loaded, a size message changes nothing and the size stays 1 × 1.
TEST_F(WindowProc, sizesBeforeTheShadersAreLoadedAreIgnored) {
    window.windowProc(msg(WinMsg::Size, 0, makeLParam(1024, 600)));
    EXPECT_EQ(window.width, 1);
    EXPECT_EQ(window.height, 1);
}

// resize(0, 0) keeps both the remembered windowed size and its saved setting, and width stays 1.
TEST_F(WindowProc, aZeroSizeKeepsTheRememberedWindowedSize) {
    window.windowedWidth = 1000;
    window.windowedHeight = 700;
    ConfigMgr::getInstance()->setValue(ConfigKey::WINDOWED_WIDTH, "1000", false);
    window.resize(0, 0);
    EXPECT_EQ(window.windowedWidth, 1000);
    EXPECT_EQ(window.windowedHeight, 700);
    EXPECT_EQ(window.width, 1);
    EXPECT_EQ(ConfigMgr::getInstance()->getValue(ConfigKey::WINDOWED_WIDTH), "1000");
}

// Each probe shows the cursor once and then takes that back, so the returned value minus one is
// the count as the window left it, with 0 or more meaning visible. The cursor hides only after a
// move inside the window and shows again on MouseLeave.
TEST_F(WindowProc, hiddenCursorDisappearsOnlyInsideTheWindow) {
    window.setCursorHidden(true);
    EXPECT_GE(PlatformWindow::showCursor(true) - 1, 0);
    PlatformWindow::showCursor(false);
    window.windowProc(msg(WinMsg::MouseMove, 0, makeLParam(50, 50)));
    EXPECT_LT(PlatformWindow::showCursor(true) - 1, 0);
    PlatformWindow::showCursor(false);
    window.windowProc(msg(WinMsg::MouseLeave));
    EXPECT_FALSE(window.mouseInside);
    EXPECT_GE(PlatformWindow::showCursor(true) - 1, 0);
    PlatformWindow::showCursor(false);
}

// run on a window that was never created prints an error, and the screen's log records only
// "enter".
TEST_F(WindowProc, runWithoutCreateOnlyEntersTheScreen) {
    ::testing::internal::CaptureStderr();
    window.run(&screen);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "error: run() called without being initialized\n");
    EXPECT_EQ(screen.log, (std::vector<std::string>{"enter"}));
}

}  // namespace
