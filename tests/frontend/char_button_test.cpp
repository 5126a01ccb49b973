// The character slot: the texts and the standing copy of the character it
// shows, picking through the card, its labels and the model, its light, the
// preview placement rule on cameras set up by hand and on the window's
// camera, and the turning on a manual clock. Then on the GL test context:
// four slots with the record kit's characters, each drawn inside its own
// card, and a cleared slot drawn as an empty card again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "core/config_mgr.h"
#include "core/timer.h"
#include "frontend/char_button_gfx.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "gfx/image_pack.h"
#include "gfx/light_mgr.h"
#include "gfx/shader_mgr.h"
#include "models/model_mgr.h"
#include "support/common/manual_clock.h"
#include "support/common/private_data_home.h"
#include "support/gl/gl_test_env.h"
#include "world/player.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The fonts (labels lay out their text) and the model pack (a player
// rebuilds its models on every copy), once per test program.
void loadContentOnce() {
    static const bool loaded = [] {
        ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
        loadFontPack();
        modelMgr->installPack(EQ_CONTENT_DIR, usePrivateDataHome() + "/");
        return modelLoadError.empty();
    }();
    ASSERT_TRUE(loaded) << modelLoadError.get();
}

// A character of the record kit, read from its owner record.
Player kitCharacter(const std::string& name) {
    const std::string path = std::string(EQ_CONTENT_DIR) + "records/" + name + ".51.rec";
    BinaryData record(path);
    Player p;
    EXPECT_TRUE(p.loadRecord(record)) << "the record kit is missing " << path;
    return p;
}

// Sets the camera by hand: the eye at the origin looking along `forward`,
// the near plane 1 away with half sizes 1 and the far plane 10 away with
// half sizes 10 (unit vectors up and right), so the view ray through a
// near-plane point N runs along N itself and the point at distance d past
// N is N (1 + d / |N|).
void aimByHand(Camera& c, const Vec3d& forward, const Vec3d& up, const Vec3d& right) {
    c.eye = Vec3d();
    c.target = forward;
    const Vec3d n = forward;
    c.nearCorners[0] = n + up - right;
    c.nearCorners[1] = n - up - right;
    c.nearCorners[2] = n - up + right;
    c.nearCorners[3] = n + up + right;
    const Vec3d f = forward * 10.0;
    c.farCorners[0] = f + up * 10.0 - right * 10.0;
    c.farCorners[1] = f + up * 10.0 + right * 10.0;
    c.farCorners[2] = f - up * 10.0 + right * 10.0;
    c.farCorners[3] = f - up * 10.0 - right * 10.0;
}

// Looking along -z with y up: the near-plane point of window fraction
// (u, v) is (2u - 1, 2v - 1, -1).
void aimLevel(Camera& c) {
    aimByHand(c, Vec3d(0, 0, -1), Vec3d(0, 1, 0), Vec3d(1, 0, 0));
}

Vec3d nearPointOfLevel(double u, double v) {
    return {2.0 * u - 1.0, 2.0 * v - 1.0, -1.0};
}

Vec3d pastNear(const Vec3d& n, double d) {
    return n * (1.0 + d / n.length());
}

void expectNear(const Vec3d& actual, const Vec3d& expected, double tolerance = 1e-5) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << actual.toString();
    EXPECT_NEAR(actual.y, expected.y, tolerance) << actual.toString();
    EXPECT_NEAR(actual.z, expected.z, tolerance) << actual.toString();
}

// Slots on a window and camera without a GL context, all timers on a
// manual clock.
class CharButton : public ::testing::Test {
protected:
    void SetUp() override { loadContentOnce(); }

    ManualClock clock;
    ControlledTimer frameClock;
    Camera camera{&frameClock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &frameClock};
};

}  // namespace

