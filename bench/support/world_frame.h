// A game screen in the world on map 28 at noon, in a real 800x450 window on
// the generated content, for benchmarks of whole frames as the run loop
// draws them. Needs a display (xvfb-run -a) and a tree whose paths name
// the content (eq_tree_paths).
#pragma once

#include <GL/glew.h>

#include <memory>
#include <string>

#include "audio/recording_audio_engine.h"
#include "audio/sound_system.h"
#include "core/config_mgr.h"
#include "core/timer.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "scene/environment.h"
#include "scene/map_table.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "support/common/private_data_home.h"
#include "support/world/world_scene.h"

namespace worldframe {

constexpr int kMap = 28;
// A flat stretch of the map for the own player.
constexpr double kHomeX = 42.5;
constexpr double kHomeZ = 57.5;

struct World {
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    std::unique_ptr<GameScreen> game;
    // Why the frames cannot be measured; empty when they can.
    std::string fault;
};

inline Vec3d ground(double x, double z) {
    return {x, getMap(kMap)->getHeight(x, z), z};
}

// A fresh application-data folder, the window, silent sound, the fonts and
// the content; false with the world's fault set when one is missing. The
// game screen is the caller's to make.
inline bool open(World& w) {
    if (usePrivateDataHome().empty()) {
        w.fault = "no fresh application-data folder";
        return false;
    }
    ConfigMgr* config = ConfigMgr::getInstance();
    config->setValue(ConfigKey::FULL_SCREEN_EXCLUSIVE, "0", false);
    config->setValue(ConfigKey::CONTENT_DIR, EQ_BENCH_CONTENT_DIR, false);
    config->setValue(ConfigKey::SOUND_ENABLED, "0", false);
    config->setValue(ConfigKey::MUSIC_ENABLED, "0", false);
    if (!w.window.create("Emberquill", 800, 450, 24)) {
        w.fault = "no window (run under xvfb-run -a)";
        return false;
    }
    w.window.pickInterval = 1.0 / 60.0;
    SoundSystem::reset([] { return std::make_unique<RecordingAudioEngine>(); });
    (void)SoundSystem::instance().createSources();
    SoundSystem::instance().startEngine("bench start: ");
    loadFontPack();
    {
        const worldscene::WorldScene scene;
        if (!scene.ready()) {
            w.fault = "the content did not load";
            return false;
        }
    }
    Environment::resetForTesting();
    return true;
}

// The own player at home on the map, in the world, at noon.
inline void placeAtHome(GameScreen& game) {
    game.terrain = getMap(kMap);
    game.player.setPosition(ground(kHomeX, kHomeZ));
    game.player.setTerrain(game.terrain);
    game.inWorld = true;
    game.environment->setClock(43200.0, 1.0, 6, 2, 18, 2, 0.4, 0.6);
}

// The game screen becomes the window's screen.
inline void show(World& w) {
    w.window.currentScreen = w.game.get();
    w.window.pushScreen(w.game.get());
}

// One frame as the run loop draws it, GL work finished.
inline void frameOf(World& w) {
    w.clock.tick();
    w.game->update();
    w.window.shadowPass();
    w.window.renderFrame();
    glFinish();
}

}  // namespace worldframe
