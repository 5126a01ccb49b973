/*
 * Turns animation keys into bone poses. sampleKeys finds the two keys around a time and blends
 * them: vector tracks linearly, rotation tracks with slerp. channelTransform builds one channel's
 * translation, rotation and scale matrices from those samples. evaluateBones walks the skeleton's
 * bones by key, gives each its channel's transform or its rest matrix, lets Bone::update chain it
 * onto the parent's world matrix, and hands the result to placeBone. The matrix helpers start from
 * the identity a default Matrix4x4 holds.
 */
#include "models/bone_evaluation.h"

#include <cmath>
#include <iostream>

#include "models/animation.h"
#include "models/bone.h"
#include "models/model.h"
#include "models/record_io.h"
#include "models/skeleton.h"

namespace {

// Shared by both samplers; Blend takes the earlier value, the later value and the fraction between
// them. Example: keys at 0 s and 2 s with t = 0.5 give f = 0.25, while t = 2 exactly finds the key
// at 2 as next, so f is 1 and that key's value comes out.
template <typename Value, typename Blend>
Value sampleKeys(const KeyTrack<Value>& keys, double t, const Value& def, Blend blend) {
    if (keys.empty()) {
        return def;
    }
    // lower_bound with a NaN finds the first key: every comparison is false.
    auto next = keys.lower_bound(t);
    if (next == keys.begin()) {
        return next->second;
    }
    if (next == keys.end()) {
        return std::prev(next)->second;
    }
    auto prev = std::prev(next);
    const double span = next->first - prev->first;
    // Guards against a zero span, which would divide by zero; the earlier key's value is then
    // used.
    const double f = prev->first < next->first ? (t - prev->first) / span : 0.0;
    return blend(prev->second, next->second, f);
}

}  // namespace

Vec3d sampleVectorKeys(const KeyTrack<Vec3d>& keys, double t, const Vec3d& def) {
    return sampleKeys(keys, t, def,
                      [](const Vec3d& a, const Vec3d& b, double f) { return a + (b - a) * f; });
}

Quaternion sampleRotationKeys(const KeyTrack<Quaternion>& keys, double t) {
    return sampleKeys(
        keys, t, Quaternion(),
        [](const Quaternion& a, const Quaternion& b, double f) { return slerp(a, b, f); });
}

Quaternion slerp(Quaternion q0, Quaternion q1, double f) {
    q0.normalize();
    q1.normalize();
    double d = q0.w * q1.w + q0.x * q1.x + q0.y * q1.y + q0.z * q1.z;
    Quaternion q;
    // Near parallel, sin(theta) is close to zero and the spherical weights would divide by it, so
    // the blend runs linearly toward whichever of q1 and -q1 lies on q0's side.
    if (std::fabs(d) > 0.999995) {
        const Quaternion target = d > 0 ? q1 : q1.negated();
        q = Quaternion(q0.w + (target.w - q0.w) * f, q0.x + (target.x - q0.x) * f,
                       q0.y + (target.y - q0.y) * f, q0.z + (target.z - q0.z) * f);
    } else {
        // q and -q are the same rotation; flipping q1 to a positive dot takes the shorter of the
        // two arcs.
        if (d < 0) {
            q1 = q1.negated();
            d = -d;
        }
        const double theta = std::acos(d);
        const double sinTheta = std::sin(theta);
        const double a = std::sin((1.0 - f) * theta) / sinTheta;
        const double b = std::sin(f * theta) / sinTheta;
        q = Quaternion(a * q0.w + b * q1.w, a * q0.x + b * q1.x, a * q0.y + b * q1.y,
                       a * q0.z + b * q1.z);
    }
    q.normalize();
    return q;
}

Matrix4x4 translationMatrix(const Vec3d& t) {
    Matrix4x4 m;
    m.values[12] = t.x;
    m.values[13] = t.y;
    m.values[14] = t.z;
    return m;
}

Matrix4x4 scaleMatrix(const Vec3d& s) {
    Matrix4x4 m;
    m.values[0] = s.x;
    m.values[5] = s.y;
    m.values[10] = s.z;
    return m;
}

