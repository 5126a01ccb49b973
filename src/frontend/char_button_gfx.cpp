#include "frontend/char_button_gfx.h"

#include <cmath>
#include <string>

#include "core/utilities.h"
#include "gfx/camera.h"
#include "gfx/light_mgr.h"
#include "gfx/shader_mgr.h"
#include "models/char_anim_type.h"
#include "world/entity.h"

namespace {

constexpr int kCardImage = 287;
constexpr int kLabelImage = 319;

// Where the model stands: a point of the card a little right of centre and
// above the texts, far enough behind the near plane to fit the card's height;
// it leans towards a point 0.8 of that distance above the near-plane point.
constexpr double kModelFx = 0.53;
constexpr double kModelFy = 0.55;
constexpr double kModelDistance = 16.0;
constexpr double kModelLift = 0.8 * kModelDistance;
// The slot's light: above the model and slightly nearer, so the face is lit.
constexpr double kLightFx = 0.5;
constexpr double kLightFy = 0.75;
constexpr double kLightDistance = 14.0;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTurnStepSeconds = 3.0;
constexpr int kTurnSteps = 8;

// A label's place inside the card, as fractions of the card's width and height.
struct LabelPlace {
    LabelGfx CharButtonGfx::*label;
    double x0, x1, y0, y1;
};

constexpr LabelPlace kLabelPlaces[] = {
    {&CharButtonGfx::nameLabel, 0.17, 0.85, 0.26, 0.38},
    {&CharButtonGfx::levelLabel, 0.30, 0.85, 0.17, 0.28},
    {&CharButtonGfx::experienceLabel, 0.30, 0.85, 0.09, 0.20},
};

// The points of the near and far planes under (fx, fy) of the rectangle.
struct ViewRay {
    Vec3d nearPoint;
    Vec3d farPoint;
};

ViewRay viewRay(const Camera& camera, const float rect[4], double fx, double fy) {
    const double u = rect[0] + fx * (static_cast<double>(rect[2]) - rect[0]);
    const double v = rect[1] + fy * (static_cast<double>(rect[3]) - rect[1]);
    // The camera keeps its near corners as TL, BL, BR, TR and its far ones
    // as TL, TR, BR, BL.
    const Vec3d& nearTl = camera.nearCorners[0];
    const Vec3d& nearBl = camera.nearCorners[1];
    const Vec3d& nearBr = camera.nearCorners[2];
    const Vec3d& farTl = camera.farCorners[0];
    const Vec3d& farBr = camera.farCorners[2];
    const Vec3d& farBl = camera.farCorners[3];
    return {nearBl + (nearBr - nearBl) * u + (nearTl - nearBl) * v,
            farBl + (farBr - farBl) * u + (farTl - farBl) * v};
}

// Facing in radians after `seconds` of turning: one step of -45 degrees
// every 3 whole seconds, back to 0 after 24.
double turnFacing(double seconds) {
    const auto whole = static_cast<long long>(std::floor(seconds));
    const long long step = (whole / static_cast<long long>(kTurnStepSeconds)) % kTurnSteps;
    return -static_cast<double>(step) * kPi / 4.0;
}

void styleLabel(LabelGfx& label, int cardObjId) {
    label.setColor(0.0, 0.0, 0.0, 0.0);
    label.text->setColor(0.8, 0.1, 0.1, 1.0);
    label.setHAlign(2);
    label.setVAlign(1);
    label.setText("");
    label.setObjId(cardObjId);
}

}  // namespace

Vec3d previewPoint(const Camera& camera, const float rect[4], double fx, double fy,
                   double distance) {
    const ViewRay ray = viewRay(camera, rect, fx, fy);
    return ray.nearPoint + (ray.farPoint - ray.nearPoint).normalized() * distance;
}

void placePreviewModel(const Camera& camera, const float rect[4], double fx, double fy,
                       double distance, double lift, Entity& model) {
    const ViewRay ray = viewRay(camera, rect, fx, fy);
    const Vec3d at = ray.nearPoint + (ray.farPoint - ray.nearPoint).normalized() * distance;
    const Vec3d sight = camera.target - camera.eye;
    const Vec3d cameraUp = sight.cross(camera.up).cross(sight).normalized();
    model.setDirection((ray.nearPoint + cameraUp * lift - at).normalized());
    model.setPosition(at);
}

