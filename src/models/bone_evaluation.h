#pragma once

#include <cstdint>
#include <vector>

#include "core/matrix4x4.h"
#include "core/vec3d.h"
#include "models/key_track.h"
#include "models/quaternion.h"

class Animation;
struct AnimationChannel;
class Bone;
class Mesh;
class Model;
class Skeleton;

// Pure pose arithmetic of skeletal models: key sampling, rotation blending and
// the per-frame bone pass. No GL; callable from tests without drawing.

// Number of bone matrices a skeletal model hands to its skinned meshes.
inline constexpr int kBoneMatrixCount = 150;

// Value of a position or scale key list at time t: the first key's value at or
// before the first time (and for a NaN t), the last key's after the last time,
// else the component-wise blend of the keys around t. An empty list gives def.
[[nodiscard]] Vec3d sampleVectorKeys(const KeyTrack<Vec3d>& keys, double t,
                                     const Vec3d& def);
// The same for rotation keys, blended by slerp; a key taken unchanged at either
// end is not normalised. An empty list gives the identity rotation.
[[nodiscard]] Quaternion sampleRotationKeys(const KeyTrack<Quaternion>& keys, double t);
// Spherical blend from q0 to q1 by f (0..1) along the shorter arc; nearly equal
// or opposite rotations (|dot| > 0.999995) blend linearly instead. Inputs and
// result are normalised; magnitudes of 1e-5 or less print a line and stay as
// they are.
[[nodiscard]] Quaternion slerp(Quaternion q0, Quaternion q1, double f);

[[nodiscard]] Matrix4x4 translationMatrix(const Vec3d& t);
[[nodiscard]] Matrix4x4 scaleMatrix(const Vec3d& s);
// Rotation by degrees about axis 0 (x), 1 (y) or 2 (z), counter-clockwise
// looking down the axis.
[[nodiscard]] Matrix4x4 axisRotationMatrix(int axis, double degrees);
// Rotation matrix of a (unit) quaternion.
[[nodiscard]] Matrix4x4 rotationMatrix(const Quaternion& q);
// T x R x S of one channel at time t; each factor is the identity when its
// key list is empty.
[[nodiscard]] Matrix4x4 channelTransform(const AnimationChannel& channel, double t);

// The results of one bone evaluation of a skeletal model: the world and the
// skinning matrix of every bone, keys 1..n in order.
struct BonePose {
    std::vector<Matrix4x4> world;
    std::vector<Matrix4x4> skin;
};

// A mesh drawn rigidly with a bone's world matrix.
struct RigidMeshDraw {
    Mesh* mesh = nullptr;
    Matrix4x4 matrix;
};

// The bone's results put to use: its skinning matrix into boneMatrices at
// its id (ids outside 0..149 and -1 write nothing) and its rigid meshes (of
// model) with its world matrix appended to rigidMeshes (mesh indices past
// the mesh list are skipped).
void placeBone(const Bone& bone, Matrix4x4* boneMatrices, const Model& model,
               std::vector<RigidMeshDraw>& rigidMeshes);

// Poses every bone of the skeleton at time t, keys 1..n in order so parents are
// current before their children: the local transform comes from the bone's
// channel in the animation, or its rest transform without an animation or a
// channel. Writes the skinning matrix of each bone id 0..149 into
// boneMatrices (ids outside that range and -1 write nothing) and appends the
// bone's rigid meshes (of model) with its world matrix to rigidMeshes (mesh indices past
// the mesh list are skipped, as are keys missing from 1..n).
void evaluateBones(Skeleton& skeleton, const Animation* animation, double t,
                   Matrix4x4* boneMatrices, const Model& model,
                   std::vector<RigidMeshDraw>& rigidMeshes);
