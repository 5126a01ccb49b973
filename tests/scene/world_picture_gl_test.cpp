// Pictures of the world scene, drawn as the window draws it and probed:
// the ground layers and rain at noon and at night, and a character with a
// weapon glow, a ground circle and worn trousers that follow its stride.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "models/model_access.h"
#include "models/model_mgr.h"
#include "scene/environment.h"
#include "scene/environment2d_effects_gfx.h"
#include "scene/glow_effects.h"
#include "scene/ground_image_effects.h"
#include "scene/terrain.h"
#include "support/gl/offscreen_target.h"
#include "world_gl_fixture.h"

namespace {

constexpr double kHour = 3600.0;
constexpr int kWidth = 640;
constexpr int kHeight = 360;

class WorldPicture : public WorldGl {
protected:
    // The change in a 7 x 7 window around a world point.
    double changeAround(const std::vector<uint8_t>& before, const Vec3d& world) const {
        return WorldGl::changeAround(before, world, 3);
    }

    // Mean brightness of the lower third of the picture (the ground nearest
    // the camera).
    double groundBrightness() const {
        const std::vector<uint8_t> colour = scene->target().readColour();
        double total = 0.0;
        for (int y = 0; y < kHeight / 3; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
                total += colour[i] + colour[i + 1] + colour[i + 2];
            }
        }
        return total / (3.0 * kWidth * (kHeight / 3));
    }
};

TEST_F(WorldPicture, groundLayersAndRainAtNoonAndAtNight) {
    const Vec3d centre = scene->groundAt(46.5, 44.5);
    scene->lookAt(centre + Vec3d(0, 0, 1.5), 200.0, 32.0, 10.0);
    env->setClock(12 * kHour, 1.0, 6.0, 2.0, 20.0, 2.0, 0.25, 0.75);
    frames(2);
    const std::vector<uint8_t> bare = scene->target().readColour();

    // A fire field, a poison cloud and a field of spikes as their spells
    // place them, and full rain.
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            env->addFireAt(centre + Vec3d(-3.0 - i, 0, -j), 60.0);
            env->addPoisonCloudAt(centre + Vec3d(3.0 - i, 0, -j), 60.0);
        }
    }
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            env->addSpikesAt(centre + Vec3d(-i, 0, 5.0 - j), 60.0);
        }
    }
    env->setRainLevel(1.0);
    frames(24);
    ASSERT_TRUE(scene->savePicture("world_noon_fire_poison_spikes_rain.png"));
    // Each layer shows somewhere over its squares (the quads' centres).
    const auto strongestChange = [&](const Environment2dEffectsGfx& layer, double lift) {
        double strongest = 0.0;
        for (const auto& [key, element] : layer.getElements()) {
            strongest = std::max(strongest, changeAround(bare, key + Vec3d(0, lift, 0)));
        }
        return strongest;
    };
    EXPECT_GT(strongestChange(*env->getFireLayer(), 0.0), 12.0) << "fire";
    EXPECT_GT(strongestChange(*env->getPoisonCloudLayer(), 0.3), 12.0) << "poison cloud";
    EXPECT_GT(strongestChange(*env->getSpikeLayer(), 0.0), 12.0) << "spikes";
    const double noon = groundBrightness();

    env->setClock(21 * kHour, 1.0, 6.0, 2.0, 20.0, 2.0, 0.25, 0.75);
    frames(3);
    ASSERT_TRUE(scene->savePicture("world_night_fire_poison_spikes_rain.png"));
    const double night = groundBrightness();
    EXPECT_LT(night, noon * 0.8) << "the light ramps down in the evening";
    EXPECT_GT(night, 10.0);
    EXPECT_EQ(env->getFireLayer()->getElementCount(), 9u);
    EXPECT_EQ(env->getSpikeLayer()->getElementCount(), 25u);
}

// Where the pixels of one object id lie: how many, and the horizontal extent
// of the lowest 12 rows of them.
struct IdSpan {
    int pixels = 0;
    int bottomWidth = 0;
};

IdSpan idSpan(const std::vector<uint32_t>& ids, uint32_t id) {
    IdSpan span;
    int lowest = kHeight;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (ids[static_cast<size_t>(y) * kWidth + x] == id) {
                ++span.pixels;
                lowest = std::min(lowest, y);
            }
        }
    }
    int left = kWidth;
    int right = -1;
    for (int y = lowest; y < std::min(kHeight, lowest + 12); ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (ids[static_cast<size_t>(y) * kWidth + x] == id) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    span.bottomWidth = right >= left ? right - left + 1 : 0;
    return span;
}

