// Two costs of the world scene, each against the bare work it stands on:
// - 10000 particles drawn by one instanced call against the same quads drawn
//   one call each (same program, vertex array, buffer upload and texture),
//   glFinish in every iteration. Needs a display (xvfb-run -a).
// - Loading the generated terrain pack "pack5.zla" (read, inflate, SHA-256,
//   35 maps with their objects, flags and connect groups) against one read,
//   one zlib uncompress and one SHA-256 of the same file.
// - A world frame (shadow pass and main pass over a generated map, as the
//   window draws it) in full rain with three full ground layers (1000 fire,
//   1000 poison-cloud and 1000 spike squares) against the same frame dry
//   and without ground effects. Needs a display.
// Prints the ratios after the runs.
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_array.h"
#include "core/config_mgr.h"
#include "core/timer.h"
#include "gfx/camera.h"
#include "gfx/image_pack.h"
#include "gfx/shader_mgr.h"
#include "models/model_mgr.h"
#include "packkit/pack_writer.h"
#include "platform/window/platform_window.h"
#include "scene/environment.h"
#include "scene/map_table.h"
#include "scene/particle_gfx.h"
#include "support/common/private_data_home.h"
#include "support/ratio_reporter.h"
#include "support/world/world_scene.h"
#include "world_frames.h"

namespace {

const std::string kTerrainPack = std::string(EQ_BENCH_CONTENT_DIR) + "pack5.zla";
constexpr uint64_t kQuads = 10000;

// 10000 quads over the view, each on a cell of the ground tile atlas, with a
// way to draw them one call each through the batch's own set-up.
class BenchBatch : public ParticleGfx {
public:
    BenchBatch() : ParticleGfx(kQuads, 503, 13, 13) {
        for (uint64_t i = 0; i < kQuads; ++i) {
            particles[i] = Particle{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0.02f, 0.02f},
                                    {200, 120, 40, 255}, {0, 0}};
            particles[i].position[0] = -1.0f + 0.02f * static_cast<float>(i % 100);
            particles[i].position[1] = -1.0f + 0.02f * static_cast<float>(i / 100);
            setParticleFrame(particles[i], i);
        }
    }
    void drawOneByOne() {
        setupDraw();
        for (uint64_t i = 0; i < kQuads; ++i) {
            glDrawArraysInstancedBaseInstance(GL_TRIANGLE_STRIP, 0, 4, 1, static_cast<GLuint>(i));
        }
        endDraw();
    }
};

// The GL side, made once: a hidden window's context, the shader pack, the
// images, a camera looking at the quads and the batch.
struct GlScene {
    std::unique_ptr<PlatformWindow> window;
    Timer clock;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<BenchBatch> batch;
    bool ready = false;
};

GlScene& glScene() {
    static GlScene scene = [] {
        GlScene s;
        s.window = std::make_unique<PlatformWindow>();
        if (s.window->open("Emberquill", 800, 450, 24, false) != PlatformWindow::OpenResult::Ok ||
            s.window->loadGlFunctions() != 0) {
            return s;
        }
        ShaderMgr::instance()->loadShaders();
        s.camera = std::make_unique<Camera>(&s.clock, 0.0, 0.0, 2.5);
        s.camera->setViewport(800, 450);
        s.camera->update();
        loadAndSendAllImages();
        s.batch = std::make_unique<BenchBatch>();
        s.batch->initialize();
        s.ready = true;
        return s;
    }();
    return scene;
}

template <typename Draw>
void drawQuads(benchmark::State& state, Draw draw) {
    GlScene& scene = glScene();
    if (!scene.ready) {
        state.SkipWithError("no GL 4.5 context (run under xvfb-run -a)");
        return;
    }
    for (auto _ : state) {
        draw(*scene.batch);
        glFinish();
    }
    if (glGetError() != GL_NO_ERROR) {
        state.SkipWithError("GL error");
    }
}

void instancedParticles(benchmark::State& state) {
    drawQuads(state, [](BenchBatch& b) { b.draw(); });
}

