/*
 * Extends Model with a skeleton, keyed animations, a bone and offset per attach point, and an
 * animation index per character-animation type, all serialised as one record. A plain Model record
 * loads as a model without bones, and a model with fewer than two bones writes one. Otherwise the
 * record nests the model and skeleton records, then the animation count with (key, record) pairs,
 * the attach tables and the type table. boneMeshes stays index-parallel to the mesh list. Each
 * draw either evaluates the bones at the current time or uses a pose restored just before it, then
 * draws rigid meshes and skinned meshes.
 */
#include "models/skeletal_model.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "gfx/shader_mgr.h"
#include "models/animation.h"
#include "models/bone.h"
#include "models/bone_mesh.h"
#include "models/record_io.h"
#include "models/skeleton.h"

namespace {

// The shader program that initialize and draw switch to for the bone pass; both restore the
// caller's shader afterwards.
constexpr int kBoneShader = 4;

// A function-local static outlives every call, so getAttachOffset can return a reference for an
// attach point that has no entry.
const Matrix4x4& identityMatrix() {
    static const Matrix4x4 identity;
    return identity;
}

}  // namespace

// Every attach point starts with no bone and a default offset, and every type starts at animation
// 0. getBinary and equals then find an entry for each point and type, which their at() calls need.
SkeletalModel::SkeletalModel(bool isDevelopmentModel)
    : Model(isDevelopmentModel), skeleton(std::make_unique<Skeleton>()) {
    for (int p = 0; p < kAttachPointCount; ++p) {
        attachBones[p] = kNoBone;
        attachOffsets[p] = Matrix4x4();
    }
    for (int type = 0; type < kCharAnimTypeCount; ++type) {
        charAnimIndex[type] = 0;
    }
}

// The result of loadFromFile is dropped, so a file that fails leaves the object constructed with
// whatever content the failed load left.
SkeletalModel::SkeletalModel(const std::string& fileName, bool isDevelopmentModel)
    : SkeletalModel(isDevelopmentModel) {
    loadFromFile(fileName);
}

SkeletalModel::~SkeletalModel() = default;

// Clearing currentAnimation together with the animations keeps it from pointing into freed
// objects. The attach and type tables are kept; load overwrites each value it manages to read.
void SkeletalModel::resetContent() {
    skeleton = std::make_unique<Skeleton>();
    animations.clear();
    currentAnimation = nullptr;
    poseRestored = false;
}

// Entry i is mesh i as a BoneMesh, or null for a plain Mesh. draw and removeMesh index boneMeshes
// with mesh indices, so it must match the mesh list in length and order.
void SkeletalModel::rebuildBoneMeshes() {
    boneMeshes.clear();
    for (uint64_t i = 0; i < numMeshes(); ++i) {
        boneMeshes.push_back(dynamic_cast<BoneMesh*>(getMesh(i)));
    }
}

// --- GL -------------------------------------------------------------------

void SkeletalModel::initialize() {
    // A second call does nothing, so the timer is not restarted and the shader is not touched
    // again.
    if (initialized) {
        return;
    }
    // With no animation chosen yet, the one stored under key 0 becomes current, if there is one.
    if (currentAnimation == nullptr) {
        auto first = animations.find(0);
        if (first != animations.end()) {
            currentAnimation = first->second.get();
        }
    }
    // The shader manager is taken here rather than at construction: models
    // are built on the loader thread, and the manager belongs to the main one.
    shaderMgr = ShaderMgr::instance();
    (void)shaderMgr->getProgram(kBoneShader);
    // Switching to the bone shader and straight back touches that program once on the main thread,
    // while the caller's active shader stays current.
    const int noted = shaderMgr->currentShader();
    shaderMgr->useShader(kBoneShader);
    shaderMgr->useShader(noted);
    // The animation clock starts from zero at initialisation, not at construction on the loader
    // thread.
    currentTimer->restart();
    (void)getBones();
    Model::initialize();
}

// The free function appends the placed rigid meshes, so the list is emptied first. Clearing
// poseRestored makes the next draw evaluate again rather than trust a stale restored pose.
void SkeletalModel::evaluateBones(const Animation* animation, double t) {
    poseRestored = false;
    rigidMeshes.clear();
    ::evaluateBones(*skeleton, animation, t, getBones(), *this, rigidMeshes);
}

