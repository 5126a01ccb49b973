// How smoothly and how fast the initial screen loads the content:
// - the main thread's frame time (update and draw) on every frame of the
//   four loading stages, the longest and the median, as ratios of an idle
//   frame of the loaded screen. The packs are read and decoded on the
//   loader thread; the main thread should spend one entry's initialisation
//   per frame, so a long frame here points at work that slipped onto it;
// - the frame that finishes (key packs, the login screens) against an idle
//   frame;
// - the loading's wall time, from the end of the update check to the Login
//   button, against the bare work it cannot avoid: the nine packs read,
//   uncompressed and hashed (support/bare_pack_load.h), plus as many idle
//   frames as the loading drew.
//
// Every run starts as a first start does: its application data is a fresh
// folder, so the images and models are read from the content packs and
// their caches written, never read.
//
// Usage: content_loading_bench [idle frames]. Run under a display
// (xvfb-run -a). No figure is checked: the ratios depend on the machine's
// load, printed beside them.
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/config_mgr.h"
#include "core/timer.h"
#include "frontend/initial_screen.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "platform/net/net_handle.h"
#include "support/bare_pack_load.h"
#include "support/common/private_data_home.h"
#include "support/machine_load.h"

namespace {

using Clock = std::chrono::steady_clock;

// A first start of a big pack on a loaded machine takes minutes, not hours.
constexpr double kLoadLimitSeconds = 900.0;

// One frame as the run loop draws it, in milliseconds, GL work included.
double frame(GlWindow& window, ControlledTimer& clock, InitialScreen& screen) {
    const auto start = Clock::now();
    clock.tick();
    screen.update();
    window.shadowPass();
    window.renderFrame();
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds of the bare work of the nine packs; negative when one of
// them cannot be read.
double barePackWork() {
    const auto start = Clock::now();
    for (int pack = 1; pack <= 9; ++pack) {
        ByteArray digest;
        const std::string path =
            std::string(EQ_BENCH_CONTENT_DIR) + "pack" + std::to_string(pack) + ".zla";
        if (!bareReadUncompressAndHash(path, &digest)) {
            std::fprintf(stderr, "content_loading_bench: cannot read %s\n", path.c_str());
            return -1.0;
        }
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int idleFrames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    if (usePrivateDataHome().empty()) {
        std::fprintf(stderr, "content_loading_bench: no fresh application-data folder\n");
        return 1;
    }
    ConfigMgr* config = ConfigMgr::getInstance();
    config->setValue(ConfigKey::FULL_SCREEN_EXCLUSIVE, "0", false);
    config->setValue(ConfigKey::CONTENT_DIR, EQ_BENCH_CONTENT_DIR, false);
    loadFontPack();
    ControlledTimer clock;
    Camera camera(&clock, 0.0, 0.0, 10.0);
    GlWindow window(&camera, &clock);
    if (!window.create("Emberquill", 800, 450, 16)) {
        std::fprintf(stderr, "content_loading_bench: no window (run under xvfb-run -a)\n");
        return 1;
    }
    window.pickInterval = 1.0 / 60.0;

    // Never destroyed, as the client's first screen is not.
    auto* screen = new InitialScreen(&camera, &window);
    screen->build();
    window.pushScreen(screen);
    window.currentScreen = screen;
    screen->onEnter();
    printMachineLoad("before");

    // The update check comes first; the stages begin once it has ended.
    std::vector<double> stageFrames;
    double finishMs = 0.0;
    double loadingMs = 0.0;
    int loadingFrames = 0;
    const Timer limit;
    while (screen->loginButton == nullptr) {
        const bool inStages = screen->versionSocket == kNoNetHandle;
        const double ms = frame(window, clock, *screen);
        if (inStages) {
            loadingMs += ms;
            ++loadingFrames;
        }
        if (!screen->loadError.empty()) {
            std::fprintf(stderr, "content_loading_bench: loading failed: %s\n",
                         screen->loadError.c_str());
            return 1;
        }
        if (!screen->subScreens.empty()) {
            std::fprintf(stderr,
                         "content_loading_bench: the web server on port 80 offers an "
                         "update; the stages never start\n");
            return 1;
        }
        if (limit.getSeconds() > kLoadLimitSeconds) {
            std::fprintf(stderr, "content_loading_bench: not loaded after %.0f s\n",
                         kLoadLimitSeconds);
            return 1;
        }
        if (inStages && screen->loginButton == nullptr) {
            stageFrames.push_back(ms);
        } else if (inStages) {
            finishMs = ms;
        }
    }
    if (stageFrames.empty()) {
        std::fprintf(stderr, "content_loading_bench: no loading frame\n");
        return 1;
    }

    // Settle first: the finish built new widgets whose first draws differ.
    for (int i = 0; i < 10; ++i) {
        frame(window, clock, *screen);
    }
    std::vector<double> idle;
    for (int i = 0; i < idleFrames; ++i) {
        idle.push_back(frame(window, clock, *screen));
    }
    const double packMs = barePackWork();
    if (packMs < 0.0) {
        return 1;
    }
    double bareFramesMs = 0.0;
    for (int i = 0; i < loadingFrames; ++i) {
        bareFramesMs += frame(window, clock, *screen);
    }

    const double longest = *std::max_element(stageFrames.begin(), stageFrames.end());
    const double stageMedian = median(stageFrames);
    const double idleMedian = median(idle);
    std::printf("loading frames (%dx%d): %zu, longest %.2f ms, median %.2f ms\n", window.width,
                window.height, stageFrames.size(), longest, stageMedian);
    std::printf("idle frame of the loaded screen (median of %d): %.2f ms\n", idleFrames,
                idleMedian);
    std::printf("ratio longest loading frame / idle frame: %.2f\n", longest / idleMedian);
    std::printf("ratio median loading frame / idle frame:  %.2f\n", stageMedian / idleMedian);
    std::printf("finish frame: %.2f ms; ratio finish frame / idle frame: %.2f\n", finishMs,
                finishMs / idleMedian);
    const double bareMs = packMs + bareFramesMs;
    std::printf(
        "loading to the Login button: %.0f ms in %d frames; bare work: %.0f ms (nine "
        "packs %.0f ms, %d idle frames %.0f ms)\n",
        loadingMs, loadingFrames, bareMs, packMs, loadingFrames, bareFramesMs);
    std::printf("ratio loading / bare work: %.2f\n", loadingMs / bareMs);
    printMachineLoad("after");
    return 0;
}
