/*
 * Keeps a skeletal model's bone hierarchy as a key-ordered map of owned bones plus a side map from
 * each bone to its parent's key, and reads and writes it as a type-5 record. addBone and load fill
 * both maps together. getBinary and equals take parent keys from the side map, not from the bones.
 * The transforms act only on the bone under the lowest key. removeMesh and meshIndicesBelow keep
 * bone and skinned-mesh indices in step with the owning model's mesh list.
 */
#include "models/skeleton.h"

#include <iostream>

#include "models/bone_evaluation.h"
#include "models/record_io.h"

using recordio::fits;
using recordio::get;
using recordio::put;

namespace {

// Smallest bone entry of a skeleton record: key, parent key and a bare record header.
constexpr uint64_t kBoneEntryBytes = 8 + 8 + BinaryData::kHeaderSize;

}  // namespace

// Null for any key not present, including 0, the no-parent key, since addBone and load both key
// bones from 1.
Bone* Skeleton::getBone(uint64_t key) const {
    auto it = bones.find(key);
    return it == bones.end() ? nullptr : it->second.get();
}

// A bone missing from the side map reads as 0, the same as a root, so a caller cannot tell the two
// apart here.
uint64_t Skeleton::parentKeyOf(const Bone* bone) const {
    auto it = parentKeys.find(bone);
    return it == parentKeys.end() ? 0 : it->second;
}

// The parent's key is found by a linear scan comparing pointers. An unmapped parent is printed and
// recorded under parent key 0, while the new bone is still built with that pointer.
Bone* Skeleton::addBone(Bone* parent) {
    uint64_t parentKey = 0;
    if (parent != nullptr) {
        bool found = false;
        for (const auto& [key, bone] : bones) {
            if (bone.get() == parent) {
                parentKey = key;
                found = true;
                break;
            }
        }
        if (!found) {
            std::cerr << "Skeleton error: parent is not mapped" << std::endl;
        }
    }
    // Keys follow the count, so with three bones the new one goes under key 4. If that key is
    // already taken, the old bone's side-map entry is erased before the map replaces it, so no
    // entry keeps a pointer to the replaced bone.
    const uint64_t key = bones.size() + 1;
    auto bone = std::make_unique<Bone>(parent);
    Bone* added = bone.get();
    auto existing = bones.find(key);
    if (existing != bones.end()) {
        parentKeys.erase(existing->second.get());
    }
    bones[key] = std::move(bone);
    parentKeys[added] = parentKey;
    return added;
}

// Each bone renumbers its own mesh indices first, then the skinned-mesh list goes through
// removeMeshIndex with the same index.
void Skeleton::removeMesh(uint64_t index) {
    for (auto& entry : bones) {
        entry.second->removeMesh(index);
    }
    removeMeshIndex(skinnedMeshIndices, index);
}

void Skeleton::translate(const Vec3d& v) {
    if (bones.empty()) {
        return;
    }
    Bone& first = *bones.begin()->second;
    // The translation is multiplied onto the root's local matrix from the right, and the negated
    // one onto its globalInverse.
    first.localMatrix = first.localMatrix * translationMatrix(v);
    first.globalInverse = first.globalInverse * translationMatrix(v.negated());
}

void Skeleton::scale(const Vec3d& s) {
    if (bones.empty()) {
        return;
    }
    Bone& first = *bones.begin()->second;
    first.localMatrix = first.localMatrix * scaleMatrix(s);
    // globalInverse takes the reciprocal of each factor, so a factor of 2 gives 0.5.
    first.globalInverse = first.globalInverse * scaleMatrix(Vec3d(1.0 / s.x, 1.0 / s.y, 1.0 / s.z));
}

void Skeleton::rotateX(double degrees) {
    rotate(0, degrees);
}
void Skeleton::rotateY(double degrees) {
    rotate(1, degrees);
}
void Skeleton::rotateZ(double degrees) {
    rotate(2, degrees);
}

void Skeleton::rotate(int axis, double degrees) {
    if (bones.empty()) {
        return;
    }
    const Matrix4x4 r = axisRotationMatrix(axis, degrees);
    Bone& first = *bones.begin()->second;
    // Only the local matrix changes here, and the rotation multiplies from the left, where
    // translate and scale multiply from the right.
    first.localMatrix = r * first.localMatrix;
}

