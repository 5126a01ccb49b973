#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "core/binary_data.h"
#include "core/timer.h"
#include "gameui/game_ui_screen.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "support/ratio_main.h"
#include "world/player.h"
#include "world/quest.h"

// What the dialog frame benchmarks share, headless: two game screens on one
// flat map, each with the in-game interface and the record kit's crafter
// Edda (50 bag items) in the world, the same 200 quests in both interfaces'
// quest maps and every dialog closed. A benchmark opens its dialogs on
// `withDialogs`; `hudOnly` keeps the heads-up display alone, so the two
// frames differ only in the open dialogs.
namespace dialogframe {

inline constexpr int kQuests = 200;

struct World {
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 65.0, 14.0};
    GlWindow window{&camera, &clock};
    Terrain map{true};
    std::unique_ptr<GameScreen> hudOnly;
    std::unique_ptr<GameScreen> withDialogs;
    // Why the frames cannot be measured; empty when they can.
    std::string fault;
};

inline GameUiScreen& interfaceOf(GameScreen& game) {
    return static_cast<GameUiScreen&>(game.interface());
}

inline void frameOf(GameScreen& game) {
    game.update();
    game.releaseFrameLock();
}

// Quests every character may take in any town at any level, so the giver's
// list shows all of them.
inline void addOpenQuests(GameUiScreen& ui) {
    for (uint32_t id = 1; id <= kQuests; ++id) {
        auto quest = std::make_unique<Quest>();
        quest->id = id;
        quest->title = "Wolves of the north road " + std::to_string(id);
        quest->description = "Thin out the wolves along the north road.";
        quest->isKillRequirement = true;
        quest->TownNeutral = true;
        quest->Town1 = true;
        quest->Town2 = true;
        quest->requirementType = 10;
        quest->requirementAmt = 20;
        quest->lvlMin = 1;
        quest->lvlMax = 180;
        quest->fixedExpReward = 500;
        quest->lvlMultExpReward = 0.05f;
        quest->maxExpReward = 100000;
        quest->goldReward = 1000;
        ui.questMap[id] = std::move(quest);
    }
}

// A game screen with Edda in the world and its interface entered with no
// dialog open; the fault names what failed, if anything.
inline std::unique_ptr<GameScreen> eddaInWorld(World& w) {
    auto game = std::make_unique<GameScreen>(&w.camera, &w.window, nullptr);
    game->terrain = &w.map;
    BinaryData record(std::string(EQ_BENCH_CONTENT_DIR) + "records/edda.51.rec");
    if (!game->player.loadRecord(record) || game->player.bagCount() != 50) {
        w.fault = "content/records/edda.51.rec does not hold a 50-item bag";
    }
    game->player.setPosition(Vec3d(10.5, 2.0, 10.5));
    game->player.setTerrain(&w.map);
    game->inWorld = true;
    game->gameInitReceived = true;

    GameUiScreen& ui = interfaceOf(*game);
    ui.onEnter();
    for (DialogGfx* dialog : ui.allDialogs()) {
        if (!dialog->hidden) {
            dialog->hide();
        }
    }
    addOpenQuests(ui);
    return game;
}

// The world, built at the first call: `open` opens the benchmark's dialogs
// on `withDialogs` (and may give both characters what the dialogs show);
// `check` returns what is not as it should be on that interface after two
// frames, empty when all is.
inline World& worldWith(const std::function<void(World&)>& open,
                        const std::function<std::string(GameUiScreen&)>& check) {
    static World* w = [&] {
        auto* made = new World();
        made->map.createFlat(0, 0, 65, 65, 2.0);
        GameUiScreen::install();
        made->hudOnly = eddaInWorld(*made);
        made->withDialogs = eddaInWorld(*made);
        setGameUiFactory({});
        open(*made);
        for (int i = 0; i < 2; ++i) {
            frameOf(*made->hudOnly);
            frameOf(*made->withDialogs);
        }
        if (made->fault.empty()) {
            made->fault = check(interfaceOf(*made->withDialogs));
        }
        return made;
    }();
    return *w;
}

// Runs the frame step of the game screen in a benchmark loop, or reports
// the world's fault instead.
inline void runFrames(benchmark::State& state, const World& w, GameScreen& game) {
    if (!w.fault.empty()) {
        state.SkipWithError(w.fault.c_str());
        return;
    }
    for (auto _ : state) {
        frameOf(game);
    }
}

}  // namespace dialogframe