// Bone keys run from 1 to numBones and are stored at key - 1. A key with no bone leaves its slot
// default-constructed after the resize.
void SkeletalModel::keepPose(BonePose& pose) const {
    const uint64_t count = skeleton->numBones();
    pose.world.resize(count);
    pose.skin.resize(count);
    for (uint64_t key = 1; key <= count; ++key) {
        if (const Bone* bone = skeleton->getBone(key)) {
            pose.world[key - 1] = bone->worldMatrix;
            pose.skin[key - 1] = bone->skinMatrix;
        }
    }
}

// A pose of another bone count is refused before anything changes; for example, a 20-bone pose
// offered to a 30-bone model returns false. On success each bone is re-placed from the stored
// matrices, and the flag makes the next draw use this pose once instead of evaluating the
// animation.
bool SkeletalModel::restorePose(const BonePose& pose) {
    const uint64_t count = skeleton->numBones();
    if (pose.world.size() != count || pose.skin.size() != count) {
        return false;
    }
    rigidMeshes.clear();
    Matrix4x4* matrices = getBones();
    for (uint64_t key = 1; key <= count; ++key) {
        Bone* bone = skeleton->getBone(key);
        if (bone == nullptr) {
            continue;
        }
        bone->worldMatrix = pose.world[key - 1];
        bone->skinMatrix = pose.skin[key - 1];
        placeBone(*bone, matrices, *this, rigidMeshes);
    }
    poseRestored = true;
    return true;
}

// The timer is clamped to the animation length, so the last frame is held. For example, 3.5 s on a
// 2 s animation gives 2 s. With no animation the raw time is used.
double SkeletalModel::currentPoseTime() const {
    const double t = currentTimer->getSeconds();
    return currentAnimation != nullptr ? std::min(currentAnimation->getDuration(), t) : t;
}

// shaderMgr is fetched here as well, for a draw that comes before initialize.
void SkeletalModel::draw() {
    if (shaderMgr == nullptr) {
        shaderMgr = ShaderMgr::instance();
    }
    const int noted = shaderMgr->currentShader();
    shaderMgr->useShader(kBoneShader);
    setupDraw();
    // A restored pose serves exactly one draw; the flag is cleared so the following draw evaluates
    // again.
    if (poseRestored) {
        poseRestored = false;
    } else {
        evaluateBones(currentAnimation, currentPoseTime());
    }
    // Rigid meshes draw under their own matrix between push and pop, so the caller's matrix stack
    // is left as it was.
    for (RigidMeshDraw& rigid : rigidMeshes) {
        shaderMgr->pushMatrix();
        shaderMgr->multMatrix(rigid.matrix);
        rigid.mesh->draw();
        shaderMgr->popMatrix();
    }
    // Skinned indices past boneMeshes, or naming a plain mesh, are skipped, not drawn.
    for (const uint64_t i : skeleton->getSkinnedMeshIndices()) {
        if (i < boneMeshes.size() && boneMeshes[i] != nullptr) {
            boneMeshes[i]->setBones(getBones());
            boneMeshes[i]->draw();
        }
    }
    shaderMgr->useShader(noted);
    endDraw();
}

// --- transforms and meshes --------------------------------------------------

void SkeletalModel::translate(const Vec3d& v) {
    // With fewer than two bones the whole model moves as one; otherwise the skeleton takes the
    // transform. The same two-bone threshold makes getBinary write a plain Model record. The
    // rotate and scale methods below follow the same rule.
    if (skeleton->numBones() < 2) {
        Model::translate(v);
    } else {
        skeleton->translate(v);
    }
}

void SkeletalModel::rotateX(double degrees) {
    if (skeleton->numBones() < 2) {
        Model::rotateX(degrees);
    } else {
        skeleton->rotateX(degrees);
    }
}

void SkeletalModel::rotateY(double degrees) {
    if (skeleton->numBones() < 2) {
        Model::rotateY(degrees);
    } else {
        skeleton->rotateY(degrees);
    }
}

