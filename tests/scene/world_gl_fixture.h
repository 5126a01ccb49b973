#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "scene/environment.h"
#include "support/common/manual_clock.h"
#include "support/gl/offscreen_target.h"
#include "support/world/world_scene.h"

using worldscene::WorldScene;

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