CharButtonGfx::CharButtonGfx(Camera* camera_, GlWindow* window_)
    : ButtonGfx(camera_, window_, kCardImage),
      nameLabel(camera_, window_, kLabelImage),
      levelLabel(camera_, window_, kLabelImage),
      experienceLabel(camera_, window_, kLabelImage) {
    for (LabelGfx* label : {&nameLabel, &levelLabel, &experienceLabel}) {
        styleLabel(*label, getObjId());
    }
    character.setViewAnimation(CharAnimType::WALK_PEACE, 1.0f);
    turnTimer.restart();
    // The screen's generic click handling would focus the card and play the
    // click; the selection screen handles slot clicks itself.
    enabled = false;
}

CharButtonGfx::~CharButtonGfx() = default;

void CharButtonGfx::initialize() {
    LabelGfx::initialize();
    for (LabelGfx* label : {&nameLabel, &levelLabel, &experienceLabel}) {
        label->initialize();
    }
    character.prepareDraw();
    needsPrepare = false;
}

void CharButtonGfx::beginDraw() {
    ButtonGfx::beginDraw();
    placeLabels();
}

void CharButtonGfx::placeLabels() {
    const double w = static_cast<double>(x1) - x0;
    const double h = static_cast<double>(y1) - y0;
    for (const LabelPlace& place : kLabelPlaces) {
        (this->*place.label)
            .setRect(static_cast<float>(x0 + place.x0 * w), static_cast<float>(y0 + place.y0 * h),
                     static_cast<float>(x0 + place.x1 * w), static_cast<float>(y0 + place.y1 * h));
    }
}

void CharButtonGfx::draw() {
    LabelGfx::draw();
    nameLabel.draw();
    levelLabel.draw();
    experienceLabel.draw();
    ShaderMgr* shaders = ShaderMgr::instance();
    shaders->pushDepthTest(true);
    if (hasCharacter) {
        if (needsPrepare) {
            character.prepareDraw();
            needsPrepare = false;
        }
        turnModel();
        character.draw();
    }
    shaders->popDepthTest();
}

bool CharButtonGfx::isPicked(int id) const {
    return ButtonGfx::isPicked(id) || character.isPickId(id);
}

void CharButtonGfx::setCharacter(const Player& p) {
    nameLabel.setText(p.getName());
    levelLabel.setText(std::to_string(p.effectiveLevel()));
    experienceLabel.setText(groupedNumberText(p.experience));
    character = p;
    // A record of a dead or poisoned character still shows it standing
    // and clean in the slot.
    character.clearEffects();
    character.setHp(1);
    needsPrepare = true;
    hasCharacter = true;
    character.setViewAnimation(CharAnimType::WALK_PEACE, 1.0f);
    placeModel();
}

void CharButtonGfx::clear() {
    nameLabel.setText("");
    levelLabel.setText("");
    experienceLabel.setText("");
    hasCharacter = false;
}

void CharButtonGfx::placeModel() {
    const std::array<float, 4> rect = cardRect();
    placePreviewModel(*camera, rect.data(), kModelFx, kModelFy, kModelDistance, kModelLift,
                      character);
}

void CharButtonGfx::placeLight() {
    placeModel();
    if (light == nullptr) {
        const std::array<float, 4> rect = cardRect();
        light = LightMgr::instance()->addLight(
            previewPoint(*camera, rect.data(), kLightFx, kLightFy, kLightDistance));
    }
}

void CharButtonGfx::removeLight() {
    if (light != nullptr) {
        LightMgr::instance()->removeLight(light);
    }
    light = nullptr;
}

void CharButtonGfx::turnModel() {
    character.setFacing(turnFacing(turnTimer.getSeconds()));
}

std::array<float, 4> CharButtonGfx::cardRect() const {
    return {getX0(), getY0(), getX1(), getY1()};
}
