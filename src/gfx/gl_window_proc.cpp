/*
 * Turns each platform window message into updates of the window's key table and mouse state, then
 * hands the event to every screen in inputScreens in list order. Resizes, activation changes,
 * closing and the Ctrl+F full-screen toggle are handled here as well, and unhandled messages go to
 * the platform's default processing. Mouse coordinates are kept both in client pixels and relative
 * to the viewport origin, and the cursor's visibility and the modifier keys are resynchronised
 * each time the pointer enters the window.
 */
#include <string>

#include "core/config_mgr.h"
#include "gfx/gl_window.h"
#include "gfx/shader_mgr.h"
#include "platform/window/platform_window.h"
#include "platform/window/virtual_keys.h"

void GlWindow::dispatchToScreens(const auto& call) {
    // By index: a screen may change the list while it handles the event.
    for (size_t i = 0; i < inputScreens.size(); ++i) {
        call(inputScreens[i]);
    }
}

void GlWindow::releaseMouseButtons() {
    // Left first, then right, each as its own release: a screen sees the
    // state after each one, as it would after two real releases.
    if (mouse.leftDown) {
        // Each flag is cleared before its dispatch, so a screen reading the state during the first
        // mouseUp already sees the left button released.
        mouse.leftDown = false;
        dispatchToScreens([&](InputListener* s) { s->mouseUp(mouse); });
    }
    if (mouse.rightDown) {
        mouse.rightDown = false;
        dispatchToScreens([&](InputListener* s) { s->mouseUp(mouse); });
    }
}

void GlWindow::toggleFullScreen() {
    if (fullScreen) {
        // Back to the remembered client size (the border is not taken from it).
        fullScreen = false;
        if (platformWindow) {
            // Leaving full screen also rewrites FULL_SCREEN_EXCLUSIVE below, so the new mode is
            // stored in the configuration on every toggle.
            platformWindow->setWindowedMode(windowedWidth, windowedHeight);
        }
    } else {
        fullScreen = true;
        if (platformWindow) {
            platformWindow->setFullScreenMode();
        }
    }
    ConfigMgr::getInstance()->setValue(ConfigKey::FULL_SCREEN_EXCLUSIVE, fullScreen ? "1" : "0",
                                       true);
}

