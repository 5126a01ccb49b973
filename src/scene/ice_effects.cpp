/*
 * Runs the ice spell effects, each a billboard batch whose shards occupy the first particles and
 * whose specks occupy any particles after them. ChillWind releases one shard every 0.1 s above the
 * target. A shard falls, then lies on the ground growing and fading in, while specks circle at
 * fixed radii around particle 0. IcicleEffect's settleShards is shared by the strike and the
 * blizzard: shards fall, snap to the landing height, shake the camera on the first landing and
 * then step through shatter cells while fading. IceStrike drops shards around one point, and
 * Blizzard drops them along a path while drifting its snow. IceStorm turns a funnel of specks,
 * faster near its axis. Each update ends in TimedEffect::update.
 */
#include "scene/ice_effects.h"

#include <algorithm>
#include <cmath>

#include "gfx/camera.h"

namespace {

constexpr uint64_t kSpecks = 300;
constexpr double kDropHeight = 3.5;
constexpr double kChillFall = 20.0;                // units per second
constexpr double kChillInterval = 0.1;             // seconds between two shards
constexpr double kChillLanded = 0.3;               // seconds a shard lies on the ground
constexpr double kSpeckTurn = 1.3089969389957472;  // 75 degrees per second
constexpr double kStrikeFall = 20.0;
constexpr double kStrikeInterval = 0.01;
constexpr double kShatterTime = 0.6;
constexpr double kBlizzardFall = 30.0;
constexpr double kBlizzardInterval = 0.03;
constexpr double kBlizzardRun = 20.0;             // drop point, units per second
constexpr double kStormTurn = 4.799655442984406;  // 275 degrees per second at radius 1
constexpr int kLastCell = 6;

// Gives a speck the colour shared by all specks, the given alpha and a square size.
void speck(Particle& p, double size, uint8_t alpha) {
    fx::setColour(p, 100, 149, 237, alpha);
    fx::setSize(p, size, size);
}

}  // namespace

ChillWindEffect::ChillWindEffect(Timer* clock, const Terrain* ground, const Vec3d& target,
                                 double size, double spread, double growth, uint64_t shards)
    : BillboardEffect(clock, 1.0, shards + kSpecks, 290, 2, 2),
      terrain(ground),
      spreadRadius(spread),
      landedGrowth(growth),
      shardCount(shards),
      speckRadii(kSpecks),
      speckAngles(kSpecks) {
    // The shards are prepared by fx::hideShards before any is released; the specks follow them
    // from index shardCount.
    fx::hideShards(*this, shardCount, size, 150);
    groundHeight = fx::groundHeight(terrain, target.x, target.z);
    for (uint64_t s = 0; s < kSpecks; ++s) {
        const double u1 = fx::rand01();
        const double u2 = fx::rand01();
        const double u3 = fx::rand01();
        // Speck radii fall between 0.3 and 0.8 of the spread, so a spread of 2 gives 0.6 to 1.6.
        // Their x and z are set by the first update through onCircle.
        speckRadii[s] = static_cast<float>(u1 * 0.5 * spreadRadius + 0.3 * spreadRadius);
        speckAngles[s] = static_cast<float>(u2 * fx::kTwoPi);
        Particle& p = particles[shardCount + s];
        p.position[1] = static_cast<float>(groundHeight + u3 * kDropHeight);
        speck(p, 0.5 * size, 80);
        setParticleFrame(p, 0);
    }
    // Particle 0's x and z are the centre that update circles the specks around and drops shards
    // near; with no shards nothing is placed and update skips the specks. With 10 shards the
    // duration below is 0.9 + 0.175 + 0.3 = 1.375 s.
    if (shardCount > 0) {
        fx::setPosition(particles[0], Vec3d(target.x, groundHeight + kDropHeight, target.z));
    }
    // The last shard leaves at (n - 1) x 0.1 s, falls 3.5 units and lies 0.3 s.
    setDuration((static_cast<double>(shardCount) - 1.0) * kChillInterval +
                kDropHeight / kChillFall + kChillLanded);
}

