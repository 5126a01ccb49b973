#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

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

    // Frames 1/30 s apart on the manual clock, each leaving no GL error.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            manual.advance(33);
            scene->drawFrame();
            ASSERT_EQ(WorldScene::takeGlError(), 0u);
        }
    }

    // How far the picture changed since the colours were taken, in a window
    // of (2 half + 1) pixels square around a world point that must be in
    // view: the mean absolute difference per channel.
    double changeAround(const std::vector<uint8_t>& before, const Vec3d& world, int half) const {
        int x = 0;
        int y = 0;
        EXPECT_TRUE(scene->project(world, x, y));
        return scene->changeAround(before, world, half);
    }

    ManualClock manual;
    std::unique_ptr<WorldScene> scene;
    Environment* env = nullptr;
};
