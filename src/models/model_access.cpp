/*
 * A per-object handle on a shared Model. It keeps its own placement, tint, texture override,
 * animation timer, attached child handles and timed effects, and writes them into the shared model
 * only for the length of its own draw. In draw, initialize runs when needed, then prepareDraw
 * pushes the matrix and sets this handle's colour, texture, animation and object id. The model and
 * children are drawn next, and finishDraw puts back the model's colour, textures and timer. A pose
 * kept in a shadow pass can be reused by the colour pass that follows.
 */
#include "models/model_access.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <numbers>

#include "core/config_mgr.h"
#include "gfx/image_pack.h"
#include "gfx/shader_mgr.h"
#include "models/bone.h"
#include "models/bone_evaluation.h"
#include "models/mesh.h"
#include "models/model_mgr.h"
#include "models/skeletal_model.h"

namespace {

constexpr ModelAccess::Colour kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// strtof gives 0 for text that is not a number.
float configuredShadowDegrade() {
    return std::strtof(ConfigMgr::getInstance()->getValue(ConfigKey::SHADOW_DEGRADE).c_str(),
                       nullptr);
}

ModelAccess::Colour multiply(const ModelAccess::Colour& a, const ModelAccess::Colour& b) {
    const ColorRgba product =
        multiplyColor(ColorRgba{a[0], a[1], a[2], a[3]}, ColorRgba{b[0], b[1], b[2], b[3]});
    return {product.r, product.g, product.b, product.a};
}

SkeletalModel* asSkeletal(Model* model) {
    return dynamic_cast<SkeletalModel*>(model);
}

// The point p moved by the matrix (column vector, w = 1).
Vec3d transformPoint(const Matrix4x4& m, const Vec3d& p) {
    // values is read column by column, with elements 12, 13 and 14 holding the translation. A pure
    // translation by (1, 2, 3) maps the origin to (1, 2, 3).
    const double* v = m.values;
    return {v[0] * p.x + v[4] * p.y + v[8] * p.z + v[12],
            v[1] * p.x + v[5] * p.y + v[9] * p.z + v[13],
            v[2] * p.x + v[6] * p.y + v[10] * p.z + v[14]};
}

// While the greeting plays, the children at these points are not drawn.
constexpr int kGreetHiddenPoints = 4;

}  // namespace

// skeletalModel is the same model cast down and is null unless the model is a SkeletalModel. Every
// animation and attachment call tests it.
ModelAccess::ModelAccess(Model* sharedModel, int32_t objId)
    : shadowDegrade(configuredShadowDegrade()),
      model(sharedModel),
      skeletalModel(asSkeletal(sharedModel)),
      objectId(objId) {}

ModelAccess::ModelAccess(int modelId, int32_t objId)
    : ModelAccess(ModelMgr::getModel(modelId), objId) {}

// An objId of -1 keeps the other's id. Children and effects are not copied, so the new handle
// starts with neither.
ModelAccess::ModelAccess(const ModelAccess& other, int32_t objId)
    : shadowDegrade(other.shadowDegrade),
      model(other.model),
      skeletalModel(other.skeletalModel),
      objectId(objId == -1 ? other.objectId : objId) {
    copyCommon(other);
}

// Neither the copy constructor nor assignment copies position, animationTimer or children.
void ModelAccess::copyCommon(const ModelAccess& other) {
    model = other.model;
    skeletalModel = other.skeletalModel;
    modelColour = other.modelColour;
    baseColour = other.baseColour;
    colour = other.colour;
    pulseTimer = other.pulseTimer;
    animationIndex = other.animationIndex;
    playOnce = other.playOnce;
    stopped = other.stopped;
    scaleMatrix = other.scaleMatrix;
    rotation = other.rotation;
    shadowDegrade = other.shadowDegrade;
    castsShadow = other.castsShadow;
    blend = other.blend;
    textureOverride = other.textureOverride;
}

ModelAccess& ModelAccess::operator=(const ModelAccess& other) {
    if (this == &other) {
        return *this;
    }
    copyCommon(other);
    initialized = other.initialized;
    needsInit = other.needsInit;
    objectId = other.objectId;
    up = other.up;
    pulsing = other.pulsing;
    savedTexture = other.savedTexture;
    // Effects belong to one handle each, so assignment drops this handle's effects rather than
    // sharing the other's. Children stay as they were.
    groundEffect.reset();
    poisonedEffect.reset();
    castStarEffect.reset();
    entityEffect.reset();
    return *this;
}