TEST_F(WorldPicture, aCharacterWithAGlowingSwordAGroundCircleAndTrousersThatStride) {
    const Vec3d feet = scene->groundAt(40.5, 40.5);
    ModelAccess hero(147, 5);
    hero.setPosition(feet);
    ASSERT_NE(hero.getSkeletalModel(), nullptr);
    hero.setAnimation(hero.getAnimationIndexForType(CharAnimType::WALK_PEACE));
    ASSERT_TRUE(hero.attachModel(0, ModelMgr::getModel(90)));   // a long sword in the hand
    ASSERT_TRUE(hero.attachModel(4, ModelMgr::getModel(134)));  // trousers
    // The trousers get an id of their own so the probes find their pixels.
    constexpr uint32_t kTrousers = 77;
    hero.getChild(4)->setObjectId(kTrousers);
    hero.getChild(4)->colour = {0.3f, 0.45f, 1.0f, 1.0f};
    hero.setGroundEffect(new DefenseShieldGroundEffect(&scene->clock(), 60.0, 291, 0.001, 1, 1,
                                                       &scene->map(), feet, 0.05, 2.5f, 2.5f, 0.1,
                                                       0.0, 1.0, 0.6f, 0.8f, 1.0f, 1.0f));
    auto* glow = new IceSwordEffect(&scene->clock(), feet, 60.0);
    hero.setEntityEffect(glow);
    scene->setEntityDraw([&] { hero.draw(); });
    // From the side, a little above: the stride runs across the picture.
    scene->lookAt(feet + Vec3d(0, 1.0, 0), 90.0, 35.0, 5.5);

    struct Shot {
        double seconds;
        const char* file;
        IdSpan trousers;
    };
    Shot shots[] = {{0.0, "world_character_stride_apart.png", {}},
                    {0.25, "world_character_stride_together.png", {}}};
    for (Shot& shot : shots) {
        hero.setAnimationTime(shot.seconds);
        hero.updateEffects();
        scene->drawFrame();
        ASSERT_EQ(WorldScene::takeGlError(), 0u);
        ASSERT_TRUE(scene->savePicture(shot.file));
        shot.trousers = idSpan(scene->target().readIds(), kTrousers);
        EXPECT_GT(shot.trousers.pixels, 300) << shot.file;
    }
    // Apart, the legs spread wider at the bottom than when they pass.
    EXPECT_GT(shots[0].trousers.bottomWidth, shots[1].trousers.bottomWidth * 3 / 2)
        << shots[0].trousers.bottomWidth << " vs " << shots[1].trousers.bottomWidth;

    // The glow sits on the weapon hand and runs up the blade; the circle
    // lies on the ground around the feet. Each shows against the same
    // frame drawn without it.
    const Matrix4x4 hand =
        hero.getModelMatrix() * hero.getAttachMatrix(GlowEffect::kWeaponHandBone);
    const Vec3d handAt = Vec3d(hand.values[12], hand.values[13], hand.values[14]) + feet;
    EXPECT_NEAR(handAt.y - feet.y, 0.95, 0.15) << "the hand hangs at the hip";
    EXPECT_NEAR(glow->getDirection().y, 1.0, 0.2) << "along the blade";
    const std::vector<uint8_t> withEffects = scene->target().readColour();
    std::vector<Vec3d> glowQuads;
    for (int i = 1; i <= 5; ++i) {
        glowQuads.push_back(handAt + glow->getDirection() * (i * 1.4 / 5));
    }
    const Vec3d circle[] = {feet + Vec3d(0.5, 0.05, 0), feet + Vec3d(-0.5, 0.05, 0),
                            feet + Vec3d(0, 0.05, 0.5), feet + Vec3d(0, 0.05, -0.5)};
    hero.clearEntityEffect();
    hero.clearGroundEffect();
    scene->drawFrame();
    double glowChange = 0.0;
    for (const Vec3d& p : glowQuads) {
        glowChange = std::max(glowChange, changeAround(withEffects, p));
    }
    double circleChange = 0.0;
    for (const Vec3d& p : circle) {
        circleChange = std::max(circleChange, changeAround(withEffects, p));
    }
    EXPECT_GT(glowChange, 10.0) << "glow";
    EXPECT_GT(circleChange, 10.0) << "ground circle";
}

}  // namespace
