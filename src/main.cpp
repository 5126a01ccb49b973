#include <GL/glew.h>

#include <iostream>
#include <memory>
#include <string>

#include "core/config_mgr.h"
#include "core/file_utils.h"
#include "core/timer.h"
#include "frontend/initial_screen.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "gfx/image_pack.h"
#include "gfx/shader_mgr.h"
#include "net/socket_log.h"
#include "platform/instance_lock.h"

// The game's frame clock, ticked once per frame by the run loop.
ControlledTimer frameClock;
// The main camera; the window, every screen and every widget point to it.
Camera mainCamera(&frameClock, 0.0, 0.0, 10.0);
GlWindow* mainWindow = nullptr;
// The first screen; never deleted (screens are switched, not destroyed).
InitialScreen* initialScreen = nullptr;

namespace {

constexpr const char* kTitle = "Emberquill";
constexpr int kMinWidth = 800;
constexpr int kMinHeight = 450;
constexpr int kColourBits = 16;
// The single-instance lock: one lock file in the application-data folder,
// named like the window.
constexpr const char* kInstanceLockName = "Emberquill.lock";

// A configured window size, raised to its minimum; text that is not a
// decimal number gives the minimum.
int windowSide(ConfigKey key, int minimum) {
    int32_t value = 0;
    if (!parseConfigInt(ConfigMgr::getInstance()->getValue(key), value) || value < minimum) {
        return minimum;
    }
    return value;
}

}  // namespace

// Gives back the shader programs and the image textures while the context is
// still current; the process end frees them otherwise.
void cleanupGraphics() {
    ShaderMgr::instance()->releaseGl();
    freeImages();
}

int main() {
    loadFontPack();
    socketPrints = ConfigMgr::getInstance()->getFlag(ConfigKey::CLIENT_SOCKET_PRINTS);

    mainWindow = new GlWindow(&mainCamera, &frameClock);
    mainWindow->pickInterval = 1.0 / 60.0;
    const int width = windowSide(ConfigKey::WINDOWED_WIDTH, kMinWidth);
    const int height = windowSide(ConfigKey::WINDOWED_HEIGHT, kMinHeight);
    if (!mainWindow->create(kTitle, width, height, kColourBits)) {
        std::cerr << "failed to initialize window" << std::endl;
        return 0;
    }
    const auto* glVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::cout << "Using GL version " << (glVersion != nullptr ? glVersion : "") << std::endl;
    mainWindow->setClearColor(Vec3d(0, 0, 0));

    initialScreen = new InitialScreen(&mainCamera, mainWindow);

    const std::string lockPath = appDataPath() + kInstanceLockName;
    auto lock = std::make_unique<platform::InstanceLock>(lockPath);
    if (!lock->failure().empty()) {
        // No lock to hold, and none held by another client: start as usual.
        std::cerr << "error locking " << lockPath << ": " << lock->failure() << std::endl;
    }
    const std::string notice =
        lock->heldElsewhere() ? "Only 1 client can be run at a time" : "GAME OVER";
    std::cerr << notice << std::endl;
    initialScreen->notice = notice;

    initialScreen->build();
    mainWindow->pushScreen(initialScreen);
    mainWindow->run(initialScreen);

    delete mainWindow;
    mainWindow = nullptr;
    // A second instance holds nothing; only the owner gives the lock up.
    if (lock->owned()) {
        lock->release();
    }
    return 0;
}
