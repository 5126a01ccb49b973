#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "core/config_mgr.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/shader_mgr.h"
#include "scene/world_gl_fixture.h"

// Entities drawn in the world scene as the game window draws them: the
// fonts of the overhead texts, the window camera, a ground point to stand
// on, frames that leave no GL error, and probes of colours and pick ids at
// world points.
class EntityGlScene : public WorldGl {
protected:
    void SetUp() override {
        // The overhead texts' renderers take the default font when the first
        // entity is prepared, so the fonts come first.
        if (fontTable[0].font == nullptr) {
            ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
            loadFontPack();
        }
        WorldGl::SetUp();
        Camera::setWindowCamera(&scene->camera());
        feet = scene->groundAt(40.5, 40.5);
    }
    void TearDown() override {
        scene->setEntityDraw({});
        Camera::setWindowCamera(nullptr);
        WorldGl::TearDown();
    }

    void frame() { frames(1); }

    // The change in a 9 x 9 window around a world point.
    double changeAround(const std::vector<uint8_t>& before, const Vec3d& world) const {
        return WorldGl::changeAround(before, world, 4);
    }

    // The colour at the projection of a world point.
    std::array<uint8_t, 4> colourAt(const Vec3d& world) const {
        int px = 0;
        int py = 0;
        EXPECT_TRUE(scene->project(world, px, py));
        return scene->pixel(px, py);
    }

    uint32_t idAt(const Vec3d& world) const {
        int px = 0;
        int py = 0;
        EXPECT_TRUE(scene->project(world, px, py));
        return scene->target().objId(px, py);
    }

    static int countId(const std::vector<uint32_t>& ids, uint32_t id) {
        return static_cast<int>(std::count(ids.begin(), ids.end(), id));
    }

    // Updates and draws the entities frame after frame while a worker runs
    // (three frames at least), then joins the worker.
    template <class Entities>
    void drawWhileWorking(std::thread& worker, const std::atomic<bool>& done, Entities& drawn) {
        int frames = 0;
        while (!done || frames < 3) {
            for (auto& entity : drawn) {
                entity->updateMotion();
            }
            frame();
            ++frames;
        }
        worker.join();
    }

    // Every entity of both lists has a pick id of its own.
    template <class First, class Second>
    static void expectOwnPickIds(const First& first, const Second& second) {
        std::set<uint32_t> ids;
        for (const auto& entity : first) {
            ids.insert(entity->pickId);
        }
        for (const auto& entity : second) {
            ids.insert(entity->pickId);
        }
        EXPECT_EQ(ids.size(), first.size() + second.size());
        EXPECT_EQ(ids.count(ShaderMgr::kNoObjId), 0u);
    }

    Vec3d feet;
};
