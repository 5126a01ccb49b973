#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "models/model_access.h"
#include "scene/terrain.h"
#include "scene/scene_test_support.h"
#include "support/common/manual_clock.h"
#include "world/npc.h"

// An NPC that records the light times it is given (players have a light;
// entities in general ignore it).
class LightRecordingNpc : public Npc {
public:
    void setLightTime(double seconds) override { lights.push_back(seconds); }
    std::vector<double> lights;
};

// Entity tests without GL: the generated model pack in the model table
// (real skeletons and durations), a manual clock for every timer, and a
// small sloped map (height rises with x) to walk on.
class EntityTest : public ::testing::Test {
protected:
    void SetUp() override {
        installModelPack();
        MapRecord r;
        r.rows = 24;
        r.columns = 24;
        r.heightScale = 0.25;
        for (uint32_t row = 0; row < r.rows; ++row) {
            for (uint32_t column = 0; column < r.columns; ++column) {
                r.elevations.push_back(static_cast<int16_t>(column));
            }
        }
        BinaryData bytes = r.build();
        testing::internal::CaptureStderr();
        const bool ok = map.load(bytes);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ok) << err;
    }

    // Advances every timer by whole milliseconds.
    void advance(double seconds) { clock.advance(static_cast<uint64_t>(seconds * 1000.0 + 0.5)); }

    // An NPC of a type with its model (as after the first refresh).
    static std::unique_ptr<Npc> npcWithModel(uint16_t type) {
        std::unique_ptr<Npc> npc(createNpc(type));
        npc->refreshModel();
        return npc;
    }

    // The animation index of a type on the NPC's model.
    static uint64_t indexOf(const Npc& npc, CharAnimType type) {
        return npc.model.getAnimationIndexForType(type);
    }

    ManualClock clock;
    Terrain map{true};
};
