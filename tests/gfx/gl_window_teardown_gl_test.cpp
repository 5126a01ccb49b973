#include <GL/glew.h>
#include <gtest/gtest.h>

#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "window_test_support.h"

namespace {

// The owner's GL objects go while the context is still there: the hook
// runs once, at the teardown, and can still make and delete a texture.
TEST(GlWindowTeardown, runsTheOwnersReleaseOnceWhileTheContextIsCurrent) {
    useTestWindowSettings();
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    ASSERT_TRUE(window.create("Emberquill", 640, 300, 16));
    int calls = 0;
    GLuint texture = 0;
    window.beforeTeardown = [&] {
        ++calls;
        glGenTextures(1, &texture);
        glDeleteTextures(1, &texture);
    };
    window.quit();
    window.quit();
    EXPECT_EQ(calls, 1);
    EXPECT_NE(texture, 0u) << "no context at the teardown";
}

}  // namespace
