/*
 * Runs the environment singleton. init sets up the sun light and, the first time, builds the three
 * ground layers and the rain, then lets later maps only retarget the layers. setClock and update
 * keep a day clock whose ambient light follows the morning and evening ramps, while the sun
 * circles the camera's target. The sun settings are read from the config once. update and draw
 * then drive the effects, the layers and the rain in a fixed order.
 */
#include "scene/environment.h"

#include <cmath>
#include <iostream>
#include <numbers>

#include "core/config_mgr.h"
#include "gfx/camera.h"
#include "gfx/light_mgr.h"
#include "scene/environment2d_effects_gfx.h"
#include "scene/rain_gfx.h"
#include "scene/terrain.h"

namespace {

// The factor from degrees to radians, π / 180.
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kHour = 3600.0;

// Returned by reference so that resetForTesting can delete the environment and null the pointer.
Environment*& environmentSingleton() {
    static Environment* environment = nullptr;
    return environment;
}

// A sun setting as a float; text that is not a finite number gives the
// key's default.
double sunSetting(ConfigKey key) {
    return ConfigMgr::getInstance()->getFloat(key);
}

double sunDefault(ConfigKey key) {
    return configFloatOr(ConfigMgr::getInstance()->getDefault(key), 0.0f);
}

// The ground layers as the environment builds them: flat quads, recoloured
// and turned per kind.
const Vec3d kFlatRight(0, 0, 1);
const Vec3d kFlatUp(1, 0, 0);
const Vec3d kRaised(0, 0.5, 0);

}  // namespace

Environment* Environment::instance() {
    Environment*& environment = environmentSingleton();
    if (environment == nullptr) {
        environment = new Environment();
    }
    return environment;
}

void Environment::resetForTesting() {
    Environment*& environment = environmentSingleton();
    if (environment != nullptr) {
        LightMgr* lights = LightMgr::instance();
        if (lights->sunLight == environment->lightPoint) {
            lights->sunLight = nullptr;
        }
        delete environment;
        environment = nullptr;
    }
    RainGfx::resetForTesting();
}

// The rain runs on the environment's own effects timer.
Environment::Environment() : rain(RainGfx::instance(&effectsTimer)) {
    LightMgr::instance();
    rain->setLevel(0.0);
}

Environment::~Environment() = default;

void Environment::init(Timer* worldClock, Terrain* map) {
    terrain = map;
    // The sun is set up only once: no diffuse light, and an ambient grey of 0.5 with alpha 1.
    if (lightPoint == nullptr) {
        LightMgr* lights = LightMgr::instance();
        lights->initialize();
        lightPoint = lights->defaultLight;
        if (lightPoint == nullptr) {
            std::cerr << "env error creating light point" << std::endl;
        } else {
            for (int c = 0; c < 4; ++c) {
                lightPoint->diffuse[c] = 0.0;
                lightPoint->ambient[c] = c < 3 ? 0.5 : 1.0;
            }
            lights->sunLight = lightPoint;
        }
    }
    // On the first init the waiting effects are initialised before the layers. Later inits only
    // point the existing layers at the new map.
    if (!initialized) {
        effects.initializeAll();
        initialized = true;
        // Arguments: image, an 8 x 4 image, frames per second, RGBA, size, the axes and a lift.
        // Poison animates at 20 fps, fire at 30 and spikes at 10, and fire and spikes sit 0.5
        // units up.
        poisonCloudLayer = std::make_unique<PoisonCloud2dEffectsGfx>(
            worldClock, map, 331, 8, 4, 20.0, 0.3f, 1.0f, 0.3f, 0.3f, 2.0, 2.0, kFlatRight, kFlatUp,
            Vec3d());
        fireLayer =
            std::make_unique<Fire2dEffectsGfx>(worldClock, map, 318, 8, 4, 30.0, 1.0f, 1.0f, 1.0f,
                                               0.4f, 1.0, 1.0, kFlatRight, kFlatUp, kRaised);
        spikeLayer =
            std::make_unique<Spike2dEffectsGfx>(worldClock, map, 334, 8, 4, 10.0, 1.0f, 1.0f, 1.0f,
                                                0.5f, 1.0, 1.0, kFlatRight, kFlatUp, kRaised);
        poisonCloudLayer->initialize();
        fireLayer->initialize();
        spikeLayer->initialize();
        rain->initialize();
    } else {
        poisonCloudLayer->setTerrain(map);
        fireLayer->setTerrain(map);
        spikeLayer->setTerrain(map);
    }
    rebuildGrid();
}

void Environment::setClock(double time, double speed, double morning, double morningHours,
                           double evening, double eveningHours, double base, double amplitude) {
    clockSpeed = speed;
    morningStart = morning;
    morningLength = morningHours;
    eveningStart = evening;
    eveningLength = eveningHours;
    baseLight = base;
    lightAmplitude = amplitude;
    // trunc rounds towards zero: 90000 becomes 3600, while -3600 stays -3600.
    timeOfDay = time - kDaySeconds * std::trunc(time / kDaySeconds);
    // Makes the next update recompute the light even if less than a second has passed.
    clockDirty = true;
    clockTimer.restart();
}

