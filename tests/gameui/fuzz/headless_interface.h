#pragma once

// The real in-game interface for fuzz targets that drive one of its dialogs.

#include <memory>

#include "audio/recording_audio_engine.h"
#include "audio/sound_system.h"
#include "core/timer.h"
#include "gameui/game_ui_screen.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "session/game_screen.h"
#include "support/fuzz/still_and_quiet.h"

// Built on the first call and kept for the whole run: silent timers and
// logs, a sound engine that records instead of playing (dialogs play
// sounds as they open and close), and a game screen for Ann with the real
// interface, whose window is never opened and which is not connected, so
// requests go nowhere.
inline GameUiScreen& headlessInterface() {
    static ControlledTimer clock;
    static Camera camera(&clock, 0.0, 0.0, 10.0);
    static GlWindow window(&camera, &clock);
    static GameScreen* const game = [] {
        standStillAndQuiet();
        SoundSystem::reset([] { return std::make_unique<RecordingAudioEngine>(); });
        (void)SoundSystem::instance().createSources();
        SoundSystem::instance().startEngine("fuzz: ");
        GameUiScreen::install();
        auto* made = new GameScreen(&camera, &window, nullptr);
        made->player.name = "Ann";
        return made;
    }();
    return static_cast<GameUiScreen&>(game->interface());
}