void SkeletalModel::rotateZ(double degrees) {
    if (skeleton->numBones() < 2) {
        Model::rotateZ(degrees);
    } else {
        skeleton->rotateZ(degrees);
    }
}

void SkeletalModel::scale(const Vec3d& s) {
    if (skeleton->numBones() < 2) {
        Model::scale(s);
    } else {
        skeleton->scale(s);
    }
}

// The bound is checked against boneMeshes, which mirrors the mesh list. The mesh is then removed
// from the model, from boneMeshes and from the skeleton, in that order, so the three stay aligned.
void SkeletalModel::removeMesh(uint64_t index) {
    if (index >= boneMeshes.size()) {
        std::cerr << "SkeletalModel error: unable to remove mesh " << index << std::endl;
        return;
    }
    Model::removeMesh(index);
    boneMeshes.erase(boneMeshes.begin() + static_cast<std::ptrdiff_t>(index));
    skeleton->removeMesh(index);
}

Matrix4x4* SkeletalModel::getBones() {
    // Made on first use (initialisation, at the latest): the pose is only
    // written when the model is drawn, so a loader need not build 150
    // matrices for every model of a pack.
    if (!boneMatrices) {
        boneMatrices = std::make_unique<Matrix4x4[]>(kBoneMatrixCount);
    }
    return boneMatrices.get();
}

// A plain mesh gets a null slot, which keeps boneMeshes parallel to the mesh list.
Mesh* SkeletalModel::createMesh() {
    Mesh* mesh = Model::createMesh();
    boneMeshes.push_back(nullptr);
    return mesh;
}

// The model owns the new mesh through addMesh; boneMeshes only keeps a second pointer to it.
BoneMesh* SkeletalModel::createBoneMesh() {
    auto* mesh = new BoneMesh(isDevelopment());
    Model::addMesh(mesh);
    boneMeshes.push_back(mesh);
    return mesh;
}

// --- records ----------------------------------------------------------------

BinaryData SkeletalModel::getBinary() const {
    // With no skeleton, an empty record of this type comes back; saveToFile refuses to write in
    // that case.
    BinaryData record(kRecordType);
    if (!skeleton) {
        std::cerr << "SkeletalModel: cannot create binary without skeleton" << std::endl;
        return record;
    }
    if (skeleton->numBones() < 2) {
        return Model::getBinary();
    }
    // Animation keys are written as stored, so gaps in the key set survive a save and load.
    record.appendData(Model::getBinary());
    record.appendData(skeleton->getBinary());
    recordio::put<uint64_t>(record, animations.size());
    for (const auto& [key, animation] : animations) {
        recordio::put<uint64_t>(record, key);
        record.appendData(animation->getBinary());
    }
    // at() needs an entry for every point and type; the constructor creates them all.
    for (int p = 0; p < kAttachPointCount; ++p) {
        recordio::put<uint16_t>(record, attachBones.at(p));
        recordio::putMatrix(record, attachOffsets.at(p));
    }
    for (int type = 0; type < kCharAnimTypeCount; ++type) {
        recordio::put<uint16_t>(record, charAnimIndex.at(type));
    }
    return record;
}

