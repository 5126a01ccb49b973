/*
 * Holds the magic projectiles: each flies as a ProjectileEffect carrying a spinning ball model,
 * and leaves a trail drawn by its own billboard batch. update places trail quads from the distance
 * flown since `from`, moves the optional light, then calls the projectile's update. The first
 * isDone that reports done releases the light and adds a ground burst at from + travel to the
 * environment. A flag keeps later calls from adding another. Subclasses only change settings in
 * their constructors: pointing along the flight, the blast kind, the impact duration or the impact
 * model.
 */
#include "scene/magic_projectile_effects.h"

#include <algorithm>
#include <cmath>

#include "gfx/light_mgr.h"
#include "models/model_mgr.h"
#include "scene/batch_effect.h"
#include "scene/environment.h"
#include "scene/ground_burst_effect.h"

namespace {

constexpr int kBallModel = 146;
constexpr double kSpin = 1500.0;
const Vec3d kUp(0, 1, 0);

// Takes the light away (when held) and tells whether there was one.
bool releaseLight(Light*& light) {
    if (light == nullptr) {
        return false;
    }
    LightMgr::instance()->removeLight(light);
    // Cleared so the destructor gets the null value, and so isDone can report to the burst that a
    // light was there.
    light = nullptr;
    return true;
}

// The ball every bolt flies as: white-hot, a tenth of its size, blended.
ModelAccess ballModel() {
    ModelAccess ball = ModelMgr::makeAccess(kBallModel, -1);
    ball.colour = {10.0f, 10.0f, 10.0f, 1.0f};
    ball.setScale(0.1, 0.1, 0.1);
    ball.blend = true;
    return ball;
}

}  // namespace

MagicMissileEffect::MagicMissileEffect(Timer* clock, const Terrain* ground, const Vec3d& start,
                                       const Vec3d& to, bool withLight, double quadSize)
    : ProjectileEffect(clock, kSpeed, start, to, kSpin, ballModel(), kUp),
      BillboardGfx(kStamps, 285, 1, 1),
      terrain(ground),
      size(quadSize) {
    // Trail quads start hidden until update places them; size 1 gives 0.8-wide quads at alpha 102.
    for (uint64_t i = 0; i < capacity; ++i) {
        fx::setColour(particles[i], 255, 255, 255, 102);
        fx::hide(particles[i]);
        fx::setSize(particles[i], 0.2 * size + 0.6, 0.2 * size + 0.6);
    }
    // The light starts at the launch point at 0.3 and then follows the ball.
    if (withLight) {
        light = fx::addGreyLight(start, 0.3);
    }
}

MagicMissileEffect::~MagicMissileEffect() {
    LightMgr::instance()->removeLight(light);
}

double MagicMissileEffect::update() {
    // One stamp per half unit flown: a distance of 1.3 gives n = 2 and quad index 1, while under
    // 0.5 places nothing. Only the current quad moves each call, so a long frame skips the stamps
    // in between.
    const double n = std::trunc(2.0 * (position - from).length());
    if (n > 0.0) {
        // Values at or above 1e18 go to quad 0, keeping the cast in range.
        const uint64_t index = n >= 1e18 ? 0 : static_cast<uint64_t>(n - 1.0) % kStamps;
        fx::setPosition(particles[index], position);
    }
    if (light != nullptr) {
        light->position = position;
    }
    // The base update runs last, so the stamp and light use the position left by the previous
    // update.
    return ProjectileEffect::update();
}

bool MagicMissileEffect::isDone() {
    const bool done = TimedEffect::isDone();
    if (!done || impacted) {
        return done;
    }
    // Set before the burst is built, so a second done call returns early with true.
    impacted = true;
    const bool hadLight = releaseLight(light);
    const Vec3d at = from + travel;
    const std::array<float, 4> white{1.0f, 1.0f, 1.0f, 1.0f};
    // The mass form picks the blast; both use the bolt's size, a white tint, image 285 and whether
    // a light was held.
    GroundBurstEffect* impact =
        useGroundBlast
            ? new GroundBlastEffect(timer, terrain, size, at, hadLight, white, 285, 1, 1)
            : new GroundBurstEffect(timer, terrain, size, at, hadLight, white, 285, 1, 1);
    // A zero or negative impactDuration keeps the burst's own duration.
    if (impactDuration > 0.0) {
        impact->setDuration(impactDuration);
    }
    Environment::instance()->addEffect(impact);
    return true;
}

void MagicMissileEffect::initialize() {
    ProjectileEffect::initialize();
    BillboardGfx::initialize();
}

void MagicMissileEffect::draw() {
    ProjectileEffect::draw();
    BillboardGfx::draw();
}

MagicArrowEffect::MagicArrowEffect(Timer* clock, const Terrain* ground, const Vec3d& start,
                                   const Vec3d& to, bool withLight, double quadSize)
    : MagicMissileEffect(clock, ground, start, to, withLight, quadSize) {
    pointAlongFlight();
}

MassMagicMissileEffect::MassMagicMissileEffect(Timer* clock, const Terrain* ground,
                                               const Vec3d& start, const Vec3d& to, bool withLight,
                                               double quadSize)
    : MagicMissileEffect(clock, ground, start, to, withLight, quadSize) {
    // A blast lasting 1 s instead of the default burst.
    useGroundBlast = true;
    impactDuration = 1.0;
}

