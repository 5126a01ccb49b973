// Cost of the quest dialog's list in the game screen's frame step,
// headless: the dialog rebuilds its list from the quest map every frame.
// - questListFrame: the dialog open at a quest giver, listing 200 quests
//   the character may take;
// - hudFrame: the same character and quest map with the heads-up display
//   alone.
#include "dialog_frame_world.h"

namespace {

using namespace dialogframe;

World& world() {
    return worldWith([](World& w) { interfaceOf(*w.withDialogs).openQuestGiver(); },
                     [](GameUiScreen& ui) -> std::string {
                         const auto rows = ui.questDialog.rowQuestIds.size();
                         if (ui.questDialog.hidden || rows != kQuests) {
                             return "the quest dialog lists " + std::to_string(rows) +
                                    " quests, not " + std::to_string(kQuests);
                         }
                         return "";
                     });
}

void questListFrame(benchmark::State& state) {
    World& w = world();
    runFrames(state, w, *w.withDialogs);
}

void hudFrame(benchmark::State& state) {
    World& w = world();
    runFrames(state, w, *w.hudOnly);
}

BENCHMARK(questListFrame);
BENCHMARK(hudFrame);

}  // namespace

int main(int argc, char** argv) {
    return runAndPrintRatio(argc, argv, "questListFrame", "hudFrame",
                            "frame step with 200 quests listed / heads-up display frame step");
}
