#include "frontend/client_start.h"

#include <GL/glew.h>

#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "core/config_mgr.h"
#include "core/file_utils.h"
#include "core/timer.h"
#include "frontend/initial_screen.h"
#include "gameui/game_ui_screen.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "gfx/image_pack.h"
#include "gfx/shader_mgr.h"
#include "net/socket_log.h"
#include "platform/instance_lock.h"

namespace {

constexpr const char* kTitle = "Emberquill";
constexpr int kMinWidth = 800;
constexpr int kMinHeight = 450;
constexpr int kColourBits = 16;
// The single-instance lock: one lock file in the application-data folder,
// named like the window.
constexpr const char* kInstanceLockName = "Emberquill.lock";
constexpr const char* kOneClientNotice = "Only 1 client can be run at a time";

// A configured window size, raised to its minimum; text that is not a
// decimal number gives the minimum.
int windowSide(ConfigKey key, int minimum) {
    int32_t value = 0;
    if (!parseConfigInt(ConfigMgr::getInstance()->getValue(key), value) || value < minimum) {
        return minimum;
    }
    return value;
}

// Gives back the shader programs and the image textures. A loader thread
// still decoding a pack would hand images in behind it, so it is joined
// first.
void cleanupGraphics(InitialScreen& screen) {
    screen.joinLoader();
    ShaderMgr::instance()->releaseGl();
    freeImages();
}

}  // namespace

int runClient(const std::string& noticeForFreeLock, ContentDigestHook digestHook) {
    loadFontPack();
    // Every game screen the front end makes gets the real interface.
    GameUiScreen::install();
    socketPrints = ConfigMgr::getInstance()->getFlag(ConfigKey::CLIENT_SOCKET_PRINTS);

    // The frame clock the run loop ticks once per frame, and the camera the
    // window, every screen and every widget point to.
    ControlledTimer frameClock;
    Camera mainCamera(&frameClock, 0.0, 0.0, 10.0);
    auto mainWindow = std::make_unique<GlWindow>(&mainCamera, &frameClock);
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

    // Never deleted: screens are switched, not destroyed, and this one, its
    // widgets and the screens it makes live until the process ends, held
    // here so that they stay reachable to the end.
    static InitialScreen* firstScreen = nullptr;
    firstScreen = new InitialScreen(&mainCamera, mainWindow.get());
    InitialScreen& screen = *firstScreen;

    const std::string lockPath = appDataPath() + kInstanceLockName;
    platform::InstanceLock lock(lockPath);
    if (!lock.failure().empty()) {
        // No lock to hold, and none held by another client: start as usual.
        std::cerr << "error locking " << lockPath << ": " << lock.failure() << std::endl;
    }
    const std::string notice = lock.heldElsewhere() ? kOneClientNotice : noticeForFreeLock;
    // The normal start has no notice to print.
    if (!notice.empty()) {
        std::cerr << notice << std::endl;
    }
    screen.notice = notice;
    screen.digestHook = std::move(digestHook);

    screen.build();
    mainWindow->pushScreen(&screen);
    // The run loop tears the window down when it ends; the shader programs
    // and textures go first, while the context that made them is current.
    mainWindow->beforeTeardown = [&screen] { cleanupGraphics(screen); };
    mainWindow->run(&screen);

    // No thread outlives the run: what the workers still posted is dropped
    // with the window, and the sockets they used close with nobody on them.
    screen.stopWorkers();
    mainWindow->mailbox.discardAll();
    mainWindow.reset();
    // A second instance holds nothing; only the owner gives the lock up.
    if (lock.owned()) {
        lock.release();
    }
    return 0;
}
