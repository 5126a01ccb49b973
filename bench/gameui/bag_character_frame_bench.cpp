// Cost of the bag and character dialogs in the game screen's frame step,
// headless, for the record kit's crafter Edda with 50 items in her bag:
// - bagAndCharacterFrame: both dialogs open, 44 bag icons shown (the six
//   worn pieces have none) beside the character sheet;
// - hudFrame: the same character with the heads-up display alone.
// The bag copies and lays out its items every frame even while closed, so
// the difference is what an open bag and sheet add to that.
#include "dialog_frame_world.h"

namespace {

using namespace dialogframe;

World& world() {
    return worldWith(
        [](World& w) {
            GameUiScreen& ui = interfaceOf(*w.withDialogs);
            ui.bagDialog.show();
            ui.characterDialog.show();
        },
        [](GameUiScreen& ui) -> std::string {
            if (ui.bagDialog.hidden || ui.characterDialog.hidden) {
                return "the bag or the character dialog closed";
            }
            int shown = 0;
            for (const auto& icon : ui.bagDialog.icons) {
                shown += icon->hidden ? 0 : 1;
            }
            return shown == 44 ? "" : "the bag shows " + std::to_string(shown) + " icons, not 44";
        });
}

void bagAndCharacterFrame(benchmark::State& state) {
    World& w = world();
    runFrames(state, w, *w.withDialogs);
}

void hudFrame(benchmark::State& state) {
    World& w = world();
    runFrames(state, w, *w.hudOnly);
}

BENCHMARK(bagAndCharacterFrame);
BENCHMARK(hudFrame);

}  // namespace

int main(int argc, char** argv) {
    return runAndPrintRatio(argc, argv, "bagAndCharacterFrame", "hudFrame",
                            "frame step with the bag and character dialogs / heads-up display "
                            "frame step");
}
