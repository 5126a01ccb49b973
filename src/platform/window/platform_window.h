#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window_message.h"

struct SDL_Window;

// The application's one top-level window with its OpenGL 4.5 core context,
// over SDL2 video (GLX on X11). Every call runs on the main thread, which
// owns the context. Window messages come from the process-wide queue below.
class PlatformWindow {
public:
    // What went wrong in open(); the caller shows its own message.
    enum class OpenResult { Ok, WindowFailed, ContextFailed, ActivateFailed };

    // Smallest client area the window accepts, in pixels.
    static constexpr int kMinClientWidth = 800;
    static constexpr int kMinClientHeight = 450;

    PlatformWindow() = default;
    ~PlatformWindow();
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;

    // Creates the window at screen position (0, 0) with a client area of at
    // least the given size (never below the minimum), borderless at desktop
    // size when fullScreen, and an OpenGL 4.5 core context made current.
    // colorBits is the requested colour depth. The window starts hidden.
    [[nodiscard]] OpenResult open(const std::string& title, int clientWidth, int clientHeight,
                                  int colorBits, bool fullScreen);
    // Releases context and window; quiet. Safe to call twice.
    void close();
    [[nodiscard]] bool isOpen() const { return window != nullptr; }

    // Loads the GL entry points (GLEW, core profile); 0 on success, else
    // GLEW's error code.
    [[nodiscard]] int loadGlFunctions();
    // Swap interval of the context; false when the driver refuses it.
    bool setSwapInterval(int interval);
    // Largest sample count usable for the scene's colour, depth and integer
    // attachments (0 when multisampling is unavailable); needs the context.
    [[nodiscard]] int maxSceneSamples() const;
    // Tests cap the sample count the search may find (-1: no cap).
    static void setSampleLimitForTests(int limit);

    void swapBuffers();
    void show();
    // Brings the window to the front and gives it the keyboard focus.
    void raise();
    // The window has the keyboard focus.
    [[nodiscard]] bool isActive() const;
    [[nodiscard]] bool isMinimised() const;
    void clientSize(int& width, int& height) const;
    // Bordered, resizable window at (0, 0) with the given client size.
    void setWindowedMode(int clientWidth, int clientHeight);
    // Borderless window at (0, 0) covering the desktop.
    void setFullScreenMode();
    // Size of the desktop the window is on.
    void desktopSize(int& width, int& height) const;
    // Puts the pointer at a client-area position.
    void warpCursor(int clientX, int clientY);

    // Takes the next waiting message (after pumping system events); false
    // when none is waiting.
    static bool peekMessage(WindowMessage& msg);
    // Blocks until a system event or queued message is there (or timeoutMs
    // passes); used instead of spinning while nothing is drawn.
    static void waitMessage(int timeoutMs);
    // Queues WinMsg::Quit.
    static void postQuitMessage();
    // Queues a message as if the system had sent it (tests, and the default
    // handling below).
    static void postMessage(const WindowMessage& msg);
    // Drops every waiting message.
    static void clearMessages();
    // The system's handling of a message the window procedure does not
    // handle: Alt+F4 asks the window to close; everything else is ignored.
    static void defaultProc(const WindowMessage& msg);

    // The cursor display counter: show adds one, hide takes one; the cursor
    // is visible while the counter is zero or more. Returns the new count.
    static int showCursor(bool show);
    // Whether a key is held as far as the processed messages tell (the
    // modifiers Ctrl, Shift and Alt by their generic codes).
    [[nodiscard]] static bool keyHeld(uint32_t virtualKey);

private:
    SDL_Window* window = nullptr;
    void* context = nullptr;
};

// Shows a message box: its title and text as one line on standard error
// ("title: text"); never blocks.
void showMessageBox(const std::string& title, const std::string& text);