void oneCallPerParticle(benchmark::State& state) {
    drawQuads(state, [](BenchBatch& b) { b.drawOneByOne(); });
}

void terrainPackLoad(benchmark::State& state) {
    for (auto _ : state) {
        loadTerrainPack(kTerrainPack);
        benchmark::DoNotOptimize(terrainPackDigest.data);
        state.PauseTiming();
        if (!terrainPackError.empty()) {
            state.SkipWithError(terrainPackError.get().c_str());
        }
        releaseMaps();
        state.ResumeTiming();
    }
}

// What any reader of the pack must do: read the file, inflate the body
// behind its header, hash header and payload.
void bareInflateAndHash(benchmark::State& state) {
    constexpr uint64_t kHeader = BinaryData::kHeaderSize;
    for (auto _ : state) {
        const std::vector<uint8_t> file = readFileBytes(kTerrainPack);
        std::vector<uint8_t> whole(BinaryData::fullSizeFromHeader(file.data()));
        std::copy_n(file.begin(), kHeader, whole.begin());
        uLongf inflated = static_cast<uLongf>(whole.size() - kHeader);
        benchmark::DoNotOptimize(uncompress(whole.data() + kHeader, &inflated,
                                            file.data() + kHeader,
                                            static_cast<uLong>(file.size() - kHeader)));
        benchmark::DoNotOptimize(sha256Bytes(whole.data(), whole.size()).data);
    }
}

// One world frame after another on a fresh scene; weather: full rain and
// three layers of 1000 squares each, laid in rows over the map.
void worldFrames(benchmark::State& state, bool weather) {
    worldscene::WorldScene scene;
    if (!scene.ready()) {
        state.SkipWithError("no world scene (run under xvfb-run -a)");
        return;
    }
    Environment& env = scene.environment();
    env.setClock(12 * 3600.0, 1.0, 6.0, 2.0, 20.0, 2.0, 0.25, 0.75);
    if (weather) {
        env.setRainLevel(1.0);
        int placed = 0;
        for (double z = 0.5; z < 79.0 && placed < 3000; z += 1.0) {
            for (double x = 0.5; x < 79.0 && placed < 3000; x += 1.0, ++placed) {
                const Vec3d at = scene.groundAt(x, z);
                if (placed < 1000) {
                    env.addFireAt(at, 100000.0);
                } else if (placed < 2000) {
                    env.addPoisonCloudAt(at, 100000.0);
                } else {
                    env.addSpikesAt(at, 100000.0);
                }
            }
        }
    }
    timeWorldFrames(state, [&] { scene.drawFrame(); });
}

void worldFrameDry(benchmark::State& state) {
    worldFrames(state, false);
}

void worldFrameRainAndLayers(benchmark::State& state) {
    worldFrames(state, true);
}

BENCHMARK(instancedParticles)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(oneCallPerParticle)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(terrainPackLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bareInflateAndHash)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(worldFrameDry)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(worldFrameRainAndLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The model pack's cache goes to a private application-data folder.
    const std::string& home = usePrivateDataHome();
    ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, EQ_BENCH_CONTENT_DIR, false);
    // The maps' objects take their kinds' models, as in the client, where the
    // model pack is read first.
    modelMgr->installPack(EQ_BENCH_CONTENT_DIR, home + "/");

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto r = reporter.ratio("oneCallPerParticle/real_time", "instancedParticles/real_time")) {
        std::printf("one call per particle / one instanced draw: %.1f\n", *r);
    }
    if (const auto r = reporter.ratio("terrainPackLoad/real_time", "bareInflateAndHash/real_time")) {
        std::printf("terrain pack load / bare uncompress + SHA-256: %.2f\n", *r);
    }
    if (const auto r = reporter.ratio("worldFrameRainAndLayers/real_time", "worldFrameDry/real_time")) {
        std::printf("world frame in full rain with three full layers / dry and bare: %.2f\n", *r);
    }
    benchmark::Shutdown();
    return reporter.failedRuns == 0 ? 0 : 1;
}
