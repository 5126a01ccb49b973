/*
 * Builds the fire spells' visuals: a flying fireball that lays a rising smoke trail and carries a
 * light, the burning ground patch it leaves, and a shock wave that sows ground blasts along its
 * path. The fireball and the shock wave hand their follow-up effects to Environment::instance()
 * through addEffect, so those children outlive their parent. Lights come from fx::addGreyLight and
 * go back through LightMgr when an effect ends or is destroyed.
 */
#include "scene/fire_effects.h"

#include <algorithm>
#include <cmath>

#include "gfx/light_mgr.h"
#include "gfx/shader_mgr.h"
#include "models/model_mgr.h"
#include "scene/environment.h"
#include "scene/ground_burst_effect.h"

namespace {

// Model index shared by the flying ball and the ground flash.
constexpr int kBallModel = 146;
// Stamps below this height have never been placed.
constexpr float kUnplaced = -9999.0f;

ModelAccess redBall(double size) {
    ModelAccess ball = ModelMgr::makeAccess(kBallModel, -1);
    ball.colour = {1.0f, 0.0f, 0.0f, 1.0f};
    ball.setScale(size, size, size);
    return ball;
}

// The blast that carries the light: the fourth, or the last of a shorter run.
uint64_t lightIndexFor(double distance) {
    const double i = std::trunc(0.8 * distance);
    if (!(i < 3.0)) {
        return 3;
    }
    return i > 0.0 ? static_cast<uint64_t>(i) : 0;
}

}  // namespace

// All stamps start white, hidden and sized; update places each one only when the ball first
// reaches its half unit.
FireballEffect::FireballEffect(Timer* clock, const Terrain* ground, const Vec3d& start,
                               const Vec3d& to, double flightSpeed, uint64_t stamps, double size,
                               double flames, uint64_t extraFlames)
    : ProjectileEffect(clock, flightSpeed, start, to, 1500.0, redBall(size), Vec3d(0, 1, 0)),
      BillboardGfx(stamps, 329, 1, 1),
      terrain(ground),
      flameSize(flames),
      flameCount(extraFlames) {
    for (uint64_t i = 0; i < capacity; ++i) {
        fx::setColour(particles[i], 255, 255, 255, 255);
        fx::hide(particles[i]);
        fx::setSize(particles[i], size, size);
    }
    light = fx::addGreyLight(start, 0.25);
}

FireballEffect::FireballEffect(Timer* clock, const Terrain* ground, const Vec3d& start,
                               const Vec3d& to, double size, double flames, uint64_t extraFlames)
    : FireballEffect(clock, ground, start, to, kSpellSpeed, 100, size, flames, extraFlames) {}

FireballEffect::FireballEffect(Timer* clock, const Vec3d& start, const Vec3d& to, double flightSpeed,
                               double size, double flames, uint64_t extraFlames)
    : FireballEffect(clock, nullptr, start, to, flightSpeed, 25, size, flames, extraFlames) {}

FireballEffect::~FireballEffect() {
    LightMgr::instance()->removeLight(light);
}

double FireballEffect::update() {
    // Allows one stamp per half unit flown, capped at capacity: 3.4 units gives trunc(6.8) = 6,
    // and only stamp 5 is placed this frame, and only if it is still unplaced.
    const double flown = std::trunc(2.0 * (position - from).length());
    const uint64_t n = flown > 0.0 ? (flown >= static_cast<double>(capacity)
                                          ? capacity
                                          : static_cast<uint64_t>(flown))
                                   : 0;
    if (n > 0 && particles[n - 1].position[1] < kUnplaced) {
        fx::setPosition(particles[n - 1], position);
    }
    const double dt = getTimeSinceUpdate();
    // Each frame every stamp up to n rises by dt and its alpha is scaled by 1 - 0.8 dt. At dt 0.05
    // the factor is 0.96 and 255 becomes 244; a dt above 1.25 makes the factor negative and the
    // alpha 0.
    const double f = 1.0 - 0.8 * dt;
    for (uint64_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        p.position[1] = static_cast<float>(p.position[1] + dt);
        const double alpha = std::trunc(p.color[3] * f);
        p.color[3] = alpha > 0.0 ? static_cast<uint8_t>(alpha) : 0;
    }
    if (light != nullptr) {
        light->position = position;
    }
    return ProjectileEffect::update();
}

// The first call that finds the flight over drops the light and, in the spell form, starts a
// half-second ground flame with a light at from + travel. The impacted flag keeps later calls from
// spawning it again.
bool FireballEffect::isDone() {
    const bool done = TimedEffect::isDone();
    if (!done || impacted) {
        return done;
    }
    impacted = true;
    LightMgr::instance()->removeLight(light);
    light = nullptr;
    if (terrain != nullptr) {
        Environment::instance()->addEffect(new GroundFlameEffect(
            timer, 0.5, flameSize, terrain, from + travel, flameCount, true));
    }
    return true;
}

void FireballEffect::initialize() {
    ProjectileEffect::initialize();
    BillboardGfx::initialize();
}

void FireballEffect::draw() {
    ProjectileEffect::draw();
    BillboardGfx::draw();
}

