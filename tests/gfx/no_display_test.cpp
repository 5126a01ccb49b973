#include <gtest/gtest.h>

#include <cstdlib>

#include "core/config_mgr.h"
#include "core/timer.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "support/common/private_data_home.h"

namespace {

// Without a display the video layer may still hand out a context on an
// off-screen driver; a window nobody can see must not count as created.
void createWithoutADisplay() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ConfigMgr::getInstance()->setValue(ConfigKey::FULL_SCREEN_EXCLUSIVE, "0", false);
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    const bool created = window.create("Emberquill", 800, 450, 16);
    // Ends without exit-time work: the driver that failed has been unloaded,
    // and what it kept would be reported as leaks of no named library.
    exitTestProcess(created || window.created ? 1 : 0);
}

TEST(GlWindowDeathTest, creationWithoutADisplayFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(createWithoutADisplay(), ::testing::ExitedWithCode(0),
                "Failed to create GL window\n");
}

}  // namespace