TEST_F(CharButton, startsAsADisabledEmptyCardWhoseLabelsCarryItsId) {
    const CharButtonGfx slot(&camera, &window);
    EXPECT_EQ(slot.imageId, 287);
    EXPECT_FALSE(slot.enabled) << "the screen's own click handling must leave slots alone";
    EXPECT_FALSE(slot.hasCharacter);
    EXPECT_TRUE(slot.needsPrepare);
    EXPECT_EQ(slot.light, nullptr);
    EXPECT_EQ(slot.character.animation, CharAnimType::WALK_PEACE);
    for (const LabelGfx* label : {&slot.nameLabel, &slot.levelLabel, &slot.experienceLabel}) {
        EXPECT_EQ(label->imageId, 319);
        EXPECT_EQ(label->getObjId(), slot.getObjId());
        EXPECT_EQ(label->image.objId, slot.getObjId());
        EXPECT_FLOAT_EQ(label->color.a, 0.0f) << "no label background over the card";
        EXPECT_FLOAT_EQ(label->text->color.r, 0.8f);
        EXPECT_FLOAT_EQ(label->text->color.g, 0.1f);
        EXPECT_FLOAT_EQ(label->text->color.b, 0.1f);
        EXPECT_FLOAT_EQ(label->text->color.a, 1.0f);
        EXPECT_EQ(label->text->hAlign, 2) << "left";
        EXPECT_EQ(label->text->vAlign, 1) << "centred";
        EXPECT_EQ(label->getText(), "");
    }
}

namespace {

struct TextCase {
    const char* name;
    uint16_t level;
    // CHR, VIT, DEX, STR, INT, MAG.
    std::array<uint16_t, 6> stats;
    uint64_t experience;
    const char* levelText;
    const char* experienceText;
};

// The effective level needs ceil((sum of stats - 67) / 3) when the stats
// ask for more than the level gives.
const TextCase kTextCases[] = {
    {"newcomer", 1, {10, 10, 10, 10, 10, 10}, 0, "1", "0"},
    {"levelAboveItsStats", 40, {10, 10, 10, 10, 10, 10}, 999, "40", "999"},
    {"statsAboveItsLevel", 3, {10, 10, 10, 100, 10, 10}, 1234567, "28", "1,234,567"},
    {"statsFillingLevelOne", 1, {10, 10, 10, 20, 10, 10}, 1000, "1", "1,000"},
    {"onePointMoreNeedsLevelTwo", 1, {10, 10, 10, 21, 10, 10}, 1001, "2", "1,001"},
    {"largestExperience",
     1000,
     {10, 10, 10, 10, 10, 10},
     UINT64_MAX,
     "1000",
     "18,446,744,073,709,551,615"},
};

// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class CharButtonTexts : public CharButton, public ::testing::WithParamInterface<TextCase> {};

}  // namespace

TEST_P(CharButtonTexts, showNameEffectiveLevelAndGroupedExperience) {
    const TextCase& c = GetParam();
    Player p(c.name);
    p.level = c.level;
    uint16_t* const stats[] = {&p.charisma, &p.vitality,     &p.dexterity,
                               &p.strength, &p.intelligence, &p.magic};
    for (size_t i = 0; i < c.stats.size(); ++i) {
        *stats[i] = c.stats[i];
    }
    p.experience = c.experience;
    CharButtonGfx slot(&camera, &window);
    slot.setCharacter(p);
    EXPECT_EQ(slot.nameLabel.getText(), c.name);
    EXPECT_EQ(slot.levelLabel.getText(), c.levelText);
    EXPECT_EQ(slot.experienceLabel.getText(), c.experienceText);
}

INSTANTIATE_TEST_SUITE_P(Frontend, CharButtonTexts, ::testing::ValuesIn(kTextCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CharButton, showsTheKitCharactersByTheirRecords) {
    struct Row {
        const char* record;
        const char* name;
        const char* level;
        const char* experience;
    };
    // An owner record's level comes from its experience. The stats of Ann
    // (167 points: level 34, experience gives 24), Bram (210: 48 over 41)
    // and Cora (132: 22 over 8) ask for more; Dain's 300 points need only 78
    // of his 83.
    const Row rows[] = {{"ann", "Ann", "34", "20,000"},
                        {"bram", "Bram", "48", "110,000"},
                        {"cora", "Cora", "22", "1,470"},
                        {"dain", "Dain", "83", "3,000,000"}};
    CharButtonGfx slot(&camera, &window);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.record);
        slot.setCharacter(kitCharacter(row.record));
        EXPECT_EQ(slot.nameLabel.getText(), row.name);
        EXPECT_EQ(slot.levelLabel.getText(), row.level);
        EXPECT_EQ(slot.experienceLabel.getText(), row.experience);
        EXPECT_EQ(slot.character.name, row.name);
    }
}

