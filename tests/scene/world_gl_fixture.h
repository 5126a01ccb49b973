#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "scene/environment.h"
#include "support/common/manual_clock.h"
#include "support/world/world_scene.h"

using worldscene::WorldScene;

namespace scene {

// The primitives the GL made while draw ran.
inline uint32_t primitivesOf(const std::function<void()>& draw) {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint count = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
}

}  // namespace scene

// A test on a world scene (map 28, 640 x 360) whose clocks all run on a
// manual clock; the environment starts afresh for each test. No GL error may
// be left behind.
class WorldGl : public ::testing::Test {
protected:
    void SetUp() override {
        scene = std::make_unique<WorldScene>();
        ASSERT_TRUE(scene->ready());
        env = &scene->environment();
    }
    void TearDown() override {
        if (scene != nullptr && scene->ready()) {
            EXPECT_EQ(WorldScene::takeGlError(), 0u);
        }
        scene.reset();
    }

    ManualClock manual;
    std::unique_ptr<WorldScene> scene;
    Environment* env = nullptr;
};
