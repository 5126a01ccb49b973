// A real window under Xvfb, driven through the run loop by xdotool: the
// pointer drags a dialog and clicks its child button. The loop tears the
// window down when it ends, so the scenario runs in a process of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "core/config_mgr.h"
#include "gfx/image_pack.h"
#include "support/common/private_data_home.h"
#include "ui/button_gfx.h"
#include "ui_test_support.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 450;

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A screen whose update runs a per-frame script.
class ScriptedScreen : public TestScreen {
public:
    using TestScreen::TestScreen;
    void update() override {
        TestScreen::update();
        ++frames;
        if (script) {
            script(frames);
        }
    }
    std::function<void(int)> script;
    int frames = 0;
};

void dragAndClickThroughTheWindowSystem() {
    std::vector<std::string> failures;
    auto check = [&failures](bool ok, const std::string& what) {
        if (!ok) {
            failures.push_back(what);
        }
    };
    ConfigMgr* config = ConfigMgr::getInstance();
    config->setValue(ConfigKey::FULL_SCREEN_EXCLUSIVE, "0", false);
    config->setValue(ConfigKey::SHADOW_MAP_WIDTH, "512", false);
    config->setValue(ConfigKey::SHADOW_MAP_HEIGHT, "512", false);

    // The real clock: picking reads back at most once per interval of it.
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    window.pickInterval = 0.0;
    ScriptedScreen screen(&camera, &window);
    RecordingDialog dialog(&camera, &window);
    ButtonGfx button(&camera, &window, 354);
    dialog.addChild(&button);
    dialog.setChildRect(&button, 0.55f, 0.1f, 0.95f, 0.4f);
    dialog.onClick = [&screen](LabelGfx* child) { screen.onButtonClicked(child); };
    screen.addWidget(&dialog);

    if (!window.create("Emberquill", kWidth, kHeight, 16)) {
        std::cerr << "FAILED: create" << std::endl;
        exitTestProcess(1);
    }
    loadAndSendAllImages();
    screen.build();
    screen.setWidgetRect(&dialog, 0.3f, 0.3f, 0.7f, 0.7f);
    window.pushScreen(&screen);

    // Press on the dialog's background at client (300, 180), drag 100 pixels
    // right in steps, release; then click the button where it went.
    const std::string findWindow =
        "w=$(xdotool search --sync --pid " + std::to_string(getpid()) + " | head -n 1); ";
    std::string drag =
        "xdotool windowfocus --sync $w mousemove --window $w 300 180 sleep 0.4 mousedown 1 sleep "
        "0.2";
    for (int x = 310; x <= 400; x += 10) {
        drag += " mousemove --window $w " + std::to_string(x) + " 180 sleep 0.1";
    }
    drag += " sleep 0.2 mouseup 1 sleep 0.3";
    // The button's centre after the drag: x (0.3 + 0.125 + 0.75 * 0.4) of 800,
    // y 1 - (0.3 + 0.25 * 0.4) of 450 from the top.
    const std::string click = " mousemove --window $w 580 270 sleep 0.4 click 1 sleep 0.3";
    const std::string command = findWindow + drag + click + " >/dev/null 2>&1";
    std::atomic<int> xdotoolResult{-1};
    std::thread tool;
    double start = 0.0;
    screen.script = [&](int frame) {
        if (frame == 2) {
            start = wallSeconds();
            tool = std::thread(
                [&xdotoolResult, command] { xdotoolResult = std::system(command.c_str()); });
        }
        if (frame > 2 && (xdotoolResult >= 0 || wallSeconds() - start > 30.0)) {
            window.quit();
        }
    };
    window.run(&screen);
    if (tool.joinable()) {
        tool.join();
    }
    check(xdotoolResult == 0, "xdotool ran, status " + std::to_string(xdotoolResult.load()));
    check(std::fabs(dialog.getX0() - 0.425f) < 0.005f && std::fabs(dialog.getY0() - 0.3f) < 0.005f,
          "dialog dragged to x0 0.425, y0 0.3: " + std::to_string(dialog.getX0()) + ", " +
              std::to_string(dialog.getY0()));
    check(std::fabs(button.getX0() - (dialog.getX0() + 0.22f)) < 1e-4f,
          "button moved with the dialog");
    check(dialog.clicked == std::vector<LabelGfx*>{&button},
          "the dialog saw one click, on its button: " + std::to_string(dialog.clicked.size()));
    check(screen.clicked == std::vector<LabelGfx*>{&button},
          "the click reached the screen's handler: " + std::to_string(screen.clicked.size()));
    for (const std::string& f : failures) {
        std::cerr << "FAILED: " << f << std::endl;
    }
    exitTestProcess(failures.empty() ? 0 : 1);
}

TEST(UiWindow, draggingADialogMovesItAndAClickOnItsButtonReachesTheScreen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(dragAndClickThroughTheWindowSystem(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
