// Cost of the in-game interface in a whole frame as the run loop draws it
// (frame clock, the game screen's update, shadow and main pass, picking
// and overlay, GL work finished), on the generated content under a display,
// at noon on map 28 with the record kit's crafter Edda (50 bag items):
// - fullInterfaceFrame: the bag, the character sheet, the chat window over
//   a history of 500 lines and the spell book open over the heads-up
//   display;
// - hudFrame: the same frame with the heads-up display alone.
// Prints the first's time over the second's after the runs. No threshold:
// the figures depend on the machine, whose load is printed before and
// after. Run under a display (xvfb-run -a).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/binary_data.h"
#include "gameui/game_ui_screen.h"
#include "support/ratio_main.h"
#include "support/world_frame.h"

namespace {

using worldframe::frameOf;
using worldframe::World;

constexpr int kHistoryLines = 500;

GameUiScreen& interfaceOf(GameScreen& game) {
    return static_cast<GameUiScreen&>(game.interface());
}

// The four dialogs open, or all of them closed.
void showDialogs(World& w, bool shown) {
    GameUiScreen& ui = interfaceOf(*w.game);
    for (DialogGfx* dialog :
         {static_cast<DialogGfx*>(&ui.bagDialog), static_cast<DialogGfx*>(&ui.characterDialog),
          static_cast<DialogGfx*>(&ui.chatDialog), static_cast<DialogGfx*>(&ui.spellsDialog)}) {
        if (shown) {
            dialog->show();
        } else {
            dialog->hide();
        }
    }
}

World& world() {
    static World* w = [] {
        auto* made = new World();
        if (!worldframe::open(*made)) {
            return made;
        }
        GameUiScreen::install();
        made->game = std::make_unique<GameScreen>(&made->camera, &made->window, nullptr);
        setGameUiFactory({});
        GameScreen& game = *made->game;
        game.build();
        game.Screen::onEnter();
        BinaryData record(std::string(EQ_BENCH_CONTENT_DIR) + "records/edda.51.rec");
        if (!game.player.loadRecord(record) || game.player.bagCount() != 50) {
            made->fault = "content/records/edda.51.rec does not hold a 50-item bag";
            return made;
        }
        game.player.learnSpell(13);
        game.player.learnSpell(15);
        game.player.learnSpell(27);
        worldframe::placeAtHome(game);
        game.gameInitReceived = true;
        GameUiScreen& ui = interfaceOf(game);
        ui.onEnter();
        for (DialogGfx* dialog : ui.allDialogs()) {
            dialog->hide();
        }
        for (int i = 0; i < kHistoryLines; ++i) {
            ui.addLocalChatLine("Bram", "history line " + std::to_string(i));
        }
        worldframe::show(*made);
        showDialogs(*made, true);
        for (int i = 0; i < 3; ++i) {
            frameOf(*made);
        }
        return made;
    }();
    return *w;
}

void runFrames(benchmark::State& state, bool dialogs) {
    World& w = world();
    if (!w.fault.empty()) {
        state.SkipWithError(w.fault.c_str());
        return;
    }
    showDialogs(w, dialogs);
    for (int i = 0; i < 2; ++i) {
        frameOf(w);
    }
    for (auto _ : state) {
        frameOf(w);
    }
    if (worldscene::WorldScene::takeGlError() != 0) {
        state.SkipWithError("GL error");
    }
}

void fullInterfaceFrame(benchmark::State& state) {
    runFrames(state, true);
}

void hudFrame(benchmark::State& state) {
    runFrames(state, false);
}

BENCHMARK(fullInterfaceFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(hudFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runAndPrintRatio(argc, argv, "fullInterfaceFrame", "hudFrame",
                            "frame with the bag, character, chat history and spell book / "
                            "heads-up display frame");
}