// With meshCount 3, any index of 3 or more gives false. A skeleton with no bones and no skinned
// meshes gives true.
bool Skeleton::meshIndicesBelow(uint64_t meshCount) const {
    for (const auto& entry : bones) {
        for (uint64_t index : entry.second->meshIndices) {
            if (index >= meshCount) {
                return false;
            }
        }
    }
    for (uint64_t index : skinnedMeshIndices) {
        if (index >= meshCount) {
            return false;
        }
    }
    return true;
}

// Layout: the bone count, then for each bone in key order its key, its parent key and its nested
// bone record, then the skinned-mesh count and indices; load reads the same order.
BinaryData Skeleton::getBinary() const {
    BinaryData b(kRecordType);
    put(b, static_cast<uint64_t>(bones.size()));
    for (const auto& [key, bone] : bones) {
        uint64_t parentKey = 0;
        auto recorded = parentKeys.find(bone.get());
        if (recorded != parentKeys.end()) {
            parentKey = recorded->second;
        } else if (bone->parent != nullptr) {
            std::cerr << "Skeleton error: getBinary parent not mapped" << std::endl;
        }
        put(b, key);
        put(b, parentKey);
        b.appendData(bone->getBinary());
    }
    put(b, static_cast<uint64_t>(skinnedMeshIndices.size()));
    for (uint64_t index : skinnedMeshIndices) {
        put(b, index);
    }
    return b;
}

bool Skeleton::load(BinaryData& b) {
    // The skeleton is emptied before reading, so a failed load keeps only the bones read before
    // the failure. The record is rewound both before and after, whatever the result.
    b.rewind();
    bones.clear();
    parentKeys.clear();
    skinnedMeshIndices.clear();
    // A failed nested bone load has printed its own line already.
    bool bonePrinted = false;
    bool ok = [&] {
        uint64_t count = 0;
        // The count goes through fits with the smallest entry size before any bone is made.
        if (!get(b, count) || !fits(b, count, kBoneEntryBytes)) {
            return false;
        }
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t key = 0;
            uint64_t parentKey = 0;
            if (!get(b, key) || !get(b, parentKey)) {
                return false;
            }
            // The model walks keys 1..n and relies on every parent coming first.
            if (key != bones.size() + 1) {
                std::cerr << "Skeleton error: bad bone key " << key << std::endl;
                return false;
            }
            Bone* parent = nullptr;
            // An unknown parent key is printed but is not fatal: the bone is built with a null
            // parent, while the side map records the unknown key as read.
            if (parentKey != 0) {
                parent = getBone(parentKey);
                if (parent == nullptr) {
                    std::cerr << "Skeleton error: load could not find parent " << parentKey
                              << std::endl;
                }
            }
            auto bone = std::make_unique<Bone>(parent);
            BinaryData nested;
            if (!b.readView(nested)) {
                return false;
            }
            // Marked so the generic failure line below is not printed as well.
            if (!bone->load(nested)) {
                bonePrinted = true;
                return false;
            }
            parentKeys[bone.get()] = parentKey;
            bones[key] = std::move(bone);
        }
        uint64_t skinned = 0;
        if (!get(b, skinned) || !fits(b, skinned, sizeof(uint64_t))) {
            return false;
        }
        for (uint64_t i = 0; i < skinned; ++i) {
            uint64_t index = 0;
            if (!get(b, index)) {
                return false;
            }
            skinnedMeshIndices.push_back(index);
        }
        return true;
    }();
    if (!ok && !bonePrinted) {
        std::cerr << "Bone error: load failed" << std::endl;
    }
    b.rewind();
    return ok;
}

bool Skeleton::equals(const Skeleton& other) const {
    // Bones are matched by key and compared with Bone::equals. Their recorded parent keys must
    // agree, and a bone missing from both side maps counts as agreeing.
    if (bones.size() != other.bones.size() || parentKeys.size() != other.parentKeys.size()) {
        return false;
    }
    for (const auto& [key, bone] : bones) {
        const Bone* theirs = other.getBone(key);
        if (theirs == nullptr || !bone->equals(*theirs)) {
            return false;
        }
        auto mine = parentKeys.find(bone.get());
        auto their = other.parentKeys.find(theirs);
        const bool mineRecorded = mine != parentKeys.end();
        const bool theirRecorded = their != other.parentKeys.end();
        if (mineRecorded != theirRecorded || (mineRecorded && mine->second != their->second)) {
            return false;
        }
    }
    return sameIndexEntries(skinnedMeshIndices, other.skinnedMeshIndices);
}
