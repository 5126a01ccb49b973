// Cost of one frame's drawing order of the game screen against the bare
// sort inside it, for 1000 NPCs scattered over 80 x 80 tiles around the own
// player, seen by the camera as the frame step sets it (65 degrees down,
// 14 units away), at the highest detail's limit of 1000:
// - entitiesInView: the tile distance of every entity from the own player
//   and the administrator test as keys, a stable sort of them, then the six
//   plane tests of the frustum cull in order until the limit;
// - bareStableSort: std::stable_sort of a copy of the same (key, entity)
//   pairs, keys computed beforehand.
// Prints the first's time over the second's after the runs. No threshold:
// the figures depend on the machine, whose load is printed before and
// after.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "core/timer.h"
#include "gfx/camera.h"
#include "session/game_screen.h"
#include "support/default_flags.h"
#include "support/machine_load.h"
#include "support/ratio_reporter.h"
#include "world/npc.h"

namespace {

constexpr int kEntities = 1000;
constexpr uint64_t kHighDetailLimit = 1000;

struct Crowd {
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 65.0, 14.0};
    Npc own;
    std::vector<std::unique_ptr<Entity>> entities;
    // The keys the draw order sorts by, computed once.
    std::vector<std::pair<double, Entity*>> keys;
};

Crowd& crowd() {
    static Crowd c = [] {
        Crowd made;
        made.own.position = Vec3d(100.5, 0.0, 100.5);
        made.camera.setTarget(made.own.position + Vec3d(0.0, 0.0, 1.5));
        made.camera.update();
        std::mt19937 random(7);
        std::uniform_real_distribution<double> offset(-40.0, 40.0);
        for (int i = 0; i < kEntities; ++i) {
            auto npc = std::make_unique<Npc>();
            npc->position = made.own.position + Vec3d(offset(random), 0.0, offset(random));
            made.entities.push_back(std::move(npc));
        }
        made.keys.emplace_back(0.0, &made.own);
        for (const auto& entity : made.entities) {
            made.keys.emplace_back(entity->distanceToEntity(made.own), entity.get());
        }
        return made;
    }();
    return c;
}

void entitiesInView(benchmark::State& state) {
    Crowd& c = crowd();
    std::vector<Entity*> inView;
    for (auto _ : state) {
        entitiesInView(c.own, c.entities, c.camera, kHighDetailLimit, inView);
        benchmark::DoNotOptimize(inView.data());
    }
    state.counters["inView"] = static_cast<double>(inView.size());
}

void bareStableSort(benchmark::State& state) {
    const Crowd& c = crowd();
    std::vector<std::pair<double, Entity*>> order;
    for (auto _ : state) {
        order = c.keys;
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(order.data());
    }
}

BENCHMARK(entitiesInView);
BENCHMARK(bareStableSort);

}  // namespace

int main(int argc, char** argv) {
    initializeWithDefaults(argc, argv,
                           {"--benchmark_repetitions=10", "--benchmark_min_time=0.05",
                            "--benchmark_enable_random_interleaving=true",
                            "--benchmark_report_aggregates_only=true"});
    RatioReporter reporter;
    printMachineLoad("before");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto ratio = reporter.medianRatio("entitiesInView", "bareStableSort")) {
        std::printf("draw order of %d entities / bare stable sort of their keys: %.2f\n", kEntities,
                    *ratio);
    }
    printMachineLoad("after");
    benchmark::Shutdown();
    return reporter.failedRuns == 0 ? 0 : 1;
}