// The record is rewound on entry and on every exit, so a caller can read it again afterwards.
bool SkeletalModel::load(BinaryData& record) {
    record.rewind();
    resetContent();
    // A plain Model record is accepted here, which loadFromFile does not allow.
    if (record.getType() == Model::kRecordType) {
        const bool loaded = Model::load(record);
        rebuildBoneMeshes();
        return loaded;
    }
    // The mesh list is rebuilt on every way out, so boneMeshes never points
    // at meshes a failed load has deleted.
    BinaryData modelRecord;
    if (!record.readView(modelRecord) || !Model::load(modelRecord)) {
        rebuildBoneMeshes();
        record.rewind();
        return false;
    }
    BinaryData skeletonRecord;
    if (!record.readView(skeletonRecord) || !skeleton->load(skeletonRecord)) {
        rebuildBoneMeshes();
        record.rewind();
        return false;
    }
    // Bones and the skinned list address meshes by index: none may point past the list.
    if (!skeleton->meshIndicesBelow(numMeshes())) {
        std::cerr << "SkeletalModel error: mesh index beyond " << numMeshes() << " meshes"
                  << std::endl;
        rebuildBoneMeshes();
        record.rewind();
        return false;
    }
    // A missing count is treated as zero, but ok stays false, so the later tables are still read
    // and the load reports failure.
    uint64_t count = 0;
    bool ok = recordio::get(record, count);
    if (!ok) {
        count = 0;
    }
    // A truncated list stops here, but the animations read so far are kept. A malformed animation
    // record fails the whole load at once. A repeated key replaces the earlier animation.
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t key = 0;
        BinaryData animationRecord;
        if (!recordio::get(record, key) || !record.readView(animationRecord)) {
            ok = false;
            break;
        }
        auto animation = std::make_unique<Animation>();
        if (!animation->load(animationRecord)) {
            rebuildBoneMeshes();
            record.rewind();
            return false;
        }
        animations[key] = std::move(animation);
    }
    // A value that cannot be read keeps the table's previous entry and marks the load failed, so a
    // partial record returns false with the content read so far.
    for (int p = 0; p < kAttachPointCount; ++p) {
        uint16_t bone = 0;
        if (recordio::get(record, bone)) {
            attachBones[p] = bone;
        } else {
            ok = false;
        }
        if (!recordio::getMatrix(record, attachOffsets[p])) {
            ok = false;
        }
    }
    for (int type = 0; type < kCharAnimTypeCount; ++type) {
        uint16_t index = 0;
        if (recordio::get(record, index)) {
            charAnimIndex[type] = index;
        } else {
            ok = false;
        }
    }
    rebuildBoneMeshes();
    if (!ok) {
        std::cerr << "SkeletalModel error: load failed" << std::endl;
    }
    record.rewind();
    return ok;
}

// canWriteBinary is checked after getBinary, so a writer that refused to build the record is
// caught before anything is saved.
bool SkeletalModel::saveToFile(const std::string& fileName) const {
    const BinaryData record = getBinary();
    // A writer that refused leaves the file as it was.
    if (!skeleton || !canWriteBinary()) {
        std::cerr << "SkeletalModel error: not saved, no data to write: " << fileName << std::endl;
        return false;
    }
    return record.save(fileName, true);
}

// Only records of this model's own type are accepted; a plain Model file is rejected here,
// although load would take it.
bool SkeletalModel::loadFromFile(const std::string& fileName) {
    BinaryData record(fileName);
    if (record.getType() != kRecordType) {
        std::cerr << "SkeletalModel error: loaded bad data type: " << record.getType() << std::endl;
        return false;
    }
    return load(record);
}

// Copies are added under keys starting at the current count, in the other model's index order. For
// example, with keys 0 and 1 here and three animations there, the copies get keys 2, 3 and 4. An
// index the other model cannot return adds an empty Animation.
bool SkeletalModel::copyAnimations(const SkeletalModel& other) {
    if (other.animations.empty()) {
        return false;
    }
    const uint64_t otherCount = other.animations.size();
    for (uint64_t i = 0; i < otherCount; ++i) {
        Animation* source = other.getAnimation(i);
        auto copy = std::make_unique<Animation>();
        if (source != nullptr) {
            *copy = *source;
        }
        animations[animations.size()] = std::move(copy);
    }
    return true;
}

// Offsets are compared value by value with ==, so a NaN element makes two models unequal, while -0
// and 0 compare equal.
bool SkeletalModel::equals(const SkeletalModel& other) const {
    if (!Model::equals(other) || !skeleton->equals(*other.skeleton) ||
        animations.size() != other.animations.size()) {
        return false;
    }
    for (const auto& [key, animation] : animations) {
        auto found = other.animations.find(key);
        if (found == other.animations.end() || !animation->equals(*found->second)) {
            return false;
        }
    }
    for (int p = 0; p < kAttachPointCount; ++p) {
        if (attachBones.at(p) != other.attachBones.at(p)) {
            return false;
        }
        const Matrix4x4& a = attachOffsets.at(p);
        const Matrix4x4& b = other.attachOffsets.at(p);
        for (int v = 0; v < 16; ++v) {
            if (!(a.values[v] == b.values[v])) {
                return false;
            }
        }
    }
    for (int type = 0; type < kCharAnimTypeCount; ++type) {
        if (charAnimIndex.at(type) != other.charAnimIndex.at(type)) {
            return false;
        }
    }
    return true;
}

