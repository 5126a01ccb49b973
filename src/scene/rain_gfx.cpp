/*
 * Keeps one process-wide pool of rain drops, all moved by a shared drift, and relaunches them in
 * turn from a box in front of the camera. Each update first moves every drop by the wind and fall
 * speed over the elapsed time. It then works out the box and a launch height, turns the rain level
 * into a launch rate, and reuses drops that have reached the ground. Drops are never removed:
 * unused ones wait parked below the ground until their slot comes round. lastTime carries the
 * clock between updates, and initialize resets it.
 */
#include "scene/rain_gfx.h"

#include <algorithm>
#include <cmath>

#include "core/timer.h"
#include "gfx/camera.h"
#include "scene/base/rand15.h"
#include "scene/batch_effect.h"
#include "scene/terrain.h"

namespace {

// A function-local static, so instance and resetForTesting read and clear the same pointer.
RainGfx*& rainSingleton() {
    static RainGfx* rain = nullptr;
    return rain;
}

constexpr double kParked = -1000.0;
constexpr double kMaxStep = 1.0;  // seconds of fall one update makes up for
// Drops launched per second for a box of one unit cubed at full rain.
constexpr double kDensity = 6.666666666666667;

}  // namespace

RainGfx* RainGfx::instance(Timer* timer) {
    RainGfx*& rain = rainSingleton();
    if (rain == nullptr) {
        // The timer matters only on this first call; later calls ignore their argument.
        rain = new RainGfx(timer);
    }
    return rain;
}

void RainGfx::resetForTesting() {
    RainGfx*& rain = rainSingleton();
    delete rain;
    rain = nullptr;
}

RainGfx::RainGfx(Timer* clock)
    : BillboardGfx(kDrops, 328, 1, 1), timer(clock), lastTime(clock->getSeconds()) {}

void RainGfx::initialize() {
    for (uint64_t i = 0; i < getCapacity(); ++i) {
        Particle& p = particles[i];
        // Parking far below the ground makes every drop count as landed, so each slot can be
        // launched at once.
        fx::setPosition(p, Vec3d(0, kParked, 0));
        fx::setSize(p, 0.03, 0.03);
        fx::setColour(p, 255, 255, 255, 255);
    }
    BillboardGfx::initialize();
    // Restarting the clock here keeps the time before initialize from counting as fall or
    // launches.
    lastTime = timer->getSeconds();
}

void RainGfx::setLevel(double value) {
    level = std::clamp(value, 0.0, 1.0);
}

RainGfx::LaunchBox RainGfx::launchBox(const Camera& camera, const Vec3d& wind) {
    const Vec3d eye = camera.eye;
    const Vec3d target = camera.target;
    const Vec3d f = (target - eye).normalized();
    const Plane& left = camera.planes[2];
    // The plane's normal is not of unit length.
    const double across = left.normal.length();
    const double w =
        std::max(5.0, across > 0.0 ? (target.dot(left.normal) - left.d) / across : 0.0);
    const double dist = (eye - target).length();
    LaunchBox box{target, dist * 0.5, w};
    // Distance 20 puts the centre 10 ahead of the eye with half-depth 5. Distance 3 moves it 2
    // past the target with half-depth 2.5. Distances from 5 to 10 keep the target and half the
    // distance.
    if (dist > 10.0) {
        box.centre = eye + f * 10.0;
        box.halfDepth = 5.0;
    } else if (dist < 5.0) {
        box.centre = target + f * (5.0 - dist);
        box.halfDepth = 2.5;
    }
    // Wind (3,0,-4) gives m = 4: the box widens by 4, deepens by 4 each side and shifts 4 forward.
    const double m = std::max(std::fabs(wind.x), std::fabs(wind.z));
    box.width = 1.2 * w + m;
    box.halfDepth += m;
    box.centre += f * m;
    return box;
}

void RainGfx::update(const Camera* camera, const Terrain* terrain, const Vec3d& wind) {
    if (level <= kDry || camera == nullptr) {
        return;
    }
    const double now = timer->getSeconds();
    double dt = now - lastTime;
    // After a stall, lastTime moves too, so the launch count below also covers only one second.
    if (dt > kMaxStep) {
        dt = kMaxStep;
        lastTime = now - kMaxStep;
    }
    // fallSpeed is negative, so dt 0.1 drops each drop by one unit plus the wind's share.
    const Vec3d drift = Vec3d(wind.x, fallSpeed, wind.z) * dt;
    for (uint64_t i = 0; i < getCapacity(); ++i) {
        Particle& p = particles[i];
        fx::setPosition(p, fx::positionOf(p) + drift);
    }

    const Vec3d eye = camera->eye;
    const Vec3d f = (camera->target - eye).normalized();
    const Vec3d s = (camera->target - eye).normalizedCross(camera->up);
    const Vec3d flat = Vec3d(f.x, 0.0, f.z).normalized();
    const LaunchBox box = launchBox(*camera, wind);
    const double h = box.halfDepth;
    const Vec3d near = box.centre - f * h;
    const Vec3d far = box.centre + f * h;
    const double top =
        std::max(std::max(camera->heightOnPlane(near).y, camera->heightOnPlane(far).y), eye.y);
    const double ground = fx::groundHeight(terrain, box.centre.x, box.centre.z);
    double fallTime = (top - ground) / std::fabs(fallSpeed);
    double maxRate = 0.0;
    // A launch height barely above, or below, the ground is clamped to 0.1 s of fall, with a
    // near-unlimited rate cap.
    if (fallTime < 0.1) {
        fallTime = 0.1;
        maxRate = 100000.0;
    } else {
        // Never more drops in the air than the pool holds.
        maxRate = static_cast<double>(kDrops) / fallTime;
    }
    const double rate = std::min(maxRate, kDensity * level * h * box.width * top / fallTime);
    // A launch height at or below zero gives no rate: nothing is launched.
    const double wanted = rate > 0.0 ? std::round((now - lastTime) * rate) : 0.0;
    const uint64_t launches =
        wanted >= static_cast<double>(kMaxLaunches) ? kMaxLaunches : static_cast<uint64_t>(wanted);
    const Vec3d base((box.centre.x + eye.x) * 0.5, top, (box.centre.z + eye.z) * 0.5);
    for (uint64_t k = 0; k < launches; ++k) {
        Particle& p = particles[nextDrop];
        // Slots are taken strictly in turn. The first still above the ground stops this update's
        // launches, and lastTime still advances, so those launches are not made up later.
        if (p.position[1] > ground) {
            break;  // still falling: never taken
        }
        // rand15 32767 maps to +width/2 and 0 maps to -width/2.
        const double a = rand15() * box.width / 32767.0 - box.width * 0.5;
        const double b = rand15() * h / 32767.0 - h * 0.5;
        // Launches are centred halfway between the box centre and the eye, offset along the level
        // forward direction and the camera's side.
        const Vec3d at = base + flat * b + s * a;
        // The wind carries it back over the box while it falls.
        fx::setPosition(p, Vec3d(at.x - wind.x * fallTime, top, at.z - wind.z * fallTime));
        nextDrop = (nextDrop + 1) % kDrops;
    }
    lastTime = now;
}