GroundFlameEffect::GroundFlameEffect(Timer* clock, double life, double size,
                                     const Terrain* terrain, const Vec3d& at,
                                     uint64_t extraFlames, bool withLight)
    : BillboardEffect(clock, life, extraFlames + 1, 318, 8, 4),
      flameCount(capacity),
      lastFrameAge(0.0),
      shaderMgr(ShaderMgr::instance()),
      flashModel(ModelMgr::makeAccess(kBallModel, -1)),
      flashScale(0.2 * size, 1.2 * size, 0.2 * size) {
    const double ground = fx::groundHeight(terrain, at.x, at.z);
    if (withLight) {
        light = fx::addGreyLight(Vec3d(at.x, ground + 1.0, at.z), 0.2 * size);
    }
    flamePositions.reserve(flameCount);
    double jx = 0.0;
    double jz = 0.0;
    // Flame 0 stands on the point. Each later flame uses the jitter drawn in the pass before, so
    // it lies within 0.75 x size of the point itself in x and z; with size 2 that is up to 1.5
    // units away.
    for (uint64_t i = 0; i < flameCount; ++i) {
        const double x = at.x + jx;
        const double z = at.z + jz;
        const double h = fx::groundHeight(terrain, x, z);
        flamePositions.emplace_back(x, h, z);
        Particle& p = particles[i];
        fx::setColour(p, 255, 255, 255, 102);
        p.uv[0] = 0.0f;
        p.uv[1] = 0.0f;
        // Raised by half the sprite's height so its bottom rests on the ground.
        fx::setPosition(p, Vec3d(x, h + 0.25 * size, z));
        fx::setSize(p, 0.5 * size, 0.5 * size);
        const double u1 = fx::rand01();
        const double u2 = fx::rand01();
        const double u3 = fx::rand01();
        jx = (u1 - 0.5) * 1.5 * size;
        jz = (u2 - 0.5) * 1.5 * size;
        setParticleFrame(p, static_cast<uint64_t>(32.0 * u3));
    }
    flashModel.blend = true;
    flashModel.colour = {50.0f, 20.0f, 0.0f, 0.12f};
    lastFrameAge = getAge();
}

GroundFlameEffect::~GroundFlameEffect() {
    LightMgr::instance()->removeLight(light);
}

double GroundFlameEffect::update() {
    TimedEffect::update();
    if (fx::stepDue(getAge(), lastFrameAge, fx::kThirtieth)) {
        fx::nextFrameAll(*this);
    }
    return lastUpdateTime;
}

void GroundFlameEffect::initialize() {
    BillboardGfx::initialize();
    flashModel.initialize();
}

void GroundFlameEffect::draw() {
    if (shaderMgr->inShadowPass) {
        return;
    }
    BillboardGfx::draw();
    const double age = getAge();
    // The flash grows linearly from nothing to flashScale over kFlashTime: at age 0.05 with size 2
    // each column is 0.2 x 1.2 x 0.2. Each flame gets its own push and pop so one translation does
    // not carry into the next.
    if (age > 0.001 && age < kFlashTime) {
        const Vec3d s = flashScale * (age / kFlashTime);
        flashModel.setScale(s.x, s.y, s.z);
        for (const Vec3d& point : flamePositions) {
            shaderMgr->pushMatrix();
            shaderMgr->translate(point.x, point.y, point.z);
            flashModel.draw();
            shaderMgr->popMatrix();
        }
    }
}

// Lasts as long as the front needs at kSpeed, so 100 units take 2 s. The side vector is horizontal
// and perpendicular to the run, and child blasts share this timer.
BloodyShockWaveEffect::BloodyShockWaveEffect(Timer* clock, const Terrain* ground,
                                             const Vec3d& start, const Vec3d& to)
    : TimedEffect(clock, (to - start).length() / kSpeed),
      childTimer(clock),
      terrain(ground),
      from(start),
      direction((to - start).normalized()),
      side(direction.normalizedCross(Vec3d(0, 1, 0))),
      lightIndex(lightIndexFor((to - start).length())) {}

double BloodyShockWaveEffect::update() {
    const double a = getAge();
    const Vec3d front = from + direction * (kSpeed * a);
    const double due = std::trunc(kSpeed * a * 0.8);
    if (!(due > static_cast<double>(blastCount))) {
        return lastUpdateTime;
    }
    const uint64_t target = due >= 1e18 ? uint64_t{1} << 60 : static_cast<uint64_t>(due);
    // At most kMaxBlastsPerUpdate blasts are made, then blastCount jumps to target. A skipped
    // index gets no blast, so if the light index is skipped no blast carries the light.
    const uint64_t last = std::min(target, blastCount + kMaxBlastsPerUpdate);
    for (; blastCount < last; ++blastCount) {
        const double u = fx::rand01();
        Environment::instance()->addEffect(new GroundBlastEffect(
            childTimer, terrain, 3.0, front + side * ((u - 0.5) * 3.0), blastCount == lightIndex,
            {0.08f, 0.0f, 0.0f, 0.5f}, 285, 1, 1));
    }
    blastCount = target;
    return lastUpdateTime;
}
