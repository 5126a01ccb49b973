// The cost of the entity layer over the model handles it draws: 200 NPCs of
// every type on a generated map, each frame updateMotion + draw of every NPC
// (move, animation choice, overhead texts on half of them, opacity, turn,
// attached visuals) against a bare ModelAccess::draw of the same handles.
// Only the entity part of each frame is timed (both passes, glFinish before
// and after), the terrain and sky are not. Needs a display (xvfb-run -a).
// Prints the ratio after the runs.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/config_mgr.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "support/ratio_reporter.h"
#include "support/world/world_scene.h"
#include "world/npc.h"

namespace {

constexpr int kNpcs = 200;

struct Crowd {
    std::unique_ptr<worldscene::WorldScene> scene;
    std::vector<std::unique_ptr<Npc>> npcs;
};

Crowd& crowd() {
    static Crowd c = [] {
        Crowd made;
        // The texts' renderers take the default font when the first NPC is
        // prepared, so the fonts come first.
        ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, EQ_BENCH_CONTENT_DIR, false);
        loadFontPack();
        made.scene = std::make_unique<worldscene::WorldScene>();
        if (!made.scene->ready()) {
            return made;
        }
        Camera::setWindowCamera(&made.scene->camera());
        for (int i = 0; i < kNpcs; ++i) {
            // Every type but the fishing spots, which draw no model.
            auto type = static_cast<uint16_t>(i % kNpcTypeCount);
            if (type >= 67 && type <= 69) {
                type = 8;
            }
            std::unique_ptr<Npc> npc(createNpc(type));
            const double x = 30.5 + (i % 20);
            const double z = 30.5 + (i / 20);
            npc->setPosition(made.scene->groundAt(x, z));
            npc->setTerrain(&made.scene->map());
            npc->prepareDraw();
            if (i % 2 == 0) {
                npc->setChatText("Hail!");
                npc->showDamage(i, 1.0f);
            }
            npc->moveTo(made.scene->groundAt(x + 0.5, z + 40.0), &made.scene->map(), 1000.0);
            made.npcs.push_back(std::move(npc));
        }
        made.scene->lookAt(made.scene->groundAt(40.0, 35.0), 180.0, 40.0, 18.0);
        return made;
    }();
    return c;
}

template <typename DrawAll>
void timedFrames(benchmark::State& state, DrawAll drawAll) {
    Crowd& c = crowd();
    if (!c.scene || !c.scene->ready()) {
        state.SkipWithError("no GL 4.5 context (run under xvfb-run -a)");
        return;
    }
    double seconds = 0.0;
    c.scene->setEntityDraw([&] {
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        drawAll(c);
        glFinish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    for (auto _ : state) {
        seconds = 0.0;
        c.scene->drawFrame();
        state.SetIterationTime(seconds);
    }
    c.scene->setEntityDraw({});
    if (worldscene::WorldScene::takeGlError() != 0) {
        state.SkipWithError("GL error");
    }
}

void entityUpdateAndDraw(benchmark::State& state) {
    timedFrames(state, [](Crowd& c) {
        for (auto& npc : c.npcs) {
            npc->updateMotion();
            npc->draw();
        }
    });
}

void bareModelDraw(benchmark::State& state) {
    timedFrames(state, [](Crowd& c) {
        for (auto& npc : c.npcs) {
            npc->model.draw();
        }
    });
}

BENCHMARK(entityUpdateAndDraw)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(bareModelDraw)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto r = reporter.ratio("entityUpdateAndDraw/manual_time", "bareModelDraw/manual_time")) {
        std::printf("200 NPCs, updateMotion + draw / bare ModelAccess::draw: %.2f\n", *r);
    }
    benchmark::Shutdown();
    return 0;
}