Matrix4x4 axisRotationMatrix(int axis, double degrees) {
    constexpr double kDegreesToRadians = 0.017453292519943295;
    const double a = degrees * kDegreesToRadians;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // The two axes other than `axis`, in right-handed order.
    const int i = (axis + 1) % 3;
    const int j = (axis + 2) % 3;
    // Axis 0 turns the y-z plane, axis 1 the z-x plane, axis 2 the x-y plane; for example 90
    // degrees about z sends (1, 0, 0) to (0, 1, 0).
    Matrix4x4 r;
    recordio::at(r, i, i) = c;
    recordio::at(r, i, j) = -s;
    recordio::at(r, j, i) = s;
    recordio::at(r, j, j) = c;
    return r;
}

Matrix4x4 rotationMatrix(const Quaternion& q) {
    const double w = q.w;
    const double x = q.x;
    const double y = q.y;
    const double z = q.z;
    Matrix4x4 m;
    // values[col * 4 + row]
    m.values[0] = 1 - 2 * y * y - 2 * z * z;
    m.values[4] = 2 * x * y - 2 * w * z;
    m.values[8] = 2 * x * z + 2 * w * y;
    m.values[1] = 2 * x * y + 2 * w * z;
    m.values[5] = 1 - 2 * x * x - 2 * z * z;
    m.values[9] = 2 * y * z - 2 * w * x;
    m.values[2] = 2 * x * z - 2 * w * y;
    m.values[6] = 2 * y * z + 2 * w * x;
    m.values[10] = 1 - 2 * x * x - 2 * y * y;
    return m;
}

Matrix4x4 channelTransform(const AnimationChannel& channel, double t) {
    Matrix4x4 s;
    if (!channel.scaleKeys.empty()) {
        s = scaleMatrix(sampleVectorKeys(channel.scaleKeys, t, Vec3d(1, 1, 1)));
    }
    Matrix4x4 r;
    if (!channel.rotationKeys.empty()) {
        r = rotationMatrix(sampleRotationKeys(channel.rotationKeys, t));
    }
    Matrix4x4 tr;
    if (!channel.positionKeys.empty()) {
        tr = translationMatrix(sampleVectorKeys(channel.positionKeys, t, Vec3d()));
    }
    // For column vectors a point is scaled first, then rotated, then moved.
    return tr * r * s;
}

void evaluateBones(Skeleton& skeleton, const Animation* animation, double t,
                   Matrix4x4* boneMatrices, const Model& model,
                   std::vector<RigidMeshDraw>& rigidMeshes) {
    const uint64_t count = skeleton.numBones();
    // Keys start at 1, and a key with no bone is skipped. Bone::update reads the parent's
    // worldMatrix as it stands, so a parent visited later in this loop would hand its child the
    // previous pass's matrix.
    for (uint64_t key = 1; key <= count; ++key) {
        Bone* found = skeleton.getBone(key);
        if (found == nullptr) {
            continue;
        }
        Bone& bone = *found;
        const AnimationChannel* channel =
            animation != nullptr ? animation->findChannel(static_cast<uint64_t>(bone.channelKey))
                                 : nullptr;
        if (channel != nullptr) {
            bone.update(channelTransform(*channel, t));
        } else {
            // Without a channel the rest transform is used, so an unanimated bone still gets fresh
            // world and skin matrices on each pass.
            bone.update(bone.localMatrix);
        }
        placeBone(bone, boneMatrices, model, rigidMeshes);
    }
}

void placeBone(const Bone& bone, Matrix4x4* boneMatrices, const Model& model,
               std::vector<RigidMeshDraw>& rigidMeshes) {
    // The range check keeps the write inside the caller's array of kBoneMatrixCount matrices.
    if (bone.boneId >= 0 && bone.boneId < kBoneMatrixCount) {
        boneMatrices[bone.boneId] = bone.skinMatrix;
    }
    for (const uint64_t m : bone.meshIndices) {
        if (m < model.numMeshes()) {
            rigidMeshes.push_back(RigidMeshDraw{model.getMesh(m), bone.worldMatrix});
        }
    }
}