EnergyBoltEffect::EnergyBoltEffect(Timer* clock, const Terrain* ground, const Vec3d& start,
                                   const Vec3d& to, bool withLight, double quadSize)
    : ProjectileEffect(clock, kSpeed, start, to, kSpin, ballModel(), kUp),
      BillboardGfx(kStamps, 335, 1, 16),
      terrain(ground),
      size(quadSize) {
    for (uint64_t i = 0; i < capacity; ++i) {
        fx::setColour(particles[i], 155, 155, 255, 200);
        fx::hide(particles[i]);
        fx::setSize(particles[i], 0.2 * size, 0.2 * size);
    }
    // Quad 0 is the head, larger than the drifting quads, and is moved onto the ball every update.
    fx::setSize(particles[0], 0.2 * size + 0.6, 0.2 * size + 0.6);
    if (withLight) {
        light = fx::addGreyLight(start, 0.3);
    }
    driftDirections.reserve(capacity);
    for (uint64_t i = 0; i < capacity; ++i) {
        const double a = fx::rand01();
        const double b = fx::rand01();
        const double c = fx::rand01();
        // Each component is drawn in [-0.5, 0.5); a vector whose components sum to within 0.01 of
        // zero gets y = 10 before it is normalized.
        Vec3d v(c - 0.5, b - 0.5, a - 0.5);
        if (std::abs(v.x + v.y + v.z) < 0.01) {
            v.y = 10.0;
        }
        driftDirections.push_back(v.normalized());
    }
}

EnergyBoltEffect::~EnergyBoltEffect() {
    LightMgr::instance()->removeLight(light);
}

double EnergyBoltEffect::update() {
    fx::setPosition(particles[0], position);
    const double dt = getTimeSinceUpdate();
    for (uint64_t i = 1; i < capacity; ++i) {
        // Quads after the head drift along their own unit direction at 0.5 units per second: a
        // 0.02 s frame moves them 0.01.
        fx::setPosition(particles[i], fx::positionOf(particles[i]) + driftDirections[i] * (0.5 * dt));
    }
    // Only the last ring's worth of the stamps due can still be seen (each
    // later one lands on the same quad), so a long stalled frame or a far
    // flight places at most kStamps of them.
    const double due = std::trunc((position - from).length() / kStampSpacing);
    // Huge distances are capped at 2^60 stamps so the cast and the catch-up below stay in range.
    const uint64_t k = due > 0.0 ? (due >= 1e18 ? uint64_t{1} << 60 : static_cast<uint64_t>(due)) : 0;
    if (k > placedCount + kStamps) {
        placedCount = k - kStamps;
    }
    for (; placedCount < k; ++placedCount) {
        const uint64_t i = placedCount % kStamps;
        fx::setPosition(particles[i], position + driftDirections[i] * 0.1);
    }
    // 200 cells per second shared by every quad: with 16 frames, an age of 0.1 gives 20, which is
    // cell 4.
    const uint64_t cell =
        static_cast<uint64_t>(std::max(0.0, std::trunc(getAge() * 200.0))) % getNumFrames();
    for (uint64_t i = 0; i < capacity; ++i) {
        setParticleFrame(particles[i], cell);
    }
    if (light != nullptr) {
        light->position = position;
    }
    return ProjectileEffect::update();
}

bool EnergyBoltEffect::isDone() {
    const bool done = TimedEffect::isDone();
    if (!done || impacted) {
        return done;
    }
    // The burst uses the same sheet as the bolt and takes its cells, model image and model colour
    // from the members, which EnergyBlastEffect overrides.
    impacted = true;
    const bool hadLight = releaseLight(light);
    auto* impact = new GroundBurstEffect(timer, terrain, size, from + travel, hadLight,
                                         {0.6078f, 0.6078f, 1.0f, 1.0f}, 335, uCells, vCells);
    impact->setModelImage(impactModelImage);
    impact->setModelColour(impactModelColour[0], impactModelColour[1], impactModelColour[2],
                           impactModelColour[3]);
    Environment::instance()->addEffect(impact);
    return true;
}

void EnergyBoltEffect::initialize() {
    ProjectileEffect::initialize();
    // The ball's image is set between the two initializations.
    model.setImage(357);
    BillboardGfx::initialize();
}

void EnergyBoltEffect::draw() {
    ProjectileEffect::draw();
    BillboardGfx::draw();
}

EnergyBlastEffect::EnergyBlastEffect(Timer* clock, const Terrain* ground, const Vec3d& start,
                                     const Vec3d& to, bool withLight, double quadSize)
    : EnergyBoltEffect(clock, ground, start, to, withLight, quadSize) {
    // The blast impact uses model image 291 in white at 0.4 alpha.
    impactModelImage = 291;
    impactModelColour[0] = 1.0f;
    impactModelColour[1] = 1.0f;
    impactModelColour[2] = 1.0f;
    impactModelColour[3] = 0.4f;
}

LightningArrowEffect::LightningArrowEffect(Timer* clock, const Terrain* ground, const Vec3d& start,
                                           const Vec3d& to, bool withLight, double quadSize)
    : EnergyBoltEffect(clock, ground, start, to, withLight, quadSize) {
    // Turns the bolt to point along its flight instead of leaving it to spin.
    pointAlongFlight();
}