// --- animation queries ------------------------------------------------------

Animation* SkeletalModel::getAnimation(uint64_t index) const {
    if (index >= animations.size()) {
        return nullptr;
    }
    auto found = animations.find(index);
    return found != animations.end() ? found->second.get() : nullptr;
}

// The timer is replaced even when the index is refused.
bool SkeletalModel::setAnimation(uint64_t index, Timer* newTimer) {
    if (newTimer != nullptr) {
        currentTimer = newTimer;
    }
    Animation* animation = getAnimation(index);
    if (animation == nullptr) {
        return false;
    }
    currentAnimation = animation;
    return true;
}

// Without a new timer the speed goes to the model's own timer, even if currentTimer points at
// another one.
void SkeletalModel::setAnimationSpeed(double speed, Timer* newTimer) {
    Timer* target = &timer;
    if (newTimer != nullptr) {
        currentTimer = newTimer;
        target = newTimer;
    }
    // A NaN speed never compares equal, so it is always applied.
    if (!(target->getSpeed() == speed)) {
        target->setSpeed(speed);
    }
}

// The count serves as "none". For example, with three animations and no current one (or one that
// is not found), the result is 3.
uint64_t SkeletalModel::getCurrentAnimationIndex() const {
    const uint64_t count = animations.size();
    if (currentAnimation != nullptr) {
        for (uint64_t i = 0; i < count; ++i) {
            if (getAnimation(i) == currentAnimation) {
                return i;
            }
        }
    }
    return count;
}

std::string SkeletalModel::getAnimationName() const {
    return currentAnimation != nullptr ? currentAnimation->getName() : std::string();
}

double SkeletalModel::getDuration(uint64_t index) const {
    const Animation* animation = getAnimation(index);
    return animation != nullptr ? animation->getDuration() : 0.0;
}

// A type missing from the table gives animation 0. The constructor fills every type from 0 to
// kCharAnimTypeCount - 1.
unsigned int SkeletalModel::getAnimationIndexForType(const CharAnimType& type) const {
    auto found = charAnimIndex.find(static_cast<int>(type));
    return found != charAnimIndex.end() ? found->second : 0U;
}

double SkeletalModel::getDurationForType(const CharAnimType& type) const {
    auto found = charAnimIndex.find(static_cast<int>(type));
    if (found == charAnimIndex.end()) {
        return 0.0;
    }
    return getDuration(found->second);
}

// --- bones and attach points ------------------------------------------------

Matrix4x4 SkeletalModel::getBoneMatrix(uint64_t boneIndex) const {
    // Bone index i is skeleton key i + 1; an index out of range, or a missing bone, gives a
    // default matrix.
    if (boneIndex >= skeleton->numBones()) {
        return Matrix4x4();
    }
    const Bone* bone = skeleton->getBone(boneIndex + 1);
    return bone != nullptr ? bone->worldMatrix : Matrix4x4();
}

uint16_t SkeletalModel::getAttachBoneIndex(int attachPoint) const {
    auto found = attachBones.find(attachPoint);
    return found != attachBones.end() ? found->second : kNoBone;
}

Bone* SkeletalModel::getAttachBone(int attachPoint) const {
    const uint16_t index = getAttachBoneIndex(attachPoint);
    if (index == kNoBone) {
        return nullptr;
    }
    return skeleton->getBone(static_cast<uint64_t>(index) + 1);
}

const Matrix4x4& SkeletalModel::getAttachOffset(int attachPoint) const {
    auto found = attachOffsets.find(attachPoint);
    return found != attachOffsets.end() ? found->second : identityMatrix();
}

// --- editing ----------------------------------------------------------------

void SkeletalModel::setAttachBone(int attachPoint, uint16_t boneIndex) {
    attachBones[attachPoint] = boneIndex;
    attachOffsets[attachPoint] = Matrix4x4();
}

