// Cost of the window's empty frame (scene clear, id clear, resolve, copy to
// the window, swap) against a bare clear-and-swap loop on the same SDL
// window and context, as a ratio. Run under a display (xvfb-run -a).
//
// Usage: gfx_frame_bench [frames per round] [rounds]
#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/config_mgr.h"
#include "core/timer.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "gfx/screen.h"

namespace {

// Times the window's own empty frame against a bare clear-and-swap on the same SDL window and GL
// context, and prints each median and their ratio. EmptyScreen gives the window a screen whose
// handlers do nothing, so the frame carries no widgets. main warms both loops, then alternates one
// round of each, so both see the same machine state. Each round yields microseconds per frame,
// averaged over its frames.
class EmptyScreen : public ScreenBase {
public:
    void onButtonClicked(LabelGfx* /*widget*/) override {}
    bool onEnterPressed() override { return false; }
};

using Clock = std::chrono::steady_clock;

double emptyFrames(GlWindow& window, ControlledTimer& clock, int frames) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        clock.tick();
        window.renderFrame();
    }
    // Waits for queued GL work once after the loop, so the time covers what the frames drew, not
    // only their submission.
    glFinish();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / frames;
}

double bareFrames(int frames) {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        // Binds framebuffer 0 each frame, so the clear reaches the window whatever framebuffer was
        // left bound.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(w);
    }
    glFinish();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / frames;
}

// For an even count this takes the upper middle: four sorted values give index 2. The vector is
// never empty here, as rounds is at least 1.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument reads as 0 and is raised to 1.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    ConfigMgr* config = ConfigMgr::getInstance();
    config->setValue(ConfigKey::FULL_SCREEN_EXCLUSIVE, "0", false);
    config->setValue(ConfigKey::CONTENT_DIR, EQ_BENCH_CONTENT_DIR, false);
    ControlledTimer clock;
    Camera camera(&clock, 0.0, 0.0, 10.0);
    GlWindow window(&camera, &clock);
    if (!window.create("Emberquill", 800, 450, 16)) {
        std::fprintf(stderr, "gfx_frame_bench: no window (run under xvfb-run -a)\n");
        return 1;
    }
    EmptyScreen screen;
    window.currentScreen = &screen;
    window.pickInterval = 1.0 / 60.0;
    // Discarded warm-up frames for both loops before the measured rounds.
    emptyFrames(window, clock, 20);
    bareFrames(20);
    std::vector<double> empty;
    std::vector<double> bare;
    for (int r = 0; r < rounds; ++r) {
        empty.push_back(emptyFrames(window, clock, frames));
        bare.push_back(bareFrames(frames));
    }
    const double e = median(empty);
    const double b = median(bare);
    std::printf("empty frame (%dx%d, %d samples): %.1f us\n", window.width, window.height,
                window.multisample ? window.sampleCount : 1, e);
    std::printf("bare SDL clear and swap:          %.1f us\n", b);
    std::printf("ratio empty frame / bare swap:    %.2f\n", e / b);
    return 0;
}