ModelAccess::~ModelAccess() {
    deleteChildren();
}

void ModelAccess::deleteChildren() {
    // Clearing deletes the child handles, and their destructors delete their own children in turn.
    children.clear();
}

void ModelAccess::setPosition(const Vec3d& p) {
    position = p;
    // The entity effect is left out because drawEffects places it each frame from its bone.
    for (TimedEffect* effect : {groundEffect.get(), poisonedEffect.get(), castStarEffect.get()}) {
        if (effect != nullptr) {
            effect->setPosition(position);
        }
    }
}

bool ModelAccess::attachCopy(int attachPoint, const ModelAccess& other) {
    // Only a skeletal model has attach points, and a handle cannot hold a copy of itself.
    if (skeletalModel == nullptr || &other == this) {
        return false;
    }
    // Copied before the old child goes: the other may be that child or hang
    // below it.
    replaceChild(attachPoint, std::make_unique<ModelAccess>(other, objectId));
    return true;
}

bool ModelAccess::attachModel(int attachPoint, Model* sharedModel) {
    if (skeletalModel == nullptr) {
        return false;
    }
    replaceChild(attachPoint, std::make_unique<ModelAccess>(sharedModel, objectId));
    return true;
}

void ModelAccess::replaceChild(int attachPoint, std::unique_ptr<ModelAccess> child) {
    // A null child or a child without a model empties the attach point instead. Otherwise any old
    // child is deleted by the assignment, and needsInit makes the next draw initialise the new
    // one.
    if (child == nullptr || child->getModel() == nullptr) {
        children.erase(attachPoint);
        return;
    }
    needsInit = true;
    children[attachPoint] = std::move(child);
}

ModelAccess* ModelAccess::getChild(int attachPoint) const {
    const auto found = children.find(attachPoint);
    return found != children.end() ? found->second.get() : nullptr;
}

void ModelAccess::clearChildren() {
    deleteChildren();
}

Matrix4x4 ModelAccess::getAttachMatrix(uint64_t boneIndex) const {
    return skeletalModel != nullptr ? skeletalModel->getBoneMatrix(boneIndex) : Matrix4x4();
}

void ModelAccess::placeEffect(TimedEffect* effect) {
    if (effect != nullptr) {
        effect->setPosition(position);
        // The next draw then initialises the new effect.
        needsInit = true;
    }
}

void ModelAccess::setGroundEffect(TimedEffect* effect) {
    groundEffect.reset(effect);
    placeEffect(effect);
}

void ModelAccess::setPoisonedEffect(TimedEffect* effect) {
    poisonedEffect.reset(effect);
    placeEffect(effect);
}

void ModelAccess::setCastStarEffect(TimedEffect* effect) {
    castStarEffect.reset(effect);
    placeEffect(effect);
}

// The base setPosition does nothing, so calling it always meets "only when
// the glow's class moves itself".
void ModelAccess::setEntityEffect(EntityEffectGfx* effect) {
    entityEffect.reset(effect);
    placeEffect(effect);
}

void ModelAccess::updateEffects() {
    // Each effect is updated once per call and deleted as soon as it reports done, which empties
    // its slot.
    auto step = [](auto& slot) {
        if (slot == nullptr) {
            return;
        }
        slot->update();
        if (slot->isDone()) {
            slot.reset();
        }
    };
    step(groundEffect);
    step(poisonedEffect);
    step(castStarEffect);
    step(entityEffect);
}

void ModelAccess::drawEffects() {
    // Ground, poison and cast-star effects need a detailLevel above 2, and the entity effect needs
    // one above 1.
    if (detailLevel > 2) {
        for (TimedEffect* effect :
             {groundEffect.get(), poisonedEffect.get(), castStarEffect.get()}) {
            if (effect != nullptr) {
                effect->draw();
            }
        }
    }
    if (entityEffect == nullptr || detailLevel <= 1) {
        return;
    }
    // The point is the bone's origin moved by modelMatrix, as computed in this draw's prepareDraw,
    // then offset by position. The direction is the bone's x axis with the translation zeroed so
    // only rotation and scale apply, then normalised.
    const uint64_t bone = entityEffect->getBoneIndex(true);
    const Matrix4x4 boneMatrix = getAttachMatrix(bone);
    const Vec3d place = transformPoint(modelMatrix * boneMatrix, Vec3d()) + position;
    Matrix4x4 turn = boneMatrix;
    turn.values[12] = 0.0;
    turn.values[13] = 0.0;
    turn.values[14] = 0.0;
    const Vec3d direction = transformPoint(modelMatrix * turn, Vec3d(1, 0, 0)).normalized();
    entityEffect->setDirection(direction);
    entityEffect->setPosition(place);
    entityEffect->draw();
}

