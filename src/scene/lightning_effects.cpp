/*
 * Draws straight lightning bolts as stretched quads. addBolt fills the next quad and appends to
 * three parallel vectors (start, direction, length) that share the quad's index. Each update then
 * grows every bolt from its start, cycles a shared sheet cell and moves the light toward the first
 * bolt's tip. The one-bolt forms aim at a target or between two points. The multi-bolt form fans
 * bolts around a target and, once, drops a ground burst at each end.
 */
#include "scene/lightning_effects.h"

#include <algorithm>
#include <cmath>

#include "gfx/camera.h"
#include "gfx/light_mgr.h"
#include "scene/environment.h"
#include "scene/ground_burst_effect.h"

// The width is ignored here; the light starts at the origin and is placed on the first update.
MultiLightningEffect::MultiLightningEffect(Timer* clock, uint64_t boltCount, double /*width*/)
    : ParticleEffect(clock, kDuration, boltCount, 336, 2, 2),
      light(fx::addGreyLight(Vec3d(0, 0, 0), 1.0)) {}

MultiLightningEffect::~MultiLightningEffect() {
    LightMgr::instance()->removeLight(light);
}

void MultiLightningEffect::addBolt(const Vec3d& start, const Vec3d& direction, double length,
                                   const Vec3d& right, double width) {
    // The quad index is the number of bolts already added, so at most capacity bolts may be added.
    Particle& p = particles[boltStarts.size()];
    fx::setPosition(p, start);
    fx::setAxes(p, right, direction * -1.0);
    fx::setColour(p, 255, 255, 255, 255);
    // The height set here is overwritten by update with the grown length.
    fx::setSize(p, width, 0.1 * length);
    boltStarts.push_back(start);
    boltDirections.push_back(direction);
    boltLengths.push_back(length);
}

double MultiLightningEffect::update() {
    TimedEffect::update();
    // One cell per 0.033 s over four cells: at age 0.1 the frame is 3 (cell 3), and at 0.14 it is
    // 4 (cell 0); a negative age gives cell 0.
    const double frame = std::trunc(getAge() / 0.033);
    const uint64_t cell = frame > 0.0 ? static_cast<uint64_t>(std::fmod(frame, 4.0)) : 0;
    for (uint64_t i = 0; i < capacity; ++i) {
        setParticleFrame(particles[i], cell);
    }
    // The growth factor reaches full length at a fifth of the life: progress 0.1 gives 0.5.
    const double g = std::min(5.0 * getProgress(), 1.0);
    for (uint64_t i = 0; i < boltStarts.size(); ++i) {
        const double length = boltLengths[i] * g;
        // Centring the quad halfway along the current length keeps one end at the start while it
        // grows.
        fx::setPosition(particles[i], boltStarts[i] + boltDirections[i] * (length / 2.0));
        particles[i].size[1] = static_cast<float>(length);
    }
    if (light != nullptr && !boltStarts.empty()) {
        const Vec3d& d = boltDirections[0];
        const double l = boltLengths[0];
        // The y part is scaled by 0.8: a fully grown downward bolt of length 10 puts the light 8
        // below its start.
        light->position = boltStarts[0] + Vec3d(d.x * g * l, d.y * 0.8 * g * l, d.z * g * l);
    }
    return lastUpdateTime;
}

LightningEffect::LightningEffect(Timer* clock, const Terrain* terrain, const Camera* camera,
                                 const Vec3d& target, double width)
    : MultiLightningEffect(clock, 1, width) {
    // The bolt starts 0.5 above the camera's plane height at the target. With the top at 12 and
    // ground at 2, the length is 10, straight down.
    Vec3d top = camera->heightOnPlane(target);
    top.y += 0.5;
    const double length = top.y - fx::groundHeight(terrain, target.x, target.z);
    addBolt(top, Vec3d(0, -1, 0), length, fx::cameraSide(camera), width);
}

LightningEffect::LightningEffect(Timer* clock, const Vec3d& start, const Vec3d& to, double width)
    : MultiLightningEffect(clock, 1, width) {
    const Vec3d d = (start - to).normalized();
    // d points from the end back to the start, so -d runs toward `to`; the quad's side is d
    // crossed with world up.
    addBolt(start, d * -1.0, (to - start).length(), d.normalizedCross(Vec3d(0, 1, 0)), width);
}

LightningBoltEffect::LightningBoltEffect(Timer* clock, const Terrain* ground,
                                         const Camera* camera, const Vec3d& start, const Vec3d& to,
                                         uint64_t boltCount, double width)
    : MultiLightningEffect(clock, boltCount, width), terrain(ground), spread(2.0 * width) {
    const Vec3d view = (camera->target - camera->eye).normalized();
    Vec3d end = to;
    // Stopping at capacity keeps addBolt within the batch.
    for (uint64_t i = 0; i < boltCount && i < capacity; ++i) {
        const Vec3d dir = (end - start).normalized();
        // Across the bolt and the reversed view, so each quad is turned toward the camera.
        const Vec3d right = (dir * -1.0).normalizedCross(view * -1.0);
        addBolt(start, dir, (end - start).length(), right, width);
        const double u1 = fx::rand01();
        const double u2 = fx::rand01();
        // The next bolt's end lies within ±0.75 × spread (±1.5 × width) of the target in x and z,
        // at the target's height; the draw after the last bolt goes unused.
        end = to + Vec3d((u1 - 0.5) * 1.5 * spread, 0, (u2 - 0.5) * 1.5 * spread);
    }
}

double LightningBoltEffect::update() {
    MultiLightningEffect::update();
    // The impacted flag makes this run once, on the first update whose progress passes 0.25.
    if (!impacted && getProgress() > 0.25) {
        for (uint64_t i = 0; i < boltStarts.size(); ++i) {
            const Vec3d end = boltStarts[i] + boltDirections[i] * boltLengths[i];
            // Each burst sits at the bolt's full-length end with radius spread, and is handed to
            // the environment.
            auto* burst = new GroundBurstEffect(timer, terrain, spread, end, false,
                                                {1.0f, 1.0f, 1.0f, 1.0f}, 335, 1, 16);
            burst->setModelImage(357);
            burst->setModelColour(10.0f, 10.0f, 10.0f, 0.4f);
            Environment::instance()->addEffect(burst);
        }
        impacted = true;
    }
    return lastUpdateTime;
}
