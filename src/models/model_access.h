#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/matrix4x4.h"
#include "core/timer.h"
#include "core/vec3d.h"
#include "models/bone_evaluation.h"
#include "models/char_anim_type.h"
#include "models/model.h"
#include "scene/base/entity_effect_gfx.h"
#include "scene/base/timed_effect.h"

class Animation;
class ShaderMgr;
class SkeletalModel;

// One drawn instance of a shared model: position, orientation and scale,
// colours, a pulse highlight, the object id that picking reads back, its own
// animation choice and timer, a texture override and shadow flags. Drawing
// sets the shared model's colour, texture, animation and timer to the
// handle's values and puts them back afterwards; the shared model is never
// changed for good. Constructors, copies and setters make no GL call and may
// run on any thread; initialize and draw run on the main thread.
//
// A handle also owns what hangs on it: child handles at the attach points of
// a skeletal model (a weapon in the hand, worn pieces sharing the wearer's
// skeleton) and up to four timed effects that follow it (a ground image, a
// poisoned mark, a casting star, a weapon or armour glow). It deletes them
// when they are replaced or cleared and when it is destroyed.
//
// A skeletal model's bones are evaluated once per frame: the pose the shadow
// pass evaluates for the handle is kept and drawn again by the main pass
// after it, as long as the handle still plays the same animation of the same
// model.
class ModelAccess {
public:
    using Colour = Model::Colour;

    // The process-wide detail level of attached effects: 1 draws none, 2 only
    // the entity effect, 3 (the start) all four. Main thread.
    static void setLowDetail() { detailLevel = 1; }
    static void setMediumDetail() { detailLevel = 2; }
    static void setHighDetail() { detailLevel = 3; }
    [[nodiscard]] static int getDetailLevel() { return detailLevel; }

    // A handle on a model (or none) with an object id (-1 = none).
    explicit ModelAccess(Model* sharedModel = nullptr, int32_t objId = -1);
    // A handle on the model-table entry of an id; a failed lookup prints the
    // line of ModelMgr::getModel and leaves the handle without a model.
    ModelAccess(int modelId, int32_t objId);
    // A copy of the other's model, colours, pulse timer, animation choice,
    // matrices and flags, with a fresh animation timer, no children, at the
    // origin, not initialised. objId -1 keeps the other's object id.
    ModelAccess(const ModelAccess& other, int32_t objId);
    ModelAccess(const ModelAccess& other) : ModelAccess(other, -1) {}
    // Takes the other's state (see the copy) plus initialised flags, object
    // id, up vector, pulsing and saved texture; keeps its own position,
    // animation timer, children and last matrices.
    // The other's effects are not taken: the ones this handle held are deleted.
    ModelAccess& operator=(const ModelAccess& other);
    // Destroys the children (recursively) and the four effects.
    ~ModelAccess();

    // Model choice. setModelId and setModelFrom reset the colours to white.
    void setModel(Model* sharedModel);
    void setModelId(int modelId);
    void setModelFrom(const ModelAccess& other);
    [[nodiscard]] Model* getModel() const { return model; }
    [[nodiscard]] SkeletalModel* getSkeletalModel() const { return skeletalModel; }

    // Appearance.
    void setObjectId(int32_t id) { objectId = id; }
    [[nodiscard]] int32_t getObjectId() const { return objectId; }
    void setColourRgb(double r, double g, double b);
    void setColourFromRgb(float r, float g, float b);
    void setAlpha(double a);
    void setAlphaRecursive(double a);
    void setPulsing(bool on) { pulsing = on; }
    [[nodiscard]] bool isPulsing() const { return pulsing; }
    void setScale(double x, double y, double z);
    // Main thread: overrides the texture of every mesh while drawing; an image
    // without a texture prints "Mesh: Error loading image <id>" and turns the
    // override off.
    void setImage(int imageId);
    void setTextureOverride(uint32_t texture) { textureOverride = texture; }
    [[nodiscard]] uint32_t getTextureOverride() const { return textureOverride; }
    [[nodiscard]] const Colour& getBaseColour() const { return baseColour; }
    void setBaseColour(const Colour& c) { baseColour = c; }
    // The colour the model is drawn with for a pulse reading of t seconds.
    [[nodiscard]] static Colour pulseColour(double seconds);
    // The product the model draws with right now (pulse x base x colour x the
    // model's own colour).
    [[nodiscard]] Colour drawColour(const Colour& modelOwnColour);

    // Animation (effective for a skeletal model only).
    void setAnimation(uint64_t index);
    void playAnimationOnce(uint64_t index);
    void stopAnimation() { stopped = true; }
    void setAnimationSpeed(double speed);
    void setAnimationTime(double seconds) { animationTimer.setSeconds(seconds); }
    [[nodiscard]] bool isAnimationFinished();
    [[nodiscard]] double getDurationForType(CharAnimType type) const;
    [[nodiscard]] uint16_t getAnimationIndexForType(CharAnimType type) const;
    [[nodiscard]] std::string getAnimationName() const;
    [[nodiscard]] uint64_t getAnimationCount() const;
    [[nodiscard]] uint64_t getCurrentAnimationIndex() const;
    [[nodiscard]] bool hasNoAnimation() const;
    [[nodiscard]] bool isAnimationRunning();
    [[nodiscard]] uint64_t getAnimationIndex() const { return animationIndex; }
    [[nodiscard]] bool isPlayOnce() const { return playOnce; }
    [[nodiscard]] bool isStopped() const { return stopped; }
    void setBones(const Matrix4x4* bones);

    // Lifecycle (main thread).
    void initialize();
    // GL resources belong to the shared model: prints
    // "ModelAccess error: cannot terminate shared gfx" and does nothing.
    void terminate();
    void draw();
    [[nodiscard]] bool isInitialized() const { return initialized; }

