#pragma once

#include <benchmark/benchmark.h>

#include "support/world/world_scene.h"

// Times world-scene frames: three untimed ones first, so buffers, caches and
// effects have settled, then one per iteration; a GL error in any of them
// marks the run as failed.
template <typename Step>
void timeWorldFrames(benchmark::State& state, Step step) {
    for (int i = 0; i < 3; ++i) {
        step();
    }
    for (auto _ : state) {
        step();
    }
    if (worldscene::WorldScene::takeGlError() != 0) {
        state.SkipWithError("GL error");
    }
}