double ChillWindEffect::update() {
    const double dt = getTimeSinceUpdate();
    const double age = getAge();
    const double progress = getProgress();
    const double d = getDuration();
    const auto n = static_cast<double>(shardCount);
    // Only shards already released move.
    for (uint64_t i = 0; i < releasedCount && i < shardCount; ++i) {
        Particle& p = particles[i];
        // A falling shard drops 20 units per second until it reaches the ground height or goes
        // below it; it is not snapped back up.
        if (p.position[1] > groundHeight) {
            p.position[1] -= static_cast<float>(kChillFall * dt);
            continue;
        }
        // t reaches 1 for shard i at age d - 0.1 x (n - i) and is 0 for 0.3 s before that. The
        // alpha is 50 x t with a floor of 20 (t = 0.6 gives 30), and 50 once t reaches 1.
        const double k = n - static_cast<double>(i);
        const double t = 1.0 - (d - kChillInterval * k - age) / kChillLanded;
        p.color[3] = t >= 1.0 ? 50 : wholeByte(std::max(20.0, std::trunc(50.0 * t)));
        // A lying shard grows by landedGrowth per 0.3 s for as long as the effect runs: dt 0.03
        // with growth 1 adds 0.1.
        const double grow = dt / kChillLanded * landedGrowth;
        p.size[0] += static_cast<float>(grow);
        p.size[1] += static_cast<float>(grow);
    }
    if (shardCount > 0) {
        // The specks fade from 80 to a floor of 30; progress 0.5 gives 40.
        const double fade = std::trunc(80.0 * (1.0 - progress));
        const uint8_t alpha = fade > 30.0 ? wholeByte(fade) : 30;
        const double x0 = particles[0].position[0];
        const double z0 = particles[0].position[2];
        for (uint64_t s = 0; s < kSpecks; ++s) {
            Particle& p = particles[shardCount + s];
            fx::onCircle(p, x0, z0, speckRadii[s], speckAngles[s] + age * kSpeckTurn);
            p.color[3] = alpha;
        }
        // The count due is one more than the number of whole 0.1 s steps of age, capped at n: age
        // 0 gives 1 and age 0.25 gives 3.
        const double due = std::min(std::trunc(age / kChillInterval + 1.0), n);
        for (; static_cast<double>(releasedCount) < due; ++releasedCount) {
            const double u1 = fx::rand01();
            const double u2 = fx::rand01();
            // Each new shard starts at the drop height somewhere in a square of side spreadRadius
            // around particle 0's x and z.
            fx::setPosition(particles[releasedCount],
                            Vec3d(x0 + (u1 - 0.5) * spreadRadius, groundHeight + kDropHeight,
                                  z0 + (u2 - 0.5) * spreadRadius));
        }
    }
    return TimedEffect::update();
}

IcicleEffect::IcicleEffect(Timer* clock, Camera* view, uint64_t quads, double size, double spread,
                           double shatter, uint64_t shards, double land)
    : BillboardEffect(clock, 1.0, quads, 321, 7, 1),
      camera(view),
      scatter(spread),
      shatterSize(shatter),
      shardCount(shards),
      landHeight(land) {
    fx::hideShards(*this, shardCount, size, 105);
}

void IcicleEffect::settleShards(double dt, double fallSpeed, double interval) {
    const double age = getAge();
    const double d = getDuration();
    const auto n = static_cast<double>(shardCount);
    for (uint64_t i = 0; i < releasedCount && i < shardCount; ++i) {
        Particle& p = particles[i];
        if (p.position[1] > landHeight) {
            p.position[1] -= static_cast<float>(fallSpeed * dt);
            continue;
        }
        // The camera shakes only once, at the first landing, for half the remaining time: 0.4 s
        // left gives 0.2 s.
        if (!hasShaken) {
            if (camera != nullptr) {
                camera->shake(0.2855 * shatterSize, 8.0, (d - age) * 0.5);
            }
            hasShaken = true;
        }
        p.position[1] = static_cast<float>(landHeight);
        const double k = n - static_cast<double>(i);
        // As in the chill wind, t runs from 0 to 1 over the 0.6 s shatter time before shard i's
        // slot ends. The cell is trunc(6t + 1) and is 6 from t = 1 on; cells 1 and below leave the
        // shard unchanged. At t = 0.5 the cell is 4 and the alpha is 127, with a floor of 20.
        const double t = 1.0 - (d - interval * k - age) / kShatterTime;
        const double cell = t >= 1.0 ? kLastCell : std::trunc(6.0 * t + 1.0);
        if (cell > 1.0) {
            setParticleFrame(p, static_cast<uint64_t>(cell));
            fx::setSize(p, shatterSize, shatterSize);
            const double alpha = std::trunc((1.0 - t) * 255.0);
            p.color[3] = alpha <= 19.0 ? 20 : wholeByte(alpha);
        }
    }
}

