#include "platform/window/platform_window.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <deque>
#include <iostream>

#include "platform/window/event_translator.h"
#include "platform/window/virtual_keys.h"

namespace {

// The process-wide message queue and its translator: the system delivers
// input for the whole process, as one thread's message queue does.
std::deque<WindowMessage>& queue() {
    static std::deque<WindowMessage> q;
    return q;
}

EventTranslator& translator() {
    static EventTranslator t;
    return t;
}

int cursorCount = 0;
uint32_t openWindowId = 0;
int sampleLimit = -1;

void pumpSystemEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        translator().translate(event, queue());
    }
}

// An X server refuses connections for a moment while it resets after its
// last client left (Xvfb does, between test programs): the display is
// tried this many times, this far apart, before the window fails.
constexpr int kDisplayTries = 30;
constexpr uint32_t kDisplayRetryMs = 100;

bool videoReady() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return true;
    }
    // Only X11: when the display cannot be opened SDL would go on to its
    // other drivers (Wayland, KMSDRM, then an EGL one that needs no display
    // at all), whose contexts GLEW cannot load through GLX. SDL_VIDEODRIVER
    // in the environment still overrides this.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    for (int tries = 1; SDL_InitSubSystem(SDL_INIT_VIDEO) != 0; ++tries) {
        if (tries == kDisplayTries) {
            return false;
        }
        SDL_Delay(kDisplayRetryMs);
    }
    return true;
}

}  // namespace

PlatformWindow::~PlatformWindow() { close(); }

PlatformWindow::OpenResult PlatformWindow::open(const std::string& title, int clientWidth,
                                                int clientHeight, int colorBits, bool fullScreen) {
    close();
    if (!videoReady()) {
        std::cerr << "SDL video: " << SDL_GetError() << std::endl;
        return OpenResult::WindowFailed;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // The requested depth is a floor; the window gets at least 8 bits per
    // channel, as the scene it shows has.
    SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, std::max(colorBits, 24));
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The window itself is never multisampled: the scene is drawn off screen
    // and only copied into it.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);

    int w = std::max(clientWidth, kMinClientWidth);
    int h = std::max(clientHeight, kMinClientHeight);
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (fullScreen) {
        flags |= SDL_WINDOW_BORDERLESS;
        int dw = 0;
        int dh = 0;
        desktopSize(dw, dh);
        if (dw > 0 && dh > 0) {
            w = dw;
            h = dh;
        }
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    window = SDL_CreateWindow(title.c_str(), 0, 0, w, h, flags);
    if (window == nullptr) {
        return OpenResult::WindowFailed;
    }
    SDL_SetWindowMinimumSize(window, kMinClientWidth, kMinClientHeight);
    openWindowId = SDL_GetWindowID(window);
    context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
        return OpenResult::ContextFailed;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        close();
        return OpenResult::ActivateFailed;
    }
    return OpenResult::Ok;
}

void PlatformWindow::close() {
    if (context != nullptr) {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
        openWindowId = 0;
    }
}

uint32_t platformWindowId() { return openWindowId; }

int PlatformWindow::loadGlFunctions() {
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    // Loading on a core context trips one harmless enum error; drop it so
    // the first frame starts clean.
    while (glGetError() != GL_NO_ERROR) {
    }
    return result == GLEW_OK ? 0 : static_cast<int>(result);
}

bool PlatformWindow::setSwapInterval(int interval) {
    if (SDL_GL_SetSwapInterval(interval) == 0) {
        return true;
    }
    // Without a swap-control extension (as under Xvfb) buffers are swapped
    // at once: an interval of 0 is what the context already does.
    return SDL_GL_GetSwapInterval() == interval;
}

int PlatformWindow::maxSceneSamples() const {
    GLint colour = 0;
    GLint depth = 0;
    GLint integer = 0;
    GLint renderbuffer = 0;
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &colour);
    glGetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &depth);
    glGetIntegerv(GL_MAX_INTEGER_SAMPLES, &integer);
    glGetIntegerv(GL_MAX_SAMPLES, &renderbuffer);
    int samples = std::min({colour, depth, integer, renderbuffer});
    if (sampleLimit >= 0) {
        samples = std::min(samples, sampleLimit);
    }
    return std::max(samples, 0);
}

void PlatformWindow::setSampleLimitForTests(int limit) { sampleLimit = limit; }

void PlatformWindow::swapBuffers() {
    if (window != nullptr) {
        SDL_GL_SwapWindow(window);
    }
}

void PlatformWindow::show() {
    if (window != nullptr) {
        SDL_ShowWindow(window);
    }
}

void PlatformWindow::raise() {
    if (window != nullptr) {
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
    }
}

bool PlatformWindow::isActive() const {
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool PlatformWindow::isMinimised() const {
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

void PlatformWindow::clientSize(int& width, int& height) const {
    width = 0;
    height = 0;
    if (window != nullptr) {
        SDL_GetWindowSize(window, &width, &height);
    }
}

void PlatformWindow::setWindowedMode(int clientWidth, int clientHeight) {
    if (window == nullptr) {
        return;
    }
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowResizable(window, SDL_TRUE);
    SDL_SetWindowPosition(window, 0, 0);
    SDL_SetWindowSize(window, std::max(clientWidth, kMinClientWidth),
                      std::max(clientHeight, kMinClientHeight));
    SDL_ShowWindow(window);
}

void PlatformWindow::setFullScreenMode() {
    if (window == nullptr) {
        return;
    }
    int dw = 0;
    int dh = 0;
    desktopSize(dw, dh);
    SDL_SetWindowResizable(window, SDL_FALSE);
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, 0, 0);
    if (dw > 0 && dh > 0) {
        SDL_SetWindowSize(window, dw, dh);
    }
    SDL_ShowWindow(window);
}

void PlatformWindow::desktopSize(int& width, int& height) const {
    width = 0;
    height = 0;
    const int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    }
}

void PlatformWindow::warpCursor(int clientX, int clientY) {
    if (window != nullptr) {
        SDL_WarpMouseInWindow(window, clientX, clientY);
    }
}

bool PlatformWindow::peekMessage(WindowMessage& msg) {
    if (queue().empty() && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        pumpSystemEvents();
    }
    if (queue().empty()) {
        return false;
    }
    msg = queue().front();
    queue().pop_front();
    return true;
}

void PlatformWindow::waitMessage(int timeoutMs) {
    if (!queue().empty() || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeoutMs) != 0) {
        translator().translate(event, queue());
    }
}

void PlatformWindow::postQuitMessage() {
    WindowMessage m;
    m.id = WinMsg::Quit;
    queue().push_back(m);
}

void PlatformWindow::postMessage(const WindowMessage& msg) { queue().push_back(msg); }

void PlatformWindow::clearMessages() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        pumpSystemEvents();
    }
    queue().clear();
}

void PlatformWindow::defaultProc(const WindowMessage& msg) {
    if (msg.id == WinMsg::SysKeyDown && msg.wParam == vk::F4 && translator().keyHeld(vk::Menu)) {
        WindowMessage close;
        close.id = WinMsg::Close;
        queue().push_back(close);
    }
}

int PlatformWindow::showCursor(bool show) {
    cursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_ShowCursor(cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
    return cursorCount;
}

bool PlatformWindow::keyHeld(uint32_t virtualKey) { return translator().keyHeld(virtualKey); }

void showMessageBox(const std::string& title, const std::string& text) {
    std::cerr << title << ": " << text << std::endl;
}
