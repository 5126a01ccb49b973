/*
 * Opens the platform window and GL context, then builds the off-screen targets the scene is drawn
 * into. These are a scene framebuffer with colour, depth and object-id attachments (multisampled
 * when a format was found), a single-sample resolve framebuffer, a depth read-back framebuffer and
 * a shadow-map framebuffer. create runs registerClass and then createGlWindow, which opens the
 * window, loads GL, picks a sample count, calls initGl and then resize. initGl only makes the
 * names that resize gives storage, and resize rebuilds all of them at each size change. quit and
 * killGlWindow tear down, deleting GL objects only while the window is open.
 */
#include "gfx/gl_window.h"

#include <GL/glew.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "core/config_mgr.h"
#include "core/main_thread.h"
#include "core/timer.h"
#include "gfx/screen.h"
#include "gfx/shader_mgr.h"
#include "platform/steam/steam_api.h"
#include "platform/window/platform_window.h"

// Points at the GlWindow whose create ran last.
GlWindow* currentWindow = nullptr;

namespace {

void reportIncomplete(const char* what) {
    // Checks whatever is bound to GL_FRAMEBUFFER, so callers bind first; it prints the status
    // number and returns nothing.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        std::cerr << what << static_cast<unsigned>(status) << std::endl;
    }
}

}  // namespace

// The flag is read on each call, so a config change shows up on the next call.
bool steamEnabled() { return ConfigMgr::getInstance()->getFlag(ConfigKey::STEAM_ENABLED); }

bool GlWindow::create(const std::string& title, int w, int h, int bits) {
    // Set before any step that can fail, so it keeps pointing here even when create returns false.
    currentWindow = this;
    main_thread::mark();
    ConfigMgr* config = ConfigMgr::getInstance();
    // Read before createGlWindow, since opening the window and resize both depend on it.
    fullScreen = config->getFlag(ConfigKey::FULL_SCREEN_EXCLUSIVE);
    windowedWidth = w;
    windowedHeight = h;
    if (!registerClass()) {
        showMessageBox("ERROR", "Failed to register the window class");
        std::cerr << "Failed to registerWindowClass" << std::endl;
        return false;
    }
    if (!createGlWindow(title, w, h, bits)) {
        std::cerr << "Failed to create GL window" << std::endl;
        return false;
    }
    initDebugText();
    sunCamera.fovDeg = static_cast<double>(config->getFloat(ConfigKey::SUN_SHADOW_FOV));
    // The sun camera's viewport is fixed at 2000 x 2000, apart from the SHADOW_MAP sizes that
    // initGl gives the shadow texture.
    sunCamera.setViewport(2000, 2000);
    shadowsEnabled = config->getFlag(ConfigKey::SHADOWS_ENABLED);
    // Set only after every step above has succeeded.
    created = true;
    return true;
}

// The system keeps no window classes here: nothing to register.
bool GlWindow::registerClass() { return true; }

// Returns true even when there is no window to close.
bool GlWindow::destroyWindow() {
    if (platformWindow) {
        platformWindow->close();
    }
    return true;
}

bool GlWindow::chooseMultisampleFormat() {
    // Prefers 4 samples, then 2; for example, a context offering 8 gets 4, and one offering 3 gets
    // 2.
    const int samples = platformWindow ? platformWindow->maxSceneSamples() : 0;
    if (samples >= 4) {
        sampleCount = 4;
    } else if (samples >= 2) {
        sampleCount = 2;
    } else {
        sampleCount = 0;
        // With sampleCount 0, setMultisample can never turn multisampling on.
        msFormatFound = false;
        return false;
    }
    msFormatFound = true;
    return true;
}