void SkeletalModel::setAttachOffset(int attachPoint, const Matrix4x4& offset) {
    attachOffsets[attachPoint] = offset;
}

// Only the type is range-checked; the index is not checked against the stored animations.
bool SkeletalModel::setCharAnimIndex(int type, uint16_t index) {
    if (type < 0 || type >= kCharAnimTypeCount) {
        return false;
    }
    charAnimIndex[type] = index;
    return true;
}

// The same mirror is applied on the right of both the local matrix and the inverse, so the flip
// reaches both the bone's transform and its skinning inverse.
bool SkeletalModel::flipBoneY(uint64_t boneIndex) {
    if (boneIndex >= skeleton->numBones()) {
        return false;
    }
    Bone* bone = skeleton->getBone(boneIndex + 1);
    if (bone == nullptr) {
        return false;
    }
    const Matrix4x4 flip = scaleMatrix(Vec3d(1, -1, 1));
    bone->localMatrix = bone->localMatrix * flip;
    bone->globalInverse = bone->globalInverse * flip;
    return true;
}

// The result is keyed by bone index (key - 1); bones without meshes are left out.
std::map<uint64_t, std::vector<uint64_t>> SkeletalModel::getBoneMeshMap() const {
    std::map<uint64_t, std::vector<uint64_t>> result;
    for (const auto& [key, bone] : skeleton->getBones()) {
        if (!bone->meshIndices.empty()) {
            result[key - 1] = bone->meshIndices;
        }
    }
    return result;
}

// The new key is the current count, which continues the sequence 0..n-1. The map keeps ownership;
// the caller gets a raw pointer.
Animation* SkeletalModel::addAnimation() {
    auto animation = std::make_unique<Animation>();
    Animation* result = animation.get();
    animations[animations.size()] = std::move(animation);
    return result;
}

// All indices are checked before anything is built, so a bad one adds nothing. The first animation
// is copied under the new name and the rest are appended in order; repeats are allowed, so {2, 0,
// 2} plays animation 2 twice.
bool SkeletalModel::composeAnimation(const std::string& name,
                                     const std::vector<uint16_t>& indices) {
    if (indices.empty()) {
        return false;
    }
    for (const uint16_t index : indices) {
        if (getAnimation(index) == nullptr) {
            return false;
        }
    }
    std::unique_ptr<Animation> composed = getAnimation(indices.front())->copyAs(name);
    for (size_t i = 1; i < indices.size(); ++i) {
        composed->append(*getAnimation(indices[i]));
    }
    animations[animations.size()] = std::move(composed);
    return true;
}

// Each type's index is renumbered in order of first appearance, and animations used by no type are
// dropped. For example, types using {3, 3, 1} become {0, 0, 1}, keeping old 3 as 0 and old 1 as 1.
// An index with no animation still takes a number, which leaves a gap in the keys.
void SkeletalModel::pruneAnimations() {
    std::map<uint64_t, uint16_t> newIndexOf;  // old index -> new index
    std::map<uint64_t, std::unique_ptr<Animation>> kept;
    for (int type = 0; type < kCharAnimTypeCount; ++type) {
        const uint64_t old = charAnimIndex[type];
        auto seen = newIndexOf.find(old);
        if (seen != newIndexOf.end()) {
            charAnimIndex[type] = seen->second;
            continue;
        }
        const auto next = static_cast<uint16_t>(newIndexOf.size());
        newIndexOf[old] = next;
        charAnimIndex[type] = next;
        auto found = animations.find(old);
        if (found != animations.end()) {
            kept[next] = std::move(found->second);
        }
    }
    // A current animation that was pruned away would dangle: fall back to the bind pose.
    bool currentKept = false;
    for (const auto& [key, animation] : kept) {
        currentKept = currentKept || animation.get() == currentAnimation;
    }
    if (!currentKept) {
        currentAnimation = nullptr;
    }
    animations = std::move(kept);
}

// For a missing animation the given time comes back unchanged; previousKeyTime does the same.
double SkeletalModel::nextKeyTime(uint64_t index, double t) const {
    const Animation* animation = getAnimation(index);
    return animation != nullptr ? animation->nextKeyTime(t) : t;
}

