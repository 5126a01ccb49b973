#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/batch_effect.h"

class ModelAccess;

// Ground disturbances, all camera-facing quads. Random draws: rand15() / 32767.

// A ring of smoke puffs around a point that swell and fade together,
// optionally with a camera shake. Puff 0 stands at the centre; the others on
// a circle of half the radius, left open by one step.
class TremorEffect : public BillboardEffect {
public:
    TremorEffect(Timer* timer, const Terrain* terrain, Camera* camera, const Vec3d& centre,
                 double duration, double startSize, double endSize, double radius, uint64_t count,
                 double heightOffset, bool withShake);

    double update() override;

private:
    double startSize;
    double endSize;
};

// A line of dirt and rocks bursting out of the ground from a start point
// towards an end point at 40 units per second (1000 quads, 50 per unit of
// the line), each flying up and falling back; shakes the camera.
class EarthShockWaveEffect : public BillboardEffect {
public:
    EarthShockWaveEffect(Timer* timer, const Terrain* terrain, Camera* camera, const Vec3d& from,
                         const Vec3d& to);

    double update() override;

    static constexpr uint64_t kQuads = 1000;
    [[nodiscard]] const Vec3d& velocityOf(uint64_t i) const { return velocities[i]; }
    [[nodiscard]] double getMidGroundHeight() const { return midGroundHeight; }

private:
    double midGroundHeight;
    double releaseRate;
    Vec3d start;
    Vec3d end;
    std::vector<Vec3d> velocities;
};

// Small dust puffs left one after another, alternately left and right of the
// line, along a walk: two per unit of the longer axis (at most 100), each
// living half a second while it plays its 32 cells.
class FootstepEffect : public BillboardEffect {
public:
    // The camera is not used. walkTime in seconds; the effect lasts one more.
    FootstepEffect(Timer* timer, const Terrain* terrain, Camera* camera, const Vec3d& from,
                   const Vec3d& to, double walkTime);

    double update() override;

    [[nodiscard]] uint64_t getStepCount() const { return stepCount; }
    [[nodiscard]] double getStepTime() const { return stepTime; }

private:
    uint64_t stepCount;
    double stepTime;
};

// A giant worm (model 49 playing its SPECIAL1 animation) rises out of the
// ground and sinks back while dust flies up around it, for 0.7 s.
class EarthwormStrikeEffect : public BillboardEffect {
public:
    EarthwormStrikeEffect(Timer* timer, const Terrain* terrain, const Vec3d& centre);
    ~EarthwormStrikeEffect() override;

    double update() override;
    // The worm's handle, then the dust quads.
    void initialize() override;
    // The worm at the centre, then the dust.
    void draw() override;

    static constexpr uint64_t kDust = 100;
    [[nodiscard]] const ModelAccess& getWorm() const { return *wormModel; }
    [[nodiscard]] const Vec3d& getCentre() const { return centre; }

private:
    Vec3d centre;
    std::unique_ptr<ModelAccess> wormModel;
    std::vector<Vec3d> velocities;
};
