// Cost of a world frame of the game screen as the run loop draws it (frame
// clock, the screen's update, the shadow pass from the sun, the main pass,
// picking and the overlay, GL work finished), on the generated content
// under a display, at noon on map 28 with the own player Ann:
// - crowdedFrame: 200 creatures of sixteen kinds in view around her;
// - emptyFrame: the same world with no creature.
// Prints the first's real time over the second's, and the main thread's
// CPU time per frame of both (the GL driver's own threads left out), after
// the runs. No threshold: the figures depend on the machine, whose load is
// printed before and after. Run under a display (xvfb-run -a).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/default_flags.h"
#include "support/machine_load.h"
#include "support/ratio_reporter.h"
#include "support/world_frame.h"
#include "world/npc.h"

namespace {

using worldframe::frameOf;
using worldframe::ground;
using worldframe::kHomeX;
using worldframe::kHomeZ;

constexpr int kCreatures = 200;
// The kinds the world pictures show.
constexpr uint16_t kKinds[] = {2, 3, 5, 6, 11, 12, 13, 15, 16, 17, 19, 20, 23, 25, 29, 30};

struct World : worldframe::World {
    // The creatures while the empty world is drawn, else empty.
    std::vector<std::unique_ptr<Entity>> parked;
};

// The game screen shows the creatures or none.
void showCreatures(World& w, bool shown) {
    const bool showing = w.parked.empty();
    if (shown != showing) {
        std::swap(w.game->entities, w.parked);
    }
}

World& world() {
    static World* w = [] {
        auto* made = new World();
        if (!worldframe::open(*made)) {
            return made;
        }
        made->game = std::make_unique<GameScreen>(&made->camera, &made->window, nullptr);
        GameScreen& game = *made->game;
        game.build();
        game.Screen::onEnter();
        game.player.name = "Ann";
        worldframe::placeAtHome(game);
        // 20 x 10 in front of her, 0.75 apart: all in view of the camera
        // the frame step sets.
        for (int i = 0; i < kCreatures; ++i) {
            std::unique_ptr<Npc> npc(createNpc(kKinds[i % std::size(kKinds)]));
            npc->setPosition(
                ground(kHomeX - 7.125 + 0.75 * (i % 20), kHomeZ - 4.0 + 0.75 * (i / 20)));
            npc->setTerrain(game.terrain);
            npc->setFacing(Entity::kPi);
            game.entities.push_back(std::move(npc));
        }
        game.entitiesNeedPrepare = true;
        worldframe::show(*made);
        for (int i = 0; i < 3; ++i) {
            frameOf(*made);
        }
        if (game.entitiesDrawn != kCreatures + 1) {
            made->fault = "the frame draws " + std::to_string(game.entitiesDrawn) +
                          " entities, not " + std::to_string(kCreatures + 1);
        }
        return made;
    }();
    return *w;
}

void runFrames(benchmark::State& state, bool crowded) {
    World& w = world();
    if (!w.fault.empty()) {
        state.SkipWithError(w.fault.c_str());
        return;
    }
    showCreatures(w, crowded);
    // Untimed, so what the other benchmark left behind has settled.
    for (int i = 0; i < 2; ++i) {
        frameOf(w);
    }
    for (auto _ : state) {
        frameOf(w);
    }
    state.counters["entities"] = static_cast<double>(w.game->entitiesDrawn);
    if (worldscene::WorldScene::takeGlError() != 0) {
        state.SkipWithError("GL error");
    }
}

void crowdedFrame(benchmark::State& state) {
    runFrames(state, true);
}

void emptyFrame(benchmark::State& state) {
    runFrames(state, false);
}

BENCHMARK(crowdedFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(emptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    initializeWithDefaults(
        argc, argv,
        {"--benchmark_repetitions=10", "--benchmark_min_time=0.3",
         "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true"});
    RatioReporter reporter;
    printMachineLoad("before");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto ratio = reporter.medianRatio("crowdedFrame", "emptyFrame")) {
        std::printf("world frame with %d creatures / empty world frame: %.2f\n", kCreatures,
                    *ratio);
    }
    for (const char* name : {"crowdedFrame", "emptyFrame"}) {
        const std::string median = std::string(name) + "_median";
        const auto& cpu = reporter.cpuTimes;
        const auto found = cpu.count(median) != 0 ? cpu.find(median) : cpu.find(name);
        if (found != cpu.end()) {
            std::printf("main-thread CPU per frame, %s: %.2f ms\n", name, found->second);
        }
    }
    printMachineLoad("after");
    benchmark::Shutdown();
    return reporter.failedRuns == 0 ? 0 : 1;
}