TEST_F(CharButton, showsADeadPoisonedRecordStandingWalkingAndClean) {
    Player cora = kitCharacter("cora");
    ASSERT_TRUE(cora.isPoisoned()) << "the kit's Cora is poisoned";
    cora.hp = 0;
    cora.setViewAnimation(CharAnimType::IDLE_BATTLE, 2.0f);
    ASSERT_TRUE(cora.isDead());

    CharButtonGfx slot(&camera, &window);
    slot.needsPrepare = false;
    slot.setCharacter(cora);
    EXPECT_TRUE(slot.hasCharacter);
    EXPECT_TRUE(slot.needsPrepare) << "the copy's models wait for the next draw";
    EXPECT_EQ(slot.character.hp, 1u);
    EXPECT_FALSE(slot.character.isDead());
    EXPECT_FALSE(slot.character.isPoisoned());
    EXPECT_EQ(slot.character.animation, CharAnimType::WALK_PEACE);
    EXPECT_EQ(cora.hp, 0u) << "the record's player is left as it was";
    EXPECT_TRUE(cora.isPoisoned());
}

TEST_F(CharButton, clearHidesTheCharacterUntilTheNextOneReplacesIt) {
    CharButtonGfx slot(&camera, &window);
    slot.setCharacter(kitCharacter("ann"));
    slot.clear();
    EXPECT_FALSE(slot.hasCharacter);
    EXPECT_EQ(slot.nameLabel.getText(), "");
    EXPECT_EQ(slot.levelLabel.getText(), "");
    EXPECT_EQ(slot.experienceLabel.getText(), "");
    EXPECT_EQ(slot.character.name, "Ann") << "kept in memory, only not drawn";

    slot.setCharacter(kitCharacter("bram"));
    EXPECT_TRUE(slot.hasCharacter);
    EXPECT_EQ(slot.character.name, "Bram");
    EXPECT_EQ(slot.nameLabel.getText(), "Bram");
}

TEST_F(CharButton, isPickedThroughTheCardItsLabelsAndItsOwnModelOnly) {
    CharButtonGfx slot(&camera, &window);
    const CharButtonGfx other(&camera, &window);
    const Player dain = kitCharacter("dain");
    slot.setCharacter(dain);

    EXPECT_TRUE(slot.isPicked(slot.getObjId()));
    EXPECT_TRUE(slot.isPicked(slot.nameLabel.getObjId()));
    EXPECT_TRUE(slot.isPicked(static_cast<int>(slot.character.pickId)));
    EXPECT_TRUE(slot.isPicked(slot.character.model.getObjectId()));

    EXPECT_FALSE(slot.isPicked(-1));
    EXPECT_FALSE(slot.isPicked(other.getObjId()));
    EXPECT_FALSE(slot.isPicked(static_cast<int>(other.character.pickId)));
    EXPECT_FALSE(slot.isPicked(static_cast<int>(dain.pickId)))
        << "the slot draws its own copy, with a pick id of its own";
    EXPECT_FALSE(other.isPicked(static_cast<int>(slot.character.pickId)));
}

TEST_F(CharButton, keepsOneLightFromPlaceLightUntilRemoveLight) {
    LightMgr* lights = LightMgr::instance();
    const size_t before = lights->lights.size();
    CharButtonGfx slot(&camera, &window);
    slot.removeLight();
    EXPECT_EQ(lights->lights.size(), before) << "nothing to remove";

    slot.placeLight();
    ASSERT_NE(slot.light, nullptr);
    Light* const first = slot.light;
    slot.placeLight();
    EXPECT_EQ(slot.light, first);
    EXPECT_EQ(lights->lights.size(), before + 1);

    slot.removeLight();
    EXPECT_EQ(slot.light, nullptr);
    EXPECT_EQ(lights->lights.size(), before);
    slot.removeLight();
    EXPECT_EQ(lights->lights.size(), before);
}