bool GlWindow::createGlWindow(const std::string& title, int w, int h, int bits) {
    platformWindow = std::make_unique<PlatformWindow>();
    const PlatformWindow::OpenResult result = platformWindow->open(title, w, h, bits, fullScreen);
    switch (result) {
        case PlatformWindow::OpenResult::Ok:
            break;
        case PlatformWindow::OpenResult::WindowFailed:
            showMessageBox("ERROR", "Window creation error");
            // Nothing is open yet, so the window object is just dropped; later failures go through
            // killGlWindow, which also closes the window.
            platformWindow.reset();
            return false;
        case PlatformWindow::OpenResult::ContextFailed:
            killGlWindow();
            showMessageBox("ERROR", "Cannot create a GL rendering context");
            return false;
        case PlatformWindow::OpenResult::ActivateFailed:
            killGlWindow();
            showMessageBox("ERROR", "Cannot activate the GL rendering context");
            return false;
    }
    // A non-zero result is the failure code, which is printed below.
    const int glew = platformWindow->loadGlFunctions();
    if (glew != 0) {
        // GLEW loads through GLX: a context it cannot load from is one on no
        // display (an off-screen video driver), never seen by the user.
        // No GL object exists yet, and GL entry points may be missing.
        std::cerr << "Error: glewInit failed: " << glew << std::endl;
        platformWindow.reset();
        return false;
    }
    // The scene is drawn off screen: the search asks what the context can
    // give the scene's attachments, 4 samples, else 2.
    if (!chooseMultisampleFormat()) {
        std::cerr << "Unable to find pixel format for multi samples" << std::endl;
        // With multisample false, resize gives every scene attachment single-sample storage.
        multisample = false;
    }
    platformWindow->show();
    platformWindow->raise();
    if (!initGl()) {
        killGlWindow();
        showMessageBox("ERROR", "Initialization failed");
        return false;
    }
    // The client area can differ from the request; a non-positive report falls back to the
    // requested size.
    int cw = 0;
    int ch = 0;
    platformWindow->clientSize(cw, ch);
    resize(cw > 0 ? cw : w, ch > 0 ? ch : h);
    return true;
}