IceStrikeEffect::IceStrikeEffect(Timer* clock, const Terrain* terrain, Camera* view,
                                 const Vec3d& target, double size, double spread, double shatter,
                                 uint64_t shards)
    : IcicleEffect(clock, view, shards, size, spread, shatter, shards,
                   fx::groundHeight(terrain, target.x, target.z) + 0.1) {
    // The landing height already includes the 0.1 lift given to the base; particle 0 waits above
    // the target. With 20 shards the duration is 0.19 + 0.175 + 0.6 = 0.965 s.
    fx::setPosition(particles[0], Vec3d(target.x, landHeight + kDropHeight, target.z));
    setDuration((static_cast<double>(shardCount) - 1.0) * kStrikeInterval +
                kDropHeight / kStrikeFall + kShatterTime);
}

double IceStrikeEffect::update() {
    settleShards(getTimeSinceUpdate(), kStrikeFall, kStrikeInterval);
    const double x0 = particles[0].position[0];
    const double z0 = particles[0].position[2];
    // New shards start at the drop height at a random point in a square of side scatter around
    // particle 0's x and z.
    releaseDue(kStrikeInterval, [&] {
        const double u1 = fx::rand01();
        const double u2 = fx::rand01();
        return Vec3d(x0 + (u1 - 0.5) * scatter, landHeight + kDropHeight,
                     z0 + (u2 - 0.5) * scatter);
    });
    return TimedEffect::update();
}

namespace {

// The mean ground height of both ends of a blizzard's path.
double pathGround(const Terrain* terrain, const Vec3d& from, const Vec3d& to) {
    // Both ends share one landing height, the mean of the two ground heights.
    return (fx::groundHeight(terrain, from.x, from.z) + fx::groundHeight(terrain, to.x, to.z)) *
           0.5;
}

}  // namespace

BlizzardEffect::BlizzardEffect(Timer* clock, const Terrain* terrain, Camera* view, Vec3d& from,
                               Vec3d& to, double size, double spread, double shatter,
                               uint64_t shards)
    : IcicleEffect(clock, view, shards + kSpecks, size, spread, shatter, shards,
                   pathGround(terrain, from, to) + 0.1) {
    const double h = landHeight - 0.1;
    // from and to are references, so the drop height is written into the caller's points as well.
    from.y = h + kDropHeight;
    to.y = h + kDropHeight;
    pathDirection = (to - from).normalized();
    pathSide = pathDirection.normalizedCross(Vec3d(0, 1, 0));
    // The release starts 0.75 along the path, but pathLength is still measured from the unshifted
    // start point.
    pathStart = from + pathDirection * 0.75;
    pathLength = (to - from).length();
    if (shardCount > 0) {
        // The first shard is placed at a random offset across the path at its start.
        Vec3d first = pathStart + pathSide * ((fx::rand01() - 0.5) * scatter);
        first.y = landHeight + kDropHeight;
        fx::setPosition(particles[0], first);
    }
    // The snow fills the band from the start to a fifth past the end, from
    // the drop height down to just above the landing height.
    const Vec3d extent(pathDirection.x * 1.2 * pathLength, (landHeight + 0.1) - (h + kDropHeight),
                       pathDirection.z * 1.2 * pathLength);
    for (uint64_t s = 0; s < kSpecks; ++s) {
        const double u1 = fx::rand01();
        const double u2 = fx::rand01();
        const double u3 = fx::rand01();
        Particle& p = particles[shardCount + s];
        // Sharing u1 between x and z keeps each speck on the path line. u2 sets its height between
        // the drop height and 3.3 units below it, and u3 sets its offset across the path.
        fx::setPosition(p, from + Vec3d(extent.x * u1, extent.y * u2, extent.z * u1) +
                               pathSide * ((u3 - 0.5) * scatter));
        speck(p, 0.3 * size, 80);
        setParticleFrame(p, 0);
    }
    // The snow drifts one unit per second along the path and one unit per second downwards.
    snowVelocity = Vec3d(pathDirection.x, -1.0, pathDirection.z);
    setDuration((static_cast<double>(shardCount) - 1.0) * kBlizzardInterval +
                (kDropHeight - 0.1) / kBlizzardFall + kShatterTime);
}