double Environment::lightValue() const {
    const double m = morningStart * kHour;
    const double e = eveningStart * kHour;
    // With both starts at 0, the light stays at baseLight all day.
    if (morningStart == 0.0 && eveningStart == 0.0) {
        return baseLight;
    }
    // After evening starts, the light falls from base + amplitude to base: with an evening start
    // of 18 and a length of 3 hours, at 19:30 f is 0.5.
    if (timeOfDay > e) {
        if (eveningLength <= 0.0) {
            return baseLight;
        }
        const double f = (timeOfDay - e) / (eveningLength * kHour);
        return f < 1.0 ? baseLight + lightAmplitude * (1.0 - f) : baseLight;
    }
    // With a morning start of 4 and a length of 5 hours, at 6:30 the light is base + amplitude /
    // 2.
    if (timeOfDay > m) {
        if (morningLength <= 0.0) {
            return baseLight + lightAmplitude;
        }
        return baseLight +
               lightAmplitude * std::min(1.0, (timeOfDay - m) / (morningLength * kHour));
    }
    return baseLight;
}

double Environment::sunAngle(double now) const {
    const double range = sunMaxAngle - sunMinAngle;
    const double m = morningStart * kHour;
    const double e = eveningStart * kHour;
    if (morningStart == 0.0 && eveningStart == 0.0) {
        return (sunMinAngle + sunMaxAngle) * 0.5;
    }
    // During the day the angle goes linearly from the minimum to the maximum: with 4 and 18, at
    // 11:00 it is halfway.
    if (m < now && now < e) {
        return sunMinAngle + (now - m) / ((eveningStart - morningStart) * kHour) * range;
    }
    // By night the light crosses the same arc backwards.
    const double x = now <= m ? now + (24.0 - eveningStart) * kHour : now - e;
    return sunMaxAngle - x / ((morningStart + 24.0 - eveningStart) * kHour) * range;
}

void Environment::readSunSettings() {
    if (sunRead) {
        return;
    }
    sunRead = true;
    sunDistance = sunSetting(ConfigKey::SUN_DISTANCE);
    double minDegrees = sunSetting(ConfigKey::SUN_MIN_ANGLE);
    double maxDegrees = sunSetting(ConfigKey::SUN_MAX_ANGLE);
    // The exact values in degrees are compared, so arcs that are close but not equal pass.
    if (minDegrees == maxDegrees) {
        // The sun's height divides by the arc's width: an empty arc would
        // put the sun, and the shadow pass's eye after it, at NaN.
        std::cerr << "error: SUN_MIN_ANGLE equals SUN_MAX_ANGLE, using the defaults" << std::endl;
        minDegrees = sunDefault(ConfigKey::SUN_MIN_ANGLE);
        maxDegrees = sunDefault(ConfigKey::SUN_MAX_ANGLE);
    }
    sunMinAngle = minDegrees * kDegreesToRadians;
    sunMaxAngle = maxDegrees * kDegreesToRadians;
    sunZOffset = sunSetting(ConfigKey::SUN_Z_OFFSET);
}

void Environment::update(Camera* camera) {
    if (!initialized) {
        return;
    }
    const double elapsed = clockTimer.getSeconds();
    // The clock is due when marked dirty, after a second has passed, or when the advance would
    // cross midnight.
    const bool due = clockDirty || elapsed >= 1.0 || timeOfDay + clockSpeed * elapsed > kDaySeconds;
    if (lightPoint != nullptr) {
        if (due) {
            clockDirty = false;
            const double t = timeOfDay + clockSpeed * elapsed;
            // The elapsed time is folded into timeOfDay and the timer restarted, so it is never
            // counted twice.
            timeOfDay = t - kDaySeconds * std::trunc(t / kDaySeconds);
            clockTimer.restart();
            const double v = lightValue();
            lightPoint->ambient[0] = v;
            lightPoint->ambient[1] = v;
            lightPoint->ambient[2] = v;
            lightPoint->ambient[3] = 1.0;
        }
        readSunSettings();
        // The sun uses the time advanced since the last fold, so it moves smoothly between the
        // light updates, which come once a second.
        const double a = sunAngle(timeOfDay + clockSpeed * clockTimer.getSeconds());
        if (camera != nullptr) {
            const double range = sunMaxAngle - sunMinAngle;
            // The z bulge is sin(π x fraction of the arc): it is 0 at both ends and reaches the
            // full sunZOffset at mid-arc.
            lightPoint->position =
                camera->target +
                Vec3d(sunDistance * std::cos(a), sunDistance * std::sin(a),
                      sunZOffset * std::sin(std::numbers::pi * (a - sunMinAngle) / range));
        }
    }
    // Uploaded on every update, whether or not the clock was due.
    LightMgr::instance()->upload();

    // Finished effects are deleted before the updates, so none is updated after it is done.
    effects.deleteFinished();
    effects.updateAll();
    poisonCloudLayer->update();
    fireLayer->update();
    spikeLayer->update();
    rain->update(camera, terrain, wind);
}

void Environment::draw() {
    if (!initialized) {
        return;
    }
    if (detailLevel > 1) {
        spikeLayer->draw();
        fireLayer->draw();
        poisonCloudLayer->draw();
    }
    effects.drawAll();
    if (detailLevel > 2) {
        rain->draw();
    }
}

void Environment::addEffect(TimedEffect* effect) {
    if (effect == nullptr) {
        return;
    }
    effects.add(effect);
    // Before init the effect waits, and init's initializeAll sets it up.
    if (initialized) {
        effect->initialize();
    }
}

void Environment::deleteAllEffects() {
    effects.clear();
}

void Environment::deleteEffect(uint64_t position) {
    effects.erase(position);
}

void Environment::setRainLevel(double level) {
    rainLevel = level;
    rain->setLevel(level);
}