int64_t GlWindow::windowProc(const WindowMessage& msg) {
    // The low byte of wParam indexes the key table: a wParam of 0x146 gives 0x46, which is 'F'.
    const uint32_t code = static_cast<uint32_t>(msg.wParam & 0xFF);
    switch (msg.id) {
        case WinMsg::Size:
            // Size messages that arrive before the shaders are loaded are dropped rather than
            // resizing.
            if (shaderMgr->shadersLoaded) {
                resize(loWord(static_cast<uint64_t>(msg.lParam)),
                       hiWord(static_cast<uint64_t>(msg.lParam)));
            }
            return 0;
        case WinMsg::Activate:
            // A non-zero high word marks the window as minimised; a zero low word, tested below,
            // means the window lost activation.
            notMinimised = hiWord(msg.wParam) == 0;
            // Minimised or another window has the input: a button let go
            // from now on would not be reported here, and a screen acting on
            // a held button (the game screen choosing its target) would go
            // on acting on it. So a held button counts as let go now.
            if (!notMinimised || loWord(msg.wParam) == 0) {
                releaseMouseButtons();
            }
            return 0;
        case WinMsg::Close:
            // Closing does not tear anything down here; it only posts a quit message for the
            // message loop.
            PlatformWindow::postQuitMessage();
            return 0;
        case WinMsg::KeyDown:
            // Ctrl+F without Alt is consumed: the F press is neither stored in keys nor passed to
            // any screen.
            if (code == 'F' && keys[vk::Control] && !keys[vk::Menu]) {
                toggleFullScreen();
                return 0;
            }
            // The key table is updated before dispatch, so every screen already sees the pressed
            // key as held.
            keys[code] = true;
            dispatchToScreens([&](InputListener* s) { s->keyDown(code, keys); });
            return 0;
        case WinMsg::KeyUp:
            keys[code] = false;
            dispatchToScreens([&](InputListener* s) { s->keyUp(code, keys); });
            return 0;
        case WinMsg::Char: {
            const char c = static_cast<char>(msg.wParam & 0xFF);
            dispatchToScreens([&](InputListener* s) { s->charTyped(c, keys); });
            return 0;
        }
        case WinMsg::SysKeyDown:
            // Alt, F10 and the digits pressed as system keys reach the screens and skip default
            // processing; every other system key is still recorded in keys but then handled by
            // default.
            keys[code] = true;
            if (code == vk::Menu || code == vk::F10 || (code >= '0' && code <= '9')) {
                dispatchToScreens([&](InputListener* s) { s->keyDown(code, keys); });
                return 0;
            }
            PlatformWindow::defaultProc(msg);
            return 0;
        case WinMsg::SysKeyUp:
            keys[code] = false;
            // Only F10 and Alt releases reach the screens; a digit released here goes to default
            // processing, though its key entry is still cleared.
            if (code == vk::F10 || code == vk::Menu) {
                dispatchToScreens([&](InputListener* s) { s->keyUp(code, keys); });
                return 0;
            }
            PlatformWindow::defaultProc(msg);
            return 0;
        case WinMsg::SysCommand:
            // Screen-saver and monitor power-off commands are swallowed by returning without
            // default processing.
            if (msg.wParam == kScScreenSave || msg.wParam == kScMonitorPower) {
                return 0;
            }
            PlatformWindow::defaultProc(msg);
            return 0;
        case WinMsg::MouseMove: {
            mouse.clientX = signedLoWord(msg.lParam);
            mouse.clientY = signedHiWord(msg.lParam);
            // Viewport-relative position: client (130, 90) with the viewport at (50, 30) gives
            // (80, 60).
            mouse.x = mouse.clientX - viewportX;
            mouse.y = mouse.clientY - viewportY;
            // mouseMove fires only when the viewport position changed; since lastMove starts at
            // (1, 1), a first message at exactly (1, 1) is not reported.
            if (mouse.x != lastMoveX || mouse.y != lastMoveY) {
                dispatchToScreens([&](InputListener* s) { s->mouseMove(mouse); });
                lastMoveX = mouse.x;
                lastMoveY = mouse.y;
            }
            if (!mouseInside) {
                // Modifiers may have been pressed or released while the pointer was elsewhere, so
                // on entry their state is read from the live keyboard.
                keys[vk::Control] = PlatformWindow::keyHeld(vk::Control);
                keys[vk::Shift] = PlatformWindow::keyHeld(vk::Shift);
                keys[vk::Menu] = PlatformWindow::keyHeld(vk::Menu);
                if (!cursorVisible) {
                    // Hiding is repeated until the returned count drops below zero, so the cursor
                    // is hidden however many times it was shown before.
                    while (PlatformWindow::showCursor(false) >= 0) {
                    }
                }
                mouseInside = true;
            }
            return 0;
        }
        case WinMsg::LButtonDown:
            // A second down without an up in between is reported only once.
            if (!mouse.leftDown) {
                mouse.leftDown = true;
                dispatchToScreens([&](InputListener* s) { s->mouseDown(mouse); });
            }
            return 0;
        case WinMsg::LButtonUp:
            if (mouse.leftDown) {
                mouse.leftDown = false;
                dispatchToScreens([&](InputListener* s) { s->mouseUp(mouse); });
            }
            return 0;
        case WinMsg::LButtonDblClk:
            // A double click clears the left button without sending a mouseUp; screens get only
            // doubleClick.
            mouse.leftDown = false;
            dispatchToScreens([&](InputListener* s) { s->doubleClick(mouse); });
            return 0;
        case WinMsg::RButtonDown:
            if (!mouse.rightDown) {
                mouse.rightDown = true;
                dispatchToScreens([&](InputListener* s) { s->mouseDown(mouse); });
            }
            return 0;
        case WinMsg::RButtonUp:
            if (mouse.rightDown) {
                mouse.rightDown = false;
                dispatchToScreens([&](InputListener* s) { s->mouseUp(mouse); });
            }
            return 0;
        case WinMsg::MouseWheel: {
            // The signed high word counts 120 per notch and the division truncates: 240 gives 2,
            // -120 gives -1, and 60 gives 0, which sends nothing.
            const int notches = static_cast<int16_t>(hiWord(msg.wParam)) / 120;
            if (notches != 0) {
                dispatchToScreens([&](InputListener* s) { s->mouseWheel(mouse, notches); });
            }
            return 0;
        }
        case WinMsg::MouseLeave:
            mouseInside = false;
            // The opposite of the hiding loop: showing repeats until the count is zero or more.
            while (PlatformWindow::showCursor(true) < 0) {
            }
            return 0;
        default:
            PlatformWindow::defaultProc(msg);
            return 0;
    }
}