double BlizzardEffect::update() {
    const double dt = getTimeSinceUpdate();
    settleShards(dt, kBlizzardFall, kBlizzardInterval);
    // The snow fades from 80 to 30; progress 0.5 gives 55.
    const uint8_t alpha = wholeByte(30.0 + 50.0 * (1.0 - getProgress()));
    for (uint64_t s = 0; s < kSpecks; ++s) {
        Particle& p = particles[shardCount + s];
        fx::setPosition(p, fx::positionOf(p) + snowVelocity * dt);
        p.color[3] = alpha;
    }
    // The release front runs 20 units per second, so a path 10 units long is covered after 0.5 s.
    double along = kBlizzardRun * getAge();
    if (along > pathLength) {
        // Past the end of a short path the icicles keep dropping around it.
        along = pathLength + (fx::rand01() - 0.5) * scatter / 2.0;
    }
    const Vec3d front = pathStart + pathDirection * along;
    releaseDue(kBlizzardInterval,
               [&] { return front + pathSide * ((fx::rand01() - 0.5) * scatter); });
    return TimedEffect::update();
}

IceStormEffect::IceStormEffect(Timer* clock, const Terrain* terrain, const Vec3d& at, double life)
    : BillboardEffect(clock, life, kSpecks, 321, 7, 1),
      centre(at.x, fx::groundHeight(terrain, at.x, at.z), at.z),
      speckRadii(kSpecks),
      speckAngles(kSpecks) {
    for (uint64_t i = 0; i < kSpecks; ++i) {
        const double u1 = fx::rand01();
        const double u2 = fx::rand01();
        const double u3 = fx::rand01();
        const double above = u1 * kDropHeight;
        // A funnel: wider higher up, from 0.1 to 2.05.
        const double r = above / kDropHeight * 0.5 * 3.9 * u2 + 0.1;
        const double angle = u3 * fx::kTwoPi;
        speckRadii[i] = static_cast<float>(r);
        speckAngles[i] = static_cast<float>(angle);
        Particle& p = particles[i];
        fx::setPosition(p, Vec3d(centre.x + std::cos(angle) * r, centre.y + above,
                                 centre.z + std::sin(angle) * r));
        speck(p, 0.2, 150);
        // Every fourth speck shows the last cell at size 0.3. Of the remaining specks, those whose
        // index is a multiple of 10, such as 10 and 30, show cell 1; 20 and 40 already take the
        // first branch.
        if (i % 4 == 0) {
            setParticleFrame(p, kLastCell);
            fx::setSize(p, 0.3, 0.3);
        } else {
            setParticleFrame(p, i % 10 == 0 ? 1 : 0);
        }
    }
}

double IceStormEffect::update() {
    // Dividing by r squared makes inner specks turn faster: r = 0.5 turns 4 times as fast as r =
    // 1, and the minimum radius of 0.1 turns 100 times as fast. Heights never change.
    const auto w = static_cast<float>(getAge() * kStormTurn);
    const double fade = std::trunc(150.0 * (1.0 - getProgress()));
    // The specks fade from 150 to a floor of 10.
    const uint8_t alpha = fade > 10.0 ? wholeByte(fade) : 10;
    for (uint64_t i = 0; i < kSpecks; ++i) {
        Particle& p = particles[i];
        const float r = speckRadii[i];
        fx::onCircle(p, centre.x, centre.z, r, speckAngles[i] + w / (r * r));
        p.color[3] = alpha;
    }
    return TimedEffect::update();
}