double SkeletalModel::previousKeyTime(uint64_t index, double t) const {
    const Animation* animation = getAnimation(index);
    return animation != nullptr ? animation->previousKeyTime(t) : t;
}

// This and the editing wrappers below return false only when the animation is missing; otherwise
// they return true whatever the edit did.
bool SkeletalModel::shiftKeys(uint64_t index, double from, double by) {
    Animation* animation = getAnimation(index);
    if (animation == nullptr) {
        return false;
    }
    animation->shiftKeys(from, by);
    return true;
}

bool SkeletalModel::scaleTime(uint64_t index, double factor) {
    Animation* animation = getAnimation(index);
    if (animation == nullptr) {
        return false;
    }
    animation->scaleTime(factor);
    return true;
}

bool SkeletalModel::scaleAllChannels(uint64_t index, const Vec3d& factor) {
    Animation* animation = getAnimation(index);
    if (animation == nullptr) {
        return false;
    }
    animation->scaleAllChannels(factor);
    return true;
}

bool SkeletalModel::closeLoop(uint64_t index, double blend) {
    Animation* animation = getAnimation(index);
    if (animation == nullptr) {
        return false;
    }
    animation->closeLoop(blend);
    return true;
}

bool SkeletalModel::removeKeysBetween(uint64_t index, double from, double to) {
    Animation* animation = getAnimation(index);
    if (animation == nullptr) {
        return false;
    }
    animation->removeKeysBetween(from, to);
    return true;
}

// Here, and in the two channel edits that follow, the animation's own result is returned.
bool SkeletalModel::removeChannel(uint64_t index, uint64_t channelKey) {
    Animation* animation = getAnimation(index);
    return animation != nullptr && animation->removeChannel(channelKey);
}

bool SkeletalModel::translateChannel(uint64_t index, uint64_t channelKey, const Vec3d& offset) {
    Animation* animation = getAnimation(index);
    return animation != nullptr && animation->translateChannel(channelKey, offset);
}

bool SkeletalModel::rotateChannel(uint64_t index, uint64_t channelKey, const Quaternion& r) {
    Animation* animation = getAnimation(index);
    return animation != nullptr && animation->rotateChannel(channelKey, r);
}

bool SkeletalModel::addPositionKey(uint64_t index, uint64_t channelKey, double time,
                                   const Vec3d& value) {
    Animation* animation = getAnimation(index);
    if (animation == nullptr) {
        return false;
    }
    animation->addPositionKey(channelKey, time, value);
    return true;
}

// False only when there are no animations; each animation is asked to scale the channel, whether
// or not it has one.
bool SkeletalModel::scaleChannelInAll(uint64_t channelKey, const Vec3d& factor) {
    if (animations.empty()) {
        return false;
    }
    for (auto& [key, animation] : animations) {
        animation->scaleChannel(channelKey, factor);
    }
    return true;
}

// Refused after initialisation. The mesh is copied through its binary record into a new object of
// the same kind. The caller owns the copy, and the result of load is not checked.
Mesh* SkeletalModel::copyMesh(uint64_t meshIndex) const {
    if (initialized) {
        std::cerr << "SkeletalModel error: cannot create model from mesh after initialization"
                  << std::endl;
        return nullptr;
    }
    if (meshIndex >= numMeshes()) {
        std::cerr << "SkeletalModel error: mesh out of range " << meshIndex << std::endl;
        return nullptr;
    }
    const Mesh* source = getMesh(meshIndex);
    BinaryData record = source->getBinary();
    Mesh* copy = nullptr;
    if (dynamic_cast<const BoneMesh*>(source) != nullptr) {
        copy = new BoneMesh(isDevelopment());
    } else {
        copy = new Mesh(isDevelopment());
    }
    copy->load(record);
    return copy;
}

// The copied mesh is handed to a new plain Model, which the caller owns; the copy is a plain Model
// even when the source mesh is skinned.
Model* SkeletalModel::modelFromMesh(uint64_t meshIndex, bool developmentCopy) const {
    Mesh* copy = copyMesh(meshIndex);
    if (copy == nullptr) {
        return nullptr;
    }
    return new Model(copy, developmentCopy);
}