void ModelAccess::setModel(Model* sharedModel) {
    model = sharedModel;
    skeletalModel = asSkeletal(sharedModel);
}

void ModelAccess::setModelId(int modelId) {
    setModel(ModelMgr::getModel(modelId));
    // A new model id resets both tints to white; setModel alone leaves them as they are.
    baseColour = kWhite;
    colour = kWhite;
}

void ModelAccess::setModelFrom(const ModelAccess& other) {
    // Takes the other's model and base tint, but this handle's own colour goes back to white.
    colour = kWhite;
    model = other.model;
    skeletalModel = other.skeletalModel;
    baseColour = other.baseColour;
}

void ModelAccess::setColourRgb(double r, double g, double b) {
    colour[0] = static_cast<float>(r);
    colour[1] = static_cast<float>(g);
    colour[2] = static_cast<float>(b);
}

void ModelAccess::setColourFromRgb(float r, float g, float b) {
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
}

void ModelAccess::setAlpha(double a) {
    colour[3] = static_cast<float>(a);
}

void ModelAccess::setAlphaRecursive(double a) {
    // Only alpha is passed down; the children keep their own RGB.
    setAlpha(a);
    for (auto& [point, child] : children) {
        child->setAlphaRecursive(a);
    }
}

void ModelAccess::setScale(double x, double y, double z) {
    scaleMatrix = ::scaleMatrix(Vec3d(x, y, z));
}

void ModelAccess::setImage(int imageId) {
    // When the image is missing the override is 0, which prepareDraw treats as no override, so the
    // model's own textures are used.
    textureOverride = getImageTexture(imageId);
    if (textureOverride == 0) {
        std::cerr << "Mesh: Error loading image " << imageId << std::endl;
    }
}

ModelAccess::Colour ModelAccess::pulseColour(double seconds) {
    // |sin(pi t)| * 0.75 + 0.25 runs from 0.25 to 1 with a one-second period, and red and green
    // are raised by 1.3. At t = 0.5 the colour is (1.3, 1.3, 1, 1); at t = 0 it is (0.325, 0.325,
    // 0.25, 1).
    const auto p =
        static_cast<float>(std::fabs(std::sin(std::numbers::pi * seconds) * 0.75) + 0.25);
    return {1.3f * p, 1.3f * p, p, 1.0f};
}

ModelAccess::Colour ModelAccess::drawColour(const Colour& modelOwnColour) {
    // The pulse, base tint, this handle's colour and the model's own colour are combined pairwise
    // with multiplyColor. Without pulsing the pulse is white.
    const Colour pulse = pulsing ? pulseColour(pulseTimer.getSeconds()) : kWhite;
    return multiply(multiply(multiply(pulse, baseColour), colour), modelOwnColour);
}

void ModelAccess::setAnimation(uint64_t index) {
    // Loops the animation: playOnce and stopped are cleared, and the timer keeps running from its
    // current value.
    animationIndex = index;
    playOnce = false;
    stopped = false;
}

void ModelAccess::playAnimationOnce(uint64_t index) {
    animationIndex = index;
    playOnce = true;
    // The timer restarts so the one-shot plays from its beginning; stopped is left as it was.
    animationTimer.restart();
}

void ModelAccess::setAnimationSpeed(double speed) {
    if (skeletalModel == nullptr) {
        return;
    }
    // Applied to this handle's own timer only: the shared model's current
    // timer is pointed at a handle's timer only inside that handle's draw.
    if (!(animationTimer.getSpeed() == speed)) {
        animationTimer.setSpeed(speed);
    }
}

bool ModelAccess::isAnimationFinished() {
    if (skeletalModel == nullptr) {
        return false;
    }
    // Measured on this handle's own timer, so each object sharing the model finishes on its own
    // schedule.
    return animationTimer.getSeconds() >= skeletalModel->getDuration(animationIndex);
}