bool GlWindow::initGl() {
    // Uses the stored clearColor, so a colour set before the context existed carries over.
    glClearColor(static_cast<float>(clearColor.x), static_cast<float>(clearColor.y),
                 static_cast<float>(clearColor.z), 1.0f);
    glClearDepth(1.0);
    shaderMgr->pushDepthTest(true);
    glEnable(GL_MULTISAMPLE);
    glDisable(GL_DITHER);
    glDepthFunc(GL_LEQUAL);
    // A failure to turn off vsync is only reported; creation goes on.
    if (!platformWindow->setSwapInterval(0)) {
        const char* text = "Disable vsync failed, WGL_EXT_swap_control not supported";
        showMessageBox("ERROR", text);
        std::cerr << text << std::endl;
    }
    // Shaders must be loaded before the quad setup below looks up SHADER_REMOVE_MSAA's locations.
    shaderMgr->loadShaders();

    // Only names here; resize attaches storage of the window's size.
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glGenRenderbuffers(1, &sceneColorRb);
    glGenRenderbuffers(1, &sceneDepthRb);
    glGenTextures(1, &sceneObjIdTex);
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glGenRenderbuffers(1, &resolveColorRb);
    glGenRenderbuffers(1, &objIdRb);
    glGenFramebuffers(1, &pickDepthFbo);
    glGenRenderbuffers(1, &pickDepthRb);

    ConfigMgr* config = ConfigMgr::getInstance();
    const GLsizei sw = static_cast<GLsizei>(config->getUnsigned(ConfigKey::SHADOW_MAP_WIDTH));
    const GLsizei sh = static_cast<GLsizei>(config->getUnsigned(ConfigKey::SHADOW_MAP_HEIGHT));
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glGenTextures(1, &shadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    // Null data gives storage only; the shadow pass fills it by rendering to shadowFbo.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, sw, sh, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowMap, 0);
    // The shadow pass writes depth only, so no colour buffer is drawn.
    glDrawBuffer(GL_NONE);
    reportIncomplete("shadow framebuffer creation failed with status: ");
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    objIdSamplerLoc = shaderMgr->getUniformLocation(SHADER_REMOVE_MSAA, "u_textureSampler");

    // The current shader is restored at the end, so initGl leaves it unchanged.
    const int saved = shaderMgr->currentShader();
    shaderMgr->useShader(SHADER_REMOVE_MSAA);
    glGenVertexArrays(1, &quadVao);
    glBindVertexArray(quadVao);
    glGenBuffers(1, &quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    // 8 floats are 4 corners of 2 coordinates each; setQuadSize fills them.
    glBufferData(GL_ARRAY_BUFFER, 8 * sizeof(float), nullptr, GL_STATIC_DRAW);
    quadAttribLoc = glGetAttribLocation(shaderMgr->getProgram(SHADER_REMOVE_MSAA), "InTexCoord");
    // A location of -1 means the shader has no such input, so no array is set up.
    if (quadAttribLoc >= 0) {
        glVertexAttribPointer(static_cast<GLuint>(quadAttribLoc), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(static_cast<GLuint>(quadAttribLoc));
    }
    glBindVertexArray(0);
    shaderMgr->useShader(saved);
    return true;
}

void GlWindow::setQuadSize() {
    // Corners in pixels, counter-clockwise; for example, 800 x 600 gives (0,0), (800,0),
    // (800,600), (0,600).
    const float quad[8] = {0.0f, 0.0f, static_cast<float>(width), 0.0f, static_cast<float>(width),
                           static_cast<float>(height), 0.0f, static_cast<float>(height)};
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlWindow::resize(int w, int h) {
    // Minimising reports a 0 x 0 client area: keep the remembered size, the
    // saved configuration and the framebuffers for the restore.
    if (w <= 0 || h <= 0) {
        return;
    }
    // Kept in full screen too; only the windowed size and saved config are skipped there.
    width = w;
    height = h;
    if (!fullScreen) {
        // The saved windowed size is clamped to the platform minimum, so it can be larger than
        // width or height.
        windowedWidth = std::max(w, PlatformWindow::kMinClientWidth);
        windowedHeight = std::max(h, PlatformWindow::kMinClientHeight);
        ConfigMgr* config = ConfigMgr::getInstance();
        config->setValue(ConfigKey::WINDOWED_WIDTH, std::to_string(windowedWidth), false);
        config->setValue(ConfigKey::WINDOWED_HEIGHT, std::to_string(windowedHeight), true);
    }
    camera->setViewport(w, h);
    shaderMgr->selectProjectionStack();
    // Centres the camera's viewport; for example, w = 1000 with a viewport 800 wide gives
    // viewportX = 100.
    viewportX = (w - camera->viewportWidth) / 2;
    viewportY = (h - camera->viewportHeight) / 2;
    glViewport(viewportX, viewportY, camera->viewportWidth, camera->viewportHeight);
    setQuadSize();

    const GLsizei samples = multisample ? sampleCount : 0;
    // Every attachment gets a fresh name, so none keeps storage of the old size or sample count.
    glDeleteRenderbuffers(1, &sceneColorRb);
    glGenRenderbuffers(1, &sceneColorRb);
    glDeleteRenderbuffers(1, &sceneDepthRb);
    glGenRenderbuffers(1, &sceneDepthRb);
    glDeleteTextures(1, &sceneObjIdTex);
    glGenTextures(1, &sceneObjIdTex);
    glDeleteRenderbuffers(1, &resolveColorRb);
    glGenRenderbuffers(1, &resolveColorRb);
    glDeleteRenderbuffers(1, &objIdRb);
    glGenRenderbuffers(1, &objIdRb);
    glDeleteRenderbuffers(1, &pickDepthRb);
    glGenRenderbuffers(1, &pickDepthRb);

    // When multisampled, object ids go to a multisample R32UI texture; otherwise objIdRb takes
    // them directly.
    if (multisample) {
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColorRb);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepthRb);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, kSceneDepthFormat, w, h);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, sceneObjIdTex);
        // GL_TRUE fixes sample locations, so they match the colour and depth renderbuffers.
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_R32UI, w, h, GL_TRUE);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    } else {
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColorRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, kSceneDepthFormat, w, h);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColorRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, objIdRb);
    // Allocated in both modes, because resolveFbo always uses it as attachment 1.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_R32UI, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, pickDepthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, kSceneDepthFormat, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColorRb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepthRb);
    if (multisample) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D_MULTISAMPLE,
                               sceneObjIdTex, 0);
    } else {
        // Single-sample: the same renderbuffer is also attachment 1 of resolveFbo.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_RENDERBUFFER, objIdRb);
    }
    const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    // Draw buffers belong to the framebuffer, so fragment output 0 is colour and output 1 is the
    // object id from here on.
    glDrawBuffers(2, both);
    reportIncomplete("msaa framebuffer creation failed with status: ");

    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              resolveColorRb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_RENDERBUFFER, objIdRb);
    reportIncomplete("single sample framebuffer creation failed with status: ");

    glBindFramebuffer(GL_FRAMEBUFFER, pickDepthFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, pickDepthRb);
    // Depth only: with no colour draw or read buffer, the framebuffer can be complete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    reportIncomplete("depth read-back framebuffer creation failed with status: ");
    // Leaves the default framebuffer bound for the caller.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlWindow::setMultisample(bool on) {
    // Without a multisample format the scene stays single-sample.
    multisample = on && sampleCount > 0;
    // Rebuilds the targets at the current size; if width or height is not positive, resize returns
    // and nothing is rebuilt.
    resize(width, height);
}

