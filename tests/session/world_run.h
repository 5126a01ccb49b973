#pragma once

// Scenarios of the game screen in the window's real run loop, on the
// generated content, against the stand-in game server: each runs in a
// process of its own (the loop tears its window down when it ends), where a
// director thread plays the selection worker and the server's operator
// while the main thread runs frames; failures are collected and reported
// on standard error at the end.
#include <GL/glew.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/recording_audio_engine.h"
#include "audio/sound_system.h"
#include "core/config_mgr.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "net/aes_key.h"
#include "net/udp_socket.h"
#include "scene/map_table.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "support/common/private_data_home.h"
#include "support/peer/hex_text.h"
#include "support/peer/python_peer.h"
#include "support/png/png_writer.h"
#include "support/world/world_scene.h"

namespace worldrun {

// The scenario's application data goes to a private folder, set before
// anything reads it.
inline const bool kAppDataIsolated = (usePrivateDataHome(), true);

using Words = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// A screen that stands for one the game screen comes from or falls back
// to: it counts its entries and lets the scenario act on every frame.
class StandIn : public Screen {
public:
    StandIn(Camera* camera_, GlWindow* window_, std::function<void()>& tick)
        : Screen(camera_, window_), everyFrame(tick) {}
    void update() override { everyFrame(); }
    void draw() override {}
    void drawOverlay() override {}
    void onEnter() override { ++entries; }
    void onLeave() override {}
    void onButtonClicked(LabelGfx* /*widget*/) override {}
    bool onEnterPressed() override { return false; }

    std::atomic<int> entries{0};

private:
    std::function<void()>& everyFrame;
};

// The game screen with the scenario's hook at the start of each frame step,
// where the last frame's picture is still in the window's scene buffers.
class WatchedGame : public GameScreen {
public:
    WatchedGame(Camera* camera_, GlWindow* window_, Screen* back, std::function<void()>& tick)
        : GameScreen(camera_, window_, back), everyFrame(tick) {}
    void update() override {
        everyFrame();
        ++frames;
        GameScreen::update();
    }
    std::atomic<int> frames{0};

private:
    std::function<void()>& everyFrame;
};

// The last presented frame as an RGB picture, top row first.
inline bool saveLastFrame(const GlWindow& window, const std::string& path) {
    const int w = window.width - 2 * window.viewportX;
    const int h = window.height - 2 * window.viewportY;
    std::vector<uint8_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, window.multisample ? window.resolveFbo : window.sceneFbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> bottomUp(rows.size());
    glReadPixels(window.viewportX, window.viewportY, w, h, GL_RGB, GL_UNSIGNED_BYTE,
                 bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const size_t row = static_cast<size_t>(w) * 3;
    for (int y = 0; y < h; ++y) {
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)),
                    row,
                    rows.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(h - 1 - y)));
    }
    return glGetError() == GL_NO_ERROR &&
           writePng(path, static_cast<uint32_t>(w), static_cast<uint32_t>(h), 3, rows.data());
}

struct Scenario {
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    AesKey key;
    std::function<void()> everyFrame = [] {};
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    std::thread::id mainThread = std::this_thread::get_id();

    void check(bool ok, const std::string& what) {
        if (!ok) {
            const std::lock_guard lock(failuresMutex);
            failures.push_back(what);
        }
    }
    [[noreturn]] void finish() {
        for (const std::string& f : failures) {
            std::cerr << "FAILED: " << f << std::endl;
        }
        exitTestProcess(failures.empty() ? 0 : 1);
    }
};

// Waits up to seconds for the condition; true when it came.
inline bool waitFor(const std::function<bool()>& condition, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The content the game screen draws, on the window's context: fonts, then
// shaders, images, models, maps and lights as the world scene loads them.
inline bool loadContent() {
    loadFontPack();
    const worldscene::WorldScene scene;
    if (!scene.ready()) {
        return false;
    }
    return getMap(29)->isInitialized() || initMap(29);
}

// Sounds play on a recording engine: no output device is opened.
inline void useRecordingSounds() {
    SoundSystem::reset([] { return std::make_unique<RecordingAudioEngine>(); });
    (void)SoundSystem::instance().createSources();
    SoundSystem::instance().startEngine("test start: ");
}

// The scenario's window, in a window rather than full screen and with a
// small shadow map, on the generated content with sounds on a recording
// engine; ends the process as failed when the window or the content cannot
// be made.
inline void openWindow(Scenario& s, int width, int height) {
    ConfigMgr* config = ConfigMgr::getInstance();
    config->setValue(ConfigKey::FULL_SCREEN_EXCLUSIVE, "0", false);
    config->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
    config->setValue(ConfigKey::SHADOW_MAP_WIDTH, "512", false);
    config->setValue(ConfigKey::SHADOW_MAP_HEIGHT, "512", false);
    if (!kAppDataIsolated || !s.window.create("Emberquill", width, height, 24)) {
        s.check(false, "no window");
        s.finish();
    }
    useRecordingSounds();
    if (!loadContent()) {
        s.check(false, "content did not load");
        s.finish();
    }
}

// The stand-in game server on its two ports, on the scenario's key, which
// becomes the login's session key; ends the process as failed when the
// server did not start.
inline std::unique_ptr<PythonPeer> startGameServer(Scenario& s) {
    setLoginSessionKey(s.key);
    auto server = std::make_unique<PythonPeer>("game_server.py",
                                               std::vector<std::string>{keyHex(s.key)});
    if (!server->started() || server->ports().size() != 2) {
        s.check(false, "the game server did not start");
        s.finish();
    }
    return server;
}

}  // namespace worldrun
