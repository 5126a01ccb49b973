#pragma once

// The game screen drawn through the window's own frame (shadow pass, main
// pass) on the generated content under Xvfb, on map 28 with a manual clock
// and sounds on a recording engine.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/recording_audio_engine.h"
#include "audio/sound.h"
#include "audio/sound_system.h"
#include "core/config_mgr.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "return_screen.h"
#include "scene/environment.h"
#include "scene/map_table.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "support/common/manual_clock.h"
#include "support/common/private_data_home.h"
#include "support/png/png_writer.h"
#include "support/world/world_scene.h"

namespace gamewindow {

inline const bool kAppDataIsolated = (usePrivateDataHome(), true);

inline constexpr int kMap = 28;
// The own player's place: a flat stretch of the map.
inline constexpr double kHomeX = 42.5;
inline constexpr double kHomeZ = 57.5;

// One window, its content, a manual clock and a recording sound engine for
// the whole program; never torn down (the window outlives every test).
struct Process {
    ManualClock manual;
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    RecordingAudioEngine* engine = nullptr;
    bool ready = false;
};

inline Process& process() {
    static Process* p = [] {
        auto* made = new Process();
        ConfigMgr* config = ConfigMgr::getInstance();
        config->setValue(ConfigKey::FULL_SCREEN_EXCLUSIVE, "0", false);
        config->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
        config->setValue(ConfigKey::SHADOW_MAP_WIDTH, "512", false);
        config->setValue(ConfigKey::SHADOW_MAP_HEIGHT, "512", false);
        if (!kAppDataIsolated || !made->window.create("Emberquill", 800, 450, 24)) {
            return made;
        }
        SoundSystem::reset([made] {
            auto engine = std::make_unique<RecordingAudioEngine>();
            made->engine = engine.get();
            return engine;
        });
        (void)SoundSystem::instance().createSources();
        SoundSystem::instance().startEngine("test start: ");
        // Fonts before any text object, then the rest as the world scene
        // loads it on the window's context.
        loadFontPack();
        {
            const worldscene::WorldScene scene;
            made->ready = scene.ready() && made->engine != nullptr;
        }
        made->window.setMultisample(false);
        return made;
    }();
    return *p;
}

inline uint32_t takeGlError() {
    return worldscene::WorldScene::takeGlError();
}

// A game screen in the world at noon with the own player Ann at home, the
// window's current screen; the mouse in a corner and the cursor hidden.
class GameWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(process().ready) << "no window or content (run under xvfb-run -a)";
        (void)takeGlError();
        Environment::resetForTesting();
        game = std::make_unique<GameScreen>(&camera(), &window(), &back);
        game->build();
        game->Screen::onEnter();
        game->player.name = "Ann";
        game->terrain = getMap(kMap);
        game->player.setPosition(ground(kHomeX, kHomeZ));
        game->player.setTerrain(game->terrain);
        game->inWorld = true;
        // Noon, as the stand-in server's world entry sets the day.
        game->environment->setClock(43200.0, 1.0, 6, 2, 18, 2, 0.4, 0.6);
        window().currentScreen = game.get();
        window().mouse = MouseState{};
        game->cursorShown = false;
    }

    void TearDown() override {
        if (game != nullptr) {
            EXPECT_EQ(takeGlError(), 0u);
            game->releaseFrameLock();
            for (Sound* ambient : {&game->fireAmbient, &game->rainAmbient}) {
                ambient->stop();
            }
            game->Screen::onLeave();
            window().currentScreen = nullptr;
            game.reset();
        }
        Environment::resetForTesting();
    }

    static GlWindow& window() { return process().window; }
    static Camera& camera() { return process().camera; }

    static Vec3d ground(double x, double z) { return {x, getMap(kMap)->getHeight(x, z), z}; }

    // One pass of the run loop, the clocks moved on by ms first; the frame
    // step pumps what was queued, and `view` may move the camera after the
    // frame step set it. No GL error may be left.
    void frame(uint64_t ms = 100, const std::function<void()>& view = {}) {
        process().manual.advance(ms);
        process().clock.tick();
        game->update();
        if (view) {
            view();
        }
        window().shadowPass();
        window().renderFrame();
        ASSERT_EQ(takeGlError(), 0u) << "GL error in a frame";
    }

    // The colours of the last frame as RGBA bytes, bottom row first.
    static std::vector<uint8_t> colours() {
        const GlWindow& w = window();
        std::vector<uint8_t> out(static_cast<size_t>(w.width) * static_cast<size_t>(w.height) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, w.multisample ? w.resolveFbo : w.sceneFbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w.width, w.height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return out;
    }

    // Where a world point landed in the last main pass (y from the bottom).
    static bool project(const Vec3d& world, int& x, int& y) {
        return worldscene::projectToViewport(world, window().viewportX, window().viewportY,
                                             camera().viewportWidth, camera().viewportHeight, x,
                                             y);
    }

    // Saves the last frame as a PNG, top row first.
    static bool savePicture(const std::string& path) {
        const GlWindow& w = window();
        const std::vector<uint8_t> rgba = colours();
        std::vector<uint8_t> rgb(static_cast<size_t>(w.width) * static_cast<size_t>(w.height) * 3);
        for (int y = 0; y < w.height; ++y) {
            for (int x = 0; x < w.width; ++x) {
                const size_t from =
                    (static_cast<size_t>(w.height - 1 - y) * static_cast<size_t>(w.width) +
                     static_cast<size_t>(x)) *
                    4;
                const size_t to = (static_cast<size_t>(y) * static_cast<size_t>(w.width) +
                                   static_cast<size_t>(x)) *
                                  3;
                std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(from), 3,
                            rgb.begin() + static_cast<std::ptrdiff_t>(to));
            }
        }
        return writePng(path, static_cast<uint32_t>(w.width), static_cast<uint32_t>(w.height), 3,
                        rgb.data());
    }

    ReturnScreen back{&camera(), &window()};
    std::unique_ptr<GameScreen> game;
};

}  // namespace gamewindow
