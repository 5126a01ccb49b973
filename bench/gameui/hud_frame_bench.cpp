// Cost of the interface in the game screen's frame step, headless:
// - interfaceFrame: the step with the in-game interface, its heads-up
//   display, FPS, ping and clock texts shown, twelve system and six loud
//   lines up and the chat window open over a history of 500 lines;
// - bareFrame: the same step of a game screen whose interface is the
//   recording stand-in, which does nothing per frame.
// Prints the first's time over the second's after the runs. No threshold:
// the figures depend on the machine, whose load is printed before and
// after.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/timer.h"
#include "gameui/game_ui_screen.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "support/ratio_main.h"

namespace {

constexpr int kHistoryLines = 500;

struct World {
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 65.0, 14.0};
    GlWindow window{&camera, &clock};
    Terrain map{true};
    std::unique_ptr<GameScreen> withInterface;
    std::unique_ptr<GameScreen> bare;
};

std::unique_ptr<GameScreen> inWorld(World& w) {
    auto game = std::make_unique<GameScreen>(&w.camera, &w.window, nullptr);
    game->terrain = &w.map;
    game->player.name = "Ann";
    game->player.position = Vec3d(10.5, 2.0, 10.5);
    game->inWorld = true;
    return game;
}

World& world() {
    static World* w = [] {
        auto* made = new World();
        made->map.createFlat(0, 0, 65, 65, 2.0);
        GameUiScreen::install();
        made->withInterface = inWorld(*made);
        setGameUiFactory({});
        made->bare = inWorld(*made);

        auto& ui = static_cast<GameUiScreen&>(made->withInterface->interface());
        ui.onEnter();
        ui.helpDialog.hide();
        for (int i = 0; i < kHistoryLines; ++i) {
            ui.addLocalChatLine("Bram", "history line " + std::to_string(i));
        }
        for (int i = 0; i < 12; ++i) {
            ui.addSystemMessage("system line " + std::to_string(i));
        }
        for (int i = 0; i < 6; ++i) {
            ui.addLoudMessage("loud line " + std::to_string(i));
        }
        ui.chatDialog.show();
        ui.fpsText.show();
        ui.pingText.show();
        ui.clockText.show();
        return made;
    }();
    return *w;
}

void frameOf(GameScreen& game) {
    game.update();
    game.releaseFrameLock();
}

void interfaceFrame(benchmark::State& state) {
    GameScreen& game = *world().withInterface;
    for (auto _ : state) {
        frameOf(game);
    }
}

void bareFrame(benchmark::State& state) {
    GameScreen& game = *world().bare;
    for (auto _ : state) {
        frameOf(game);
    }
}

BENCHMARK(interfaceFrame);
BENCHMARK(bareFrame);

}  // namespace

int main(int argc, char** argv) {
    return runAndPrintRatio(argc, argv, "interfaceFrame", "bareFrame",
                            "frame step with the interface / bare frame step");
}