void GlWindow::setClearColor(const Vec3d& colour) {
    clearColor = colour;
    glClearColor(static_cast<float>(colour.x), static_cast<float>(colour.y),
                 static_cast<float>(colour.z), 1.0f);
}

// Duplicates are allowed, and removeScreen removes only the first match.
void GlWindow::pushScreen(InputListener* screen) { inputScreens.push_back(screen); }

void GlWindow::removeScreen(InputListener* screen) {
    const auto it = std::find(inputScreens.begin(), inputScreens.end(), screen);
    if (it != inputScreens.end()) {
        inputScreens.erase(it);
    }
}

void GlWindow::setCursorHidden(bool hidden) {
    cursorVisible = !hidden;
    if (hidden && mouseInside) {
        // Calls repeat until the return value is negative (hidden); the cursor is hidden only
        // while the mouse is inside, though cursorVisible records the request either way.
        while (PlatformWindow::showCursor(false) >= 0) {
        }
    } else {
        // Calls repeat until the return value is zero or more, which shows the cursor.
        while (PlatformWindow::showCursor(true) < 0) {
        }
    }
}

void GlWindow::warpCursor(int x, int y) {
    // Offsets are recomputed because the camera's viewport may have changed since the last resize.
    viewportX = (width - camera->viewportWidth) / 2;
    viewportY = (height - camera->viewportHeight) / 2;
    // Client position is viewport position plus the offset; for example, offset 100 and x = 10
    // give clientX = 110.
    mouse.clientX = x + viewportX;
    mouse.clientY = y + viewportY;
    if (platformWindow) {
        platformWindow->warpCursor(mouse.clientX, mouse.clientY);
    }
    mouse.x = x;
    mouse.y = y;
}

void GlWindow::quit() {
    // A screen's quit during the loop and the loop's own quit at its end are
    // one quit: the screen leaves and Steam shuts down once.
    if (!leaveDone) {
        // Set before onLeave, so a quit reached from inside it skips this block.
        leaveDone = true;
        if (currentScreen != nullptr) {
            currentScreen->onLeave();
        }
        if (steamEnabled()) {
            SteamApi::shutdown();
        }
    }
    // While the loop runs, this only asks it to stop; otherwise the window is torn down at once.
    if (running) {
        quitRequested = true;
    } else {
        created = false;
        killGlWindow();
    }
}

void GlWindow::killGlWindow() {
    // No screen is drawn after this: what workers left for it is dropped.
    mailbox.discardAll();
    if (platformWindow && platformWindow->isOpen()) {
        if (beforeTeardown) {
            // Moved out and cleared before the call, so the callback runs at most once even if
            // teardown is reached again from within it.
            const std::function<void()> release = std::move(beforeTeardown);
            beforeTeardown = nullptr;
            release();
        }
        glDeleteFramebuffers(1, &sceneFbo);
        glDeleteFramebuffers(1, &resolveFbo);
        glDeleteFramebuffers(1, &pickDepthFbo);
        glDeleteRenderbuffers(1, &sceneColorRb);
        glDeleteRenderbuffers(1, &sceneDepthRb);
        glDeleteTextures(1, &sceneObjIdTex);
        glDeleteRenderbuffers(1, &resolveColorRb);
        glDeleteRenderbuffers(1, &objIdRb);
        glDeleteRenderbuffers(1, &pickDepthRb);
        // Zeroed names make a later delete of them a delete of 0, which GL ignores.
        sceneFbo = resolveFbo = pickDepthFbo = 0;
        sceneColorRb = sceneDepthRb = sceneObjIdTex = resolveColorRb = objIdRb = pickDepthRb = 0;
    }
    if (platformWindow) {
        // Closed whether or not isOpen was true.
        platformWindow->close();
    }
}
