#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "core/matrix4x4.h"
#include "core/timer.h"
#include "core/vec3d.h"
#include "models/bone_evaluation.h"
#include "models/char_anim_type.h"
#include "models/model.h"
#include "models/quaternion.h"

class Animation;
class Bone;
class BoneMesh;
class Mesh;
class ShaderMgr;
class Skeleton;

// A model whose meshes are posed by a bone hierarchy and keyframe animations
// (record type 7): the shared form of every animated character, creature and
// object. Playback state lives in the shared object: a handle sets the current
// animation and timer right before it draws, on the main thread.
class SkeletalModel : public virtual Model {
public:
    static constexpr uint32_t kRecordType = 7;
    // Attach points 0..13 carry weapons, shields and worn pieces.
    static constexpr int kAttachPointCount = 14;
    static constexpr uint16_t kNoBone = 0xffff;

    explicit SkeletalModel(bool isDevelopmentModel);
    // Also reads the file as loadFromFile does.
    SkeletalModel(const std::string& fileName, bool isDevelopmentModel);
    ~SkeletalModel() override;

    // GL (main thread): picks animation 0 when none is current, restarts the
    // current timer and initialises the meshes once.
    void initialize() override;
    // GL (main thread): poses the bones at the current timer's reading
    // (clamped to the animation's duration), or takes the pose restorePose
    // put back, and draws the rigid and skinned meshes.
    void draw() override;

    // With fewer than 2 bones the meshes are transformed, otherwise the root bone.
    void translate(const Vec3d& v) override;
    void rotateX(double degrees) override;
    void rotateY(double degrees) override;
    void rotateZ(double degrees) override;
    void scale(const Vec3d& s) override;

    // Removes mesh i and renumbers the skeleton's mesh indices; an index past
    // the end prints "SkeletalModel error: unable to remove mesh <i>".
    void removeMesh(uint64_t index) override;
    // The 150 bone matrices (the identity until first posed).
    [[nodiscard]] Matrix4x4* getBones() override;

    // Type 7 record; with fewer than 2 bones the plain type-6 record.
    [[nodiscard]] BinaryData getBinary() const override;
    // Replaces everything from a type-7 record (or a type-6 one: no skeleton).
    bool load(BinaryData& record) override;
    bool saveToFile(const std::string& fileName) const override;
    // Refuses files whose record type is not 7, leaving the model unchanged.
    virtual bool loadFromFile(const std::string& fileName);
    // Appends deep copies of the other model's animations; false when it has none.
    virtual bool copyAnimations(const SkeletalModel& other);
    [[nodiscard]] virtual bool equals(const SkeletalModel& other) const;
    using Model::equals;

    Mesh* createMesh() override;
    virtual BoneMesh* createBoneMesh();

    // Animation selection. A given timer becomes the current timer even when
    // the index is refused.
    bool setAnimation(uint64_t index, Timer* timer);
    void clearAnimation() { currentAnimation = nullptr; }
    void setAnimationSpeed(double speed, Timer* timer);
    // The current animation's index; the animation count when there is none.
    [[nodiscard]] uint64_t getCurrentAnimationIndex() const;
    [[nodiscard]] std::string getAnimationName() const;
    [[nodiscard]] double getDuration(uint64_t index) const;
    [[nodiscard]] unsigned int getAnimationIndexForType(const CharAnimType& type) const;
    [[nodiscard]] double getDurationForType(const CharAnimType& type) const;
    [[nodiscard]] uint64_t getAnimationCount() const { return animations.size(); }
    [[nodiscard]] Animation* getAnimation(uint64_t index) const;
    [[nodiscard]] bool hasAnimation() const { return currentAnimation != nullptr; }
    [[nodiscard]] const Animation* getCurrentAnimation() const { return currentAnimation; }