TEST_F(CharButton, goesWithoutALightWhenTheLightManagerIsFullButStillPlacesItsModel) {
    LightMgr* lights = LightMgr::instance();
    std::vector<Light*> filler;
    while (Light* l = lights->addLight(Vec3d())) {
        filler.push_back(l);
    }
    aimLevel(camera);
    CharButtonGfx slot(&camera, &window);
    slot.setRect(0.0f, 0.0f, 1.0f, 1.0f);
    slot.placeLight();
    EXPECT_EQ(slot.light, nullptr);
    expectNear(slot.character.position, pastNear(nearPointOfLevel(0.53, 0.55), 16.0));
    slot.removeLight();
    EXPECT_EQ(lights->lights.size(), static_cast<size_t>(LightMgr::kMaxLights));
    for (Light* l : filler) {
        lights->removeLight(l);
    }
}

TEST_F(CharButton, placesItsModelAndLightInFrontOfTheCardWhereverTheCardIs) {
    aimLevel(camera);
    CharButtonGfx slot(&camera, &window);
    slot.setRect(0.1f, 0.2f, 0.3f, 0.6f);
    slot.setCharacter(kitCharacter("bram"));
    // Model: (0.53, 0.55) of the card, 16 past the near plane, leaning
    // towards 12.8 above its near-plane point.
    const Vec3d n = nearPointOfLevel(0.1 + 0.53 * 0.2, 0.2 + 0.55 * 0.4);
    const Vec3d p = pastNear(n, 16.0);
    expectNear(slot.character.position, p);
    expectNear(slot.character.direction, (n + Vec3d(0, 12.8, 0) - p).normalized());

    slot.placeLight();
    ASSERT_NE(slot.light, nullptr);
    // Light: (0.5, 0.75) of the card, 14 past the near plane.
    expectNear(slot.light->position, pastNear(nearPointOfLevel(0.2, 0.5), 14.0));
    slot.removeLight();

    // The screen moves the card, then places the lights again on entering.
    slot.setRect(0.6f, 0.2f, 0.8f, 0.6f);
    slot.placeLight();
    expectNear(slot.character.position, pastNear(nearPointOfLevel(0.706, 0.42), 16.0));
    expectNear(slot.light->position, pastNear(nearPointOfLevel(0.7, 0.5), 14.0));
    slot.removeLight();
}

TEST_F(CharButton, laysItsLabelsOutInsideTheCard) {
    CharButtonGfx slot(&camera, &window);
    slot.setRect(0.2f, 0.1f, 0.6f, 0.5f);
    slot.placeLabels();
    struct Row {
        const char* name;
        const LabelGfx& label;
        std::array<float, 4> rect;
    };
    // Card 0.4 by 0.4 from (0.2, 0.1).
    const Row rows[] = {
        {"name", slot.nameLabel, {0.268f, 0.204f, 0.54f, 0.252f}},
        {"level", slot.levelLabel, {0.32f, 0.168f, 0.54f, 0.212f}},
        {"experience", slot.experienceLabel, {0.32f, 0.136f, 0.54f, 0.18f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.label.getX0(), row.rect[0], 1e-6);
        EXPECT_NEAR(row.label.getY0(), row.rect[1], 1e-6);
        EXPECT_NEAR(row.label.getX1(), row.rect[2], 1e-6);
        EXPECT_NEAR(row.label.getY1(), row.rect[3], 1e-6);
    }
}

TEST_F(CharButton, turnsFortyFiveDegreesClockwiseEveryThreeSeconds) {
    struct Step {
        uint64_t ms;
        double facing;
    };
    const Step steps[] = {
        {0, 0.0},          {2999, 0.0},         {3000, 1.75 * kPi},  {5999, 1.75 * kPi},
        {6000, 1.5 * kPi}, {12500, kPi},        {21000, 0.25 * kPi}, {23999, 0.25 * kPi},
        {24000, 0.0},      {27000, 1.75 * kPi},
    };
    const uint64_t start = 50000;
    clock.set(start);
    CharButtonGfx slot(&camera, &window);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ms);
        clock.set(start + step.ms);
        slot.turnModel();
        EXPECT_NEAR(slot.character.facing, step.facing, 1e-6);
    }
}

