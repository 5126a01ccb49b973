#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/matrix4x4.h"
#include "core/timer.h"
#include "core/vec3d.h"
#include "models/char_anim_type.h"
#include "models/model.h"

class ShaderMgr;
class SkeletalModel;

// One drawn instance of a shared model: position, orientation and scale,
// colours, a pulse highlight, the object id that picking reads back, its own
// animation choice and timer, a texture override and shadow flags. Drawing
// sets the shared model's colour, texture, animation and timer to the
// handle's values and puts them back afterwards; the shared model is never
// changed for good. Constructors, copies and setters make no GL call and may
// run on any thread; initialize and draw run on the main thread.
class ModelAccess {
public:
    using Colour = Model::Colour;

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
    ModelAccess& operator=(const ModelAccess& other);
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

    void setPosition(const Vec3d& p) { position = p; }
    [[nodiscard]] const Vec3d& getPosition() const { return position; }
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
    // Child handles hung at attach points, owned.
    std::map<int, ModelAccess*> children;

private:
    // Pushes the matrix and sets the model's colour, animation and texture.
    void prepareDraw(ShaderMgr& renderer);
    // Puts the model's colour, textures and timer back and pops the matrix.
    void finishDraw(ShaderMgr& renderer);
    void deleteChildren();
    void copyCommon(const ModelAccess& other);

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
    bool pulsing = false;
};
