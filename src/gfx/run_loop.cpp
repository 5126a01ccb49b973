#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iostream>

#include "core/config_mgr.h"
#include "core/timer.h"
#include "gfx/gl_window.h"
#include "gfx/light_mgr.h"
#include "gfx/screen.h"
#include "gfx/shader_mgr.h"
#include "platform/window/platform_window.h"

namespace {
// While the window is minimised the screens take a step this often, and the
// loop sleeps in between: workers' jobs run and a game session's inboxes are
// emptied at least twenty times a second without a core spent on it.
constexpr std::chrono::milliseconds kMinimisedTick{50};
}  // namespace

void GlWindow::run(ScreenBase* firstScreen) {
    currentScreen = firstScreen;
    currentScreen->onEnter();
    if (!created) {
        std::cerr << "error: run() called without being initialized" << std::endl;
        return;
    }
    running = true;
    Timer frameRateTimer;
    frameRateTimer.restart();
    int frames = 0;
    bool quitSeen = false;
    auto nextMinimisedStep = std::chrono::steady_clock::now();
    for (;;) {
        WindowMessage msg;
        if (PlatformWindow::peekMessage(msg)) {
            if (msg.id == WinMsg::Quit) {
                quitSeen = true;
            } else {
                windowProc(msg);
            }
            continue;
        }
        if (!notMinimised) {
            // A quit asked for by an update made while minimised ends the
            // loop here, as it would at the next drawing pass.
            if (quitSeen || quitRequested) {
                break;
            }
            // Nothing is drawn while minimised, but the screens go on with
            // their work, one step a tick: workers' jobs and a screen switch
            // (a hand-over's receipt, a session's start) as well as the
            // update (a game session applies what its server sends). Between
            // ticks the loop sleeps until an event comes or the next tick is
            // due.
            const auto now = std::chrono::steady_clock::now();
            if (now >= nextMinimisedStep) {
                nextMinimisedStep = now + kMinimisedTick;
                stepScreens();
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                nextMinimisedStep - std::chrono::steady_clock::now());
            PlatformWindow::waitMessage(static_cast<int>(std::max<int64_t>(1, left.count())));
            continue;
        }
        if (quitRequested) {
            break;
        }
        if (!platformWindow->isActive()) {
            hasFocus = false;
        } else if (!hasFocus) {
            hasFocus = true;
            keys[17] = PlatformWindow::keyHeld(17);
            keys[16] = PlatformWindow::keyHeld(16);
            keys[18] = PlatformWindow::keyHeld(18);
        }
        stepScreens();
        shadowPass();
        beginScene();
        currentScreen->draw();
        pickAndResolve();
        currentScreen->drawOverlay();
        if (debugOverlay) {
            drawDebugOverlay();
        }
        ++frames;
        presentScene();
        platformWindow->swapBuffers();
        const double s = frameRateTimer.getSeconds();
        if (s > 1.0) {
            frameRate = frames / s;
            frames = 0;
            frameRateTimer.restart();
        }
        if (quitSeen) {
            break;
        }
    }
    running = false;
    quit();
}

void GlWindow::stepScreens() {
    // Workers' changes first, so a switch one of them posts takes effect in
    // this same step.
    mailbox.drain();
    // One exchange: a screen stored by another thread meanwhile is kept for
    // the next step, never lost.
    ScreenBase* next = pendingScreen.exchange(nullptr);
    if (next != nullptr) {
        removeScreen(currentScreen);
        currentScreen->onLeave();
        // A screen that stores another screen while it leaves (the game
        // screen's logout falls back to its return screen) redirects this
        // switch rather than causing a second one.
        if (ScreenBase* redirected = pendingScreen.exchange(nullptr)) {
            next = redirected;
        }
        currentScreen = next;
        currentScreen->onEnter();
        pushScreen(currentScreen);
    }
    clock->tick();
    currentScreen->update();
}

void GlWindow::renderFrame() {
    beginScene();
    if (currentScreen != nullptr) {
        currentScreen->draw();
    }
    pickAndResolve();
    if (currentScreen != nullptr) {
        currentScreen->drawOverlay();
    }
    if (debugOverlay) {
        drawDebugOverlay();
    }
    presentScene();
    platformWindow->swapBuffers();
}