    // Also moves the ground, poisoned and cast-star effects; the entity
    // effect is placed on its bone by draw instead.
    void setPosition(const Vec3d& p);
    [[nodiscard]] const Vec3d& getPosition() const { return position; }

    // Children. attachCopy and attachModel refuse (false, nothing changed) a
    // handle whose model is not skeletal and a copy of the handle itself;
    // otherwise they destroy the child at the point, hang a new one there
    // (a copy of the other handle, or a handle on the model, with this
    // handle's object id) and return true. A new child without a model
    // leaves the point empty.
    bool attachCopy(int attachPoint, const ModelAccess& other);
    bool attachModel(int attachPoint, Model* sharedModel);
    // The child at the point, or null.
    [[nodiscard]] ModelAccess* getChild(int attachPoint) const;
    void clearChildren();
    // The world matrix of a bone of the skeletal model as the last bone
    // evaluation left it; the identity for a plain model.
    [[nodiscard]] Matrix4x4 getAttachMatrix(uint64_t boneIndex) const;

    // Attached effects. The handle takes ownership of the effect it is given
    // (null clears the slot), deletes the one held before, moves the new
    // one to the handle's position and initialises it at its next draw.
    void setGroundEffect(TimedEffect* effect);
    void setPoisonedEffect(TimedEffect* effect);
    void setCastStarEffect(TimedEffect* effect);
    void setEntityEffect(EntityEffectGfx* effect);
    void clearGroundEffect() { groundEffect.reset(); }
    void clearPoisonedEffect() { poisonedEffect.reset(); }
    void clearCastStarEffect() { castStarEffect.reset(); }
    void clearEntityEffect() { entityEffect.reset(); }
    [[nodiscard]] bool hasEntityEffect() const { return entityEffect != nullptr; }
    [[nodiscard]] TimedEffect* getGroundEffect() const { return groundEffect.get(); }
    [[nodiscard]] TimedEffect* getPoisonedEffect() const { return poisonedEffect.get(); }
    [[nodiscard]] TimedEffect* getCastStarEffect() const { return castStarEffect.get(); }
    [[nodiscard]] EntityEffectGfx* getEntityEffect() const { return entityEffect.get(); }
    // Once per frame, by the owner: updates the ground, poisoned, cast-star
    // and entity effects in that order, deleting each that is then done.
    void updateEffects();
    // The last step of draw, in both passes: the effects the detail level
    // allows, the entity effect first placed on its bone. Makes no GL call
    // of its own (the effects draw themselves).
    void drawEffects();
    [[nodiscard]] const Matrix4x4& getModelMatrix() const { return modelMatrix; }
    [[nodiscard]] const Matrix4x4& getShadowMatrix() const { return shadowMatrix; }
    [[nodiscard]] const Matrix4x4& getScaleMatrix() const { return scaleMatrix; }

    Timer pulseTimer;
    Timer animationTimer;
    Matrix4x4 rotation;
    float shadowDegrade;
    bool castsShadow = true;
    bool blend = false;
    Colour colour{1.0f, 1.0f, 1.0f, 1.0f};
    Vec3d position;
    Vec3d up{0.0, 1.0, 0.0};
    // Child handles hung at attach points 0..13, in point order.
    std::map<int, std::unique_ptr<ModelAccess>> children;

private:
    // Pushes the matrix and sets the model's colour, animation and texture.
    void prepareDraw(ShaderMgr& renderer);
    // Puts the model's colour, textures and timer back and pops the matrix.
    void finishDraw(ShaderMgr& renderer);
    void deleteChildren();
    void copyCommon(const ModelAccess& other);
    // Stores a new child at the point (null or without a model: the point
    // is emptied) after destroying the old one.
    void replaceChild(int attachPoint, std::unique_ptr<ModelAccess> child);
    // Step 5 of draw: the children at their attach points with this model's bones.
    void drawChildren();
    // In the shadow pass: keeps the pose the model's draw evaluated.
    void keepPose(const ShaderMgr& renderer);
    // In the main pass: puts back the pose kept by the shadow pass just
    // before it, when it still fits; a kept pose serves one draw.
    void reusePose(const ShaderMgr& renderer);
    void placeEffect(TimedEffect* effect);

    static inline int detailLevel = 3;

    bool initialized = false;
    bool needsInit = true;
    Model* model = nullptr;
    SkeletalModel* skeletalModel = nullptr;
    int32_t objectId = -1;
    Colour modelColour{1.0f, 1.0f, 1.0f, 1.0f};
    Colour baseColour{1.0f, 1.0f, 1.0f, 1.0f};
    uint64_t animationIndex = 0;
    bool playOnce = false;
    bool stopped = false;
    Matrix4x4 scaleMatrix;
    Matrix4x4 modelMatrix;
    Matrix4x4 shadowMatrix;
    uint32_t textureOverride = 0;
    uint32_t savedTexture = 0;
    // Every mesh's texture before an override, restored mesh by mesh.
    std::vector<uint32_t> savedTextures;
    std::unique_ptr<TimedEffect> groundEffect;
    std::unique_ptr<TimedEffect> poisonedEffect;
    std::unique_ptr<TimedEffect> castStarEffect;
    std::unique_ptr<EntityEffectGfx> entityEffect;
    bool pulsing = false;
    // The pose of the last shadow-pass draw, with what it was evaluated for
    // (model, animation, the shader manager's shadow-pass serial); waiting
    // until the main pass takes it or a later shadow pass replaces it.
    BonePose keptPose;
    const SkeletalModel* keptPoseModel = nullptr;
    const Animation* keptPoseAnimation = nullptr;
    uint64_t keptPoseSerial = 0;
    bool poseWaiting = false;
};