namespace {

struct PointCase {
    const char* name;
    std::array<float, 4> rect;
    double fx;
    double fy;
    double distance;
    Vec3d expected;
};

// On the level camera: N = (2u - 1, 2v - 1, -1), and the distances are
// chosen as multiples of |N| so the points come out round.
const PointCase kPointCases[] = {
    {"centreOfTheWindow", {0, 0, 1, 1}, 0.5, 0.5, 4.0, {0, 0, -5}},
    {"nearPointAtDistanceZero", {0, 0, 1, 1}, 1.0, 0.0, 0.0, {1, -1, -1}},
    {"bottomRightQuarterCountsYUpward",
     {0.5f, 0, 1, 0.5f},
     0.5,
     0.5,
     2.0 * std::sqrt(1.5),
     {1.5, -1.5, -3}},
    {"topLeftCornerOfAStrip", {0.25f, 0.5f, 0.75f, 1}, 0.0, 1.0, 3.0, {-1.5, 3, -3}},
    {"fractionsOfASmallRectangle",
     {0.2f, 0.2f, 0.6f, 0.4f},
     0.25,
     0.5,
     std::sqrt(1.32),
     {-0.8, -0.8, -2}},
};

void PrintTo(const PointCase& c, std::ostream* out) {
    *out << c.name;
}

class CharButtonPreviewPoint : public CharButton,
                               public ::testing::WithParamInterface<PointCase> {};

}  // namespace