double ModelAccess::getDurationForType(CharAnimType type) const {
    return skeletalModel != nullptr ? skeletalModel->getDurationForType(type) : 0.0;
}

uint16_t ModelAccess::getAnimationIndexForType(CharAnimType type) const {
    return skeletalModel != nullptr
               ? static_cast<uint16_t>(skeletalModel->getAnimationIndexForType(type))
               : 0;
}

std::string ModelAccess::getAnimationName() const {
    return skeletalModel != nullptr ? skeletalModel->getAnimationName() : "WTF_ANIMATION_NAME";
}

uint64_t ModelAccess::getAnimationCount() const {
    return skeletalModel != nullptr ? skeletalModel->getAnimationCount() : 0;
}

uint64_t ModelAccess::getCurrentAnimationIndex() const {
    return skeletalModel != nullptr ? skeletalModel->getCurrentAnimationIndex() : 0;
}

bool ModelAccess::hasNoAnimation() const {
    return skeletalModel != nullptr && !skeletalModel->hasAnimation();
}

bool ModelAccess::isAnimationRunning() {
    return skeletalModel != nullptr && skeletalModel->hasAnimation() && animationTimer.isRunning();
}

void ModelAccess::setBones(const Matrix4x4* bones) {
    if (model != nullptr) {
        model->setBones(bones);
    }
}

void ModelAccess::initialize() {
    // needsInit, set by new children and effects, reruns the whole pass; the model and each child
    // guard against their own repeats.
    if (initialized && !needsInit) {
        return;
    }
    if (model != nullptr) {
        model->initialize();
    }
    for (TimedEffect* effect : {groundEffect.get(), poisonedEffect.get(), castStarEffect.get(),
                                static_cast<TimedEffect*>(entityEffect.get())}) {
        if (effect != nullptr) {
            effect->initialize();
        }
    }
    for (auto& [point, child] : children) {
        child->initialize();
    }
    initialized = true;
    needsInit = false;
}

void ModelAccess::terminate() {
    // Only prints an error. The model is shared, so a handle never releases its GL objects.
    std::cerr << "ModelAccess error: cannot terminate shared gfx" << std::endl;
}

void ModelAccess::prepareDraw(ShaderMgr& renderer) {
    for (auto& [point, child] : children) {
        // Children take the parent's pulsing on every draw, so the pulse spreads to attached
        // pieces.
        child->pulsing = pulsing;
    }
    renderer.pushMatrix();
    if (blend) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnablei(GL_BLEND, 0);
    }
    renderer.setObjId(static_cast<uint32_t>(objectId));
    // The model's own colour is kept in modelColour for finishDraw and also folded into the tint
    // written over it.
    modelColour = model->getColour();
    model->setColour(drawColour(modelColour));
    if (skeletalModel != nullptr) {
        // Points the shared model's animation at this handle's timer; finishDraw points it back at
        // the model's own timer.
        skeletalModel->setAnimation(animationIndex, &animationTimer);
        if (stopped) {
            skeletalModel->clearAnimation();
        }
        // A looping animation past its duration restarts. A one-shot stays past its end, so
        // isAnimationFinished can report it.
        if (animationTimer.getSeconds() > skeletalModel->getDuration(animationIndex) && !playOnce) {
            animationTimer.restart();
        }
    }
    savedTexture = model->getMeshTexture(0);
    // Each mesh's texture is saved before the override is written into all of them, so finishDraw
    // can give every mesh its own texture back.
    if (textureOverride != 0) {
        savedTextures.clear();
        for (uint64_t i = 0; i < model->numMeshes(); ++i) {
            savedTextures.push_back(model->getMeshTexture(i));
        }
        model->setTexture(textureOverride);
    }
    renderer.translate(position.x, position.y, position.z);
    // Points are scaled first, then turned from the y axis toward up and rotated, and finally
    // moved by position. modelMatrix keeps this product for drawEffects.
    modelMatrix = rotation * rotationFromYAxis(up) * scaleMatrix;
    renderer.multMatrix(modelMatrix);
}