    // Bones and attach points.
    [[nodiscard]] Matrix4x4 getBoneMatrix(uint64_t boneIndex) const;
    [[nodiscard]] Bone* getAttachBone(int attachPoint) const;
    [[nodiscard]] const Matrix4x4& getAttachOffset(int attachPoint) const;
    [[nodiscard]] uint16_t getAttachBoneIndex(int attachPoint) const;
    [[nodiscard]] Skeleton& getSkeleton() const { return *skeleton; }
    [[nodiscard]] const std::vector<RigidMeshDraw>& getRigidMeshes() const { return rigidMeshes; }
    [[nodiscard]] const std::vector<BoneMesh*>& getBoneMeshes() const { return boneMeshes; }
    // The time draw poses at: the current timer's reading, clamped to the
    // current animation's duration (never wrapped; looping is the handle's).
    [[nodiscard]] double currentPoseTime() const;
    // Poses the bones at time t without drawing (what draw does first).
    void evaluateBones(const Animation* animation, double t);
    // Copies the results of the last evaluation into pose.
    void keepPose(BonePose& pose) const;
    // Puts a kept pose back in place of an evaluation (the bones, the bone
    // matrices and the rigid meshes as that evaluation left them), so the
    // next draw poses nothing itself. False, with nothing changed, for a
    // pose of another bone count.
    bool restorePose(const BonePose& pose);

    // Editing.
    void setAttachBone(int attachPoint, uint16_t boneIndex);
    void setAttachOffset(int attachPoint, const Matrix4x4& offset);
    bool setCharAnimIndex(int type, uint16_t index);
    bool flipBoneY(uint64_t boneIndex);
    [[nodiscard]] std::map<uint64_t, std::vector<uint64_t>> getBoneMeshMap() const;
    Animation* addAnimation();
    bool composeAnimation(const std::string& name, const std::vector<uint16_t>& indices);
    void pruneAnimations();
    [[nodiscard]] double nextKeyTime(uint64_t index, double t) const;
    [[nodiscard]] double previousKeyTime(uint64_t index, double t) const;
    bool shiftKeys(uint64_t index, double from, double by);
    bool scaleTime(uint64_t index, double factor);
    bool scaleAllChannels(uint64_t index, const Vec3d& factor);
    bool closeLoop(uint64_t index, double blend);
    bool removeKeysBetween(uint64_t index, double from, double to);
    bool removeChannel(uint64_t index, uint64_t channelKey);
    bool translateChannel(uint64_t index, uint64_t channelKey, const Vec3d& offset);
    bool rotateChannel(uint64_t index, uint64_t channelKey, const Quaternion& r);
    bool addPositionKey(uint64_t index, uint64_t channelKey, double time, const Vec3d& value);
    bool scaleChannelInAll(uint64_t channelKey, const Vec3d& factor);
    // Copies of one mesh; none (with a printed line) after initialisation or
    // for an index past the mesh list.
    [[nodiscard]] Model* modelFromMesh(uint64_t meshIndex, bool developmentCopy) const;
    [[nodiscard]] Mesh* copyMesh(uint64_t meshIndex) const;

    // The model's own animation timer and the one driving the current
    // animation (not owned; a handle points it at its own while drawing).
    Timer timer;
    Timer* currentTimer = &timer;

private:
    void rebuildBoneMeshes();
    void resetContent();

    std::unique_ptr<Skeleton> skeleton;
    ShaderMgr* shaderMgr = nullptr;
    Animation* currentAnimation = nullptr;
    std::map<uint64_t, std::unique_ptr<Animation>> animations;
    std::vector<BoneMesh*> boneMeshes;
    std::unique_ptr<Matrix4x4[]> boneMatrices;
    std::map<int, uint16_t> attachBones;
    std::map<int, Matrix4x4> attachOffsets;
    std::map<int, uint16_t> charAnimIndex;
    std::vector<RigidMeshDraw> rigidMeshes;
    // restorePose put a pose back that the next draw takes as it stands.
    bool poseRestored = false;
};