TEST_P(CharButtonPreviewPoint, liesOnTheViewRayAtTheDistancePastTheNearPlane) {
    const PointCase& c = GetParam();
    aimLevel(camera);
    expectNear(previewPoint(camera, c.rect.data(), c.fx, c.fy, c.distance), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Frontend, CharButtonPreviewPoint, ::testing::ValuesIn(kPointCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CharButton, previewModelLeansTowardsTheLiftAlongTheCamerasUp) {
    const double a = std::sqrt(0.5);
    const std::array<float, 4> whole{0, 0, 1, 1};
    struct Row {
        const char* name;
        bool pitched;
        double distance;
        double lift;
        Vec3d position;
        Vec3d direction;
    };
    // Pitched: looking 45 degrees down, (0, -a, -a), the camera's up is
    // (0, a, -a); from the window's centre at distance 1 the model stands at
    // twice the near point and a lift of 1 makes it stand straight up.
    const Row rows[] = {
        {"level", false, 4.0, 4.0, {0, 0, -5}, {0, a, a}},
        {"pitchedStraightUp", true, 1.0, 1.0, {0, -2 * a, -2 * a}, {0, 1, 0}},
        {"pitchedWithoutLiftFacesTheCamera", true, 1.0, 0.0, {0, -2 * a, -2 * a}, {0, a, a}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.pitched) {
            aimByHand(camera, Vec3d(0, -a, -a), Vec3d(0, a, -a), Vec3d(1, 0, 0));
        } else {
            aimLevel(camera);
        }
        Player model;
        placePreviewModel(camera, whole.data(), 0.5, 0.5, row.distance, row.lift, model);
        expectNear(model.position, row.position);
        expectNear(model.direction, row.direction);
    }
}

TEST_F(CharButton, previewPointFollowsTheWindowCamerasOwnRays) {
    // The window's camera at (0, 0, 10) looking at the origin, near plane
    // 0.1 ahead: the window's centre lies straight ahead.
    camera.setViewport(800, 450);
    camera.update();
    const std::array<float, 4> whole{0, 0, 1, 1};
    expectNear(previewPoint(camera, whole.data(), 0.5, 0.5, 16.0), {0, 0, 10 - 0.1 - 16});

    // Pixel (600, 270) from the bottom-left is 0.75 across and 0.6 up: the
    // point lies on the camera's own ray through that pixel, right and up.
    const Vec3d p = previewPoint(camera, whole.data(), 0.75, 0.6, 16.0);
    const Vec3d ray = (camera.nearPlanePointFromBottom(600, 270) - camera.eye).normalized();
    EXPECT_GT(p.x, 0.0);
    EXPECT_GT(p.y, 0.0);
    EXPECT_NEAR((p - camera.eye).normalized().dot(ray), 1.0, 1e-9);
    EXPECT_NEAR((p - camera.nearPlanePointFromBottom(600, 270)).length(), 16.0, 1e-9);
}

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 450;

// Pixels of a picture: how many, their mean column and their bounds (x from
// the left, y from the bottom).
struct Spot {
    int count = 0;
    double x = 0.0;
    int left = kWidth;
    int right = -1;
    int bottom = kHeight;
    int top = -1;

    void add(int px, int py) {
        ++count;
        x += px;
        left = std::min(left, px);
        right = std::max(right, px);
        bottom = std::min(bottom, py);
        top = std::max(top, py);
    }
    void finish() {
        if (count > 0) {
            x /= count;
        }
    }
};

// Four slots side by side as the selection screen shows them, on the GL
// test context with every image, the fonts, the model pack and the lights,
// drawn as a screen draws its widgets into an off-screen target. Time stands
// still on a manual clock, so two frames differ only by what a test changed.
class CharButtonGl : public GlShaderTest {
protected:
    void SetUp() override {
        GlShaderTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        loadContentOnce();
        static const bool imagesSent = [] {
            loadAndSendAllImages();
            LightMgr::instance()->initialize();
            return isImageLoaded(287) && isImageLoaded(319);
        }();
        ASSERT_TRUE(imagesSent);
        camera.setViewport(kWidth, kHeight);
        camera.update();
        target = std::make_unique<OffscreenTarget>(kWidth, kHeight);
        for (size_t i = 0; i < slots.size(); ++i) {
            slots[i] = std::make_unique<CharButtonGfx>(&camera, &window);
            // Where the selection screen places its cards.
            const auto x0 = static_cast<float>(0.07 + 0.22 * static_cast<double>(i));
            slots[i]->setRect(x0, 0.46f, x0 + 0.2f, 0.86f);
            slots[i]->initialize();
            slots[i]->placeLight();
        }
    }
    void TearDown() override {
        for (auto& slot : slots) {
            if (slot != nullptr) {
                slot->removeLight();
            }
            slot.reset();
        }
        target.reset();
        GlShaderTest::TearDown();
    }

    // The screen's part of a frame: camera, lights, a cleared target, the
    // widgets without depth test (a slot turns it on for its model).
    void drawFrame() {
        camera.update();
        ShaderMgr* shaders = ShaderMgr::instance();
        shaders->selectModelStack();
        shaders->loadIdentity();
        shaders->updateMatrices();
        LightMgr::instance()->upload();
        target->clear(0.1f, 0.1f, 0.1f, 1.0f);
        shaders->pushDepthTest(false);
        for (auto& slot : slots) {
            slot->draw();
        }
        shaders->popDepthTest();
        ASSERT_EQ(gltest::takeGlError(), 0u);
    }

    // Where the ids of a slot's character were drawn.
    [[nodiscard]] Spot modelSpot(const CharButtonGfx& slot) const {
        const std::vector<uint32_t> ids = target->readIds();
        Spot spot;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t id = ids[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
                if (id != ShaderMgr::kNoObjId &&
                    slot.character.isPickId(static_cast<int32_t>(id))) {
                    spot.add(x, y);
                }
            }
        }
        spot.finish();
        return spot;
    }

    // Pixels inside the widget's rectangle whose colour moved by more than
    // 30 (red, green and blue together) between two pictures.
    [[nodiscard]] static int changedInside(const LabelGfx& w, const std::vector<uint8_t>& before,
                                           const std::vector<uint8_t>& after) {
        int changed = 0;
        for (int y = pixelOf(w.getY0(), kHeight); y < pixelOf(w.getY1(), kHeight); ++y) {
            for (int x = pixelOf(w.getX0(), kWidth); x < pixelOf(w.getX1(), kWidth); ++x) {
                const size_t i = 4 * (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x));
                int moved = 0;
                for (size_t c = 0; c < 3; ++c) {
                    moved += std::abs(int{after[i + c]} - int{before[i + c]});
                }
                changed += moved > 30 ? 1 : 0;
            }
        }
        return changed;
    }

    [[nodiscard]] static int pixelOf(float fraction, int size) {
        return static_cast<int>(static_cast<double>(fraction) * size);
    }

    // The object id at the middle of a widget.
    [[nodiscard]] uint32_t idAtMiddleOf(const LabelGfx& w) const {
        return target->objId(pixelOf((w.getX0() + w.getX1()) / 2.0f, kWidth),
                             pixelOf((w.getY0() + w.getY1()) / 2.0f, kHeight));
    }

    ManualClock clock;
    ControlledTimer frameClock;
    Camera camera{&frameClock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &frameClock};
    std::array<std::unique_ptr<CharButtonGfx>, 4> slots;
    std::unique_ptr<OffscreenTarget> target;
};

}  // namespace

