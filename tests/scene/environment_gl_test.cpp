// The environment over a generated map under Xvfb: the day clock and its
// light, the sun, the ground-effect grid, detail levels, effects that add
// effects, and lights left behind.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/config_mgr.h"
#include "gfx/light_mgr.h"
#include "gfx/shader_mgr.h"
#include "scene/armor_break_effect.h"
#include "scene/environment.h"
#include "scene/environment2d_effects_gfx.h"
#include "scene/ground_image_effects.h"
#include "scene/ice_effects.h"
#include "scene/rain_gfx.h"
#include "scene/terrain.h"
#include "spawning_effect.h"
#include "support/common/manual_clock.h"
#include "world_gl_fixture.h"

namespace {

// Degrees in one radian, used to turn atan2's result into the sun's angle.
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kHour = 3600.0;

// The ramp most cases use: morning 6 + 2 h, evening 20 + 2 h, base 0.2, amplitude 0.8.
void rampClock(Environment& env, double hour) {
    // The hour is turned into seconds; the clock runs at speed 1.0.
    env.setClock(hour * kHour, 1.0, 6.0, 2.0, 20.0, 2.0, 0.2, 0.8);
}

struct LightCase {
    const char* name;
    double hour;
    bool defaults;
    double light;
};

class EnvironmentLight : public WorldGl, public ::testing::WithParamInterface<LightCase> {};

TEST_P(EnvironmentLight, followsTheMorningAndEveningRamps) {
    const LightCase& c = GetParam();
    if (c.defaults) {
        // Base 1.0 with amplitude 0 keeps the light at 1.0 whatever the hour, for every defaults
        // case below.
        env->setClock(c.hour * kHour, 1.0, 4.0, 5.0, 18.0, 3.0, 1.0, 0.0);
    } else {
        rampClock(*env, c.hour);
    }
    env->update(&scene->camera());
    ASSERT_NE(env->lightPoint, nullptr);
    // The ambient light is grey (green equals red) and fully opaque.
    EXPECT_NEAR(env->lightPoint->ambient[0], c.light, 1e-12);
    EXPECT_EQ(env->lightPoint->ambient[1], env->lightPoint->ambient[0]);
    EXPECT_EQ(env->lightPoint->ambient[3], 1.0);
}

// Half way up the 6-to-8 morning ramp the light is 0.2 + 0.8 x 0.5 = 0.6, as it is half way down
// the 20-to-22 evening ramp; after that, and at 3, only the base of 0.2 is left.
const LightCase kLightCases[] = {
    {"at7", 7, false, 0.6},          {"at12", 12, false, 1.0},        {"at21", 21, false, 0.6},
    {"at23", 23, false, 0.2},        {"at3", 3, false, 0.2},          {"defaultsAt3", 3, true, 1.0},
    {"defaultsAt12", 12, true, 1.0}, {"defaultsAt20", 20, true, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Scene, EnvironmentLight, ::testing::ValuesIn(kLightCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct SunCase {
    const char* name;
    double hour;
    double degrees;
};

class EnvironmentSun : public WorldGl, public ::testing::WithParamInterface<SunCase> {};

// By day the sun climbs from 50 to 130 degrees; by night the light crosses
// the same arc backwards.
TEST_P(EnvironmentSun, standsAtItsAngleAroundTheCameraTarget) {
    // The day runs from 6 to 18, so the sun moves 80 degrees over 12 hours; at 9 it stands at 50 +
    // 20 = 70.
    env->setClock(GetParam().hour * kHour, 1.0, 6.0, 2.0, 18.0, 2.0, 1.0, 0.0);
    env->update(&scene->camera());
    const Vec3d offset = env->lightPoint->position - scene->camera().target;
    // The angle and distance are taken in the x-y plane around the camera target, where the
    // distance is 256.
    EXPECT_NEAR(std::atan2(offset.y, offset.x) * kRadiansToDegrees, GetParam().degrees, 1e-6);
    EXPECT_NEAR(std::hypot(offset.x, offset.y), 256.0, 1e-6);
    EXPECT_EQ(LightMgr::instance()->sunLight, env->lightPoint) << "the shadow pass's sun";
}

// At night the same arc is crossed backwards: 90 degrees at midnight, 70 at 3, and 50 at 6, where
// the day's arc starts.
const SunCase kSunCases[] = {{"at9", 9, 70}, {"at12", 12, 90}, {"at18", 18, 130},
                             {"at0", 0, 90}, {"at3", 3, 70},   {"at6", 6, 50}};

INSTANTIATE_TEST_SUITE_P(Scene, EnvironmentSun, ::testing::ValuesIn(kSunCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(WorldGl, atNoonTheSunIsStraightAboveTheTargetAndALittleBeyond) {
    env->setClock(12 * kHour, 1.0, 6.0, 2.0, 18.0, 2.0, 1.0, 0.0);
    env->update(&scene->camera());
    const Vec3d offset = env->lightPoint->position - scene->camera().target;
    EXPECT_NEAR(offset.x, 0.0, 1e-9);
    EXPECT_NEAR(offset.y, 256.0, 1e-9);
    // Besides standing 256 above the target, the sun lies 10 beyond it along z.
    EXPECT_NEAR(offset.z, 10.0, 1e-9);
}

TEST_F(WorldGl, theClockKeepsTimesWithinADayAndItsSign) {
    // 90000 s is 25 hours, so it is kept as 1 hour into the day; a negative time stays negative.
    env->setClock(90000, 1.0, 6.0, 2.0, 18.0, 2.0, 1.0, 0.0);
    EXPECT_DOUBLE_EQ(env->getTimeOfDay(), 3600.0);
    env->setClock(-10, 1.0, 6.0, 2.0, 18.0, 2.0, 1.0, 0.0);
    EXPECT_DOUBLE_EQ(env->getTimeOfDay(), -10.0);
    // The day runs on at the clock speed, recomputed at least every second.
    env->setClock(12 * kHour, 60.0, 6.0, 2.0, 18.0, 2.0, 1.0, 0.0);
    env->update(&scene->camera());
    // Two seconds at clock speed 60 move the day on by 120 s.
    manual.advance(2000);
    env->update(&scene->camera());
    EXPECT_DOUBLE_EQ(env->getTimeOfDay(), 12 * kHour + 120.0);
}

// Sun settings that are not numbers fall back to their defaults, read once
// per environment at its first sun.
TEST_F(WorldGl, sunSettingsThatAreNotNumbersUseTheirDefaults) {
    ConfigMgr* config = ConfigMgr::getInstance();
    const ConfigKey keys[] = {ConfigKey::SUN_DISTANCE, ConfigKey::SUN_MIN_ANGLE,
                              ConfigKey::SUN_MAX_ANGLE, ConfigKey::SUN_Z_OFFSET};
    const char* const values[] = {"nan", "west", "inf", ""};
    // All four sun settings are given values that are not plain finite numbers, one of them empty.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(config->setValue(keys[i], values[i], false));
    }
    // A new environment is needed because the settings are read only once, at its first sun.
    Environment::resetForTesting();
    env = Environment::instance();
    env->init(&scene->clock(), &scene->map());
    env->setClock(12 * kHour, 1.0, 6.0, 2.0, 18.0, 2.0, 1.0, 0.0);
    env->update(&scene->camera());
    // The defaults are put back before any assertion, so a failed check cannot leave bad settings
    // for the next test.
    for (const ConfigKey key : keys) {
        config->setValue(key, config->getDefault(key), false);
    }
    const Vec3d offset = env->lightPoint->position - scene->camera().target;
    EXPECT_NEAR(offset.y, 256.0, 1e-9);
    EXPECT_NEAR(offset.z, 10.0, 1e-9);
}

// Equal sun angles would leave the sun an empty arc to divide by: both take
// their defaults, so at 9 o'clock the sun stands at 70 degrees as by default.
TEST_F(WorldGl, equalSunAnglesPlaceTheSunWhereTheDefaultsDo) {
    ConfigMgr* config = ConfigMgr::getInstance();
    // Both sun angles are set to 90.
    ASSERT_TRUE(config->setValue(ConfigKey::SUN_MIN_ANGLE, "90", false));
    ASSERT_TRUE(config->setValue(ConfigKey::SUN_MAX_ANGLE, "90", false));
    Environment::resetForTesting();
    env = Environment::instance();
    env->init(&scene->clock(), &scene->map());
    env->setClock(9 * kHour, 1.0, 6.0, 2.0, 18.0, 2.0, 1.0, 0.0);
    testing::internal::CaptureStderr();
    env->update(&scene->camera());
    const std::string err = testing::internal::GetCapturedStderr();
    for (const ConfigKey key : {ConfigKey::SUN_MIN_ANGLE, ConfigKey::SUN_MAX_ANGLE}) {
        config->setValue(key, config->getDefault(key), false);
    }
    const Vec3d offset = env->lightPoint->position - scene->camera().target;
    EXPECT_NEAR(std::atan2(offset.y, offset.x) * kRadiansToDegrees, 70.0, 1e-6);
    EXPECT_TRUE(std::isfinite(offset.z));
    // The fallback is reported on stderr in exactly one line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(WorldGl, aSecondFireOnABurningCellWaitsForTheFirstToEnd) {
    const Vec3d p = scene->groundAt(20.3, 30.6);
    // A fire marks its ground cell with the fire kind and takes that cell.
    env->addFireAt(p, 5.0);
    EXPECT_EQ(env->getGroundKind(p.x, p.z), Environment::kFire);
    EXPECT_TRUE(env->isGroundTaken(p.x, p.z));
    const auto expiry = [&] { return env->getFireLayer()->getElements().begin()->second.expiry; };
    const double first = expiry();
    // The layer runs on the world clock, the grid on its own timer.
    manual.advance(2000);
    scene->clock().tick();
    env->addFireAt(p, 30.0);
    EXPECT_EQ(expiry(), first) << "neither replaced nor extended";
    // 5.1 s after the first fire started, its 5 s have run out and the cell is free again.
    manual.advance(3100);
    scene->clock().tick();
    EXPECT_FALSE(env->isGroundTaken(p.x, p.z));
    env->addFireAt(p, 30.0);
    EXPECT_TRUE(env->isGroundTaken(p.x, p.z));
    // The new fire's expiry lies more than 30 s past the first one's.
    EXPECT_GT(expiry(), first + 30.0);
    const Vec3d key = env->getFireLayer()->getElements().begin()->first;
    // The distance to the nearest fire is measured to the fire layer's element key, less than 2
    // units from the point.
    EXPECT_DOUBLE_EQ(env->distanceToNearestFire(p), (key - p).length());
    EXPECT_LT(env->distanceToNearestFire(p), 2.0);
}

TEST_F(WorldGl, groundEffectsFromTheServerTakeOnlyKnownKindsAndTimes) {
    const Vec3d p = scene->groundAt(20.5, 30.5);
    // These three are all turned away: kind 4, a zero time, and kind 9; no cell is taken and no
    // effect is added.
    env->applyGroundEffect(p, {4, 10});
    env->applyGroundEffect(p, {1, 0});
    env->applyGroundEffect(p, {9, 10});
    EXPECT_FALSE(env->isGroundTaken(p.x, p.z));
    EXPECT_EQ(env->getEffectCount(), 0u);
    env->applyGroundEffect(p, {3, 10});
    EXPECT_EQ(env->getGroundKind(p.x, p.z), Environment::kSpikes);
    // Kind 2 adds an element to the poison cloud layer.
    env->applyGroundEffect(scene->groundAt(24.5, 30.5), {2, 10});
    EXPECT_EQ(env->getPoisonCloudLayer()->getElementCount(), 1u);
}

TEST_F(WorldGl, anIceStormMarksItsSquareOnceAndIsExtendedOnALiveCentre) {
    const Vec3d p = scene->groundAt(20.7, 30.2);
    env->addIceStormAt(p, 4.0);
    ASSERT_EQ(env->getEffectCount(), 1u);
    int outer = 0;
    // A 5 x 5 square around the point: the middle cell gets the centre kind and all 24 others the
    // outer kind.
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dz = -2; dz <= 2; ++dz) {
            const uint8_t kind = env->getGroundKind(p.x + dx, p.z + dz);
            if (dx == 0 && dz == 0) {
                EXPECT_EQ(kind, Environment::kIceStormCentre);
            } else {
                outer += kind == Environment::kIceStormOuter ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(outer, 24);
    const auto* storm = dynamic_cast<const IceStormEffect*>(env->getEffects().begin()->get());
    ASSERT_NE(storm, nullptr);
    // The storm's centre is the middle of the cell, 20.5 and 30.5, and not the point given.
    EXPECT_DOUBLE_EQ(storm->getCentre().x, 20.5);
    EXPECT_DOUBLE_EQ(storm->getCentre().z, 30.5);

    manual.advance(3000);
    // At 3 s the centre is still live, so the storm is extended instead of being added a second
    // time.
    env->addIceStormAt(p, 4.0);
    EXPECT_EQ(env->getEffectCount(), 1u) << "a live centre is only extended";
    // At 5 s the first 4 s are over: the renewed centre is still taken, the outer cells are not.
    manual.advance(2000);
    EXPECT_TRUE(env->isGroundTaken(p.x, p.z));
    EXPECT_FALSE(env->isGroundTaken(p.x + 2, p.z)) << "outer cells were not renewed";
}

TEST_F(WorldGl, positionsThatAreNotNumbersOrOffTheMapAreIgnored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN or infinity in any coordinate, a negative x and a far-off z are all off the map.
    const Vec3d bad[] = {Vec3d(nan, 0, 10), Vec3d(10, 0, inf), Vec3d(10, nan, 10), Vec3d(-5, 0, 10),
                         Vec3d(10, 0, 1e9)};
    for (const Vec3d& p : bad) {
        env->addFireAt(p, 5.0);
        env->addPoisonCloudAt(p, 5.0);
        env->addSpikesAt(p, 5.0);
        env->addIceStormAt(p, 5.0);
        env->applyGroundEffect(p, {1, 5});
    }
    // A NaN or infinite duration on a good cell is ignored too.
    env->addFireAt(scene->groundAt(10, 10), nan);
    env->addFireAt(scene->groundAt(10, 10), inf);
    EXPECT_EQ(env->getEffectCount(), 0u);
    EXPECT_EQ(env->getFireLayer()->getElementCount(), 0u);
    EXPECT_EQ(env->getPoisonCloudLayer()->getElementCount(), 0u);
    EXPECT_EQ(env->getSpikeLayer()->getElementCount(), 0u);
    EXPECT_FALSE(env->hasGroundCell(nan, 10));
    EXPECT_TRUE(env->hasGroundCell(10, 10));
}

// A new map keeps the layers' live elements and the effects; its grid
// starts empty, and a map too large for the grid has no cells at all.
TEST_F(WorldGl, aNewMapKeepsWhatLivesAndATooLargeOneHasNoGroundCells) {
    env->addFireAt(scene->groundAt(10.5, 10.5), 50.0);
    env->addIceStormAt(scene->groundAt(30.5, 30.5), 50.0);
    Terrain wide(true);
    // A flat map 4200 squares wide is too large for the grid: init reports one error line and no
    // cells are made.
    wide.createFlat(0.0, 0.0, 4200, 2, 0.0);
    testing::internal::CaptureStderr();
    env->init(&scene->clock(), &wide);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("env error"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line";
    // The fire's element and the ice storm effect live on through the new map.
    EXPECT_EQ(env->getFireLayer()->getElementCount(), 1u);
    EXPECT_EQ(env->getEffectCount(), 1u);
    EXPECT_FALSE(env->hasGroundCell(10, 0.5));
    // A fire on a position with no cell adds nothing to the layer.
    env->addFireAt(Vec3d(10, 0, 0.5), 5.0);
    EXPECT_EQ(env->getFireLayer()->getElementCount(), 1u);
    // Back on the scene's map the cells return, but empty.
    env->init(&scene->clock(), &scene->map());
    EXPECT_TRUE(env->hasGroundCell(10, 10));
    EXPECT_FALSE(env->isGroundTaken(10.5, 10.5)) << "the grid starts empty";
    EXPECT_EQ(env->getEffectCount(), 1u);
}

// A timed effect that counts what is done with it and draws nothing.
class CountingEffect : public TimedEffect {
public:
    // The reference counts initialize calls; the caller's counter must outlive the effect.
    CountingEffect(Timer* clock, double life, int& inits)
        : TimedEffect(clock, life), initialized(inits) {}
    void initialize() override { ++initialized; }
    void draw() override {}

private:
    int& initialized;
};

TEST_F(WorldGl, beforeItsFirstInitTheEnvironmentOnlyCollectsEffects) {
    Environment::resetForTesting();
    env = Environment::instance();
    int inits = 0;
    // Before init the effect is kept but not initialised; update and draw run without error.
    env->addEffect(new CountingEffect(&scene->clock(), 5.0, inits));
    env->update(&scene->camera());
    env->draw();
    env->addFireAt(scene->groundAt(10, 10), 5.0);
    env->addIceStormAt(scene->groundAt(10, 10), 5.0);
    // Before init there is no fire: the distance comes back as 999999, and the fire and ice storm
    // add no effect.
    EXPECT_EQ(env->distanceToNearestFire(Vec3d()), 999999.0);
    EXPECT_EQ(env->getEffectCount(), 1u);
    EXPECT_EQ(inits, 0);
    env->init(&scene->clock(), &scene->map());
    // Init initialises the effect it collected.
    EXPECT_EQ(inits, 1);
    env->addEffect(new CountingEffect(&scene->clock(), 5.0, inits));
    EXPECT_EQ(inits, 2) << "initialised at once once the environment is";
}

TEST_F(WorldGl, effectsAddedDuringTheWalksAreInitialisedAndKept) {
    int inits = 0;
    using From = SpawningEffect::From;
    for (const From from : {From::IsDone, From::Update, From::Draw}) {
        // Each adds a counting child to the environment, once.
        env->addEffect(new SpawningEffect(&scene->clock(), 1.0, from, [&] {
            Environment::instance()->addEffect(new CountingEffect(&scene->clock(), 0.5, inits));
        }));
    }
    scene->drawFrame();  // update and draw add two children
    EXPECT_EQ(inits, 2);
    EXPECT_EQ(env->getEffectCount(), 5u);
    manual.advance(1000);
    // After 1 s, 3 children have been initialised and 1 effect is left.
    scene->drawFrame();  // the parents end; one leaves a child behind; the first two children end
    EXPECT_EQ(inits, 3);
    EXPECT_EQ(env->getEffectCount(), 1u);
    manual.advance(600);
    // The last child's half second runs out 0.6 s later, leaving no effects.
    scene->drawFrame();
    EXPECT_EQ(env->getEffectCount(), 0u);
}

struct DetailCase {
    const char* name;
    // A plain function pointer to the detail setter, so the cases can be a constant array.
    void (*set)(Environment&);
    bool layers;
    bool rain;
};

class EnvironmentDetail : public WorldGl, public ::testing::WithParamInterface<DetailCase> {};

// Counted in primitives: two per drawn quad; the poison cloud is drawn three
// times, the rain's 10000 drops once.
TEST_P(EnvironmentDetail, drawsTheLayersAboveOneAndTheRainAtThree) {
    env->addFireAt(scene->groundAt(20.5, 30.5), 50.0);
    env->addFireAt(scene->groundAt(21.5, 30.5), 50.0);
    env->addSpikesAt(scene->groundAt(22.5, 30.5), 50.0);
    env->addPoisonCloudAt(scene->groundAt(23.5, 30.5), 50.0);
    env->setRainLevel(1.0);
    GetParam().set(*env);
    // A whole frame is drawn first; only the environment's own draw is counted.
    scene->drawFrame();
    const uint32_t primitives = primitivesOf([&] { env->draw(); });
    // Two fires make two quads (4 primitives), spikes one quad (2), and the poison cloud's one
    // quad drawn three times (6): 12 in all.
    const uint32_t layers = 2 * 2 + 2 * 1 + 2 * 3;
    // Rain adds 10000 drops at two primitives each, 20000, and only at high detail.
    EXPECT_EQ(primitives, (GetParam().layers ? layers : 0) + (GetParam().rain ? 20000 : 0));
}

const DetailCase kDetailCases[] = {
    {"low", [](Environment& e) { e.setLowDetail(); }, false, false},
    {"medium", [](Environment& e) { e.setMediumDetail(); }, true, false},
    {"high", [](Environment& e) { e.setHighDetail(); }, true, true},
};

INSTANTIATE_TEST_SUITE_P(Scene, EnvironmentDetail, ::testing::ValuesIn(kDetailCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(WorldGl, whenEveryEffectHasEndedOnlyTheDefaultLightIsLeft) {
    LightMgr* lights = LightMgr::instance();
    ASSERT_EQ(lights->lights.size(), 1u);
    const Vec3d p = scene->groundAt(22.0, 30.0);
    env->addEffect(new CelebratingLightEffect(&scene->clock(), &scene->map(), &scene->camera(), p));
    env->addEffect(new CastStarWithArrowEffect(&scene->clock(), &scene->map(), p));
    env->addEffect(new CelebratingLightEffect(&scene->clock(), &scene->map(), &scene->camera(), p));
    // The two celebrating lights and the star with arrow add three lights to the default one.
    EXPECT_EQ(lights->lights.size(), 4u);
    for (int i = 0; i < 60; ++i) {
        // 60 frames of 33 ms, 1.98 s in all, long enough for all three effects to end; the GL
        // error is checked after every frame.
        manual.advance(33);
        scene->drawFrame();
        ASSERT_EQ(WorldScene::takeGlError(), 0u) << i;
    }
    EXPECT_EQ(env->getEffectCount(), 0u);
    ASSERT_EQ(lights->lights.size(), 1u);
    // The one light left is the default light.
    EXPECT_EQ(lights->lights.front(), lights->defaultLight);
}

}  // namespace
