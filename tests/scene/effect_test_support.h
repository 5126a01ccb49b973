#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "core/timer.h"
#include "gfx/camera.h"
#include "scene/base/effect_random.h"
#include "scene/base/rand15.h"
#include "scene/particle.h"
#include "scene/terrain.h"
#include "support/common/manual_clock.h"

// Effects without a GL context: a manual clock with a timer on it, a flat
// 32 x 32 map at height 2 (unit squares from the origin), a camera looking
// at its middle from the south-west, and both random sources seeded.
class EffectTest : public ::testing::Test {
protected:
    static constexpr uint64_t kStartMs = 1000;
    static constexpr double kGround = 2.0;

    EffectTest() {
        seedRand15(1);
        effectRandomEngine().seed(7);
        terrain.createFlat(0.0, 0.0, 33, 33, kGround);
        camera.setViewport(640, 360);
        camera.setTarget(Vec3d(16, kGround, 16));
        camera.update();
    }

    // The clock reads this many seconds after the fixture was made.
    void at(double seconds) {
        manual.set(kStartMs + static_cast<uint64_t>(std::llround(seconds * 1000)));
    }

    static std::string stderrOf(const std::function<void()>& fn) {
        testing::internal::CaptureStderr();
        fn();
        return testing::internal::GetCapturedStderr();
    }
    static Vec3d positionOf(const Particle& p) {
        return {p.position[0], p.position[1], p.position[2]};
    }
    // Particle positions are single precision.
    static testing::AssertionResult near(const Vec3d& a, const Vec3d& b, double tolerance = 1e-5) {
        if ((a - b).length() <= tolerance) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << a.toString() << " is not near " << b.toString();
    }

    ManualClock manual{kStartMs};
    Timer clock;
    Terrain terrain{true};
    Camera camera{&clock, 30.0, 40.0, 20.0};
};
