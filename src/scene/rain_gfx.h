#pragma once

#include <cstdint>

#include "core/vec3d.h"
#include "scene/particle_gfx.h"

class Camera;
class Terrain;
class Timer;

// The rain: a pool of 10000 camera-facing drops falling at 10 units per
// second, re-launched (at most 100 a frame, never one still falling) from a
// box in front of the camera at the top of the view. One per process; the
// environment owns its level and updates it every pass. Main thread only.
class RainGfx : public BillboardGfx {
public:
    static constexpr uint64_t kDrops = 10000;
    static constexpr uint64_t kMaxLaunches = 100;
    // At or below this level the rain neither falls, launches nor draws.
    static constexpr double kDry = 1e-5;

    // The process-wide rain, made on the first call with that timer; later
    // calls return it unchanged.
    static RainGfx* instance(Timer* timer);
    // Tests: forgets the rain, so the next instance call makes a new one.
    static void resetForTesting();

    explicit RainGfx(Timer* timer);

    // Every drop parked far below the ground, 0.03 x 0.03, white; then the
    // batch; the fall clock starts now.
    void initialize() override;
    // Faces the camera, then stops depth writes (drops never hide each other).
    void setupDraw() override;
    // Nothing in the shadow pass or while dry.
    void draw() override;
    void endDraw() override;

    // Clamped to 0..1.
    void setLevel(double value);
    [[nodiscard]] double getLevel() const { return level; }
    // Once per pass: the fall since the last update (at most one second's),
    // then the launches for that time. wind: horizontal drift per second.
    void update(const Camera* camera, const Terrain* terrain, const Vec3d& wind);

    // Where drops are launched from, for a camera and a wind.
    struct LaunchBox {
        Vec3d centre;
        double halfDepth;
        double width;
    };
    [[nodiscard]] static LaunchBox launchBox(const Camera& camera, const Vec3d& wind);

    [[nodiscard]] uint64_t getNextDrop() const { return nextDrop; }
    [[nodiscard]] double getLastTime() const { return lastTime; }
    static constexpr double kFallSpeed = -10.0;

private:
    Timer* timer;
    double lastTime;
    double fallSpeed = kFallSpeed;
    uint64_t nextDrop = 0;
    double level = 1.0;
};