TEST_F(CharButtonGl, drawsEachCharacterInFrontOfItsOwnCard) {
    drawFrame();
    const std::vector<uint8_t> empty = target->readColour();
    for (const auto& slot : slots) {
        EXPECT_EQ(modelSpot(*slot).count, 0);
        EXPECT_EQ(idAtMiddleOf(*slot), static_cast<uint32_t>(slot->getObjId()));
    }

    const char* const kit[] = {"ann", "bram", "cora", "dain"};
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i]->setCharacter(kitCharacter(kit[i]));
    }
    drawFrame();
    ASSERT_TRUE(target->savePicture("char_buttons.png"));
    const std::vector<uint8_t> shown = target->readColour();
    for (const auto& slot : slots) {
        SCOPED_TRACE(slot->character.name);
        EXPECT_FALSE(slot->needsPrepare) << "the draw prepared the new model";
        const double x0 = slot->getX0() * kWidth;
        const double x1 = slot->getX1() * kWidth;
        const double y0 = slot->getY0() * kHeight;
        const double y1 = slot->getY1() * kHeight;
        const Spot model = modelSpot(*slot);
        EXPECT_GT(model.count, 300) << "the character is drawn with ids that pick the slot";
        EXPECT_GE(model.left, x0);
        EXPECT_LE(model.right, x1);
        EXPECT_GE(model.bottom, y0 + 0.4 * (y1 - y0)) << "above the texts";
        EXPECT_LE(model.top, y1);
        // The model's middle stands a little right of the card's middle.
        EXPECT_NEAR(model.x, (x0 + x1) / 2.0, 0.1 * (x1 - x0));

        // The labels follow the card and carry its id, and their texts show.
        EXPECT_NEAR(slot->nameLabel.getX0(), slot->getX0() + 0.17f * 0.2f, 1e-6);
        EXPECT_NEAR(slot->experienceLabel.getY0(), 0.46f + 0.09f * 0.4f, 1e-6);
        for (const LabelGfx* label :
             {&slot->nameLabel, &slot->levelLabel, &slot->experienceLabel}) {
            EXPECT_GT(changedInside(*label, empty, shown), 10);
        }
        EXPECT_EQ(idAtMiddleOf(slot->nameLabel), static_cast<uint32_t>(slot->getObjId()));
    }
}

TEST_F(CharButtonGl, aClearedSlotDrawsOnlyItsEmptyCard) {
    drawFrame();
    const std::vector<uint8_t> empty = target->readColour();
    const std::vector<uint32_t> emptyIds = target->readIds();

    slots[1]->setCharacter(kitCharacter("bram"));
    drawFrame();
    EXPECT_GT(modelSpot(*slots[1]).count, 300);
    EXPECT_GT(changedInside(*slots[1], empty, target->readColour()), 300);

    slots[1]->clear();
    drawFrame();
    EXPECT_EQ(modelSpot(*slots[1]).count, 0);
    EXPECT_EQ(changedInside(*slots[1], empty, target->readColour()), 0);
    EXPECT_TRUE(target->readIds() == emptyIds);
}
