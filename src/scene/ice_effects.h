#pragma once

#include <cstdint>
#include <vector>

#include "scene/batch_effect.h"

// The ice of the world scene, all camera-facing quads. The shards of an
// effect are its first n quads, which fall; the rest are specks or snow.
// Shards wait hidden until released; a slow frame releases at once every
// shard whose time has come. Random draws: rand15() / 32767.

// A few ice shards fall one after another (one every 0.1 s, 20 units per
// second from 3.5 above the ground) onto a target and spread out, inside a
// ring of 300 blue specks turning at 75 degrees per second.
class ChillWindEffect : public BillboardEffect {
public:
    // size: shard width; spreadRadius R: scatter of the shards and radius of
    // the speck ring (0.3 R to 0.8 R); landedGrowth: how much a landed shard
    // grows per 0.3 s; shardCount n (the batch holds n + 300 quads).
    ChillWindEffect(Timer* timer, const Terrain* terrain, const Vec3d& target, double size,
                    double spreadRadius, double landedGrowth, uint64_t shardCount);

    double update() override;

    [[nodiscard]] uint64_t getShardCount() const { return shardCount; }
    [[nodiscard]] uint64_t getReleasedCount() const { return releasedCount; }

private:
    const Terrain* terrain;
    double spreadRadius;
    double landedGrowth;
    uint64_t shardCount;
    uint64_t releasedCount = 1;
    double groundHeight;
    std::vector<float> speckRadii;
    std::vector<float> speckAngles;
};

// Shards that fall onto a landing height, then shatter through the last five
// cells of the icicle sheet and fade; the first landing shakes the camera.
// The common part of the ice strike and the blizzard.
class IcicleEffect : public BillboardEffect {
public:
    [[nodiscard]] uint64_t getShardCount() const { return shardCount; }
    [[nodiscard]] uint64_t getReleasedCount() const { return releasedCount; }
    [[nodiscard]] bool hasShakenCamera() const { return hasShaken; }
    [[nodiscard]] double getLandHeight() const { return landHeight; }

protected:
    // A batch of capacity quads whose first shardCount are hidden shards of
    // width size, cell 1. scatter A: width of the area the shards fall on;
    // shatterSize B: size of a shattering shard and the strength of the shake.
    IcicleEffect(Timer* timer, Camera* camera, uint64_t capacity, double size, double scatter,
                 double shatterSize, uint64_t shardCount, double landHeight);

    // Released shards fall at fallSpeed; landed ones shatter, one release
    // interval apart in time, over the last 0.6 s of the effect.
    void settleShards(double dt, double fallSpeed, double interval);
    // Releases every shard whose time has come (one per interval of age),
    // each at the point place() gives for it.
    template <class Place>
    void releaseDue(double interval, Place place) {
        const double due = std::trunc(getAge() / interval + 1.0);
        const uint64_t c =
            due < static_cast<double>(shardCount) ? static_cast<uint64_t>(due) : shardCount;
        for (; releasedCount < c; ++releasedCount) {
            fx::setPosition(particles[releasedCount], place());
        }
    }

    Camera* camera;
    double scatter;
    double shatterSize;
    uint64_t shardCount;
    uint64_t releasedCount = 1;
    double landHeight;
    bool hasShaken = false;
};

// A rain of icicles onto a target, one every 0.01 s.
class IceStrikeEffect : public IcicleEffect {
public:
    IceStrikeEffect(Timer* timer, const Terrain* terrain, Camera* camera, const Vec3d& target,
                    double size, double scatter, double shatterSize, uint64_t shardCount);

    double update() override;
};

// Icicles falling along a path from a start to an end point (the drop point
// runs at 20 units per second, one icicle every 0.03 s) through a band of
// 300 drifting snow specks.
class BlizzardEffect : public IcicleEffect {
public:
    // from and to are set to the path height (the mean ground height of both
    // ends plus 3.5).
    BlizzardEffect(Timer* timer, const Terrain* terrain, Camera* camera, Vec3d& from, Vec3d& to,
                   double size, double scatter, double shatterSize, uint64_t shardCount);

    double update() override;

    [[nodiscard]] const Vec3d& getPathStart() const { return pathStart; }
    [[nodiscard]] const Vec3d& getPathDirection() const { return pathDirection; }
    [[nodiscard]] const Vec3d& getPathSide() const { return pathSide; }
    [[nodiscard]] double getPathLength() const { return pathLength; }

private:
    Vec3d pathStart;
    Vec3d pathDirection;
    double pathLength;
    Vec3d pathSide;
    Vec3d snowVelocity;
};

// A funnel of 500 specks whirling around a point on the ground, a speck at
// radius 1 at 275 degrees per second and faster towards the axis, fading
// over its life. The environment makes one per ice-storm centre cell.
class IceStormEffect : public BillboardEffect {
public:
    IceStormEffect(Timer* timer, const Terrain* terrain, const Vec3d& centre, double duration);

    double update() override;

    static constexpr uint64_t kSpecks = 500;
    [[nodiscard]] float radiusOf(uint64_t i) const { return speckRadii[i]; }
    [[nodiscard]] float angleOf(uint64_t i) const { return speckAngles[i]; }
    [[nodiscard]] const Vec3d& getCentre() const { return centre; }

private:
    Vec3d centre;
    std::vector<float> speckRadii;
    std::vector<float> speckAngles;
};

// The mass forms of the spells: the same effects with other values.
class MassChillWindEffect : public ChillWindEffect {
public:
    using ChillWindEffect::ChillWindEffect;
};
class MassIceStrikeEffect : public IceStrikeEffect {
public:
    using IceStrikeEffect::IceStrikeEffect;
};
