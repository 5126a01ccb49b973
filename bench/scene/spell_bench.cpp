// The cost of the busiest spell effects: a world frame (both passes over a
// generated map at noon) with Energy Blast, Blood Ring Blast, Ice Blast,
// Shock Wave and Mass Illusion live together, each cast again as soon as
// everything it left has ended, against the same frame with no effect. The
// world clock moves 1/30 s per frame on a manual clock.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/config_mgr.h"
#include "models/model_mgr.h"
#include "scene/base/rand15.h"
#include "scene/environment.h"
#include "scene/spell/spell.h"
#include "scene/spell_effect_factory.h"
#include "support/common/manual_clock.h"
#include "support/common/private_data_home.h"
#include "support/ratio_reporter.h"
#include "support/world/world_scene.h"
#include "world_frames.h"

namespace {

constexpr int kBusiest[] = {73, 85, 89, 113, 109};

void spellFrames(benchmark::State& state, bool withSpells) {
    ManualClock manual;
    worldscene::WorldScene scene;
    if (!scene.ready()) {
        state.SkipWithError("no world scene (run under xvfb-run -a)");
        return;
    }
    seedRand15(1);
    Environment& env = scene.environment();
    env.setClock(12 * 3600.0, 1.0, 6.0, 2.0, 20.0, 2.0, 0.25, 0.75);
    const Vec3d to = scene.groundAt(scene.camera().target.x, scene.camera().target.z);
    const Vec3d from = scene.groundAt(to.x - 6.0, to.z);
    uint64_t frame = 0;
    auto step = [&] {
        if (withSpells && env.getEffectCount() == 0) {
            for (int id : kBusiest) {
                spellEffectFactory(Spell(id), &scene.map(), &scene.camera(), &scene.clock(), 3.0f,
                                   from, to);
            }
        }
        ++frame;
        manual.set(1000 + frame * 1000 / 30);
        scene.drawFrame();
    };
    timeWorldFrames(state, step);
    env.deleteAllEffects();
}

void worldFrameNoSpells(benchmark::State& state) {
    spellFrames(state, false);
}

void worldFrameBusiestSpells(benchmark::State& state) {
    spellFrames(state, true);
}

BENCHMARK(worldFrameNoSpells)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(worldFrameBusiestSpells)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string& home = usePrivateDataHome();
    ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, EQ_BENCH_CONTENT_DIR, false);
    modelMgr->installPack(EQ_BENCH_CONTENT_DIR, home + "/");

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto r =
            reporter.ratio("worldFrameBusiestSpells/real_time", "worldFrameNoSpells/real_time")) {
        std::printf("world frame with the five busiest spells live / with none: %.2f\n", *r);
    }
    benchmark::Shutdown();
    return reporter.failedRuns == 0 ? 0 : 1;
}
