#pragma once

#include <cstdint>
#include <vector>

#include "effect_test_support.h"
#include "gfx/light_mgr.h"
#include "models/model_access.h"
#include "scene/environment.h"
#include "scene_test_support.h"

// The effect tests' clock and map, with a fresh environment for impacts and
// the model pack (installed by the binary) for the balls; every light an effect took must be given
// back once the environment's list is empty.
class ImpactTest : public EffectTest {
protected:
    void SetUp() override {
        Environment::resetForTesting();
        env = Environment::instance();
        lightsBefore = LightMgr::instance()->lights.size();
    }
    void TearDown() override {
        env->deleteAllEffects();
        EXPECT_EQ(LightMgr::instance()->lights.size(), lightsBefore) << "a light was left behind";
        Environment::resetForTesting();
    }
    [[nodiscard]] uint64_t lightsTaken() const {
        return LightMgr::instance()->lights.size() - lightsBefore;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> added() const {
        std::vector<T*> found;
        for (const auto& e : env->getEffects()) {
            if (auto* t = dynamic_cast<T*>(e.get()); t != nullptr) {
                found.push_back(t);
            }
        }
        return found;
    }
    // The scale the model handle will draw with.
    static Vec3d scaleOf(const ModelAccess& m) {
        const Matrix4x4& s = m.getScaleMatrix();
        return {*s.cells[0], *s.cells[5], *s.cells[10]};
    }

    Environment* env = nullptr;
    uint64_t lightsBefore = 0;
};
