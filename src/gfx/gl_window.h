#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/vec3d.h"
#include "gfx/camera.h"
#include "gfx/input_listener.h"
#include "gfx/main_thread_mailbox.h"
#include "platform/window/window_message.h"

class ControlledTimer;
class FreeTextGfx;
class InputListener;
class PlatformWindow;
class ScreenBase;
class ShaderMgr;

// STEAM_ENABLED is on; read from the configuration at every call.
[[nodiscard]] bool steamEnabled();

// The application window: the one system window with its OpenGL 4.5 core
// context, the off-screen scene (multisample colour, depth and R32UI object
// ids), resolve and shadow framebuffers, the input list of screens, the
// current and pending screen, and the run loop that draws every frame.
// Everything runs on the main thread (the one that creates the window)
// except stores into pendingScreen and posts to the mailbox.
class GlWindow {
public:
    // No GL call; reads CLIENT_DEBUG_OVERLAY; creates the shader manager.
    GlWindow(Camera* camera, ControlledTimer* clock);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Creates the window (client area width x height, at least 800 x 450),
    // its context and the GL objects; false after a message box on failure.
    bool create(const std::string& title, int width, int height, int bits);
    // The current screen leaves and Steam shuts down, once; inside run the
    // loop then ends at its next drawing pass, outside it the window is torn
    // down at once.
    void quit();
    void pushScreen(InputListener* screen);
    void removeScreen(InputListener* screen);
    // Runs once when the window is torn down, while its GL context is still
    // current: the owner gives back the GL objects it made.
    std::function<void()> beforeTeardown;
    void setCursorHidden(bool hidden);
    void setShadowsEnabled(bool on) { shadowsEnabled = on; }
    void setClearColor(const Vec3d& colour);
    // New client size; a 0 x 0 size (minimised) changes nothing.
    void resize(int w, int h);
    void setMultisample(bool on);
    // x, y in viewport pixels.
    void warpCursor(int x, int y);
    void setQuadSize();
    bool registerClass();
    bool destroyWindow();
    bool chooseMultisampleFormat();
    bool createGlWindow(const std::string& title, int w, int h, int bits);
    bool initGl();
    void killGlWindow();

    // The window procedure: one message into input records and screen calls.
    int64_t windowProc(const WindowMessage& msg);

    // Makes the screen current and runs until the program ends; then tears
    // the window down.
    void run(ScreenBase* firstScreen);
    // One frame without clock tick, update and shadow pass.
    void renderFrame();
    // Clears and binds the shadow map; draws the screen into it from
    // LightMgr::sunLight when a sun is set and shadows are on.
    void shadowPass();
    void beginScene();
    void pickAndResolve();
    void presentScene();
    void drawDebugOverlay();
    // Sets up debugText (needs the context).
    void initDebugText();

    // The platform window; null until create.
    std::unique_ptr<PlatformWindow> platformWindow;
    // False while the window is minimised: the loop then draws nothing but
    // still steps the screens a short tick apart (workers' jobs, a pending
    // switch, the update), so an update that finds it false is followed by
    // no draw.
    bool notMinimised = true;
    bool running = false;
    bool quitRequested = false;
    bool created = false;
    bool debugOverlay = false;
    bool showMousePct = false;
    bool hasFocus = false;
    bool mouseInside = false;
    bool cursorVisible = true;
    std::vector<InputListener*> inputScreens;
    bool msFormatFound = false;
    bool multisample = true;
    int sampleCount = 0;
    bool shadowsEnabled = true;
    Camera* camera;
    Camera sunCamera;
    ShaderMgr* shaderMgr;
    double frameRate = 1.0;
    std::unique_ptr<FreeTextGfx> debugText;
    bool fullScreen = true;
    int width = 1;
    int height = 1;
    int windowedWidth = 800;
    int windowedHeight = 450;
    int viewportX = 0;
    int viewportY = 0;
    int objIdSamplerLoc = 0;
    uint32_t pickedObjId = 0;
    uint32_t centerObjId = 0;
    uint32_t quadVao = 0;
    uint32_t quadVbo = 0;
    uint32_t sceneFbo = 0;
    uint32_t resolveFbo = 0;
    uint32_t sceneColorRb = 0;
    uint32_t sceneDepthRb = 0;
    uint32_t sceneObjIdTex = 0;
    uint32_t resolveColorRb = 0;
    uint32_t objIdRb = 0;
    uint32_t shadowFbo = 0;
    uint32_t shadowMap = 0;
    // The shadow map may hold depths (of a pass that drew, or whatever a new
    // texture holds): the next shadow pass clears it first.
    bool shadowMapHoldsDepths = true;
    // Single-sample depth the picking read-back resolves the scene depth
    // into, at the pointer's pixel (the blit resolves multisample depth only
    // between identical rectangles).
    uint32_t pickDepthFbo = 0;
    uint32_t pickDepthRb = 0;
    // GL_DEPTH_COMPONENT24, for the scene depth and its read-back copy alike.
    static constexpr uint32_t kSceneDepthFormat = 0x81A6;
    MouseState mouse;
    KeyState keys;
    Vec3d clearColor;
    ControlledTimer* clock;
    double lastPickTime = 0.0;
    double pickInterval = 0.1;
    ScreenBase* currentScreen = nullptr;
    // Written by screens and worker threads; taken whole by the loop.
    std::atomic<ScreenBase*> pendingScreen{nullptr};
    // Workers' changes of screens and widgets, run by the loop at the start
    // of each drawing pass and of each tick while minimised; what is left at
    // teardown is dropped.
    MainThreadMailbox mailbox;

private:
    // The part of a pass that does not draw, the same whether the window is
    // shown or minimised: workers' jobs, then a pending screen's switch,
    // then the frame clock's tick and the current screen's update.
    void stepScreens();
    void dispatchToScreens(const auto& call);
    // Each mouse button held counts as let go, and the screens are told as
    // of a real release.
    void releaseMouseButtons();
    void toggleFullScreen();
    // onLeave and Steam shutdown of quit have run for this quit.
    bool leaveDone = false;
    // Last viewport position handed to mouseMove.
    int lastMoveX = 1;
    int lastMoveY = 1;
    // Quad attribute location in SHADER_REMOVE_MSAA.
    int quadAttribLoc = -1;
};

// The window windowProc works on; set by create.
extern GlWindow* currentWindow;