void ModelAccess::finishDraw(ShaderMgr& renderer) {
    model->setColour(modelColour);
    if (textureOverride != 0) {
        // Mesh by mesh, so a model whose meshes carry different textures gets
        // each of them back.
        for (uint64_t i = 0; i < savedTextures.size() && i < model->numMeshes(); ++i) {
            if (Mesh* mesh = model->getMesh(i)) {
                mesh->setTexture(savedTextures[i]);
            }
        }
    }
    renderer.setObjId(ShaderMgr::kNoObjId);
    if (skeletalModel != nullptr) {
        // The timer pointer goes back to the model's own timer, so no later user reads this
        // handle's timer.
        skeletalModel->currentTimer = &skeletalModel->timer;
    }
    if (blend) {
        glDisablei(GL_BLEND, 0);
    }
    renderer.popMatrix();
}

void ModelAccess::draw() {
    if (!initialized || needsInit) {
        initialize();
    }
    // A handle without a model draws nothing.
    if (model == nullptr) {
        return;
    }
    ShaderMgr& renderer = *ShaderMgr::instance();
    // Restored after a shadow pass. In a colour pass the handle's own degrade stays set on the
    // model.
    const float rememberedDegrade = model->getShadowDegrade();
    prepareDraw(renderer);
    const bool shadowPass = renderer.inShadowPass;
    if (shadowPass) {
        // The shadow pass records the renderer's matrix and the next colour pass hands it to the
        // model. Until a shadow pass has run, the colour pass passes on whatever shadowMatrix
        // held.
        shadowMatrix = renderer.getShadowMatrix();
    } else {
        model->setShadowMatrix(shadowMatrix);
        model->setShadowDegrade(shadowDegrade);
        for (auto& [point, child] : children) {
            child->shadowDegrade = shadowDegrade;
        }
    }
    // A shadow pass draws only when castsShadow is set, and a colour pass always draws. The pose
    // kept after the shadow-pass draw is restored before the next colour-pass draw.
    if (!shadowPass || castsShadow) {
        if (!shadowPass) {
            reusePose(renderer);
        }
        model->draw();
        if (shadowPass) {
            keepPose(renderer);
        }
        drawChildren();
    }
    if (shadowPass) {
        model->setShadowDegrade(rememberedDegrade);
    }
    finishDraw(renderer);
    // Effects run after finishDraw has popped the matrix, so drawEffects places them in world
    // space itself.
    drawEffects();
}

void ModelAccess::keepPose(const ShaderMgr& renderer) {
    if (skeletalModel == nullptr) {
        return;
    }
    skeletalModel->keepPose(keptPose);
    keptPoseModel = skeletalModel;
    keptPoseAnimation = skeletalModel->getCurrentAnimation();
    keptPoseSerial = renderer.currentShadowPassSerial();
    poseWaiting = true;
}

void ModelAccess::reusePose(const ShaderMgr& renderer) {
    if (!poseWaiting) {
        return;
    }
    poseWaiting = false;
    // A kept pose is used at most once, since poseWaiting is cleared first. It is dropped when the
    // model, animation or shadow pass serial differs.
    if (skeletalModel != nullptr && keptPoseModel == skeletalModel &&
        keptPoseAnimation == skeletalModel->getCurrentAnimation() &&
        keptPoseSerial == renderer.currentShadowPassSerial()) {
        (void)skeletalModel->restorePose(keptPose);
    }
}

void ModelAccess::drawChildren() {
    if (skeletalModel == nullptr || children.empty()) {
        return;
    }
    ShaderMgr& renderer = *ShaderMgr::instance();
    // While the greeting animation plays, the children at attach points below kGreetHiddenPoints
    // are skipped.
    const auto greet = skeletalModel->getAnimationIndexForType(CharAnimType::GREET);
    const bool greeting = greet == skeletalModel->getCurrentAnimationIndex();
    for (auto& [point, child] : children) {
        const Bone* bone = skeletalModel->getAttachBone(point);
        // An attach point with no bone in this skeleton is skipped. Each child draws under the
        // bone's world matrix and then the attach offset, inside its own push and pop.
        if (bone == nullptr || (greeting && point < kGreetHiddenPoints)) {
            continue;
        }
        renderer.pushMatrix();
        renderer.multMatrix(bone->worldMatrix);
        renderer.multMatrix(skeletalModel->getAttachOffset(point));
        // Skinned pieces follow the wearer's pose, not whatever the shared
        // piece was last drawn with.
        child->setBones(skeletalModel->getBones());
        child->draw();
        renderer.popMatrix();
    }
}
