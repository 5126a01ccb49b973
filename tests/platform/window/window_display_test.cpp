// The window against an X display that is not there, or not yet: it never
// comes up on another of SDL's video drivers, whose GL context GLEW cannot
// load through GLX, and it waits a moment for a server that refuses
// connections (as an X server does while it resets after its last client
// left). Each test points DISPLAY at a display number of its own, so the
// program runs apart from the GL tests.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <GL/glew.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/platform_window.h"

namespace {

namespace fs = std::filesystem;

// A display number with no server, lock or socket: one this test may start.
int freeDisplayNumber() {
    for (int n = 300 + static_cast<int>(getpid() % 200);; ++n) {
        const std::string name = std::to_string(n);
        if (!fs::exists("/tmp/.X" + name + "-lock") &&
            !fs::exists("/tmp/.X11-unix/X" + name)) {
            return n;
        }
    }
}

// Marks every library loaded so far never to be unloaded. The leak check of
// the address-sanitized build runs at the process's end; the GL driver that
// a window loads brings ICU (through LLVM), whose one-time data only ICU
// points to, and when the fixture closes the display the driver is
// unloaded with all it brought, so that data would read as leaked.
void keepLoadedLibrariesMapped() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                static_cast<std::vector<std::string>*>(found)->emplace_back(info->dlpi_name);
            }
            return 0;
        },
        &names);
    // Outside the walk, which holds the loader's lock.
    for (const std::string& name : names) {
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

bool hasXvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

class WindowOnMissingDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        display = freeDisplayNumber();
        setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    }
    void TearDown() override {
        window.close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }
    // Starts Xvfb on the test's display after the delay, from another
    // thread, so the window's first tries find nothing there.
    std::thread startServerAfter(std::chrono::milliseconds delay) {
        return std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            const std::string name = ":" + std::to_string(display);
            server = fork();
            if (server == 0) {
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                       "tcp", "-noreset", static_cast<char*>(nullptr));
                _exit(127);
            }
        });
    }

    int display = 0;
    pid_t server = -1;
    PlatformWindow window;
};

TEST_F(WindowOnMissingDisplay, failsToOpenRatherThanComeUpWithoutGlx) {
    EXPECT_EQ(window.open("Emberquill", 640, 300, 24, false),
              PlatformWindow::OpenResult::WindowFailed);
}

TEST_F(WindowOnMissingDisplay, opensWithLoadableGlOnceItsServerTakesConnections) {
    if (!hasXvfb()) {
        GTEST_SKIP() << "needs Xvfb";
    }
    std::thread starter = startServerAfter(std::chrono::milliseconds(300));
    const auto result = window.open("Emberquill", 640, 300, 24, false);
    starter.join();
    keepLoadedLibrariesMapped();
    ASSERT_EQ(result, PlatformWindow::OpenResult::Ok);
    EXPECT_EQ(window.loadGlFunctions(), 0);
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
}

}  // namespace