void GlWindow::shadowPass() {
    ConfigMgr* config = ConfigMgr::getInstance();
    const GLsizei sw = static_cast<GLsizei>(config->getUnsigned(ConfigKey::SHADOW_MAP_WIDTH));
    const GLsizei sh = static_cast<GLsizei>(config->getUnsigned(ConfigKey::SHADOW_MAP_HEIGHT));
    shaderMgr->beginShadowPass();
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, sw, sh);
    glDrawBuffer(GL_NONE);
    // Clearing the map is a good part of a frame that draws little: it is
    // cleared only while it may hold depths, so a pass that draws nothing
    // leaves it cleared as every earlier frame did.
    if (shadowMapHoldsDepths) {
        glClear(GL_DEPTH_BUFFER_BIT);
        shadowMapHoldsDepths = false;
    }
    const Light* sun = LightMgr::instance()->sunLight;
    if (sun != nullptr && shadowsEnabled) {
        shaderMgr->setShadowPass(true);
        sunCamera.setTarget(camera->target);
        sunCamera.setEye(sun->position);
        sunCamera.update();
        shaderMgr->shadowNear = static_cast<float>(sunCamera.zNear);
        shaderMgr->shadowFar = static_cast<float>(sunCamera.zFar);
        if (currentScreen != nullptr) {
            currentScreen->draw();
            shadowMapHoldsDepths = true;
        }
        shaderMgr->setShadowPass(false);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glActiveTexture(GL_TEXTURE0);
    glViewport(viewportX, viewportY, camera->viewportWidth, camera->viewportHeight);
}

void GlWindow::beginScene() {
    camera->update();
    shaderMgr->selectModelStack();
    const int saved = shaderMgr->currentShader();
    shaderMgr->useShader(SHADER_EMPTY);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo);
    const GLenum colour = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &colour);
    glClearColor(static_cast<float>(clearColor.x), static_cast<float>(clearColor.y),
                 static_cast<float>(clearColor.z), 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLenum ids = GL_COLOR_ATTACHMENT1;
    glDrawBuffers(1, &ids);
    const GLuint none[4] = {ShaderMgr::kNoObjId, 0, 0, 0};
    glClearBufferuiv(GL_COLOR, 0, none);
    const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, both);
    shaderMgr->loadIdentity();
    shaderMgr->useShader(saved);
}

void GlWindow::pickAndResolve() {
    const int saved = shaderMgr->currentShader();
    const double now = clock->getSeconds();
    if (!(now - lastPickTime > pickInterval)) {
        shaderMgr->useShader(SHADER_EMPTY);
    } else {
        if (multisample) {
            shaderMgr->useShader(SHADER_REMOVE_MSAA);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
            glDrawBuffer(GL_COLOR_ATTACHMENT1);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
            glReadBuffer(GL_COLOR_ATTACHMENT1);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, sceneObjIdTex);
            glBindVertexArray(quadVao);
            glUniform1i(objIdSamplerLoc, 0);
            glViewport(0, 0, width, height);
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
            glViewport(viewportX, viewportY, camera->viewportWidth, camera->viewportHeight);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
            glReadBuffer(GL_COLOR_ATTACHMENT1);
        } else {
            shaderMgr->useShader(SHADER_EMPTY);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
            glReadBuffer(GL_COLOR_ATTACHMENT1);
        }
        // Framebuffer rows count from the bottom.
        const int px = mouse.clientX;
        const int py = height - 1 - mouse.clientY;
        const bool inside = px >= 0 && px < width && py >= 0 && py < height;
        GLuint id = ShaderMgr::kNoObjId;
        if (inside) {
            glReadPixels(px, py, 1, 1, GL_RED_INTEGER, GL_UNSIGNED_INT, &id);
        }
        pickedObjId = id;
        GLuint centre = ShaderMgr::kNoObjId;
        glReadPixels(static_cast<int>(width * 0.5), static_cast<int>(height * 0.65), 1, 1,
                     GL_RED_INTEGER, GL_UNSIGNED_INT, &centre);
        centerObjId = centre;

        // Depth at the same pixel as the id, resolved into the read-back
        // buffer at the same place.
        GLfloat d = 1.0f;
        if (inside) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, pickDepthFbo);
            glBlitFramebuffer(px, py, px + 1, py + 1, px, py, px + 1, py + 1, GL_DEPTH_BUFFER_BIT,
                              GL_NEAREST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, pickDepthFbo);
            glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        }
        const double n = camera->zNear;
        const double f = camera->zFar;
        const double z = 2.0 * n * f / (n + f - (2.0 * d - 1.0) * (f - n));
        const Vec3d p =
            camera->nearPlanePointFromBottom(mouse.x, camera->viewportHeight - mouse.y);
        const Vec3d dir = (p - camera->eye).normalized();
        const Vec3d fwd = (camera->target - camera->eye).normalized();
        const double c = fwd.dot(dir) / (fwd.length() * dir.length());
        const double along = c == 0.0 ? z : z / c;
        mouse.worldPoint = camera->eye + dir * along;
        lastPickTime = clock->getSeconds();
    }
    GLint drawFb = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFb);
    if (static_cast<GLuint>(drawFb) != sceneFbo) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo);
    }
    glClear(GL_DEPTH_BUFFER_BIT);
    shaderMgr->useShader(saved);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
}

void GlWindow::presentScene() {
    const int x0 = viewportX;
    const int y0 = viewportY;
    const int x1 = width - viewportX;
    const int y1 = height - viewportY;
    GLuint source = sceneFbo;
    if (multisample) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = resolveFbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}
